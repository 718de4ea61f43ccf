// Hostile and normal notice bodies in the dashboard's notice window, offscreen: for each body,
// how long the interface thread is held from the body's arrival to the window painted, and the
// process's peak memory after it.
//
//   QT_QPA_PLATFORM=offscreen karvo_bench_notice
//
// Each body is drawn in a process of its own (this program runs itself once per body), so one
// body's memory does not hide another's. Exits with 1 when a hostile body holds the thread for
// 100 ms or more, or the process passes 200 MB.

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "ui/pages/notice/notice_rendering.h"
#include "ui/theme/theme.h"

using namespace karvo;

namespace {

constexpr double targetMs = 100;
constexpr double targetMb = 200;

struct Body
{
    const char* name;
    bool hostile;
    QString text;
};

QString repeated(const QString& piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

QList<Body> bodies()
{
    return {
        { "plain text", false, QStringLiteral("Maintenance tonight from 02:00 to 03:00 UTC.") },
        { "Markdown notice", false,
            QStringLiteral("# Update\n\n**New** nodes in *Tokyo*.\n\n| Region | Nodes |\n|---|---|\n| JP | 4 |\n"
                           "| SG | 2 |\n\n- one\n- two\n\n> quoted\n\n`code` and [a link](https://example.com)\n")
                .repeated(20) },
        { "HTML notice", false,
            QStringLiteral("<h2>Update</h2><p>New <b>nodes</b>.</p><table><tr><th>Region</th><th>Nodes</th></tr>"
                           "<tr><td>JP</td><td>4</td></tr></table><ul><li>one</li><li>two</li></ul>")
                .repeated(20) },
        { "4 KB: 200 cells spanning 65,535 columns", true,
            QStringLiteral("<table>") + repeated(QStringLiteral("<td colspan=65535>x</td>"), 200)
                + QStringLiteral("</table>") },
        { "4 KB: 300 cells spanning 65,535 columns and rows", true,
            QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td colspan=65535 rowspan=9>"), 300)
                + QStringLiteral("</tr></table>") },
        { "100 KB: 20,000 nested blocks", true, repeated(QStringLiteral("<div>"), 20000) + QStringLiteral("x") },
        { "4 KB Markdown: a table 1,000 columns wide, 1,000 rows", true,
            repeated(QStringLiteral("|a"), 1000) + QStringLiteral("|\n") + repeated(QStringLiteral("|-"), 1000)
                + QStringLiteral("|\n") + repeated(QStringLiteral("|\n"), 1000) },
        { "4 KB Markdown: 2,000 nested quotations", true, repeated(QStringLiteral("> "), 2000) + QStringLiteral("x") },
        { "4 KB Markdown: 2,000 nested lists", true, repeated(QStringLiteral("- "), 2000) + QStringLiteral("x") },
        { "1 MB of text", true, repeated(QStringLiteral("word "), 200000) },
        // What a service can send that is still drawn as it is.
        { "at the limits: a table of 100 by 100", true,
            QStringLiteral("<table>")
                + repeated(QStringLiteral("<tr>") + repeated(QStringLiteral("<td>x"), 100), 100) },
        { "at the limits: 64 nested blocks, 4,600 elements", true,
            repeated(QStringLiteral("<blockquote>"), 64) + repeated(QStringLiteral("<span>x</span>"), 4600) },
        { "at the limits: 65,000 characters of paragraphs", true,
            repeated(QStringLiteral("<p>some words of an article</p>"), 2090) },
        { "200 KB of link brackets", true, repeated(QStringLiteral("[a]"), 70000) },
        { "65 KB of link brackets, then a parenthesis", true,
            repeated(QStringLiteral("[a]"), 21800) + QStringLiteral("(") },
        { "100 KB of tags never closed", true, QStringLiteral(">") + repeated(QStringLiteral("<a"), 49000) },
    };
}

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Draws one body: the window is shown, then the body arrives and is drawn, as the dashboard's
// pop-up does (the Markdown test, the body's preparation, its layout and the first paint).
// Prints "<ms> <MB>".
int drawOne(int index)
{
    const Body body = bodies().value(index);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    // A notice drawn before, as in a running application: its fonts and styles are loaded.
    {
        NoticeDialog first(QStringLiteral("Notice"), QStringLiteral("**Welcome** <b>back</b>"), &window);
        first.resize(800, 640);
        first.QWidget::show();
        first.grab();
    }
    QApplication::processEvents();
    QElapsedTimer held;
    held.start();
    auto* dialog = new NoticeDialog(QStringLiteral("Notice"), body.text, &window);
    dialog->resize(800, 640);
    dialog->QWidget::show();
    // Laid out and painted once, as the first frame after it arrives.
    dialog->grab();
    const double ms = double(held.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f\n", ms, peakMb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    if (argc > 2 && qstrcmp(argv[1], "--one") == 0) {
        QApplication app(argc, argv);
        theme();
        return drawOne(QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    bool missed = false;
    std::printf("%-56s %12s %10s\n", "body", "thread held", "peak");
    const QList<Body> all = bodies();
    for (qsizetype i = 0; i < all.size(); ++i) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        one.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--one"), QString::number(i) });
        // A body that freezes the window is cut off: that is a miss, whatever its figures.
        const bool ended = one.waitForFinished(60'000);
        const QList<QByteArray> figures = one.readAllStandardOutput().trimmed().split(' ');
        if (!ended || figures.size() != 2) {
            one.kill();
            one.waitForFinished();
            std::printf("%-56s %12s %10s\n", all[i].name, "> 60 s", "-");
            missed = missed || all[i].hostile;
            continue;
        }
        const double ms = figures[0].toDouble();
        const double mb = figures[1].toDouble();
        std::printf("%-56s %9.1f ms %7.1f MB\n", all[i].name, ms, mb);
        if (all[i].hostile && (ms >= targetMs || mb >= targetMb))
            missed = true;
    }
    std::printf("targets: under %.0f ms held and under %.0f MB for every hostile body: %s\n", targetMs, targetMb,
        missed ? "MISSED" : "met");
    return missed ? 1 : 0;
}
