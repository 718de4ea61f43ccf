// The application's library as the program uses it: the web engine stays out of the process
// until a chat is asked for, and then the plugin beside the library loads and makes the pages.

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

#include "ui/shell/chat_module.h"

using namespace Qt::StringLiterals;

namespace karvo::test {
namespace {

// The libraries mapped into this process whose file names contain one of the names.
QStringList mapped(const QStringList& names)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return { u"(cannot read /proc/self/maps)"_s };
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        for (const QString& name : names) {
            if (line.contains('/') && path.section(u'/', -1).contains(name) && !found.contains(path))
                found << path;
        }
    }
    return found;
}

// The web engine and what only it brings: the OpenGL drivers (Mesa, its LLVM).
const QStringList engineLibraries { u"libQt6WebEngine"_s, u"libLLVM"_s, u"_dri.so"_s, u"libgallium"_s, u"libGLX_mesa"_s,
    u"libEGL_mesa"_s, u"KarvoChat"_s };

class TestChatModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineLoadsOnlyWithTheChatPlugin()
    {
        QCOMPARE(mapped(engineLibraries), QStringList());

        ChatModule* module = chatModule();
        QVERIFY(module != nullptr);
        QVERIFY(!mapped({ u"libQt6WebEngineCore"_s }).isEmpty());
        QVERIFY(!mapped({ chatModuleFileName() }).isEmpty());
        QCOMPARE(chatModule(), module);

        // A choice that opens no chat makes no page.
        ChatChoice none;
        none.kind = ChatChoice::Kind::notConfigured;
        QCOMPARE(module->createChatPage(none, std::nullopt, std::nullopt), nullptr);
    }
};

} // namespace
} // namespace karvo::test

QTEST_MAIN(karvo::test::TestChatModule)
#include "tst_chat_module.moc"
