#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/error.h"
#include "common/json.h"
#include "pipeline/script_engine.h"
#include "platform/app_path.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

namespace {

bool qmlMapped()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Qml");
}

} // namespace

// The JavaScript engine is a plugin loaded at the first run; the scripts' own behaviour is
// covered through GlobalState::handleEvaluate.
class TestScriptEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtQml comes with the first script, not with the core.
    void loadsTheEngineAtTheFirstRun()
    {
        QVERIFY(!qmlMapped());
        ScriptEngine engine;
        QVERIFY(!qmlMapped());
        const std::optional<json::Json> value = awaitTask(engine.evaluate(u"Promise.resolve({ a: [1, 2] })"_s));
        QVERIFY(value);
        QCOMPARE(QString::fromStdString(value->dump()), u"{\"a\":[1,2]}"_s);
        QVERIFY(qmlMapped());
    }

    void missingOrBrokenModuleFailsTheRun_data()
    {
        QTest::addColumn<QByteArray>("file"); // what lies where the plugin is looked for
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << QByteArray("#!/bin/sh\necho not a plugin\n");
    }

    void missingOrBrokenModuleFailsTheRun()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (!file.isEmpty()) {
            QFile module(folder.filePath(ScriptEngine::moduleFileName()));
            QVERIFY(module.open(QIODevice::WriteOnly));
            module.write(file);
        }
        ScriptEngine engine;
        appPath().setLibraryDirOverride(folder.path());
        auto restore = qScopeGuard([] { karvo::test::useBuildLibraries(); });
        try {
            awaitTask(engine.evaluate(u"1 + 1"_s));
            QFAIL("the run succeeded without the script engine");
        } catch (const KarvoError& error) {
            QVERIFY2(error.message().startsWith(u"ERROR: the script engine is not available: "_s),
                qPrintable(error.message()));
        }
        // Not remembered: once the plugin is there, the next run of the same engine works.
        karvo::test::useBuildLibraries();
        const std::optional<json::Json> value = awaitTask(engine.evaluate(u"1 + 1"_s));
        QVERIFY(value);
        QCOMPARE(value->dump(), std::string("2"));
    }
};

KARVO_TEST_MAIN(TestScriptEngine)
#include "tst_script_engine.moc"
