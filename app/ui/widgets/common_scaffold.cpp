#include "ui/widgets/common_scaffold.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accessible_names.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/progress.h"

namespace karvo {

QWidget* genActions(QList<QWidget*> actions, int space)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < int(actions.size()); ++i) {
        if (i > 0)
            layout->addSpacing(space);
        layout->addWidget(actions[i]);
    }
    layout->addSpacing(8);
    return row;
}

QWidget* actionGap(int width)
{
    auto* gap = new QWidget;
    gap->setFixedSize(width, 0);
    return gap;
}

// ---- SearchMode ----------------------------------------------------------------------------

SearchMode::SearchMode(std::optional<AppBarSearchState> state)
    : _state(std::move(state))
{ }

void SearchMode::report(const QString& text) const
{
    if (_state && _state->onSearch && *_state->onSearch)
        (*_state->onSearch)(text);
}

void SearchMode::enter()
{
    if (!_state)
        return;
    _state->query = QString();
}

void SearchMode::type(const QString& text)
{
    _text = text;
    report(text);
}

void SearchMode::clearInput()
{
    _text.clear();
    if (_state)
        report(QString());
}

void SearchMode::clear()
{
    if (!_text.isEmpty()) {
        clearInput();
        return;
    }
    if (_state)
        _state->query.reset();
}

void SearchMode::exit()
{
    if (!isSearching())
        return;
    clearInput();
    _state->query.reset();
}

void SearchMode::replace(std::optional<AppBarSearchState> state)
{
    if (state == _state)
        return;
    _state = std::move(state);
}

// ---- CommonScaffold ------------------------------------------------------------------------

CommonScaffold::CommonScaffold(QWidget* parent)
    : QWidget(parent)
{
    build();
}

CommonScaffold::CommonScaffold(const QString& title, QWidget* body, QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent)
    , _title(title)
{
    build();
    setBody(body);
    setActions(std::move(actions));
}

CommonScaffold::~CommonScaffold() = default;

CommonScaffold* CommonScaffold::of(const QWidget* context)
{
    for (QWidget* current = const_cast<QWidget*>(context); current; current = current->parentWidget()) {
        if (auto* scaffold = qobject_cast<CommonScaffold*>(current))
            return scaffold;
    }
    return nullptr;
}

void CommonScaffold::build()
{
    setAutoFillBackground(false);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _bar = new QWidget(this);
    _bar->setFixedHeight(metrics::appBarHeight);
    _barRow = new QHBoxLayout(_bar);
    _barRow->setContentsMargins(4, 0, 4, 0);
    _barRow->setSpacing(0);
    _leadingBox = new QWidget(_bar);
    auto* leadingRow = new QHBoxLayout(_leadingBox);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    _titleLabel = new QLabel(_bar);
    _titleLabel->setContentsMargins(12, 0, 0, 0);
    _searchField = new QLineEdit(_bar);
    _searchField->setProperty("plain", true);
    _searchField->setFrame(false);
    _searchField->hide();
    _searchField->installEventFilter(this);
    connect(_searchField, &QLineEdit::textEdited, this, [this](const QString& text) { _search.type(text); });
    _column->addWidget(_bar);

    _progress = new LinearProgressIndicator(this);
    _progress->hide();

    _keywordStrip = new QWidget(this);
    _keywordFlow = new FlowLayout(_keywordStrip, 8, 8);
    _keywordFlow->setContentsMargins(16, 16, 16, 16);
    _keywordStrip->hide();
    _column->addWidget(_keywordStrip);

    _bodySlot = new QVBoxLayout;
    _bodySlot->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(_bodySlot, 1);

    connect(&theme(), &Theme::changed, this, &CommonScaffold::restyle);
    onLocaleChanged(this, [this] {
        _searchField->setPlaceholderText(l10n().search());
        _searchField->setAccessibleName(l10n().search());
    });
    restyle();
    rebuildBar();
    rebuildKeywords();
}

void CommonScaffold::setTitle(const QString& title)
{
    _title = title;
    _titleLabel->setText(title);
    nameViewsAfter(this, title);
}

void CommonScaffold::setBody(QWidget* body)
{
    if (_body)
        _body->deleteLater();
    _body = body;
    if (body)
        _bodySlot->addWidget(body);
    watchScrolling();
    nameViewsAfter(this, _title);
}

void CommonScaffold::setActions(QList<QWidget*> actions)
{
    for (const QPointer<QWidget>& action : _actions) {
        if (action && !actions.contains(action.data()))
            action->deleteLater();
    }
    _actions.clear();
    for (QWidget* action : actions)
        _actions.append(action);
    rebuildBar();
}

