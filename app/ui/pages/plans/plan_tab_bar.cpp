#include "ui/pages/plans/plan_tab_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/row_hover.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

constexpr char32_t tabIcons[3] = { Icons::appsAll, Icons::calendarMonth, Icons::sell };
constexpr int tabBarHeight = 40;
// Above and below the bar, for its shadow.
constexpr int shadowRoom = 8;

} // namespace

PlanTabBar::PlanTabBar(QWidget* parent)
    : QWidget(parent)
    , _slide(new Tween(200, easeOutCubic, this))
    , _fade(new Tween(200, easeOutCubic, this))
    , _hover(new PartHover(this, [this](QPoint point) { return segmentAt(point); }))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_slide, &Tween::valueChanged, this, [this](double highlight) {
        _highlight = highlight;
        update();
    });
    connect(_fade, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    onLocaleChanged(this, [this] {
        const AppLocalizations& l = l10n();
        _labels = { l.all(), l.periodic(), l.oneTimePrice() };
        setAccessibleName(_labels.join(u" / "));
        update();
    });
}

void PlanTabBar::setCurrentIndex(int index)
{
    index = qBound(0, index, 2);
    if (index == _current)
        return;
    _previous = _current;
    _current = index;
    _slide->start(_highlight, double(index));
    _fade->start(0, 1);
    update();
    Q_EMIT currentChanged(index);
}

void PlanTabBar::setNarrow(bool narrow)
{
    if (_narrow == narrow)
        return;
    _narrow = narrow;
    updateGeometry();
    update();
}

QSize PlanTabBar::sizeHint() const
{
    return { 400, tabBarHeight + 2 * shadowRoom };
}

QSize PlanTabBar::minimumSizeHint() const
{
    return { 240, tabBarHeight + 2 * shadowRoom };
}

QRectF PlanTabBar::barRect() const
{
    // As wide as the page when narrow; at most 400 and centred when wide.
    const double width = _narrow ? this->width() : qMin(400, this->width());
    return { (this->width() - width) / 2.0, double(shadowRoom), width, double(tabBarHeight) };
}

QRect PlanTabBar::segmentRect(int index) const
{
    const QRectF bar = barRect();
    const double segment = bar.width() / 3.0;
    return QRectF(bar.left() + index * segment, bar.top(), segment, bar.height()).toRect();
}

int PlanTabBar::segmentAt(QPoint point) const
{
    for (int i = 0; i < 3; ++i) {
        if (segmentRect(i).contains(point))
            return i;
    }
    return -1;
}

void PlanTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& scheme = colorScheme();
    const bool dark = theme().isDark();
    const QRectF bar = barRect().adjusted(0.5, 0.5, -0.5, -0.5);

    paintSoftShadow(painter, bar, 12, shadowOf(tints::barShadow), 8, 2);
    QPainterPath barPath;
    barPath.addRoundedRect(bar, 12, 12);
    painter.fillPath(barPath, dark ? scheme.surfaceContainerHighest : scheme.surfaceContainerLowest);
    painter.setPen(QPen(tints::barOutline(scheme), 1));
    painter.drawPath(barPath);

    const double segment = bar.width() / 3.0;
    // The selected segment's whole width, 3 inside the bar's top and bottom.
    const QRectF highlight(bar.left() + _highlight * segment, bar.top() + 3, segment, bar.height() - 6);
    QPainterPath highlightPath;
    highlightPath.addRoundedRect(highlight, 9, 9);
    painter.fillPath(highlightPath, scheme.primaryContainer);
    painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.3), 1));
    painter.drawPath(highlightPath);

    const int iconSize = _narrow ? 16 : 18;
    const int gap = _narrow ? 6 : 8;
    for (int i = 0; i < 3 && i < _labels.size(); ++i) {
        const QRect cell = segmentRect(i);
        const bool selected = i == _current;
        paintStateLayer(painter, QRectF(cell).adjusted(3, 3, -3, -3), 9, scheme.onSurface,
            { .hovered = !selected && _hover->isOver(i) });
        const QFont font = labelFont(i);
        const QString label = shownLabel(i);
        const QFontMetrics metrics(font);
        const int contentWidth = iconSize + gap + metrics.horizontalAdvance(label);
        const int left = cell.left() + (cell.width() - contentWidth) / 2;
        const QColor iconColor = this->iconColor(i);
        const QColor textColor = labelColor(i);
        paintIcon(
            painter, QRectF(left, cell.center().y() - iconSize / 2.0 + 1, iconSize, iconSize), tabIcons[i], iconColor);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QRect(left + iconSize + gap, cell.top(), contentWidth, cell.height()),
            Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(highlight.adjusted(-1, -1, 1, 1), 10, 10);
    }
}

void PlanTabBar::setLabels(const QStringList& labels)
{
    _labels = labels;
    update();
}

double PlanTabBar::selectedness(int index) const
{
    const double t = _fade->value();
    if (index == _current)
        return _current == _previous ? 1 : t;
    return index == _previous ? 1 - t : 0;
}

QColor PlanTabBar::labelColor(int index) const
{
    const ColorScheme& scheme = colorScheme();
    return lerpColor(withOpacity(scheme.onSurface, 0.8), scheme.onPrimaryContainer, selectedness(index));
}

QColor PlanTabBar::iconColor(int index) const
{
    const ColorScheme& scheme = colorScheme();
    return lerpColor(withOpacity(scheme.onSurfaceVariant, 0.7), scheme.onPrimaryContainer, selectedness(index));
}

QFont PlanTabBar::labelFont(int index) const
{
    const double selected = selectedness(index);
    QFont font = textTheme().bodyMedium;
    font.setPixelSize(qRound((_narrow ? 13 : 14) * theme().textScale()));
    // A weight has no steps between 500 and 600: it turns half-way through the change.
    font.setWeight(selected >= 0.5 ? QFont::DemiBold : QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2 * selected);
    return font;
}

QString PlanTabBar::shownLabel(int index) const
{
    if (index < 0 || index >= _labels.size())
        return {};
    const int iconSize = _narrow ? 16 : 18;
    const int gap = _narrow ? 6 : 8;
    // A label longer than its segment keeps its size and is cut.
    const int available = segmentRect(index).width() - iconSize - gap - 12;
    return QFontMetrics(labelFont(index)).elidedText(_labels.at(index), Qt::ElideRight, qMax(0, available));
}

void PlanTabBar::mousePressEvent(QMouseEvent* event)
{
    const int index = segmentAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void PlanTabBar::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Left)
        setCurrentIndex(_current + (rtl ? 1 : -1));
    else if (event->key() == Qt::Key_Right)
        setCurrentIndex(_current + (rtl ? -1 : 1));
    else
        QWidget::keyPressEvent(event);
}

} // namespace karvo

#include "moc_plan_tab_bar.cpp"
