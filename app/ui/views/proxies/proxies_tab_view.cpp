#include "ui/views/proxies/proxies_tab_view.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/proxies/proxies_layout.h"
#include "ui/views/proxies/proxy_grid_view.h"
#include "ui/views/proxies/proxy_group_view.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/sheets.h"

namespace karvo {

namespace {
constexpr int tabHeaderHeight = 48;
// How long a let-go page takes to slide the rest of the way.
constexpr int swipeSettleMs = 300;
// A hand moving sideways faster than this (px/s) at the let-go flings on to the next group.
constexpr double swipeFlingSpeed = 400;
// Only the last moves before the let-go say how fast the hand went.
constexpr quint64 swipeVelocityWindowMs = 100;
// Eased out: fast at first, slowing into place.
double ease(double t)
{
    return 1 - (1 - t) * (1 - t) * (1 - t);
}
// The "more" button's 48-pixel target: the 40-pixel button centred in it.
constexpr int moreBoxWidth = 48;

// Tabs whose names draw their emoji in the colour emoji font and as large as the proxy cards do:
// the style would take them from whichever text font has the character, small or without colour.
class EmojiTabBar : public QTabBar
{
public:
    void setTextColors(const QColor& idle, const QColor& selected)
    {
        _idle = idle;
        _selected = selected;
        update();
    }

    // While the pages move from tab `from` toward tab `to`, the line that marks the current tab
    // has travelled that share `t` (0 to 1) of the way.
    void setSwipe(int from, int to, double t)
    {
        _swipeFrom = from;
        _swipeTo = to;
        _swipeShare = t;
        update();
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        const QString text = tabText(index);
        const double extra = emojiLineWidth(text, font()) - QFontMetricsF(font()).horizontalAdvance(text);
        size.rwidth() += std::max(0, int(std::ceil(extra)));
        return size;
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        const bool travelling
            = _swipeShare > 0 && _swipeFrom >= 0 && _swipeFrom < count() && _swipeTo >= 0 && _swipeTo < count();
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            const QString text = tab.text;
            tab.text.clear();
            // The line is drawn on its way below, not under the current tab.
            if (travelling)
                tab.state &= ~QStyle::State_Selected;
            painter.drawControl(QStyle::CE_TabBarTab, tab);
            // Centred above the 2-pixel line that marks the current tab.
            const QRectF box = QRectF(tabRect(i)).adjusted(0, 0, 0, -tabLine);
            const double width = std::min(emojiLineWidth(text, font()), box.width());
            painter.setPen(i == currentIndex() ? _selected : _idle);
            drawEmojiLine(painter, QRectF(box.center().x() - width / 2, box.top(), width, box.height()), text, font());
        }
        if (travelling) {
            const QRectF from = tabRect(_swipeFrom);
            const QRectF to = tabRect(_swipeTo);
            const auto lerp = [this](double a, double b) { return a + (b - a) * _swipeShare; };
            const double left = lerp(from.left(), to.left());
            const double right = lerp(from.right() + 1, to.right() + 1);
            painter.fillRect(QRectF(left, from.bottom() + 1 - tabLine, right - left, tabLine), _selected);
        }
    }

private:
    static constexpr int tabLine = 2;
    QColor _idle;
    QColor _selected;
    int _swipeFrom = -1;
    int _swipeTo = -1;
    double _swipeShare = 0;
};

} // namespace

ProxiesTabView::ProxiesTabView(QWidget* parent)
    : ProxiesTabView(appController().ref(), appController(), DelayTester::instance(), parent)
{ }

