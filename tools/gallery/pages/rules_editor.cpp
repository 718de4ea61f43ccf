// The added-rules page over a database in a temporary folder, with a few rules in it, and the
// rule dialog; the code editor with a script and its search open; the editor page with its
// import dialog; the scripts page (empty, listed with one applied, and with the editor open).

#include <QTemporaryDir>
#include <QVBoxLayout>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "database/database.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "providers/database_providers.h"
#include "providers/provider_container.h"
#include "ui/navigation/extend.h"
#include "ui/views/editor/code_editor.h"
#include "ui/views/editor/editor_page.h"
#include "ui/views/editor/find_controller.h"
#include "ui/views/editor/find_panel.h"
#include "ui/views/rules/added_rules_view.h"
#include "ui/views/rules/rule_dialog.h"
#include "ui/views/scripts/scripts_view.h"
#include "ui/widgets/sheets.h"

using namespace Qt::StringLiterals;

namespace {

struct GalleryDatabase
{
    QTemporaryDir dir;
    karvo::Database database { dir.filePath(u"gallery.sqlite"_s) };
    karvo::DatabaseProviders providers { database };
};

GalleryDatabase& galleryDatabase()
{
    static auto* db = new GalleryDatabase;
    return *db;
}

QWidget* rulesPage()
{
    auto rules = galleryDatabase().providers.globalRulesProvider();
    static std::shared_ptr<karvo::GlobalRules> kept = rules; // a new provider would start empty and add them again
    if (rules->value().isEmpty()) {
        for (const QString& line : { u"DOMAIN-SUFFIX,example.com,DIRECT"_s, u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s,
                 u"DOMAIN-KEYWORD,tracker,REJECT"_s, u"GEOIP,CN,DIRECT"_s,
                 u"PROCESS-NAME,very-long-process-name-that-does-not-fit-on-one-narrow-line.exe,Proxy"_s })
            karvo::runDetached(rules->put(karvo::Rule::create(line)), u"gallery rule"_s);
    }
    return new karvo::AddedRulesView(rules);
}

const QString sampleScript = u"// Adds a rule in front of the others.\nconst main = (config) => {\n"
                             "  const rules = config.rules ?? [];\n"
                             "  rules.unshift('DOMAIN-SUFFIX,example.com,DIRECT');\n"
                             "  if (config['mixed-port'] === 7890) {\n    config.mode = \"rule\";\n  }\n"
                             "  return { ...config, rules, delay: 1.5e3, ok: true };\n}"_s;

QWidget* editorPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* editor = new karvo::CodeEditor;
    editor->setLanguages({ karvo::Language::javaScript });
    editor->setPlainText(sampleScript);
    editor->refreshFolds();
    auto* find = new karvo::FindController(editor->document(), page);
    find->findMode();
    find->setPattern(u"rules"_s);
    column->addWidget(new karvo::FindPanel(find, false));
    column->addWidget(editor, 1);
    return page;
}

QWidget* fullEditorPage()
{
    auto* page = new karvo::EditorPage(
        u"Prefer direct for example.com"_s, sampleScript, { karvo::Language::javaScript }, {}, {});
    page->editor()->insertPlainText(u"// edited\n"_s);
    return page;
}

using ScriptsDemo = karvo::gallery::DemoApp<karvo::gallery::QuietCore>;

ScriptsDemo& scriptsDemo()
{
    static auto* demo = new ScriptsDemo;
    return *demo;
}

QWidget* emptyScriptsPage()
{
    return new karvo::ScriptsView(scriptsDemo().controller, nullptr);
}

QWidget* scriptsPage()
{
    auto scripts = galleryDatabase().providers.scriptsProvider();
    static std::shared_ptr<karvo::Scripts> kept = scripts; // the list outlives the pages
    if (scripts->value().isEmpty()) {
        for (const QString& label : { u"Prefer direct for example.com"_s, u"Block trackers"_s,
                 u"A script with a rather long name that takes more than one line on a narrow window"_s })
            karvo::runDetached(scripts->put(karvo::Script::create(label)), u"gallery script"_s);
    }
    karvo::Profile subscription;
    subscription.id = karvo::AppController::subscriptionProfileId;
    subscription.overwriteType = karvo::OverwriteType::script;
    subscription.scriptId = scripts->value().value(1).id;
    scriptsDemo().container.database().profiles().setValue({ subscription });
    return new karvo::ScriptsView(scriptsDemo().controller, scripts);
}

// The rules are written by the database's own thread: the shot waits for all of them.
bool rulesWritten(QWidget*)
{
    return galleryDatabase().providers.globalRulesProvider()->value().size() >= 5;
}

bool scriptsWritten(QWidget*)
{
    return galleryDatabase().providers.scriptsProvider()->value().size() >= 3;
}

const bool rulesEditorRegistered = karvo::gallery::add(u"70-added-rules"_s, u"Added rules"_s, rulesPage, {}, rulesWritten)
    && karvo::gallery::add(u"71-rule-dialog"_s, u"Rule dialog"_s, rulesPage,
        [](QWidget* page) {
            karvo::runDetached(
                karvo::showRuleDialog(page, karvo::Rule { 1, u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s, {} }),
                u"gallery rule dialog"_s);
        },
        rulesWritten)
    && karvo::gallery::add(u"72-code-editor"_s, u"Code editor"_s, editorPage)
    && karvo::gallery::add(u"73-editor-page"_s, u"Editor page"_s, fullEditorPage,
        [](QWidget* page) {
            auto* editor = static_cast<karvo::EditorPage*>(page);
            Q_EMIT editor->editor()->findRequested();
            editor->findController()->setPattern(u"config"_s);
        })
    && karvo::gallery::add(u"74-editor-import-url"_s, u"Editor page: import from URL"_s, fullEditorPage,
        [](QWidget* page) {
            karvo::runDetached(static_cast<karvo::EditorPage*>(page)->handleImportFromUrl(), u"gallery import"_s);
        })
    && karvo::gallery::add(u"75-scripts-empty"_s, u"Scripts (empty)"_s, emptyScriptsPage)
    && karvo::gallery::add(u"76-scripts"_s, u"Scripts"_s, scriptsPage, {}, scriptsWritten)
    && karvo::gallery::add(u"77-scripts-editor"_s, u"Scripts: editing"_s, scriptsPage,
        [](QWidget* page) {
            karvo::installSheetPresenter();
            auto* view = static_cast<karvo::ScriptsView*>(page);
            view->handleSelected(view->currentScripts().value(0).id);
            karvo::runDetached(view->handleToEditor(view->currentScripts().value(0).id), u"gallery editor"_s);
        })
    && karvo::gallery::add(
        u"78-scripts-sheet"_s, u"Scripts (side sheet)"_s, [] { return new QWidget; },
        [](QWidget* page) {
            // As the advanced configuration page opens it: a side sheet 400 wide.
            karvo::installSheetPresenter();
            karvo::ExtendProps props;
            props.maxWidth = 400;
            karvo::runDetached(karvo::showExtend(
                                   page, [](karvo::SheetType) { return scriptsPage(); }, props),
                u"gallery scripts sheet"_s);
        });

} // namespace
