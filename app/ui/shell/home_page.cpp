#include "ui/shell/home_page.h"

#include <cmath>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/navigation.h"
#include "ui/navigation/navigator.h"
#include "ui/shell/navigation_bar.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

namespace karvo {

// ---- PageView ------------------------------------------------------------------------------

PageView::PageView(std::function<QWidget*(int)> pageAt, QWidget* parent)
    : QWidget(parent)
    , _pageAt(std::move(pageAt))
    , _slide(new AnimationController(300, this))
{
    connect(_slide, &AnimationController::valueChanged, this, [this](double t) {
        _position = lerp(_from, _to, Curves::easeOut.transform(t));
        place();
    });
}

void PageView::addPage(QWidget* page)
{
    page->setParent(this);
    page->hide();
    _pages << page;
}

void PageView::jumpToPage(int index)
{
    _slide->stop();
    _position = index;
    place();
}

void PageView::animateToPage(int index)
{
    _from = _position;
    _to = index;
    _slide->forward(0.0);
}

void PageView::resizeEvent(QResizeEvent*)
{
    place();
}

void PageView::place()
{
    // The pages on both sides of the position are in view, each where the strip puts it.
    const int first = int(std::floor(_position + 1e-9));
    const int last = int(std::ceil(_position - 1e-9));
    QList<QWidget*> inView;
    for (int index = first; index <= last; ++index) {
        QWidget* page = _pageAt ? _pageAt(index) : nullptr;
        if (!page)
            continue;
        const int x = int(std::lround((index - _position) * width()));
        page->setGeometry(QRect(QPoint(layoutDirection() == Qt::RightToLeft ? -x : x, 0), size()));
        inView << page;
    }
    for (const QPointer<QWidget>& page : std::as_const(_pages)) {
        if (page && !inView.contains(page.data()))
            page->hide();
    }
    for (QWidget* page : inView)
        page->show();
}

// ---- LoadingOverlay ------------------------------------------------------------------------

LoadingOverlay::LoadingOverlay(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("loadingCard"));
    _card->installEventFilter(this);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->setSpacing(16);
    auto* spinner = new CircularProgressIndicator(36, 3.5, _card);
    cardLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = new QLabel(_card);
    text->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(text);
    layout->addWidget(_card, 0, Qt::AlignCenter);
    const auto restyle = [text] {
        QFont font = theme().textTheme().bodyLarge;
        font.setPixelSize(qRound(16 * theme().textScale()));
        font.setBold(true);
        text->setFont(font);
        setTextColor(text, theme().colorScheme().onSurface);
    };
    connect(&theme(), &Theme::changed, this, [this, restyle] {
        restyle();
        update();
    });
    restyle();
    onLocaleChanged(text, [text] { text->setText(l10n().checkingSubscription()); });
}

void LoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), fixedColors::blackAt(77));
    const QRectF card = QRectF(_card->geometry());
    // A soft shadow under the raised card.
    for (int i = 8; i > 0; --i) {
        QPainterPath shade;
        shade.addRoundedRect(card.adjusted(-i, -i + 4, i, i + 4), 16 + i, 16 + i);
        painter.fillPath(shade, fixedColors::blackAt(66 / (i + 2)));
    }
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    painter.fillPath(path, theme().colorScheme().surface);
}

void LoadingOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!_card->geometry().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

void LoadingOverlay::cover(QWidget* area)
{
    _area = area;
    area->installEventFilter(this);
    setGeometry(area->geometry());
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _area && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(_area->geometry());
    // The card takes its taps and does nothing with them.
    if (watched == _card && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- HomePage ------------------------------------------------------------------------------

HomePage::HomePage(AppController& controller, ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _container(container)
{
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sidebar = new AppSidebar([this](int index) { selectIndex(index); }, [this] { openTools(); }, this);
    row->addWidget(_sidebar);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _pages = new PageView(
        [this](int index) -> QWidget* {
            const QList<NavigationItem> items = _container.derived().currentNavigationItemsState().value().value;
            if (index < 0 || index >= items.size())
                return nullptr;
            const auto built = _built.find(items[index].label);
            return built != _built.end() && built->second ? built->second.data() : buildPage(items[index]);
        },
        this);
    column->addWidget(_pages, 1);
    _bottomArea = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(_bottomArea);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    _bottomBar
        = new NavigationDestinations(NavigationDestination::Style::bar, [this](int index) { selectIndex(index); });
    bottomLayout->addWidget(_bottomBar);
    column->addWidget(_bottomArea);
    row->addLayout(column, 1);

    _overlay = new LoadingOverlay(
        [this] {
            // A tap on the dark barrier hides it; the check goes on.
            setLoading(false);
        },
        this);
    _overlay->cover(_pages);
    _overlay->raise();

    DerivedProviders& derived = container.derived();
    connect(&container.app().currentPageLabel, &HolderBase::changed, this, [this] {
        const PageLabel label = _container.app().currentPageLabel.value();
        if (label != _shown)
            _toPage(label);
    });
    connect(&derived.currentNavigationItemsState(), &HolderBase::changed, this, &HomePage::onItemsChanged);
    connect(&derived.navigationState(), &HolderBase::changed, this, &HomePage::onNavigationStateChanged);

    // Ctrl+1 to Ctrl+9 choose the destinations in their order.
    for (int i = 0; i < 9; ++i) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, i] { selectIndex(i); });
    }

    onItemsChanged();
    // The first page: the stored one, or the first item when it is not among them.
    const QList<NavigationItem> items = derived.currentNavigationItemsState().value().value;
    const PageLabel wanted = container.app().currentPageLabel.value();
    const bool present = std::any_of(
        items.begin(), items.end(), [wanted](const NavigationItem& item) { return item.label == wanted; });
    if (present)
        _toPage(wanted, true);
    else if (!items.isEmpty())
        _toPage(items.first().label, true);
    onNavigationStateChanged();
    setAutoFillBackground(false);

    // The overlay shows from the first frame while a subscription check is to run.
    const bool checks = destinations().provides(SubscriptionCheckDestination {});
    setLoading(checks);
    if (checks) {
        QPointer<HomePage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            const SubscriptionCheckDestination check { self, [self](bool loading) {
                                                          if (self)
                                                              self->setLoading(loading);
                                                      } };
            runDetached(destinations().open(self, check), QStringLiteral("subscription check"));
        });
    }
}

