#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/process_services.h"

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

} // namespace karvo::test

// QTEST_GUILESS_MAIN / QTEST_MAIN with test-mode standard paths, so no test ever reads or
// writes the real user's files. The process-wide services go before the application object,
// as in the application.
#define KARVO_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        karvo::test::usePrivateHome();                                                                                 \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        QCoreApplication app(argc, argv);                                                                              \
        int code = 0;                                                                                                  \
        {                                                                                                              \
            TestClass test;                                                                                            \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            code = QTest::qExec(&test, argc, argv);                                                                    \
        }                                                                                                              \
        karvo::ProcessServices::shutdown();                                                                            \
        return code;                                                                                                   \
    }

#define KARVO_TEST_GUI_MAIN(TestClass)                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        karvo::test::usePrivateHome();                                                                                 \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        QApplication app(argc, argv);                                                                                  \
        int code = 0;                                                                                                  \
        {                                                                                                              \
            TestClass test;                                                                                            \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            code = QTest::qExec(&test, argc, argv);                                                                    \
        }                                                                                                              \
        karvo::ProcessServices::shutdown();                                                                            \
        return code;                                                                                                   \
    }