void CommonScaffold::setAppBar(QWidget* appBar)
{
    // The bar in the layout now: our own, or the one given before.
    QWidget* shown = _customBar ? _customBar.data() : _bar;
    if (_customBar)
        _customBar->deleteLater();
    _customBar = appBar;
    if (appBar) {
        // The layout hands back the item it held for the replaced bar; it is ours to delete.
        delete _column->replaceWidget(shown, appBar);
        _bar->hide();
    } else {
        _column->insertWidget(0, _bar);
        _bar->show();
    }
    placeOverlays();
}

void CommonScaffold::setBackgroundColor(std::optional<QColor> color)
{
    _background = color;
    restyle();
}

QColor CommonScaffold::backgroundColor() const
{
    return _background.value_or(colorScheme().surface);
}

void CommonScaffold::setLoading(bool loading)
{
    _loading = loading;
    _progress->setVisible(loading);
    placeOverlays();
}

void CommonScaffold::setFloatingActionButton(QWidget* button)
{
    if (_fab)
        _fab->deleteLater();
    _fab = button;
    if (button) {
        button->setParent(this);
        button->show();
    }
    placeOverlays();
}

void CommonScaffold::setFabExtended(bool extended)
{
    if (extended == _fabExtended)
        return;
    _fabExtended = extended;
    Q_EMIT fabExtendedChanged(extended);
}

void CommonScaffold::setSearchState(std::optional<AppBarSearchState> state)
{
    const bool was = _search.isSearching();
    _search.replace(std::move(state));
    if (was != _search.isSearching() || !_search.isSearching())
        rebuildBar();
}

void CommonScaffold::enterSearch()
{
    _search.enter();
    rebuildBar();
    if (_search.isSearching())
        _searchField->setFocus(Qt::OtherFocusReason);
}

void CommonScaffold::handleExitSearching()
{
    if (!_search.isSearching())
        return;
    _search.exit();
    _searchField->clear();
    rebuildBar();
}

void CommonScaffold::handleClear()
{
    const bool hadText = !_search.text().isEmpty();
    _search.clear();
    if (hadText)
        _searchField->clear();
    else
        rebuildBar();
}