ProxiesTabView::ProxiesTabView(ProviderContainer& ref, AppController& controller, DelayTester& tester, QWidget* parent)
    : ProxyGroupTabs(parent)
    , _ref(ref)
    , _controller(controller)
    , _tester(tester)
    , _header(new QWidget)
    , _strip(new QScrollArea(_header))
    , _tabBar(new EmojiTabBar)
    , _more(new IconButton(Icons::chevronRight))
    , _moreBox(new QWidget(_header))
    , _root(new QStackedWidget(this))
    , _pages(new QStackedWidget)
    , _empty(new NullStatus(QString(), new IllustrationView(EmptyIllustration::proxy)))
    , _settle(new AnimationController(swipeSettleMs, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_root);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header, 0);
    column->addWidget(_pages, 1);
    _root->addWidget(content);
    _root->addWidget(_empty);

    // The strip: a tab bar that scrolls sideways without scroll bars or buttons.
    _header->setFixedHeight(tabHeaderHeight);
    // Tabs 46 px high with an underline under the current one: the theme's "groups" variant.
    _tabBar->setProperty("variant", QStringLiteral("groups"));
    _tabBar->setDrawBase(false);
    _tabBar->setExpanding(false);
    _tabBar->setUsesScrollButtons(false);
    _tabBar->setElideMode(Qt::ElideNone);
    _tabBar->setDocumentMode(true);
    _tabBar->setFocusPolicy(Qt::StrongFocus);
    auto* stripContent = new QWidget;
    _tabBar->setParent(stripContent);
    _strip->setWidget(stripContent);
    // Only a frame around the tabs: Tab goes to the tab bar itself.
    _strip->setFocusPolicy(Qt::NoFocus);
    _strip->setWidgetResizable(false);
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _strip->viewport()->setAutoFillBackground(false);
    _strip->viewport()->installEventFilter(this);
    _tabBar->installEventFilter(this);
    _header->installEventFilter(this);

    auto* moreRow = new QHBoxLayout(_moreBox);
    moreRow->setContentsMargins(4, 4, 4, 4);
    moreRow->addWidget(_more);
    _moreBox->setAttribute(Qt::WA_StyledBackground);
    // The "more" area fades the tabs out under it (the theme's "fadeEnd" variant).
    _moreBox->setProperty("variant", QStringLiteral("fadeEnd"));
    _moreBox->hide();
    connect(_more, &QAbstractButton::clicked, this, [this] { runDetached(showMoreMenu(), QStringLiteral("more")); });

    connect(_tabBar, &QTabBar::currentChanged, this, &ProxiesTabView::onTabChanged);
    connect(&_ref.derived().proxiesTabState(), &HolderBase::changed, this, &ProxiesTabView::syncTabs);
    connect(&_ref.settings().patchClashConfig, &HolderBase::changed, this, [this] {
        if (_ref.settings().patchClashConfig.value().mode == _mode)
            return;
        _mode = _ref.settings().patchClashConfig.value().mode;
        updatePages();
    });
    connect(&_ref.app().isMobileView, &HolderBase::changed, this,
        [this] { _more->setCodePoint(_ref.app().isMobileView.value() ? Icons::expandMore : Icons::chevronRight); });
    _more->setCodePoint(_ref.app().isMobileView.value() ? Icons::expandMore : Icons::chevronRight);
    connect(&theme(), &Theme::changed, this, &ProxiesTabView::restyle);
    onLocaleChanged(this, [this] {
        _empty->setLabel(l10n().nullTip(l10n().proxies()));
        _more->setToolTip(l10n().proxyGroup());
    });

    _mode = _ref.settings().patchClashConfig.value().mode;
    restyle();
    syncTabs();
}

ProxiesTabView::~ProxiesTabView() = default;

void ProxiesTabView::restyle()
{
    const ColorScheme& scheme = colorScheme();
    _tabBar->setFont(textTheme().titleSmall);
    static_cast<EmojiTabBar*>(_tabBar)->setTextColors(scheme.onSurfaceVariant, scheme.primary);
    updateOverflow();
}

void ProxiesTabView::syncTabs()
{
    _state = _ref.derived().proxiesTabState().value();
    QStringList names;
    for (const Group& group : std::as_const(_state.groups))
        names << group.name;
    // A change of the current group alone never moves the tabs.
    if (names != _names || _groupViews.isEmpty())
        rebuildTabs(names, _state.currentGroupName);
    else
        updatePages();
}