HomePage::~HomePage() = default;

void HomePage::setLoading(bool loading)
{
    _overlay->setVisible(loading);
    if (loading)
        _overlay->raise();
}

bool HomePage::isLoading() const
{
    return _overlay->isVisibleTo(this);
}

QWidget* HomePage::page(PageLabel label) const
{
    const auto found = _built.find(label);
    if (found == _built.end() || !found->second)
        return nullptr;
    return found->second->rootPage();
}

Navigator* HomePage::buildPage(const NavigationItem& item)
{
    QWidget* content = item.builder && *item.builder ? (*item.builder)(nullptr) : buildPlaceholderPage(item, nullptr);
    content->setObjectName(
        content->objectName().isEmpty() ? enumText(item.label) + QStringLiteral("Page") : content->objectName());
    // Each page has its own navigator, so what it opens stays inside the page area.
    auto* navigator = new Navigator(content);
    navigator->setObjectName(enumText(item.label));
    _pages->addPage(navigator);
    _built[item.label] = navigator;
    return navigator;
}

void HomePage::_toPage(PageLabel label, bool noAnimate)
{
    const QList<NavigationItem> items = _container.derived().currentNavigationItemsState().value().value;
    const auto found
        = std::find_if(items.begin(), items.end(), [label](const NavigationItem& item) { return item.label == label; });
    if (found == items.end())
        return;
    const int index = int(found - items.begin());
    int previousIndex = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (_shown && items[i].label == *_shown)
            previousIndex = i;
    }
    const bool animate = !noAnimate && _container.settings().appSetting.value().isAnimateToPage
        && _container.app().isMobileView.value() && previousIndex >= 0;
    if (animate)
        _pages->animateToPage(index);
    else
        _pages->jumpToPage(index);
    _shown = label;
    Q_EMIT pageShown(label);
}

void HomePage::onItemsChanged()
{
    const QList<NavigationItem> items = _container.derived().currentNavigationItemsState().value().value;
    const bool countChanged = items.size() != _itemCount;
    _itemCount = items.size();
    onNavigationStateChanged();
    // After items came or went, land on the current label's page without animating. The same
    // number of other items would leave another page under the shown label: land there too.
    const int standing = int(std::lround(_pages->position()));
    const bool moved = _shown && !_pages->slide()->isAnimating() && standing >= 0 && standing < items.size()
        && items[standing].label != *_shown;
    if (countChanged || moved)
        _toPage(_container.app().currentPageLabel.value(), true);
}

void HomePage::onNavigationStateChanged()
{
    const NavigationState state = _container.derived().navigationState().value();
    const bool mobile = state.viewMode == ViewMode::mobile;
    _sidebar->setVisible(!mobile);
    _bottomArea->setVisible(mobile);
    int shownIndex = state.currentIndex;
    if (_shown) {
        for (int i = 0; i < state.navigationItems.size(); ++i) {
            if (state.navigationItems[i].label == *_shown)
                shownIndex = i;
        }
    }
    _sidebar->rail().setItems(state.navigationItems, shownIndex);
    _bottomBar->setItems(state.navigationItems, shownIndex);
}

void HomePage::selectIndex(int index)
{
    const QList<NavigationItem> items = _container.derived().currentNavigationItemsState().value().value;
    if (index < 0 || index >= items.size())
        return;
    _controller.toPage(items[index].label);
    // The label may already be the current one while another page is shown (the fallback).
    if (_shown != items[index].label)
        _toPage(items[index].label);
}

void HomePage::openTools()
{
    const NavigationItem::Builder builder = navigation().toolsBuilder();
    ExtendProps props;
    props.maxWidth = 350;
    runDetached(showExtend(
                    this,
                    [builder](SheetType) -> QWidget* {
                        if (builder)
                            return builder(nullptr);
                        NavigationItem tools;
                        tools.icon = Navigation::iconText(Icons::settings);
                        tools.label = PageLabel::more;
                        QWidget* page = buildPlaceholderPage(tools, nullptr);
                        return page;
                    },
                    props),
        QStringLiteral("tools"));
}

QCoro::Task<> HomePage::handleBack()
{
    auto alive = guard(this);
    Navigator* navigator = nullptr;
    if (_shown) {
        if (const auto found = _built.find(*_shown); found != _built.end())
            navigator = found->second;
    }
    if (navigator && navigator->canPop()) {
        co_await navigator->maybePop();
        co_return;
    }
    if (!alive)
        co_return;
    co_await _controller.handleBackOrExit();
}

void HomePage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        runDetached(handleBack(), QStringLiteral("back"));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomePage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        runDetached(handleBack(), QStringLiteral("back"));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace karvo

#include "moc_home_page.cpp"