void CommonScaffold::rebuildBar()
{
    while (_barRow->count() > 0)
        delete _barRow->takeAt(0);
    for (QWidget* child : _leadingBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    if (_actionsBox) {
        // The page's action widgets are kept: only the row around them goes.
        for (const QPointer<QWidget>& action : _actions) {
            if (action)
                action->setParent(nullptr);
        }
        _actionsBox->hide();
        _actionsBox->deleteLater();
        _actionsBox = nullptr;
    }
    const bool searching = _search.isSearching();

    // Leading: the back arrow of search mode, else the route's own back button.
    QWidget* leading = nullptr;
    if (searching) {
        leading = new IconButton(Icons::arrowBack, MaterialTexts::back(), [this] { handleExitSearching(); });
    } else if (RouteFrame* route = RouteFrame::of(this)) {
        QPointer<RouteFrame> target = route;
        leading = new IconButton(Icons::arrowBack, MaterialTexts::back(), [target] {
            if (target)
                runDetached(target->maybePop(), QStringLiteral("back"));
        });
    }
    if (leading) {
        leading->setParent(_leadingBox);
        _leadingBox->layout()->addWidget(leading);
        _barRow->addWidget(_leadingBox);
    }
    _leadingBox->setVisible(leading != nullptr);

    _titleLabel->setVisible(!searching);
    _searchField->setVisible(searching);
    _barRow->addWidget(searching ? static_cast<QWidget*>(_searchField) : _titleLabel, 1);

    QList<QWidget*> actions;
    if (searching) {
        actions << new IconButton(Icons::close, l10n().clearText(), [this] { handleClear(); });
    } else {
        if (_search.offersSearchButton())
            actions << new IconButton(Icons::search, l10n().search(), [this] { enterSearch(); });
        for (const QPointer<QWidget>& action : _actions) {
            if (action)
                actions << action;
        }
    }
    _actionsBox = genActions(actions);
    _actionsBox->setParent(_bar);
    _barRow->addWidget(_actionsBox);
    for (QWidget* action : actions)
        action->show();

    // While searching, the back action leaves search mode first and the shell's back
    // handling waits.
    if (searching && !_searchScope) {
        _searchScope = new CommonPopScope(
            nullptr,
            [this](QWidget*) -> QCoro::Task<bool> {
                if (_search.isSearching()) {
                    handleExitSearching();
                    co_return false;
                }
                co_return true;
            },
            this);
        _searchScope->hide();
        _backBlock = new SystemBackBlock(nullptr, this);
        _backBlock->hide();
    } else if (!searching && _searchScope) {
        // Later: the scope may be the one asking right now.
        _searchScope->deleteLater();
        _searchScope = nullptr;
        _backBlock->deleteLater();
        _backBlock = nullptr;
    }
    restyle();
}

void CommonScaffold::addKeyword(const QString& keyword)
{
    if (_keywords.contains(keyword))
        return;
    _keywords.append(keyword);
    rebuildKeywords();
}

void CommonScaffold::deleteKeyword(const QString& keyword)
{
    if (!_keywords.contains(keyword))
        return;
    _keywords.removeOne(keyword);
    rebuildKeywords();
}

void CommonScaffold::setOnKeywordsUpdate(std::function<void(const QStringList&)> onKeywordsUpdate)
{
    _onKeywordsUpdate = std::move(onKeywordsUpdate);
    rebuildKeywords();
}

void CommonScaffold::rebuildKeywords()
{
    clearLayout(_keywordFlow);
    for (const QString& keyword : _keywords) {
        auto* chip = new CommonChip(keyword, ChipType::delete_, [this, keyword] {
            // Out of the chip's own handler before it is deleted.
            QTimer::singleShot(0, this, [this, keyword] { deleteKeyword(keyword); });
        });
        _keywordFlow->addWidget(chip);
    }
    _keywordStrip->setVisible(!_keywords.isEmpty());
    if (_onKeywordsUpdate) {
        QTimer::singleShot(0, this, [this, keywords = _keywords] {
            if (_onKeywordsUpdate)
                _onKeywordsUpdate(keywords);
        });
    }
}

void CommonScaffold::restyle()
{
    const ColorScheme& s = colorScheme();
    const TextTheme& t = textTheme();
    // Filled edge to edge: what changes on the page repaints the page, not what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, backgroundColor().alpha() == 255);
    _titleLabel->setFont(t.titleLarge);
    _titleLabel->setText(_title);
    _searchField->setFont(t.titleLarge);
    QPalette bar = _bar->palette();
    const bool searching = _search.isSearching();
    // The search bar stands out from the page: white, or near-black on a dark theme.
    const QColor barColor = searching ? (s.isDark() ? fixedColors::grey900 : fixedColors::white) : s.surface;
    bar.setColor(QPalette::Window, barColor);
    bar.setColor(QPalette::WindowText, s.onSurface);
    _bar->setPalette(bar);
    _bar->setAutoFillBackground(true);
    if (searching) {
        for (IconButton* button : _bar->findChildren<IconButton*>())
            button->setColor(fixedColors::grey);
    }
    update();
}

void CommonScaffold::placeOverlays()
{
    QWidget* bar = _customBar ? _customBar.data() : _bar;
    if (_loading) {
        _progress->setGeometry(
            0, bar->geometry().bottom() + 1 - metrics::progressBarHeight, width(), metrics::progressBarHeight);
        _progress->raise();
    }
    if (_fab) {
        const QSize size = _fab->sizeHint();
        _fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
        _fab->raise();
    }
}

void CommonScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

void CommonScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void CommonScaffold::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The route (and so the back button) is known once the page is placed.
    rebuildBar();
    placeOverlays();
    QTimer::singleShot(0, this, &CommonScaffold::placeOverlays);
    // Views the body made after it came (a loaded list) are named too.
    nameViewsAfter(this, _title);
}

void CommonScaffold::watchScrolling()
{
    if (!_body)
        return;
    const QList<QAbstractScrollArea*> areas = _body->findChildren<QAbstractScrollArea*>()
        << qobject_cast<QAbstractScrollArea*>(_body);
    for (QAbstractScrollArea* area : areas) {
        if (!area)
            continue;
        // Only the user's own scrolling counts (wheel, keys, the bar, a drag: each is an action
        // of the bar); a page that scrolls itself, to follow its newest rows or to restore a
        // place, leaves the button as it is. The action's target is set, the value not yet.
        QScrollBar* bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int) {
            const int target = bar->sliderPosition();
            if (target > bar->value())
                setFabExtended(false);
            else if (target < bar->value())
                setFabExtended(true);
        });
    }
}

bool CommonScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _searchField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        handleExitSearching();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

BaseScaffold::BaseScaffold(const QString& title, QWidget* body, QList<QWidget*> actions, QWidget* parent)
    : CommonScaffold(title, body, std::move(actions), parent)
{ }

BaseScaffold* mountScrollingPage(QWidget* page, QWidget* content, std::function<QString()> title)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* scaffold = new BaseScaffold(title(), area);
    onLocaleChanged(scaffold, [scaffold, title = std::move(title)] { scaffold->setTitle(title()); });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    return scaffold;
}

} // namespace karvo

#include "moc_common_scaffold.cpp"