void ProxiesTabView::rebuildTabs(const QStringList& names, const std::optional<QString>& currentName)
{
    _rebuilding = true;
    while (_tabBar->count() > 0)
        _tabBar->removeTab(_tabBar->count() - 1);
    while (_pages->count() > 0) {
        QWidget* page = _pages->widget(0);
        _pages->removeWidget(page);
        page->deleteLater();
    }
    _groupViews.clear();
    _names = names;
    landPages();
    _shown = -1;
    if (names.isEmpty()) {
        _rebuilding = false;
        _root->setCurrentWidget(_empty);
        return;
    }
    _root->setCurrentIndex(0);
    for (const QString& name : names) {
        _tabBar->addTab(name);
        _pages->addWidget(new QWidget);
        _groupViews.append(nullptr);
    }
    const int index = std::max(0, int(currentName ? names.indexOf(*currentName) : -1));
    _tabBar->setCurrentIndex(index);
    _rebuilding = false;
    onTabChanged(index);
    updateOverflow();
}

void ProxiesTabView::ensurePage(int index)
{
    if (index < 0 || index >= _groupViews.size() || _groupViews[index])
        return;
    auto* view = new ProxyGroupView(_ref, _controller, _tester);
    QWidget* placeholder = _pages->widget(index);
    _pages->insertWidget(index, view);
    _pages->removeWidget(placeholder);
    placeholder->deleteLater();
    _groupViews[index] = view;
    view->grid()->viewport()->installEventFilter(this);
    view->grid()->viewport()->setProperty("groupSwipe", true);
    updatePages();
}

void ProxiesTabView::updatePages()
{
    const std::optional<Profile> profile = _ref.derived().currentProfile().value();
    const std::optional<qint64> profileId = profile ? std::optional<qint64>(profile->id) : std::nullopt;
    for (qsizetype i = 0; i < _groupViews.size() && i < _state.groups.size(); ++i) {
        ProxyGroupView* view = _groupViews[i];
        if (!view)
            continue;
        const Group& group = _state.groups[i];
        const int occurrence = int(_names.mid(0, i + 1).count(group.name));
        view->setGroup(group, shownProxies(group, _mode), _state.columns, _state.proxyCardType,
            pageStorageKey(profileId, group.name, occurrence));
    }
}

void ProxiesTabView::onTabChanged(int index)
{
    if (_rebuilding || index < 0)
        return;
    const int from = _shown;
    _shown = index;
    if (!_landing)
        landPages();
    ensurePage(index);
    _pages->setCurrentIndex(index);
    // A tap on a tab or a chip of the "more" sheet slides the group in; a swipe has already
    // brought it.
    if (!_landing && from >= 0 && from < _pages->count() && from != index && isVisible())
        slidePages(from, index);
    const QRect tab = _tabBar->tabRect(index);
    _strip->ensureVisible(tab.center().x() + 16, tabHeaderHeight / 2, tab.width() / 2 + 16, 0);
    // After the frame, like every other reaction to the tab: the name recorded is the name of
    // the tab at that index in the list shown (a search may hide groups, so positions in the
    // unfiltered list would name another group).
    auto alive = guard(this);
    QTimer::singleShot(0, this, [this, alive, index] {
        if (!alive || index >= _names.size() || _tabBar->currentIndex() != index)
            return;
        _controller.storeInBackground(
            _controller.updateCurrentGroupName(_names[index]), QStringLiteral("updateCurrentGroupName"));
    });
}

int ProxiesTabView::currentIndex() const
{
    return _tabBar->currentIndex();
}

ProxyGroupView* ProxiesTabView::groupView(int index) const
{
    return index >= 0 && index < _groupViews.size() ? _groupViews[index].data() : nullptr;
}

ProxyGroupView* ProxiesTabView::currentGroupView() const
{
    const std::optional<QString> name = _controller.getCurrentGroupName();
    if (!name)
        return nullptr;
    const int current = _tabBar->currentIndex();
    if (current >= 0 && current < _names.size() && _names[current] == *name)
        return groupView(current);
    return groupView(int(_names.indexOf(*name)));
}

QCoro::Task<> ProxiesTabView::delayTestCurrentGroup()
{
    ProxyGroupView* view = currentGroupView();
    if (!view) {
        co_await _tester.delayTest({}, std::nullopt);
        co_return;
    }
    co_await view->delayTest();
}

