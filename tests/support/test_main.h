#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/process_services.h"
#include "platform/app_path.h"

namespace karvo::test {

// A home of the test run's own, for the process and what it starts: test-mode paths live under
// the home, and the same test program may run twice at once (two builds, two people, one run per
// test class), which must not read or write each other's files, sockets or browser profiles.
inline void usePrivateHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/karvo-test-XXXXXX"));
    if (!home.isValid())
        qFatal("no private home for the test: %s", qPrintable(home.errorString()));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

// The plugins the core loads at run time (the script engine's) come from the build's library
// folder: a test program links the core itself and lives elsewhere.
inline void useBuildLibraries()
{
    karvo::appPath().setLibraryDirOverride(QStringLiteral(KARVO_LIBRARY_DIR));
}

} // namespace karvo::test

// QTEST_GUILESS_MAIN / QTEST_MAIN with test-mode standard paths, so no test ever reads or
// writes the real user's files. The process-wide services go before the application object,
// as in the application. KARVO_TEST_GUI_MAIN_PREPARED runs prepare() before the application
// object exists (environment the application reads at construction).
//
// A test folder builds into one program (fewer links); each test class registers itself there
// instead of defining main, and the program runs the one class its name (bin/tst_x, a link to
// the program) or first argument names, in a process of its own as before.
#ifdef KARVO_TEST_SUITE

namespace karvo::test {
using TestRun = int (*)(int argc, char** argv);
bool registerTest(const char* sourceFile, bool gui, void (*prepare)(), TestRun run);
inline void prepareNothing() {}
} // namespace karvo::test

#define KARVO_TEST_CONCAT_(a, b) a##b
#define KARVO_TEST_CONCAT(a, b) KARVO_TEST_CONCAT_(a, b)
#define KARVO_TEST_REGISTER_(TestClass, gui, prepare, id)                                                             \
    namespace {                                                                                                        \
    int KARVO_TEST_CONCAT(karvoRunTest, id)(int argc, char** argv)                                                     \
    {                                                                                                                  \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }                                                                                                                  \
    [[maybe_unused]] const bool KARVO_TEST_CONCAT(karvoTestRegistered, id) =                                           \
        karvo::test::registerTest(__FILE__, gui, prepare, KARVO_TEST_CONCAT(karvoRunTest, id));                        \
    }
#define KARVO_TEST_MAIN(TestClass) KARVO_TEST_REGISTER_(TestClass, false, karvo::test::prepareNothing, __COUNTER__)
#define KARVO_TEST_GUI_MAIN(TestClass) KARVO_TEST_REGISTER_(TestClass, true, karvo::test::prepareNothing, __COUNTER__)
#define KARVO_TEST_GUI_MAIN_PREPARED(TestClass, prepare) KARVO_TEST_REGISTER_(TestClass, true, prepare, __COUNTER__)

#else

#define KARVO_TEST_MAIN_BODY_(TestClass, Application, prepare)                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        karvo::test::usePrivateHome();                                                                                 \
        karvo::test::useBuildLibraries();                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        prepare();                                                                                                     \
        Application app(argc, argv);                                                                                   \
        int code = 0;                                                                                                  \
        {                                                                                                              \
            TestClass test;                                                                                            \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            code = QTest::qExec(&test, argc, argv);                                                                    \
        }                                                                                                              \
        karvo::ProcessServices::shutdown();                                                                            \
        return code;                                                                                                   \
    }

#define KARVO_TEST_MAIN(TestClass) KARVO_TEST_MAIN_BODY_(TestClass, QCoreApplication, [] {})
#define KARVO_TEST_GUI_MAIN(TestClass) KARVO_TEST_MAIN_BODY_(TestClass, QApplication, [] {})
#define KARVO_TEST_GUI_MAIN_PREPARED(TestClass, prepare) KARVO_TEST_MAIN_BODY_(TestClass, QApplication, prepare)

#endif
