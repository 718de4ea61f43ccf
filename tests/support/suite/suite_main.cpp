// The main of a test folder's program: runs the one test class named by the program's name
// (bin/tst_x links to the program) or by its first argument, as that test's own program did.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "test_main.h"

namespace karvo::test {
namespace {

struct RegisteredTest
{
    QByteArray name; // the source file's name without folder and extension: tst_x
    bool gui;
    void (*prepare)();
    TestRun run;
};

std::vector<RegisteredTest>& registry()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

QByteArray stem(const char* path)
{
    QByteArray name(path);
    name = name.mid(name.lastIndexOf('/') + 1);
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

const RegisteredTest* find(const QByteArray& name)
{
    for (const RegisteredTest& test : registry()) {
        if (test.name == name)
            return &test;
    }
    return nullptr;
}

} // namespace

bool registerTest(const char* sourceFile, bool gui, void (*prepare)(), TestRun run)
{
    registry().push_back({stem(sourceFile), gui, prepare, run});
    return true;
}

} // namespace karvo::test

int main(int argc, char** argv)
{
    using namespace karvo::test;
    std::vector<char*> arguments(argv, argv + argc);
    const RegisteredTest* test = find(stem(argv[0]));
    if (test == nullptr && argc > 1) {
        test = find(QByteArray(argv[1]));
        if (test != nullptr)
            arguments.erase(arguments.begin() + 1);
    }
    if (test == nullptr) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]   (or run it as bin/TEST)\ntests:", argv[0]);
        for (const RegisteredTest& each : registry())
            std::fprintf(stderr, " %s", each.name.constData());
        std::fprintf(stderr, "\n");
        return 2;
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    char** args = arguments.data();

    usePrivateHome();
    useBuildLibraries();
    QStandardPaths::setTestModeEnabled(true);
    test->prepare();
    std::unique_ptr<QCoreApplication> app;
    if (test->gui)
        app = std::make_unique<QApplication>(count, args);
    else
        app = std::make_unique<QCoreApplication>(count, args);
    const int code = test->run(count, args);
    karvo::ProcessServices::shutdown();
    return code;
}