void ProxiesTabView::scrollToGroupSelected()
{
    if (ProxyGroupView* view = currentGroupView())
        view->scrollToSelected();
}

QCoro::Task<QVariant> ProxiesTabView::showMoreMenu()
{
    // Not a coroutine of its own: the sheet's task is handed back as it is.
    const QStringList names = _names;
    const std::optional<QString> current = _state.currentGroupName;
    QPointer<ProxiesTabView> self(this);
    const auto build = [self, names, current](SheetType type) -> QWidget* {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(16, 16, 16, 16);
        flow->setAlignment(Qt::AlignHCenter);
        for (int i = 0; i < names.size(); ++i) {
            const QString name = names[i];
            auto* card = new SettingTextCard(name, current == name, {});
            // The chip's own position, so that two groups of one name stay two chips.
            card->setOnPressed([self, card, i, name] {
                if (self && i < self->_names.size() && self->_names[i] == name) {
                    self->_tabBar->setCurrentIndex(i);
                    self->_controller.storeInBackground(
                        self->_controller.updateCurrentGroupName(name), QStringLiteral("updateCurrentGroupName"));
                }
                // Not from inside the card's own press: closing the sheet deletes the card.
                QTimer::singleShot(0, card, [card] { popRoute(card); });
            });
            flow->addWidget(card);
        }
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAccessibleName(l10n().proxyGroup());
        scroll->setWidget(chips);
        return new AdaptiveSheetScaffold(type, l10n().proxyGroup(), scroll);
    };
    return showSheet(this, build);
}

void ProxiesTabView::updateOverflow()
{
    const QSize tabs = _tabBar->sizeHint();
    _overflow = tabs.width() + 32 > _header->width();
    // Padding 16 on both sides; 32 at the end under the "more" button.
    _tabBar->setGeometry(16, (tabHeaderHeight - tabs.height()) / 2, tabs.width(), tabs.height());
    _strip->widget()->resize(16 + tabs.width() + (_overflow ? 32 : 16), tabHeaderHeight);
    _moreBox->setVisible(_overflow);
    placeMoreButton();
}

void ProxiesTabView::placeMoreButton()
{
    _strip->setGeometry(0, 0, _header->width(), tabHeaderHeight);
    _moreBox->setGeometry(_header->width() - moreBoxWidth, 0, moreBoxWidth, tabHeaderHeight);
    _moreBox->raise();
}

void ProxiesTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeMoreButton();
    updateOverflow();
}

void ProxiesTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMoreButton();
    updateOverflow();
}

bool ProxiesTabView::swipeEvent(QObject* viewport, QEvent* event)
{
    if (_cancellingPress)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || _settle->isAnimating())
            return false;
        _swipe = Swipe {};
        _swipe.pressed = true;
        _swipe.from = mouse->globalPosition();
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_swipe.pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF delta = mouse->globalPosition() - _swipe.from;
        if (!_swipe.moving) {
            if (std::abs(delta.x()) < QApplication::startDragDistance() || std::abs(delta.x()) <= std::abs(delta.y()))
                return false;
            _swipe.moving = true;
            // The card under the press lets go without acting: a release far outside is no tap.
            const QPointF away(-10000, -10000);
            QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            _cancellingPress = true;
            QApplication::sendEvent(viewport, &cancel);
            _cancellingPress = false;
            const int index = _tabBar->currentIndex();
            ensurePage(index - 1);
            ensurePage(index + 1);
        }
        _swipe.samples.append({ mouse->timestamp(), mouse->globalPosition().x() });
        while (_swipe.samples.size() > 2 && mouse->timestamp() - _swipe.samples.first().first > swipeVelocityWindowMs)
            _swipe.samples.removeFirst();
        setSwipeOffset(delta.x());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool moving = _swipe.moving;
        double velocity = 0;
        if (moving && _swipe.samples.size() >= 2
            && mouse->timestamp() - _swipe.samples.last().first <= swipeVelocityWindowMs) {
            const auto& [firstMs, firstX] = _swipe.samples.first();
            const auto& [lastMs, lastX] = _swipe.samples.last();
            if (lastMs > firstMs)
                velocity = (lastX - firstX) * 1000.0 / double(lastMs - firstMs);
        }
        _swipe.pressed = false;
        _swipe.moving = false;
        if (!moving)
            return false;
        settleSwipe(velocity);
        return true;
    }
    default:
        return false;
    }
}

