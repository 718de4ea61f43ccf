#include "ui/widgets/layer_backdrop.h"

#include <utility>

#include <QList>
#include <QPainter>
#include <QWidget>

#include "ui/theme/theme.h"

namespace karvo {

namespace {

// The part of `widget` (a descendant of `page`) inside `area` (in the page's coordinates),
// drawn into `picture` (whose top left corner is the area's).
void renderInside(QWidget& widget, QWidget& page, const QRect& area, QPixmap& picture, QWidget::RenderFlags flags)
{
    const QRect placed(widget.mapTo(&page, QPoint(0, 0)), widget.size());
    const QRect overlap = placed & area;
    if (overlap.isEmpty())
        return;
    widget.render(&picture, overlap.topLeft() - area.topLeft(), QRegion(overlap.translated(-placed.topLeft())), flags);
}

} // namespace

LayerBackdrop::LayerBackdrop(int contentSteps)
    : _contentSteps(contentSteps)
{ }

bool LayerBackdrop::isStale(const QWidget& layer)
{
    const qreal ratio = layer.devicePixelRatioF();
    return !std::exchange(_contentOnly, false) || ++_steps > _contentSteps || _picture.devicePixelRatio() != ratio
        || _picture.size() != (QSizeF(layer.size()) * ratio).toSize();
}

void LayerBackdrop::take(QWidget& layer, QWidget& page)
{
    _steps = 0;
    const qreal ratio = layer.devicePixelRatioF();
    _picture = QPixmap((QSizeF(layer.size()) * ratio).toSize());
    _picture.setDevicePixelRatio(ratio);
    _picture.fill(colorScheme().surface);
    // The way down from the page to the layer.
    QList<QWidget*> chain;
    for (QWidget* step = &layer; step != &page; step = step->parentWidget()) {
        if (!step || step->isWindow())
            return;
        chain.prepend(step);
    }
    const QRect area(layer.mapTo(&page, QPoint(0, 0)), layer.size());
    QWidget* parent = &page;
    for (QWidget* step : chain) {
        // An ancestor's own painting only: drawn as the root, it would fill its window background
        // over what lies beneath it.
        if (parent != &page)
            renderInside(*parent, page, area, _picture, {});
        // The children are in stacking order, the lowest first.
        for (QObject* child : parent->children()) {
            if (child == step)
                break;
            auto* lower = qobject_cast<QWidget*>(child);
            if (lower && !lower->isWindow() && lower->isVisible())
                renderInside(*lower, page, area, _picture, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        parent = step;
    }
}

void LayerBackdrop::paint(QPainter& painter, const QWidget& layer) const
{
    if (_picture.isNull())
        painter.fillRect(layer.rect(), colorScheme().surface);
    else
        painter.drawPixmap(0, 0, _picture);
}

} // namespace karvo
