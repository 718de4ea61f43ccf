#include "ui/widgets/cast_shadow.h"

#include <cmath>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "ui/widgets/card_painter.h"

namespace karvo {

CastShadow::CastShadow(QWidget* widget, CastShadowLook look)
    : QObject(widget)
    , _widget(widget)
    , _look(look)
{
    widget->installEventFilter(this);
    watchParent();
}

void CastShadow::watchParent()
{
    if (_parent)
        _parent->removeEventFilter(this);
    _parent = _widget->parentWidget();
    if (_parent)
        _parent->installEventFilter(this);
}

bool CastShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _widget) {
        if (event->type() == QEvent::ParentChange)
            watchParent();
        // The shadow reaches past the widget: its old and new places are painted again.
        const auto type = event->type();
        if (_parent
            && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
            const int reach = int(std::ceil(_look.blur / 2 + std::abs(_look.offsetY))) + 1;
            _parent->update(_shadowed);
            _shadowed = _widget->geometry().adjusted(-reach, -reach, reach, reach);
            _parent->update(_shadowed);
        }
    }
    // The parent's paint event comes before its own painting and its children's: the shadow
    // lies under both.
    if (watched == _parent && event->type() == QEvent::Paint && _widget->isVisibleTo(_parent)) {
        QPainter painter(_parent);
        painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
        painter.setRenderHint(QPainter::Antialiasing);
        paintSoftShadow(
            painter, QRectF(_widget->geometry()), _look.radius, shadowOf(_look.elevation), _look.blur, _look.offsetY);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_cast_shadow.cpp"