void ProxiesTabView::setSwipeOffset(double offset)
{
    const int index = _tabBar->currentIndex();
    const int width = _pages->width();
    // No group beyond the first and the last: the page stays put at the ends.
    if ((offset > 0 && index <= 0) || (offset < 0 && index + 1 >= _pages->count()))
        offset = 0;
    offset = std::clamp(offset, -double(width), double(width));
    _swipe.offset = offset;
    placePages(index, offset < 0 ? index + 1 : index - 1, offset);
}

void ProxiesTabView::placePages(int from, int to, double offset)
{
    const int width = _pages->width();
    static_cast<EmojiTabBar*>(_tabBar)->setSwipe(from, to, width > 0 ? std::abs(offset) / width : 0);
    const QRect area = _pages->rect();
    for (int i = 0; i < _pages->count(); ++i) {
        QWidget* page = _pages->widget(i);
        const bool shown = i == from || (i == to && offset != 0);
        if (!shown) {
            page->hide();
            continue;
        }
        // The group coming in lies right beside the one going out, whatever lies between.
        const int shift = i == from ? 0 : (to > from ? width : -width);
        // Shown first: showing the stack's current page lays it out in place again.
        page->show();
        page->setGeometry(area.translated(int(std::lround(offset)) + shift, 0));
    }
}

void ProxiesTabView::slidePages(int from, int to)
{
    const double width = std::max(1, _pages->width());
    const double end = to > from ? -width : width;
    placePages(from, to, 0);
    connect(_settle, &AnimationController::valueChanged, this,
        [this, from, to, end](double t) { placePages(from, to, end * ease(t)); });
    connect(_settle, &AnimationController::ended, this, [this] { landPages(); });
    _settle->forward(0);
}

void ProxiesTabView::settleSwipe(double velocity)
{
    const int index = _tabBar->currentIndex();
    const double width = std::max(1, _pages->width());
    const double from = _swipe.offset;
    int next = index;
    if (from < 0 && (from < -width / 2 || velocity < -swipeFlingSpeed))
        next = index + 1;
    else if (from > 0 && (from > width / 2 || velocity > swipeFlingSpeed))
        next = index - 1;
    const double to = next == index ? 0 : (next > index ? -width : width);
    _settle->disconnect(this);
    connect(_settle, &AnimationController::valueChanged, this,
        [this, from, to](double t) { setSwipeOffset(from + (to - from) * ease(t)); });
    connect(_settle, &AnimationController::ended, this, [this, next] { endSwipe(next); });
    _settle->forward(0);
}

void ProxiesTabView::endSwipe(int index)
{
    if (index >= 0 && index < _tabBar->count() && index != _tabBar->currentIndex()) {
        _landing = true;
        _tabBar->setCurrentIndex(index);
        _landing = false;
    }
    landPages();
}

void ProxiesTabView::landPages()
{
    _settle->disconnect(this);
    _settle->stop();
    _swipe.offset = 0;
    static_cast<EmojiTabBar*>(_tabBar)->setSwipe(-1, -1, 0);
    const QRect area = _pages->rect();
    for (int i = 0; i < _pages->count(); ++i) {
        QWidget* page = _pages->widget(i);
        page->setGeometry(area);
        page->setVisible(i == _pages->currentIndex());
    }
}

bool ProxiesTabView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->property("groupSwipe").toBool() && swipeEvent(watched, event))
        return true;
    if (watched == _strip->viewport() && event->type() == QEvent::Wheel) {
        // A mouse wheel scrolls the strip sideways.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = _strip->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        return true;
    }
    if (watched == _header && event->type() == QEvent::Resize) {
        placeMoreButton();
        updateOverflow();
    }
    if (watched == _tabBar && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [alive = guard(this)] {
            if (alive)
                alive->updateOverflow();
        });
    return QWidget::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_proxies_tab_view.cpp"
