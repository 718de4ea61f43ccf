#include "ui/widgets/check_box.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

CommonCheckBox::CommonCheckBox(
    std::optional<bool> value, std::function<void(std::optional<bool>)> onChanged, bool isCircle, QWidget* parent)
    : QAbstractButton(parent)
    , _value(value)
    , _isCircle(isCircle)
{
    setFixedSize(24, 24);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setOnChanged(std::move(onChanged));
}

void CommonCheckBox::setValue(std::optional<bool> value)
{
    _value = value;
    update();
}

void CommonCheckBox::setOnChanged(std::function<void(std::optional<bool>)> onChanged)
{
    _onChanged = std::move(onChanged);
    setEnabled(bool(_onChanged));
    setFocusPolicy(_onChanged ? Qt::StrongFocus : Qt::NoFocus);
}

void CommonCheckBox::nextCheckState()
{
    if (!_onChanged)
        return;
    // Not tristate: an absent value turns on.
    _onChanged(!_value.value_or(false));
}

void CommonCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const bool checked = _value.value_or(false);
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath shape;
    if (_isCircle)
        shape.addEllipse(box);
    else
        shape.addRoundedRect(box, 2, 2);
    const QColor active = isEnabled() ? s.primary : withOpacity(s.onSurface, 0.38);
    if (checked) {
        painter.fillPath(shape, active);
        paintIcon(painter, box.adjusted(2, 2, -2, -2), Icons::check, isEnabled() ? s.onPrimary : s.surface);
    } else {
        painter.setPen(QPen(isEnabled() ? s.onSurfaceVariant : active, 2));
        painter.drawPath(shape);
    }
    QPainterPath halo;
    halo.addEllipse(QRectF(rect()));
    paintStateLayer(painter, halo, checked ? s.primary : s.onSurface, widgetState(this));
}

RadioMark::RadioMark(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
}

void RadioMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QColor color = isChecked() ? s.primary : s.onSurfaceVariant;
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()).center(), 5, 5);
    }
}

} // namespace karvo

#include "moc_check_box.cpp"
