// The scripts page on a temporary home with a real database and the stand-in core: create,
// name, rename and delete scripts through the editor, and apply one to the subscription
// profile, which the core then runs with (its groups show what the script added).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "core_home.h"
#include "core_stack.h"
#include "database/database.h"
#include "database/scripts_dao.h"
#include "database_faults.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "providers/database_providers.h"
#include "providers/database_providers_source.h"
#include "providers/provider_container.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/ui_messages.h"
#include "ui/theme/theme.h"
#include "ui/views/config/advanced_config_view.h"
#include "ui/views/editor/code_editor.h"
#include "ui/views/editor/editor_page.h"
#include "ui/views/editor/editor_pages.h"
#include "ui/views/rules/added_rules_view.h"
#include "ui/views/rules/rules_pages.h"
#include "ui/views/scripts/scripts_pages.h"
#include "ui/views/scripts/scripts_view.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::CoreStack;

namespace {

constexpr qint64 subscriptionId = AppController::subscriptionProfileId;

const QByteArray profileYaml = R"(mixed-port: 7890
mode: rule
proxies:
  - name: node
    type: socks5
    server: 127.0.0.1
    port: 1
proxy-groups:
  - name: Proxy
    type: select
    proxies: [node, DIRECT]
rules:
  - MATCH,Proxy
)";

// Adds a group the core can only know of when it ran this script.
const QString addsGroup = uR"(const main = (config) => {
  config["proxy-groups"].push({ name: "FromScript", type: "select", proxies: ["DIRECT"] });
  return config;
})"_s;

} // namespace

