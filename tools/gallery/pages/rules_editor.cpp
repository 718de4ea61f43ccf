// The added-rules page over a database in a temporary folder, with a few rules in it, and the
// rule dialog; the code editor with a script and its search open.

#include <QTemporaryDir>
#include <QVBoxLayout>

#include "common/task.h"
#include "database/database.h"
#include "gallery_registry.h"
#include "providers/database_providers.h"
#include "ui/pages/editor/code_editor.h"
#include "ui/pages/editor/find_controller.h"
#include "ui/pages/editor/find_panel.h"
#include "ui/views/rules/added_rules_view.h"
#include "ui/views/rules/rule_dialog.h"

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
    if (rules->value().isEmpty()) {
        for (const QString& line : { u"DOMAIN-SUFFIX,example.com,DIRECT"_s, u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s,
                 u"DOMAIN-KEYWORD,tracker,REJECT"_s, u"GEOIP,CN,DIRECT"_s,
                 u"PROCESS-NAME,very-long-process-name-that-does-not-fit-on-one-narrow-line.exe,Proxy"_s })
            rules->put(karvo::Rule::create(line));
    }
    return new karvo::AddedRulesView(rules);
}

QWidget* editorPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* editor = new karvo::CodeEditor;
    editor->setLanguages({ karvo::Language::javaScript });
    editor->setPlainText(u"// Adds a rule in front of the others.\nconst main = (config) => {\n"
                         "  const rules = config.rules ?? [];\n  rules.unshift('DOMAIN-SUFFIX,example.com,DIRECT');\n"
                         "  if (config['mixed-port'] === 7890) {\n    config.mode = \"rule\";\n  }\n"
                         "  return { ...config, rules, delay: 1.5e3, ok: true };\n}"_s);
    editor->refreshFolds();
    auto* find = new karvo::FindController(editor->document(), page);
    find->findMode();
    find->setPattern(u"rules"_s);
    column->addWidget(new karvo::FindPanel(find, false));
    column->addWidget(editor, 1);
    return page;
}

const bool registered = karvo::gallery::add(u"70-added-rules"_s, u"Added rules"_s, rulesPage)
    && karvo::gallery::add(u"71-rule-dialog"_s, u"Rule dialog"_s, rulesPage,
        [](QWidget* page) {
            karvo::runDetached(
                karvo::showRuleDialog(page, karvo::Rule { 1, u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s, {} }),
                u"gallery rule dialog"_s);
        })
    && karvo::gallery::add(u"72-code-editor"_s, u"Code editor"_s, editorPage);

} // namespace
