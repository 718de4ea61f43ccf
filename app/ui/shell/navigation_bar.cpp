#include "ui/shell/navigation_bar.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigation.h"
#include "ui/shell/app_icon_image.h"
#include "ui/theme/dynamic_scheme.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/hct.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

QColor railSelectedIconColor(const ColorScheme& scheme)
{
    if (scheme.isDark())
        return withOpacity(scheme.primary, 0.9);
    const double white = contrast::ratioOfTones(100.0, colormath::lstarFromArgb(scheme.primaryContainer.rgb()));
    return white >= 3.0 ? fixedColors::white : scheme.onPrimaryContainer;
}

namespace {

constexpr int railWidth = 88;
constexpr int railCircle = 48;
constexpr int barHeight = 65;

} // namespace

NavigationDestination::NavigationDestination(Style style, char32_t icon, QWidget* parent)
    : QAbstractButton(parent)
    , _style(style)
    , _icon(icon)
    , _animation(new Tween(300, easeOutCubic, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The circle around the glyph shows the keyboard focus.
    setProperty("ownFocusIndicator", true);
    setCheckable(false);
    // A screen reader hears which destination is chosen, in the interface language.
    onLocaleChanged(this, [this] { setAccessibleDescription(_selected ? l10n().selected() : QString()); });
    connect(_animation, &Tween::valueChanged, this, [this](double progress) {
        _progress = progress;
        update();
    });
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void NavigationDestination::setSelected(bool selected)
{
    if (_selected == selected)
        return;
    _selected = selected;
    setAccessibleDescription(selected ? l10n().selected() : QString());
    _animation->stop();
    if (!isVisible()) {
        _progress = selected ? 1 : 0;
        update();
        return;
    }
    _animation->start(_progress, selected ? 1.0 : 0.0);
}

QSize NavigationDestination::sizeHint() const
{
    const QFontMetrics label(theme().textTheme().labelLarge);
    if (_style == Style::rail)
        return { railWidth, 8 + railCircle + 4 + label.height() * 2 + 8 };
    return { 64, barHeight };
}

void NavigationDestination::keyPressEvent(QKeyEvent* event)
{
    // Enter chooses the focused destination, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavigationDestination::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationDestination::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void NavigationDestination::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = theme().colorScheme();
    const bool dark = theme().isDark();
    const double t = _progress;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();

    if (_style == Style::rail) {
        const QRectF circle(area.center().x() - railCircle / 2.0, 8, railCircle, railCircle);
        const QColor fill = tints::railIndicator(scheme);
        if (t > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(fill, t));
            const double grow = 0.6 + 0.4 * t;
            const QRectF grown(circle.center().x() - circle.width() * grow / 2,
                circle.center().y() - circle.height() * grow / 2, circle.width() * grow, circle.height() * grow);
            painter.drawEllipse(grown);
        }
        if (!_selected) {
            QPainterPath inner;
            inner.addEllipse(circle.adjusted(2, 2, -2, -2));
            paintStateLayer(painter, inner, scheme.onSurface, { .hovered = underMouse() });
        }
        // The keyboard focus shows on the selected destination too.
        if (hasFocus()) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        const QColor selectedIcon = railSelectedIconColor(scheme);
        const QColor unselectedIcon = tinted(scheme.onSurfaceVariant, tints::railIdleIcon, dark);
        const double iconSize = 24 + 2 * t;
        const QRectF iconRect(
            circle.center().x() - iconSize / 2, circle.center().y() - iconSize / 2, iconSize, iconSize);
        paintIcon(painter, iconRect, _icon, lerpColor(unselectedIcon, selectedIcon, t), layoutDirection());

        QFont font = theme().textTheme().labelLarge;
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        font.setBold(_selected);
        painter.setFont(font);
        const QColor selectedLabel = tinted(scheme.primary, tints::navSelectedLabel, dark);
        const QColor unselectedLabel = tinted(scheme.onSurfaceVariant, tints::railIdleLabel, dark);
        painter.setPen(lerpColor(unselectedLabel, selectedLabel, t));
        const QRectF labelRect(2, circle.bottom() + 4, area.width() - 4, area.height() - circle.bottom() - 4);
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
        return;
    }

    // The bar: a circle with 8 of padding around the glyph, the title under it.
    const double iconSize = 20 + 2 * t;
    const double circleSize = iconSize + 16;
    const QRectF circle(area.center().x() - circleSize / 2, 6 + (38 - circleSize) / 2, circleSize, circleSize);
    if (t > 0) {
        const QColor fill = tints::barIndicator(scheme);
        const QColor shadow = withOpacity(scheme.primary, tints::navIndicatorGlow.of(dark) * t);
        painter.setPen(Qt::NoPen);
        for (int i = 3; i > 0; --i) {
            painter.setBrush(withOpacity(shadow, 1.0 / (i + 1)));
            painter.drawEllipse(circle.translated(0, dark ? 1 : 2).adjusted(-i, -i, i, i));
        }
        painter.setBrush(withOpacity(fill, t));
        painter.drawEllipse(circle);
    }
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
    const QColor selectedIcon = tinted(scheme.primary, tints::barSelectedIcon, dark);
    const QColor unselectedIcon = tinted(scheme.onSurfaceVariant, tints::barIdleIcon, dark);
    const QRectF iconRect(circle.center().x() - iconSize / 2, circle.center().y() - iconSize / 2, iconSize, iconSize);
    paintIcon(painter, iconRect, _icon, lerpColor(unselectedIcon, selectedIcon, t), layoutDirection());

    QFont font = theme().textTheme().labelMedium;
    font.setPixelSize(qRound((_selected ? 12 : 11) * theme().textScale()));
    font.setBold(_selected);
    font.setLetterSpacing(QFont::AbsoluteSpacing, _selected ? 0.5 : 0);
    painter.setFont(font);
    const QColor selectedLabel = tinted(scheme.primary, tints::navSelectedLabel, dark);
    const QColor unselectedLabel = tinted(scheme.onSurfaceVariant, tints::barIdleLabel, dark);
    painter.setPen(lerpColor(unselectedLabel, selectedLabel, t));
    const QRectF labelRect(2, 44, area.width() - 4, area.height() - 46);
    const QString label = QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(labelRect.width()));
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, label);
}

