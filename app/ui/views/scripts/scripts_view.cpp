#include "ui/views/scripts/scripts_view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/error.h"
#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "providers/database_providers.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/route.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {

// A file operation's outcome, carried back from the worker thread without exceptions: a
// QFuture carries only a QException across, so the worker catches and hands over the text.
template <typename T> struct Outcome
{
    std::optional<T> value;
    QString error;
};

Outcome<std::optional<QString>> readScript(const Script& script)
{
    try {
        return { scriptContent(script), {} };
    } catch (...) {
        return { std::nullopt, errorText(std::current_exception()) };
    }
}

Outcome<Script> writeScript(const Script& script, const QString& content)
{
    try {
        return { saveScript(script, content), {} };
    } catch (...) {
        return { std::nullopt, errorText(std::current_exception()) };
    }
}

// Sets `done` once `task` has succeeded: known even when the page that awaited it has gone.
QCoro::Task<> noting(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

QCoro::Task<> removeFile(QString path)
{
    QFuture<bool> removing = QtConcurrent::run([path] { return QFile::remove(path); });
    co_await removing;
}

// `text` in at most two lines of `width` in `font`, broken where it wraps; what does not fit
// ends in an ellipsis on the second. `cut` tells whether anything was left out.
struct TwoLines
{
    QString text;
    bool cut = false;
};

TwoLines twoLines(const QString& text, const QFont& font, int width)
{
    if (width <= 0)
        return { text, false };
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return { text, false };
    }
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (!second.isValid()) {
        layout.endLayout();
        return { text, false };
    }
    second.setLineWidth(width);
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    const QString head = text.mid(first.textStart(), first.textLength()).trimmed();
    const QString rest = text.mid(second.textStart()).trimmed();
    return { head + u'\n' + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width), more };
}

// A label of at most two lines; what does not fit ends in an ellipsis on the second.
class ClampedLabel : public ThemedLabel
{
public:
    ClampedLabel(const QString& text, FontRole font, ColorRole color)
        : ThemedLabel(text, std::move(font), std::move(color))
    {
        setWordWrap(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ThemedLabel::resizeEvent(event);
        const TwoLines lines = twoLines(fullText(), font(), contentsRect().width());
        // What fits is left to the label's own wrapping.
        const QString shown = lines.cut ? lines.text : fullText();
        if (shown != text())
            setText(shown);
        setToolTip(lines.cut ? fullText() : QString());
    }
};

// Lets a button's label take a second line when one is too narrow for it (long translations
// in the narrow side sheet), ending in an ellipsis only when two lines are not enough either.
class WrappedButtonText : public QObject
{
public:
    WrappedButtonText(QPushButton* button, QString full)
        : QObject(button)
        , _button(button)
        , _full(std::move(full))
    {
        button->setAccessibleName(_full);
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _button && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
            // Room for the side padding and the icon with its gap.
            const int room = _button->width() - 2 * 24 - 26;
            const TwoLines lines = twoLines(_full, _button->font(), room);
            if (lines.text != _button->text())
                _button->setText(lines.text);
            // Two lines get the breathing room one line has in the 40-high button.
            const bool oneLine = !lines.text.contains(u'\n');
            _button->setMinimumHeight(oneLine ? 40 : std::max(40, 2 * _button->fontMetrics().lineSpacing() + 16));
            _button->setToolTip(lines.cut ? _full : QString());
        }
        return false;
    }

private:
    QPushButton* _button;
    QString _full;
};

