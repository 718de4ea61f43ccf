#pragma once

#include <QStandardPaths>
#include <QTest>

#include "common/process_services.h"

// QTEST_GUILESS_MAIN / QTEST_MAIN with test-mode standard paths, so no test ever reads or
// writes the real user's files. The process-wide services go before the application object,
// as in the application.
#define KARVO_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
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
