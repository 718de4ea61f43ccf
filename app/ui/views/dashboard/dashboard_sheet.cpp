#include "ui/views/dashboard/dashboard_sheet.h"

#include <cmath>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/sheet_drag.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int handleRow = 14; // 6 above the bar, the 6-pixel bar, 2 below
constexpr int handleGap = 2;
constexpr int sidePadding = 16;
constexpr int bottomPadding = 8;
// Movement below this is still a tap.
constexpr double tapSlop = 3;

} // namespace

// ---- SheetHandle -------------------------------------------------------------------------

SheetHandle::SheetHandle(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"sheetHandle"_s);
    auto* drag = new VerticalDrag(this, tapSlop);
    connect(drag, &VerticalDrag::tapped, this, &SheetHandle::activated);
    connect(drag, &VerticalDrag::started, this, &SheetHandle::dragStarted);
    connect(drag, &VerticalDrag::moved, this, &SheetHandle::dragMoved);
    connect(drag, &VerticalDrag::ended, this, &SheetHandle::dragEnded);
    setFocusPolicy(Qt::StrongFocus);
    // The bar turns to the primary colour under the keyboard.
    setProperty("ownFocusIndicator", true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SheetHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = height() > handleRow ? (height() - handleRow) / 2.0 + 6 : 6;
    const QRectF bar(width() / 2.0 - 60, top, 120, 6);
    const ColorScheme& scheme = colorScheme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(_keyboardFocus ? scheme.primary : withOpacity(scheme.onSurfaceVariant, 0.35));
    painter.drawRoundedRect(bar, 3, 3);
}

void SheetHandle::focusInEvent(QFocusEvent* event)
{
    _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void SheetHandle::focusOutEvent(QFocusEvent* event)
{
    _keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void SheetHandle::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
    case Qt::Key_Select:
        Q_EMIT activated();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---- DashboardSheet ----------------------------------------------------------------------

DashboardSheet::DashboardSheet(QWidget* content, bool collapsed, QWidget* parent)
    : QWidget(parent)
    , _content(content)
    , _handle(new SheetHandle(this))
    , _size(new AnimationController(200, this))
    , _collapsed(collapsed)
{
    setObjectName(u"dashboardSheet"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    _content->setParent(this);
    connect(_handle, &SheetHandle::activated, this, [this] { toggleByUser(!_collapsed); });
    connect(_handle, &SheetHandle::dragStarted, this, [this] { _drag.start(); });
    connect(_handle, &SheetHandle::dragMoved, this, [this](double delta) {
        _drag.update(_collapsed, delta);
        Q_EMIT geometryWanted();
    });
    connect(_handle, &SheetHandle::dragEnded, this, [this] {
        const bool next = _drag.end(_collapsed);
        Q_EMIT geometryWanted();
        if (next != _collapsed)
            toggleByUser(next);
    });
    connect(_size, &AnimationController::valueChanged, this, [this](double value) {
        _height = _fromHeight + (_toHeight - _fromHeight) * Curves::fastOutSlowIn.transform(value);
        placeChildren();
        Q_EMIT geometryWanted();
    });
    onLocaleChanged(this, [this] { nameHandle(); });
    _height = collapsed ? collapsedHeight : 0;
    placeChildren();
}

void DashboardSheet::nameHandle()
{
    // The handle is named by what a press does to the sheet.
    _handle->setAccessibleName(_collapsed ? l10n().expandPanel() : l10n().collapsePanel());
}

void DashboardSheet::setBottomInset(int inset)
{
    if (inset == _bottomInset)
        return;
    _bottomInset = inset;
    refreshHeight();
}

int DashboardSheet::targetHeight(int width) const
{
    if (_collapsed)
        return collapsedHeight;
    const int inner = std::max(width - 2 * sidePadding, 0);
    const int content = _content->hasHeightForWidth() ? _content->heightForWidth(inner) : _content->sizeHint().height();
    return handleRow + handleGap + std::max(content, 0) + bottomPadding + _bottomInset;
}

int DashboardSheet::currentHeight() const
{
    return int(std::lround(_height));
}

void DashboardSheet::setCollapsed(bool collapsed)
{
    if (collapsed == _collapsed)
        return;
    _collapsed = collapsed;
    nameHandle();
    refreshHeight();
}

void DashboardSheet::toggleByUser(bool collapsed)
{
    setCollapsed(collapsed);
    Q_EMIT collapsedChanged(collapsed);
}

void DashboardSheet::refreshHeight()
{
    const int target = targetHeight(width() > 0 ? width() : 400);
    animateTo(target);
}

void DashboardSheet::animateTo(int height)
{
    if (std::abs(_toHeight - height) < 0.5 && (_size->isAnimating() || std::abs(_height - height) < 0.5))
        return;
    // Nothing to animate from before the sheet has been shown.
    if (!isVisible() || _height <= 0) {
        _size->stop();
        _fromHeight = _toHeight = _height = height;
        placeChildren();
        Q_EMIT geometryWanted();
        return;
    }
    _fromHeight = _height;
    _toHeight = height;
    _size->forward(0.0);
}

void DashboardSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
    // The content's height depends on the width it gets.
    if (event->size().width() != event->oldSize().width())
        refreshHeight();
}

bool DashboardSheet::event(QEvent* event)
{
    // The control block changed its height (a card loaded, the controls came or went).
    if (event->type() == QEvent::LayoutRequest)
        refreshHeight();
    return QWidget::event(event);
}

void DashboardSheet::placeChildren()
{
    const bool collapsedBody = _collapsed && _height <= collapsedHeight + 0.5;
    if (collapsedBody) {
        _content->hide();
        _handle->setGeometry(0, 0, width(), collapsedHeight);
        return;
    }
    _handle->setGeometry(0, 0, width(), handleRow);
    const int inner = std::max(width() - 2 * sidePadding, 0);
    const int content = _content->hasHeightForWidth() ? _content->heightForWidth(inner) : _content->sizeHint().height();
    _content->setGeometry(sidePadding, handleRow + handleGap, inner, std::max(content, 0));
    _content->show();
}

void DashboardSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    constexpr double radius = 20;
    QPainterPath shape;
    shape.moveTo(box.left(), box.bottom() + 1);
    shape.lineTo(box.left(), box.top() + radius);
    shape.arcTo(QRectF(box.left(), box.top(), 2 * radius, 2 * radius), 180, -90);
    shape.lineTo(box.right() - radius, box.top());
    shape.arcTo(QRectF(box.right() - 2 * radius, box.top(), 2 * radius, 2 * radius), 90, -90);
    shape.lineTo(box.right(), box.bottom() + 1);
    shape.closeSubpath();
    painter.fillPath(shape, colorScheme().surface);
}

// ---- BottomGradient ----------------------------------------------------------------------

BottomGradient::BottomGradient(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"dashboardGradient"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BottomGradient::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    const QColor top = withOpacity(colorScheme().surface, 0);
    const QColor bottom = withOpacity(colorScheme().surface, 0.75);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter.fillRect(rect(), shade);
}

} // namespace karvo

#include "moc_dashboard_sheet.cpp"