class TestScriptsView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    int _run = 0;
    std::unique_ptr<Database> _database;
    std::unique_ptr<DatabaseProviders> _providers;
    std::unique_ptr<DatabaseProvidersSource> _source;
    CoreStack _stack;
    std::unique_ptr<QWidget> _window;

    ScriptsView* openPage()
    {
        auto* page = new ScriptsView(*_stack.controller, _providers->scriptsProvider(), _window.get());
        page->resize(_window->size());
        page->show();
        return page;
    }

    QList<Script> storedScripts() { return awaitTask(_database->get(_database->scriptsDao().all())); }

    QStringList scriptFiles() const { return QDir(appPath().scriptsDirPath()).entryList(QDir::Files); }

    QStringList groupNames() const
    {
        QStringList names;
        for (const Group& group : _stack.container->app().groups.value())
            names << group.name;
        return names;
    }

    std::optional<Profile> subscription() const
    {
        return getProfile(_providers->profilesProvider().value(), subscriptionId);
    }

    ModalRoute* topRoute() const
    {
        const QList<ModalRoute*> routes = openRoutes(_window.get());
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            if (!(*it)->isPopped())
                return *it;
        }
        return nullptr;
    }

    // The open editor, once it is there.
    EditorPage* editor() const
    {
        for (ModalRoute* route : openRoutes(_window.get())) {
            if (route->isPopped())
                continue;
            if (auto* page = route->findChild<EditorPage*>())
                return page;
        }
        return nullptr;
    }

    template <typename T> T* topDialog() const
    {
        ModalRoute* route = topRoute();
        return route ? qobject_cast<T*>(route->content()) : nullptr;
    }

    // Saves the open editor; answers the name dialog with `name` when it asks (none: cancel).
    void saveEditor(std::optional<QString> name = std::nullopt)
    {
        EditorPage* page = editor();
        QVERIFY(page);
        page->handleSave();
        if (page->titleText().isEmpty()) {
            QTRY_VERIFY(topDialog<InputDialog>());
            auto* dialog = topDialog<InputDialog>();
            if (!name) {
                topRoute()->pop();
                return;
            }
            dialog->field()->setText(*name);
            dialog->handleUpdate();
        }
    }

    QString snack() const { return currentSnackBarText(_window.get()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        AnimationController::setTimeDilation(0);
        // The application's look, so that sizes set by the style sheet are the drawn ones.
        theme().setApplyToApplication(true);
        installSheetPresenter();
        // The editor and the added rules are other features', opened through destinations.
        registerEditorPages();
        registerRulesPages();
        QVERIFY(test::writeCoreGeoFiles(_home.path()));
        QDir().mkpath(appPath().profilesPath());
        QFile profile(appPath().getProfilePath(subscriptionId));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(profileYaml);
    }

    void init()
    {
        QDir(appPath().scriptsDirPath()).removeRecursively();
        QFile::remove(appPath().configFilePath());
        _database = std::make_unique<Database>(_home.filePath(u"database-%1.sqlite"_s.arg(++_run)));
        _providers = std::make_unique<DatabaseProviders>(*_database);
        _source = std::make_unique<DatabaseProvidersSource>(*_providers);
        _stack.build(_home.filePath(u"core-%1.sock"_s.arg(_run)), 8s, _source.get());
        _stack.state->setMessages(std::make_shared<UiAppMessages>());
        globalState().setMessages(std::make_shared<UiAppMessages>());
        ControllerHooks hooks = _stack.quietHooks();
        hooks.profiles = &_providers->profilesProvider();
        _stack.controller->setHooks(hooks);
        _stack.controller->bind(*_stack.container);

        // The signed-in user's subscription is the current profile.
        Profile profile;
        profile.id = subscriptionId;
        profile.label = u"Subscription"_s;
        awaitTask(_providers->profilesProvider().put(profile));
        _stack.container->settings().currentProfileId.setValue(subscriptionId);
        awaitTask(_stack.controller->_connectCore());
        awaitTask(_stack.controller->_initCore());
        QVERIFY(awaitTask(_stack.controller->applyProfile(true)));
        QVERIFY(groupNames().contains(u"Proxy"_s));

        _window = std::make_unique<QWidget>();
        _window->resize(1280, 800);
        _window->show();
        setRootWindow(_window.get());
    }

    void cleanup()
    {
        clearSnackBars(_window.get());
        _window.reset();
        setRootWindow(nullptr);
        _stack.tearDown();
        _source.reset();
        _providers.reset();
        _database.reset();
    }

    void createNameAndRename()
    {
        ScriptsView* page = openPage();
        QTRY_VERIFY(page->showsEmptyState());

        // A new script starts from the template; a cancelled name stores nothing, not even a file.
        runDetached(page->handleToEditor(), u"add"_s);
        QTRY_VERIFY(editor());
        QCOMPARE(editor()->text(), ScriptsView::newScriptTemplate);
        editor()->editor()->replaceAll(addsGroup);
        saveEditor(std::nullopt);
        QTRY_VERIFY(!topDialog<InputDialog>());
        QVERIFY(editor());
        QCOMPARE(scriptFiles(), QStringList());
        QCOMPARE(storedScripts().size(), 0);

        // Named in the dialog: stored, written, and the editor closes.
        saveEditor(u"Adds a group"_s);
        QTRY_VERIFY(!editor());
        QTRY_COMPARE(page->currentScripts().size(), 1);
        const Script first = page->currentScripts().first();
        QCOMPARE(first.label, u"Adds a group"_s);
        QCOMPARE(scriptContent(first), std::optional(addsGroup));
        QTRY_COMPARE(storedScripts().size(), 1);
        QVERIFY(!page->showsEmptyState());

        // A second one, named in the title field.
        runDetached(page->handleToEditor(), u"add"_s);
        QTRY_VERIFY(editor());
        editor()->titleField()->setText(u"Other"_s);
        saveEditor();
        QTRY_VERIFY(!editor());
        QTRY_COMPARE(page->currentScripts().size(), 2);
        const Script second = page->currentScripts().last();
        QCOMPARE(scriptContent(second), std::optional(ScriptsView::newScriptTemplate));

        // Renaming it to the first one's label is refused before anything is written.
        runDetached(page->handleToEditor(second.id), u"edit"_s);
        QTRY_VERIFY(editor());
        QCOMPARE(editor()->titleText(), u"Other"_s);
        editor()->titleField()->setText(u"Adds a group"_s);
        editor()->editor()->replaceAll(u"// changed"_s);
        saveEditor();
        QTRY_VERIFY(topDialog<QWidget>() && !topDialog<EditorPage>() && !topRoute()->findChild<EditorPage*>());
        topRoute()->pop(true);
        QTRY_VERIFY(topRoute() && topRoute()->findChild<EditorPage*>());
        QCOMPARE(scriptContent(second), std::optional(ScriptsView::newScriptTemplate));
        QCOMPARE(page->currentScripts().last().label, u"Other"_s);

        // Leaving with changes asks; dismissing the question keeps the editor and its text.
        runDetached(topRoute()->maybePop(), u"back"_s);
        QTRY_VERIFY(topRoute() && !topRoute()->findChild<EditorPage*>());
        topRoute()->pop();
        QTRY_VERIFY(topRoute() && topRoute()->findChild<EditorPage*>());
        QCOMPARE(editor()->text(), u"// changed"_s);

        // A new name is taken, with the new text.
        editor()->titleField()->setText(u"Renamed"_s);
        saveEditor();
        QTRY_VERIFY(!editor());
        QTRY_COMPARE(page->currentScripts().last().label, u"Renamed"_s);
        QCOMPARE(page->currentScripts().last().id, second.id);
        QCOMPARE(scriptContent(second), std::optional(u"// changed"_s));

        // Saving under its own label never counts as a duplicate; Cancel on leaving drops changes.
        runDetached(page->handleToEditor(second.id), u"edit"_s);
        QTRY_VERIFY(editor());
        editor()->editor()->replaceAll(u"// dropped"_s);
        runDetached(topRoute()->maybePop(), u"back"_s);
        QTRY_VERIFY(topRoute() && !topRoute()->findChild<EditorPage*>());
        topRoute()->pop(false);
        QTRY_VERIFY(!editor());
        QCOMPARE(scriptContent(second), std::optional(u"// changed"_s));
        QCOMPARE(scriptFiles().size(), 2);

        // Another opening of the page finds both, in their order.
        delete page;
        ScriptsView* again = openPage();
        QTRY_COMPARE(again->currentScripts().size(), 2);
        QCOMPARE(again->currentScripts().first().label, u"Adds a group"_s);
        QCOMPARE(again->currentScripts().last().label, u"Renamed"_s);
    }

    void applyRemoveAndDelete()
    {
        const Script script = saveScript(Script::create(u"Adds a group"_s), addsGroup);
        awaitTask(_providers->scriptsProvider()->put(script));
        ScriptsView* page = openPage();
        QTRY_VERIFY(page->cardOf(script.id));
        QCOMPARE(page->appliedScriptId(), std::nullopt);

        // Apply: stored on the subscription profile, and the core runs the script.
        awaitTask(page->handleApplyToSubscription(script.id));
        QCOMPARE(snack(), u"Script applied to subscription configuration"_s);
        QVERIFY(subscription());
        QCOMPARE(subscription()->overwriteType, OverwriteType::script);
        QCOMPARE(subscription()->scriptId, std::optional(script.id));
        QCOMPARE(page->appliedScriptId(), std::optional(script.id));
        QTRY_VERIFY_WITH_TIMEOUT(groupNames().contains(u"FromScript"_s), 10'000);
        QTRY_VERIFY(page->cardOf(script.id) && page->cardOf(script.id)->findChild<QWidget*>(u"appliedBadge"_s));

        // Remove: back to standard; the core no longer has the script's group.
        clearSnackBars(_window.get());
        awaitTask(page->handleRemoveFromSubscription());
        QCOMPARE(snack(), u"Script application removed"_s);
        QCOMPARE(subscription()->overwriteType, OverwriteType::standard);
        QCOMPARE(subscription()->scriptId, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!groupNames().contains(u"FromScript"_s), 10'000);
        // Removing again does nothing and says nothing.
        clearSnackBars(_window.get());
        awaitTask(page->handleRemoveFromSubscription());
        QCOMPARE(snack(), QString());

        // Delete the applied script: asked first, then gone with its file. The profile still
        // names it, but a missing script counts as none.
        awaitTask(page->handleApplyToSubscription(script.id));
        QTRY_VERIFY_WITH_TIMEOUT(groupNames().contains(u"FromScript"_s), 10'000);
        page->handleSelected(script.id);
        QCOMPARE(page->selected(), std::optional(script.id));
        runDetached(page->handleDelScript(script.id), u"delete"_s);
        QTRY_VERIFY(topRoute());
        topRoute()->pop(false);
        QTRY_VERIFY(!topRoute());
        QCOMPARE(page->currentScripts().size(), 1);
        runDetached(page->handleDelScript(script.id), u"delete"_s);
        QTRY_VERIFY(topRoute());
        topRoute()->pop(true);
        QTRY_VERIFY(page->showsEmptyState());
        QCOMPARE(page->selected(), std::nullopt);
        QTRY_COMPARE(scriptFiles(), QStringList());
        QTRY_COMPARE(storedScripts().size(), 0);
        QCOMPARE(subscription()->scriptId, std::optional(script.id));
        QCOMPARE(page->appliedScriptId(), std::nullopt);
        QVERIFY(awaitTask(_stack.controller->applyProfile(true)));
        QVERIFY(!groupNames().contains(u"FromScript"_s));
        QVERIFY(groupNames().contains(u"Proxy"_s));
    }

    // On a database that refuses writes, saving and deleting a script each say why: the list
    // shows the stored scripts, the editor stays open with its text and leaves no file behind,
    // and the script not deleted keeps its file and its selection.
    void refusedWritesAreSaidAndChangeNothing()
    {
        const Script kept = saveScript(Script::create(u"Kept"_s), addsGroup);
        awaitTask(_providers->scriptsProvider()->put(kept));
        ScriptsView* page = openPage();
        QTRY_VERIFY(page->cardOf(kept.id));
        const QStringList files = scriptFiles();
        awaitTask(test::setWritesRefused(*_database, true));
        const QString refused
            = u"Could not save %1: the folder is not writable"_s.arg(QFileInfo(_database->path()).fileName());
        const auto shownIds = [page] {
            QList<qint64> ids;
            for (const Script& script : page->currentScripts())
                ids << script.id;
            return ids;
        };

        runDetached(page->handleToEditor(), u"add"_s);
        QTRY_VERIFY(editor());
        editor()->titleField()->setText(u"New"_s);
        editor()->editor()->replaceAll(u"// mine"_s);
        saveEditor();
        QTRY_COMPARE(snack(), refused);
        QVERIFY(editor());
        QCOMPARE(editor()->text(), u"// mine"_s);
        QCOMPARE(shownIds(), QList<qint64> { kept.id });
        QTRY_COMPARE(scriptFiles(), files);
        topRoute()->pop();
        QTRY_VERIFY(!editor());

        clearSnackBars(_window.get());
        page->handleSelected(kept.id);
        runDetached(page->handleDelScript(kept.id), u"delete"_s);
        QTRY_VERIFY(topRoute());
        topRoute()->pop(true);
        QTRY_COMPARE(snack(), refused);
        QCOMPARE(shownIds(), QList<qint64> { kept.id });
        QCOMPARE(page->selected(), std::optional(kept.id));
        QCOMPARE(scriptContent(kept), std::optional(addsGroup));
        QCOMPARE(storedScripts().size(), 1);
    }

    void selectionAndBack()
    {
        const Script a = Script::create(u"a"_s);
        const Script b = Script::create(u"b"_s);
        awaitTask(_providers->scriptsProvider()->put(a));
        awaitTask(_providers->scriptsProvider()->put(b));
        ScriptsView* page = openPage();
        QTRY_VERIFY(page->cardOf(b.id));
        auto visibleButtons = [page] {
            QStringList names;
            for (QPushButton* button : page->scaffold()->findChildren<QPushButton*>()) {
                if (button->isVisibleTo(page) && !button->objectName().isEmpty()
                    && !button->objectName().startsWith(u"apply"_s))
                    names << button->objectName();
            }
            return names;
        };
        QTRY_COMPARE(visibleButtons(), QStringList { u"addScript"_s });
        page->cardOf(a.id)->click();
        QCOMPARE(page->selected(), std::optional(a.id));
        QVERIFY(page->cardOf(a.id)->isSelected());
        QTRY_COMPARE(visibleButtons(), QStringList { u"editSelected"_s });
        // The compact themes reach the buttons they are given: Delete is a 28-wide tonal icon
        // button with a 20 glyph, Edit a 32-high filled one.
        auto shown = [page](const QString& name) -> QWidget* {
            for (QWidget* widget : page->scaffold()->findChildren<QWidget*>(name)) {
                if (widget->isVisibleTo(page))
                    return widget;
            }
            return nullptr;
        };
        auto* remove = qobject_cast<IconButton*>(shown(u"deleteScript"_s));
        QVERIFY(remove);
        QCOMPARE(remove->size(), QSize(28, 28));
        QCOMPARE(remove->iconSize(), QSize(20, 20));
        QCOMPARE(remove->property("variant").toString(), u"tonal"_s);
        QTRY_COMPARE(shown(u"editSelected"_s)->height(), 32);
        page->cardOf(a.id)->click();
        QCOMPARE(page->selected(), std::nullopt);
        // Moving the selection moves what the actions act on.
        page->handleSelected(a.id);
        page->handleSelected(b.id);
        QCOMPARE(page->selected(), std::optional(b.id));
        // Replaced actions linger until deleted: only the shown one counts.
        auto shownEdit = [page]() -> QPushButton* {
            for (QPushButton* button : page->scaffold()->findChildren<QPushButton*>(u"editSelected"_s)) {
                if (button->isVisibleTo(page))
                    return button;
            }
            return nullptr;
        };
        QTRY_VERIFY(shownEdit());
        shownEdit()->click();
        QTRY_VERIFY(editor());
        QCOMPARE(editor()->titleText(), u"b"_s);
        topRoute()->pop();
        QTRY_VERIFY(!editor());
        QVERIFY(!page->handleBack());
        QCOMPARE(page->selected(), std::nullopt);
        QVERIFY(page->handleBack());
        // A missing file opens as the template.
        runDetached(page->handleToEditor(b.id), u"edit"_s);
        QTRY_VERIFY(editor());
        QCOMPARE(editor()->text(), ScriptsView::newScriptTemplate);
        QCOMPARE(editor()->titleText(), u"b"_s);

        // A tap beside the sheet is a way of leaving too: with changes it asks first.
        editor()->editor()->replaceAll(u"// unsaved"_s);
        QTest::mouseClick(topRoute(), Qt::LeftButton, {}, QPoint(5, 400));
        QTRY_VERIFY(topRoute() && !topRoute()->findChild<EditorPage*>());
        topRoute()->pop();
        QTRY_VERIFY(topRoute() && topRoute()->findChild<EditorPage*>());
        QCOMPARE(editor()->text(), u"// unsaved"_s);
    }

    // In the narrow side sheet a long translation of the apply action takes a second line
    // rather than losing its end.
    void longApplyLabelWrapsInTheNarrowSheet()
    {
        AppLocalizations::load(Locale { u"ru"_s, std::nullopt, std::nullopt });
        const auto english = qScopeGuard([] {
            AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        });
        const Script script = Script::create(u"a"_s);
        awaitTask(_providers->scriptsProvider()->put(script));
        ScriptsView* page = openPage();
        page->resize(400, 800);
        QTRY_VERIFY(page->cardOf(script.id));
        QPushButton* apply = page->cardOf(script.id)->findChild<QPushButton*>(u"applyToSubscription"_s);
        QVERIFY(apply);
        const QString full = l10n().applyToSubscription();
        QTRY_VERIFY2(apply->text().contains(u'\n'), qPrintable(apply->text()));
        QCOMPARE(QString(apply->text()).replace(u'\n', u' '), full);
        QVERIFY(apply->toolTip().isEmpty());
        QCOMPARE(apply->accessibleName(), full);
        // With room again it is one line.
        page->resize(1000, 800);
        QTRY_COMPARE(apply->text(), full);
    }

    void openedFromTheAdvancedPage()
    {
        registerScriptsPages();
        auto* advanced = new AdvancedConfigView(*_stack.controller, _window.get());
        advanced->resize(_window->size());
        advanced->show();
        for (const QString& row : { u"script"_s, u"addedRules"_s }) {
            auto* item = advanced->findChild<ListItem*>(row);
            QVERIFY(item);
            runDetached(item->handleTap(), u"tap"_s);
        }
        QTRY_VERIFY(_window->findChild<ScriptsView*>());
        QTRY_VERIFY(_window->findChild<AddedRulesView*>());
        // Both sheets close again, and whoever opened them hears so.
        while (ModalRoute* route = topRoute())
            route->pop();
        QTRY_VERIFY(openRoutes(_window.get()).isEmpty());
    }
};

KARVO_TEST_GUI_MAIN(TestScriptsView)
#include "tst_scripts_view.moc"