// The "applied" badge: a check and the word on the primary container.
QWidget* appliedBadge()
{
    auto* badge = new SurfaceBox(colorRole(&ColorScheme::primaryContainer), 12);
    badge->setObjectName(QStringLiteral("appliedBadge"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* icon = new IconView(Icons::checkCircle, 16);
    icon->setColor(colorScheme().onPrimaryContainer);
    QObject::connect(&theme(), &Theme::changed, icon, [icon] { icon->setColor(colorScheme().onPrimaryContainer); });
    row->addWidget(icon);
    row->addWidget(new ThemedLabel(l10n().applied(), fontRole(&TextTheme::labelSmall),
        colorRole(&ColorScheme::onPrimaryContainer)));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

} // namespace

const QString ScriptsView::newScriptTemplate = QStringLiteral("const main = (config) => {\n  return config;\n}");

ScriptsView::ScriptsView(AppController& controller, std::shared_ptr<Scripts> scripts, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _actions(new ActionRunner(this))
    , _scripts(std::move(scripts))
    , _stack(new QStackedWidget)
    , _empty(new NullStatus(QString(), new IllustrationView(EmptyIllustration::script)))
    , _listBox(new QWidget)
    , _listColumn(new QVBoxLayout(_listBox))
{
    _listColumn->setContentsMargins(0, 16, 0, 16);
    _listColumn->setSpacing(0);
    _listColumn->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scriptsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_listBox);
    scroll->viewport()->setAutoFillBackground(false);
    _listBox->setAutoFillBackground(false);
    _stack->addWidget(_empty);
    _stack->addWidget(scroll);

    _scaffold = new CommonScaffold(QString(), _stack);
    auto* scope = new CommonPopScope(_scaffold, [this](QWidget*) -> QCoro::Task<bool> { co_return handleBack(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);

    if (_scripts)
        connect(_scripts.get(), &WatchedListBase::stateChanged, this, &ScriptsView::sync);
    if (_controller.isBound())
        connect(&_controller.ref().database().profiles(), &HolderBase::changed, this, &ScriptsView::rebuildList);

    onLocaleChanged(this, [this] {
        _scaffold->setTitle(l10n().script());
        _empty->setLabel(l10n().nullTip(l10n().script()));
        rebuildActions();
        rebuildList();
    });
    sync();
}

ScriptsView::~ScriptsView() = default;

QList<Script> ScriptsView::currentScripts() const
{
    return _scripts ? _scripts->value() : QList<Script> {};
}

Profile ScriptsView::subscriptionProfile() const
{
    if (_controller.isBound()) {
        if (std::optional<Profile> found
            = getProfile(_controller.ref().database().profiles().value(), AppController::subscriptionProfileId))
            return *found;
    }
    Profile blank;
    blank.id = AppController::subscriptionProfileId;
    blank.autoUpdateDuration = std::chrono::hours(24);
    blank.autoUpdate = true;
    blank.overwriteType = OverwriteType::standard;
    return blank;
}

std::optional<qint64> ScriptsView::appliedScriptId() const
{
    const Profile profile = subscriptionProfile();
    if (profile.overwriteType != OverwriteType::script)
        return std::nullopt;
    // A script that was deleted while applied counts as none.
    if (!getScript(currentScripts(), profile.scriptId))
        return std::nullopt;
    return profile.scriptId;
}

bool ScriptsView::showsEmptyState() const
{
    return _stack->currentWidget() == _empty;
}

CommonCard* ScriptsView::cardOf(qint64 id) const
{
    for (const auto& [cardId, card] : _cards) {
        if (cardId == id)
            return card;
    }
    return nullptr;
}

void ScriptsView::sync()
{
    // Until the list first arrives it counts as empty; the bar shows that it is on its way.
    _scaffold->setLoading(_scripts && _scripts->state().status == AsyncList<Script>::Status::loading);
    const QList<Script> scripts = currentScripts();
    if (_selected && !getScript(scripts, _selected))
        setSelected(std::nullopt);
    rebuildList();
}

void ScriptsView::rebuildList()
{
    for (const auto& entry : std::as_const(_cards)) {
        entry.second->hide();
        entry.second->deleteLater();
    }
    _cards.clear();
    const QList<Script> scripts = currentScripts();
    const std::optional<qint64> applied = appliedScriptId();
    for (int i = 0; i < scripts.size(); ++i) {
        QWidget* card = buildCard(scripts[i], applied == scripts[i].id);
        _listColumn->insertWidget(i, card);
    }
    _stack->setCurrentWidget(scripts.isEmpty() ? static_cast<QWidget*>(_empty) : _stack->widget(1));
}

QWidget* ScriptsView::buildCard(const Script& script, bool applied)
{
    const qint64 id = script.id;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 8);
    titleRow->setSpacing(8);
    auto* label = new ClampedLabel(script.label, fontRole(&TextTheme::bodyLarge), colorRole(&ColorScheme::onSurface));
    label->setObjectName(QStringLiteral("scriptLabel"));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(label, 1);
    if (applied)
        titleRow->addWidget(appliedBadge(), 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 8, 16, 8);
    buttonRow->setSpacing(8);
    QPushButton* wide = nullptr;
    if (applied) {
        wide = makeButton(
            l10n().removeApplication(), QStringLiteral("outlined"),
            [this] { runDetached(handleRemoveFromSubscription(), QStringLiteral("ScriptsView.remove")); },
            Icons::cancel);
        wide->setObjectName(QStringLiteral("removeApplication"));
    } else {
        wide = makeButton(
            l10n().applyToSubscription(), QStringLiteral("filled"),
            [this, id] { runDetached(handleApplyToSubscription(id), QStringLiteral("ScriptsView.apply")); },
            Icons::playlistAddCheck);
        wide->setObjectName(QStringLiteral("applyToSubscription"));
    }
    new WrappedButtonText(wide, wide->text());
    wide->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    buttonRow->addWidget(wide, 1);
    auto* edit = new IconButton(Icons::editNote, l10n().edit(),
        [this, id] { runDetached(handleToEditor(id), QStringLiteral("ScriptsView.edit")); });
    edit->setObjectName(QStringLiteral("editScript"));
    buttonRow->addWidget(edit);
    column->addLayout(buttonRow);

    auto* card = new CommonCard(content);
    card->setType(CommonCardType::plain);
    card->setRadius(18);
    card->setSelected(_selected == id);
    card->setOnPressed([this, id] { handleSelected(id); });
    card->setAccessibleName(script.label);

    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 4, 16, 4);
    margins->addWidget(card);
    _cards.append({ id, card });
    return holder;
}

void ScriptsView::setSelected(std::optional<qint64> id)
{
    if (id == _selected)
        return;
    _selected = id;
    for (const auto& [cardId, card] : std::as_const(_cards))
        card->setSelected(_selected == cardId);
    // The actions carry the selected id.
    rebuildActions();
}

void ScriptsView::rebuildActions()
{
    QList<QWidget*> actions;
    if (_selected) {
        const qint64 id = *_selected;
        auto* remove = new IconButton(Icons::delete_, l10n().delete_(),
            [this, id] { runDetached(handleDelScript(id), QStringLiteral("ScriptsView.delete")); });
        remove->setObjectName(QStringLiteral("deleteScript"));
        remove->setProperty("variant", QStringLiteral("tonal"));
        applyMinIconButtonTheme(remove);
        actions << remove;
        QPushButton* edit = makeButton(l10n().edit(), QStringLiteral("filled"),
            [this, id] { runDetached(handleToEditor(id), QStringLiteral("ScriptsView.edit")); });
        edit->setObjectName(QStringLiteral("editSelected"));
        applyMinFilledButtonTheme(edit);
        actions << edit;
    } else {
        QPushButton* add = makeButton(l10n().add(), QStringLiteral("tonal"),
            [this] { runDetached(handleToEditor(), QStringLiteral("ScriptsView.add")); });
        add->setObjectName(QStringLiteral("addScript"));
        applyMinFilledButtonTheme(add);
        actions << add;
    }
    _scaffold->setActions({ genActions(actions, 2) });
}

void ScriptsView::handleSelected(qint64 id)
{
    setSelected(_selected == id ? std::nullopt : std::optional(id));
}

bool ScriptsView::handleBack()
{
    if (_selected) {
        setSelected(std::nullopt);
        return false;
    }
    return true;
}

QCoro::Task<> ScriptsView::handleToEditor(std::optional<qint64> id)
{
    const auto alive = guard(this);
    const std::optional<Script> script = getScript(currentScripts(), id);
    const QString title = script ? script->label : QString();
    QString content = newScriptTemplate;
    if (script) {
        QFuture<Outcome<std::optional<QString>>> reading = QtConcurrent::run(readScript, *script);
        const Outcome<std::optional<QString>> read = co_await reading;
        if (!alive)
            co_return;
        if (!read.error.isEmpty()) {
            _controller.state().showNotifier(read.error);
            co_return;
        }
        if (read.value && *read.value)
            content = **read.value;
    }

    // The editor is the editor feature's; without it there is nothing to open.
    if (!destinations().provides(EditorPageDestination {}))
        co_return;
    const QPointer<ScriptsView> page = this;
    EditorPageDestination::OnSave onSave = [page, script](QWidget* editor, QString newTitle, QString text) {
        if (page)
            runDetached(page->handleEditorSave(editor, std::move(newTitle), std::move(text), script),
                QStringLiteral("ScriptsView.save"));
    };
    EditorPageDestination::OnPop onPop = [page, script, content](
                                  QWidget* editor, QString newTitle, QString text) -> QCoro::Task<bool> {
        if (!page)
            return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(true);
        return page->handleEditorPop(editor, std::move(newTitle), std::move(text), content, script);
    };
    ExtendProps props;
    props.maxWidth = 600;
    auto showing = showExtend(
        this,
        [title, content, onSave, onPop](SheetType) -> QWidget* {
            QWidget* editor = destinations().open(
                nullptr, EditorPageDestination { title, content, { Language::javaScript }, onSave, onPop });
            if (editor)
                editor->setObjectName(QStringLiteral("scriptEditor"));
            return editor;
        },
        props);
    co_await showing;
}

QCoro::Task<> ScriptsView::handleEditorSave(
    QPointer<QWidget> editor, QString title, QString content, std::optional<Script> script)
{
    const auto alive = guard(this);
    const std::optional<QString> openedLabel = script ? std::optional(script->label) : std::nullopt;
    Script record = script ? *script : Script::create(title);
    record.label = title;

    // The name is settled before anything is written: a cancelled or refused name leaves no
    // file behind and the stored script as it was.
    if (record.label.isEmpty()) {
        InputDialogProps props;
        props.title = l10n().save();
        props.hintText = l10n().pleaseEnterScriptName();
        const std::shared_ptr<Scripts> scripts = _scripts;
        props.validator = [scripts, openedLabel](const QString& value) -> std::optional<QString> {
            if (value.isEmpty())
                return l10n().emptyTip(l10n().name());
            if (value != openedLabel && scripts && scripts->isExits(value))
                return l10n().existsTip(l10n().name());
            return std::nullopt;
        };
        auto asking = showInputDialog(this, std::move(props));
        const std::optional<QString> name = co_await asking;
        if (!alive || !name || name->isEmpty())
            co_return;
        record.label = *name;
    }
    if (record.label != openedLabel && _scripts && _scripts->isExits(record.label)) {
        auto telling = _controller.state().showMessage(std::nullopt, l10n().existsTip(l10n().name()));
        co_await telling;
        co_return;
    }

    QFuture<Outcome<Script>> writing = QtConcurrent::run(writeScript, record, content);
    const Outcome<Script> written = co_await writing;
    if (!alive)
        co_return;
    if (!written.value) {
        // The editor stays open with the text, so nothing is lost.
        _controller.state().showNotifier(written.error);
        co_return;
    }
    if (_scripts) {
        // Not stored: the editor stays open with the text, and the list shows what is stored. A
        // new script's file belongs to no stored script; the next save writes another.
        auto stored = std::make_shared<bool>(false);
        auto storing = _actions->run(noting(_scripts->put(*written.value), stored), storeFailure());
        co_await std::move(storing);
        if (!*stored && !script)
            runDetached(removeFile(scriptPath(*written.value)), QStringLiteral("ScriptsView.unstored"));
        if (!alive || !*stored)
            co_return;
    }
    if (editor)
        popRoute(editor);
}

QCoro::Task<bool> ScriptsView::handleEditorPop(
    QPointer<QWidget> editor, QString title, QString content, QString openedContent, std::optional<Script> script)
{
    if (content == openedContent)
        co_return true;
    const auto alive = guard(this);
    auto asking = _controller.state().showMessage(std::nullopt, l10n().saveChanges());
    const std::optional<bool> answer = co_await asking;
    // Dismissing the question is no decision: the editor stays open with its text.
    if (!answer)
        co_return false;
    if (*answer && alive) {
        runDetached(handleEditorSave(editor, std::move(title), std::move(content), std::move(script)),
            QStringLiteral("ScriptsView.save"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ScriptsView::storeProfile(Profile profile)
{
    auto storing = _controller.putProfileValue(std::move(profile));
    co_await std::move(storing);
}

ActionFailure ScriptsView::storeFailure()
{
    const QPointer<ScriptsView> page = this;
    return ActionFailure::inPlace([](const QString& message) { return message; },
        [page](const QString& text) {
            if (page)
                page->_controller.state().showNotifier(text);
        });
}

void ScriptsView::reapplyIfCurrent()
{
    if (_controller.ref().settings().currentProfileId.value() == AppController::subscriptionProfileId)
        _controller.applyProfileDebounce(true, true);
}

QCoro::Task<> ScriptsView::applyToSubscription(qint64 id)
{
    Profile profile = subscriptionProfile();
    profile.overwriteType = OverwriteType::script;
    profile.scriptId = id;
    auto storing = storeProfile(std::move(profile));
    co_await storing;
    reapplyIfCurrent();
}

QCoro::Task<bool> ScriptsView::removeFromSubscription()
{
    Profile profile = subscriptionProfile();
    if (profile.overwriteType != OverwriteType::script)
        co_return false;
    profile.overwriteType = OverwriteType::standard;
    profile.scriptId = std::nullopt;
    auto storing = storeProfile(std::move(profile));
    co_await storing;
    reapplyIfCurrent();
    co_return true;
}

QCoro::Task<> ScriptsView::handleApplyToSubscription(qint64 id)
{
    const auto notify = [this](const QString& text) { _controller.state().showNotifier(text); };
    auto applying = _actions->run(applyToSubscription(id),
        ActionFailure::inPlace([](const QString& message) { return l10n().applyScriptFailed(message); }, notify));
    const bool applied = co_await std::move(applying);
    if (applied)
        notify(l10n().scriptAppliedToSubscription());
}

QCoro::Task<> ScriptsView::handleRemoveFromSubscription()
{
    const auto notify = [this](const QString& text) { _controller.state().showNotifier(text); };
    auto removing = _actions->run(removeFromSubscription(),
        ActionFailure::inPlace([](const QString& message) { return l10n().removeScriptFailed(message); }, notify));
    const std::optional<bool> removed = co_await std::move(removing);
    if (removed == true)
        notify(l10n().scriptRemovedFromSubscription());
}

QCoro::Task<> ScriptsView::handleDelScript(qint64 id)
{
    const auto alive = guard(this);
    auto asking = _controller.state().showMessage(std::nullopt, l10n().deleteTip(l10n().script()));
    const std::optional<bool> confirmed = co_await asking;
    if (!alive || confirmed != true)
        co_return;
    const std::optional<Script> script = getScript(currentScripts(), id);
    if (_scripts) {
        // Not deleted: the script stays, with its file and its selection.
        auto deleted = std::make_shared<bool>(false);
        auto deleting = _actions->run(noting(_scripts->del(id), deleted), storeFailure());
        co_await std::move(deleting);
        if (!*deleted) {
            if (alive && getScript(currentScripts(), id))
                setSelected(id);
            co_return;
        }
    }
    if (script)
        runDetached(removeFile(scriptPath(*script)), QStringLiteral("ScriptsView.clearEffect"));
    if (alive)
        setSelected(std::nullopt);
}

QWidget* buildScriptsPage(AppController& controller)
{
    DatabaseProviders* providers = DatabaseProviders::current();
    return new ScriptsView(controller, providers ? providers->scriptsProvider() : nullptr);
}

} // namespace karvo

#include "moc_scripts_view.cpp"
