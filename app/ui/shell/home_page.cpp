#include "ui/shell/home_page.h"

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
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

namespace karvo {

// ---- PageView ------------------------------------------------------------------------------

PageView::PageView(QWidget* parent)
    : QWidget(parent)
    , _slide(new Tween(300, Curves::easeOut, this))
{
    // The page switch eases out: (0.0, 0.0, 0.58, 1.0).
    connect(_slide, &Tween::valueChanged, this, [this](double offset) {
        _offset = offset;
        place();
    });
    connect(_slide, &Tween::finished, this, [this] {
        if (_previous && _previous != _current)
            _previous->hide();
        _previous = nullptr;
        place();
    });
}

void PageView::addPage(QWidget* page)
{
    page->setParent(this);
    page->hide();
}

void PageView::setCurrent(QWidget* page, int direction)
{
    if (page == _current)
        return;
    _slide->stop();
    if (_previous && _previous != page)
        _previous->hide();
    _previous = direction == 0 ? nullptr : _current.data();
    if (direction == 0 && _current)
        _current->hide();
    _current = page;
    _direction = direction;
    _offset = direction == 0 ? 1 : 0;
    if (_current) {
        _current->show();
        _current->raise();
    }
    place();
    if (direction != 0 && _previous)
        _slide->start(0.0, 1.0);
}

void PageView::resizeEvent(QResizeEvent*)
{
    place();
}

void PageView::place()
{
    const int width = this->width();
    const int shift = int(width * (1 - _offset)) * (_direction >= 0 ? 1 : -1);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    if (_current)
        _current->setGeometry(QRect(QPoint(mirrored ? -shift : shift, 0), size()));
    if (_previous) {
        const int previousShift = shift - (_direction >= 0 ? width : -width);
        _previous->setGeometry(QRect(QPoint(mirrored ? -previousShift : previousShift, 0), size()));
    }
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

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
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
    _pages = new PageView(this);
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
    _overlay->setGeometry(rect());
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

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _overlay->setGeometry(rect());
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
    Navigator* target = nullptr;
    if (const auto built = _built.find(label); built != _built.end() && built->second)
        target = built->second;
    else
        target = buildPage(*found);
    const bool animate = !noAnimate && _container.settings().appSetting.value().isAnimateToPage
        && _container.app().isMobileView.value() && previousIndex >= 0;
    _pages->setCurrent(target, animate ? (index > previousIndex ? 1 : -1) : 0);
    _shown = label;
    Q_EMIT pageShown(label);
}

void HomePage::onItemsChanged()
{
    const QList<NavigationItem> items = _container.derived().currentNavigationItemsState().value().value;
    const bool countChanged = items.size() != _itemCount;
    _itemCount = items.size();
    onNavigationStateChanged();
    // After items came or went, land on the current label's page without animating.
    if (countChanged)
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
                        tools.icon = Navigation::iconText(0xE57F);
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