NavigationDestinations::NavigationDestinations(
    NavigationDestination::Style style, std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent)
    , _style(style)
    , _onSelected(std::move(onSelected))
{
    if (style == NavigationDestination::Style::rail) {
        _layout = new QVBoxLayout(this);
        _layout->setSpacing(0);
    } else {
        _layout = new QHBoxLayout(this);
        _layout->setSpacing(0);
        setFixedHeight(barHeight);
    }
    _layout->setContentsMargins(0, 0, 0, 0);
    onLocaleChanged(this, [this] { retranslate(); });
}

void NavigationDestinations::setItems(const QList<NavigationItem>& items, int currentIndex)
{
    QList<PageLabel> before, after;
    for (const NavigationItem& item : _items)
        before << item.label;
    for (const NavigationItem& item : items)
        after << item.label;
    _items = items;
    if (before != after) {
        qDeleteAll(_destinations);
        _destinations.clear();
        while (_layout->count() > 0)
            delete _layout->takeAt(0);
        if (_style == NavigationDestination::Style::rail)
            _layout->addStretch(1);
        for (int i = 0; i < items.size(); ++i) {
            auto* destination = new NavigationDestination(_style, Navigation::iconOf(items[i]), this);
            connect(destination, &QAbstractButton::clicked, this, [this, i] {
                if (_onSelected)
                    _onSelected(i);
            });
            _layout->addWidget(destination, _style == NavigationDestination::Style::bar ? 1 : 0,
                _style == NavigationDestination::Style::rail ? Qt::AlignHCenter : Qt::Alignment());
            _destinations.append(destination);
        }
        if (_style == NavigationDestination::Style::rail)
            _layout->addStretch(1);
        _current = -1;
        retranslate();
    }
    setCurrentIndex(currentIndex);
}

void NavigationDestinations::setCurrentIndex(int index)
{
    _current = index;
    for (int i = 0; i < _destinations.size(); ++i)
        _destinations[i]->setSelected(i == index);
}

void NavigationDestinations::retranslate()
{
    for (int i = 0; i < _destinations.size() && i < _items.size(); ++i) {
        const QString title = Navigation::title(_items[i]);
        _destinations[i]->setText(title);
        _destinations[i]->setToolTip(title);
        _destinations[i]->setAccessibleName(title);
    }
}

void NavigationDestinations::paintEvent(QPaintEvent*)
{
    if (_style != NavigationDestination::Style::bar)
        return;
    const ColorScheme& scheme = theme().colorScheme();
    const bool dark = theme().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An upward shadow, then the rounded surface.
    const QRectF bar = QRectF(rect()).adjusted(0, 6, 0, 0);
    for (int i = 5; i > 0; --i) {
        QPainterPath shade;
        shade.addRoundedRect(bar.adjusted(0, -2 - i, 0, 0), 16 + i, 16 + i);
        painter.fillPath(shade, withOpacity(shadowColor(scheme), tints::navBarShadow.of(dark) / 6));
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 16), 16, 16);
    painter.fillPath(path, scheme.surface);
}

AppIcon::AppIcon(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(50, 50);
}

void AppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(tile, theme().colorScheme().surfaceContainerHighest);
    painter.drawPixmap(QRect(8, 7, 34, 34), karvoMark(68));
}

AppSidebar::AppSidebar(std::function<void(int)> onSelected, std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appSidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(22 + 10);
    layout->addWidget(new AppIcon(this), 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    _rail = new NavigationDestinations(NavigationDestination::Style::rail, std::move(onSelected));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(_rail);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(railWidth);
    // Tab goes from destination to destination, not through the scrolling frame around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    _rail->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    layout->addSpacing(16);

    auto* settings = new IconButton(Icons::settings, QString(), std::move(onSettings), this);
    settings->setObjectName(QStringLiteral("settingsButton"));
    onLocaleChanged(settings, [settings] { settings->setToolTip(l10n().settings()); });
    layout->addWidget(settings, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    setFixedWidth(railWidth);
}

void AppSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme().colorScheme().surfaceContainer);
}

} // namespace karvo

#include "moc_navigation_bar.cpp"
