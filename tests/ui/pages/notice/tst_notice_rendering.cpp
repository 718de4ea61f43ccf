#include <QAbstractButton>
#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "l10n/app_localizations.h"
#include "page_test_rig.h"
#include "paint_count.h"
#include "test_main.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/kit/notice_bounds.h"
#include "ui/pages/kit/notice_document.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/notice/notice_rendering.h"
#include "ui/theme/theme.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/network_image.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

namespace {

QImage resourceImage(NoticeHtmlView* view, const QUrl& url)
{
    return view->noticeDocument()->resource(QTextDocument::ImageResource, url).value<QImage>();
}

} // namespace

class TestNoticeRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        destinations().provide<NoticeCenterDestination>({});
        networkImages().clear();
    }

    void markdownDetector_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markdown");
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("blanks") << u"  \n\t "_s << false;
        QTest::newRow("plain") << u"Hello world"_s << false;
        QTest::newRow("bold") << u"a **b** c"_s << true;
        QTest::newRow("numbered") << u"1. First"_s << true;
        QTest::newRow("bullet") << u"- item"_s << true;
        QTest::newRow("quote") << u"> quote"_s << true;
        QTest::newRow("link") << u"see [docs](x)"_s << true;
        QTest::newRow("inline code") << u"use `x`"_s << true;
        QTest::newRow("table row") << u"|a|b|"_s << true;
        QTest::newRow("arithmetic reads as emphasis") << u"2 * 3 * 4"_s << true;
        QTest::newRow("hash inside a line") << u"x # y"_s << false;
        QTest::newRow("heading on the second line") << u"intro\n## Title"_s << true;
        QTest::newRow("html") << u"<b>bold</b>"_s << false;
        QTest::newRow("less than") << u"a < b"_s << false;
        // Line-end anchored signs: a CRLF body must match as its LF twin does.
        QTest::newRow("rule") << u"above\n---\nbelow"_s << true;
        QTest::newRow("table rows") << u"text\n|a|b|\n|c|d|"_s << true;
        QTest::newRow("fence") << u"text\n```\ncode\n```"_s << true;
        QTest::newRow("bold across lines") << u"**a\nb**"_s << false;
        QTest::newRow("emphasis across lines") << u"*a\nb*"_s << false;
    }
    void markdownDetector()
    {
        QFETCH(QString, text);
        QFETCH(bool, markdown);
        QCOMPARE(NoticeDialog::isMarkdownContent(text), markdown);
        QString crlf = text;
        crlf.replace(u"\n"_s, u"\r\n"_s);
        QCOMPARE(NoticeDialog::isMarkdownContent(crlf), markdown);
        QString cr = text;
        cr.replace(u'\n', u'\r');
        QCOMPARE(NoticeDialog::isMarkdownContent(cr), markdown);
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markdown");
        QTest::newRow("plain is wrapped") << u"Hello"_s << u"<p>Hello</p>"_s << false;
        QTest::newRow("not escaped") << u"a < b"_s << u"<p>a < b</p>"_s << false;
        QTest::newRow("html as is") << u"<b>bold</b>"_s << u"<b>bold</b>"_s << false;
        QTest::newRow("upper-case tag") << u"<P>x</P>"_s << u"<P>x</P>"_s << false;
        QTest::newRow("markdown") << u"# Title"_s << u"# Title"_s << true;
    }
    void bodies()
    {
        QFETCH(QString, content);
        QFETCH(QString, text);
        QFETCH(bool, markdown);
        const NoticeBody body = noticeBody(content, NoticeDialog::isMarkdownContent(content));
        QCOMPARE(body.text, text);
        QCOMPARE(body.markdown, markdown);
    }

    void stripping_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("tags and blanks") << u"<p>Hello</p>  <b>world</b>"_s << u"Hello world"_s;
        QTest::newRow("entities stay") << u"a &amp; b"_s << u"a &amp; b"_s;
        QTest::newRow("only tags") << u"<p><br/></p>"_s << u""_s;
        QTest::newRow("line ends") << u"one\r\n\r\ntwo\u3000three"_s << u"one two three"_s;
        // The ticker shows a Markdown body's text as written: only tags go.
        QTest::newRow("markdown signs stay")
            << u"## Hi **all** <br>see [docs](x)"_s << u"## Hi **all** see [docs](x)"_s;
    }
    void stripping()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(stripHtml(html), text);
    }

    void marqueeCycle_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("ms");
        QTest::newRow("short text: lower bound") << 100.0 << 45000;
        QTest::newRow("long text: upper bound") << 6000.0 << 180000;
        QTest::newRow("between") << 2000.0 << 71680;
    }
    void marqueeCycle()
    {
        QFETCH(double, width);
        QFETCH(int, ms);
        QCOMPARE(marqueeCycleMs(width), ms);
    }

    void dialogRendersPicturesAndRefusesOddLinks()
    {
        PageRig rig;
        auto* host = rig.show(new QWidget);
        const QString base = rig.demo.baseUrl();
        const QUrl banner(base + u"/static/banner-2.svg"_s);
        const QUrl missing(base + u"/static/missing.png"_s);
        const QUrl local(u"file:///etc/hosts"_s);
        const QString content
            = u"<p>News <img src=\"%1\" alt=\"banner\"><img src=\"%2\" alt=\"logo\">"
              u"<img src=\"\" alt=\"empty\"><img src=\"file:///etc/hosts\" alt=\"local\"></p>"
              u"<p><a href=\"file:///etc/hosts\">local notes</a> <a href=\"https://example.com/n\">web</a>"
              u" <a href=\"mailto:support@example.com\">mail</a></p>"_s.arg(banner.toString(), missing.toString());
        runDetached(NoticeDialog::show(host, u"Pictures"_s, content), u"notice"_s);
        QTRY_VERIFY(rig.openDialog<NoticeDialog>());
        auto* dialog = rig.openDialog<NoticeDialog>();
        NoticeHtmlView* view = dialog->contentView();
        QCOMPARE(dialog->title(), u"Pictures"_s);
        QVERIFY(!dialog->contentView()->body().markdown);

        // The empty address leaves no trace; the local file is never fetched.
        QCOMPARE(view->images().size(), 3);
        QVERIFY(!view->images().contains(QUrl()));
        QTRY_COMPARE(networkImages().status(banner), NetworkImageLoader::Status::loaded);
        QTRY_COMPARE(networkImages().status(missing), NetworkImageLoader::Status::failed);
        QCOMPARE(networkImages().status(local), NetworkImageLoader::Status::unknown);
        QVERIFY(rig.demo.requestsTo(u"/etc/hosts"_s).isEmpty());

        // Loaded: the picture itself, never wider than the text. Failed: the error box.
        const QImage shown = resourceImage(view, banner);
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() <= view->viewport()->width());
        for (const QUrl& url : { missing, local }) {
            const QImage failure = resourceImage(view, url);
            QVERIFY(!failure.isNull());
            QCOMPARE(failure.pixelColor(2, failure.height() / 2).rgb(), colorScheme().errorContainer.rgb());
        }
        QCOMPARE(imageFailureText(u"logo"_s), u"Image failed to load: logo"_s);

        // Links: web and mail go to the system; a file link is shown but goes nowhere.
        QSignalSpy pressed(view, &NoticeHtmlView::linkPressed);
        Q_EMIT view->anchorClicked(local);
        Q_EMIT view->anchorClicked(QUrl(u"https://example.com/n"_s));
        Q_EMIT view->anchorClicked(QUrl(u"mailto:support@example.com"_s));
        QCOMPARE(rig.launcher->launched,
            (QList<QUrl> { QUrl(u"https://example.com/n"_s), QUrl(u"mailto:support@example.com"_s) }));
        QCOMPARE(pressed.size(), 3);
        QCOMPARE(pressed.first().at(1).toBool(), false);
        QVERIFY(view->toPlainText().contains(u"local notes"_s));

        // The close button ends the route.
        QTest::mouseClick(static_cast<QAbstractButton*>(dialog->closeButton()), Qt::LeftButton);
        QTRY_VERIFY(openRoutes(rig.window.get()).isEmpty());
    }

    void markdownBodyWithWindowsLineEnds()
    {
        PageRig rig;
        auto* view = rig.show(new NoticeHtmlView);
        const QString content = u"## Window\r\n\r\n| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n\r\n> quoted"_s;
        view->setBody(noticeBody(content, NoticeDialog::isMarkdownContent(content)));
        QVERIFY(view->body().markdown);
        const QTextBlock heading = view->document()->begin();
        QCOMPARE(heading.blockFormat().headingLevel(), 2);
        QCOMPARE(heading.text(), u"Window"_s);
        QVERIFY(view->toPlainText().contains(u"quoted"_s));
        QVERIFY(!view->toPlainText().contains(u'\r'));
    }

    // Table heads and header cells: thead rows take the head's tint, th cells (a Markdown
    // table's first row too) their own tint over it and bold; plain cells stay clear. A rule
    // draws in the outline at half strength.
    // A body whose cells, spans, nesting or size would hold the window for seconds and take
    // memory without bound is shown as its plain text under a word that it was shortened;
    // bodies as the service writes them are drawn as they are.
    void hostileBodiesAreShortened_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("shortened");
        const auto times = [](const QString& piece, int n) { return QStringList(n, piece).join(QString()); };
        QTest::newRow("cells spanning 65,535 columns")
            << u"<table>"_s + times(u"<td colspan=65535>x</td>"_s, 300) + u"</table>"_s << true;
        QTest::newRow("cells spanning 65,535 rows")
            << u"<table><tr>"_s + times(u"<td rowspan=\"65535\" colspan=3>x"_s, 200) << true;
        QTest::newRow("19,000 nested blocks") << times(u"<div>"_s, 19000) + u"x"_s << true;
        QTest::newRow("Markdown table 1,000 wide, 1,000 rows")
            << times(u"|x"_s, 1000) + u"|\n"_s + times(u"|-"_s, 1000) + u"|\n"_s + times(u"|\n"_s, 1000) << true;
        QTest::newRow("Markdown: 2,000 nested quotations") << times(u"> "_s, 2000) + u"x"_s << true;
        QTest::newRow("Markdown: 2,000 nested lists") << times(u"- "_s, 2000) + u"x"_s << true;
        QTest::newRow("1 MB of text") << times(u"x "_s, 500000) << true;
        QTest::newRow("a Markdown notice")
            << u"## x\n\n- a **b**\n- c\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n> q\n"_s << false;
        QTest::newRow("a table of 30 by 30")
            << u"<table>"_s + times(u"<tr>"_s + times(u"<td>x</td>"_s, 30) + u"</tr>"_s, 30) + u"</table>"_s << false;
        QTest::newRow("a cell spanning 12 columns")
            << u"<table><tr><td colspan=\"12\">x</td></tr><tr><td>a</td></tr></table>"_s << false;
        QTest::newRow("40 nested blocks") << times(u"<div>"_s, 40) + u"x"_s + times(u"</div>"_s, 40) << false;
        QTest::newRow("paragraphs never closed") << times(u"<p>x"_s, 2000) << false;
        QTest::newRow("an article of 60,000 characters") << times(u"<p>xxxxxxxxxxxxxxxxx</p>"_s, 2500) << false;
    }
    void hostileBodiesAreShortened()
    {
        QFETCH(QString, content);
        QFETCH(bool, shortened);
        NoticeDocument document;
        document.setBody(noticeBody(content, NoticeDialog::isMarkdownContent(content)));
        const QString shown = document.toPlainText();
        QCOMPARE(shown.startsWith(l10n().contentShortened()), shortened);
        QVERIFY(shown.contains(u'x'));
        if (!shortened)
            return;
        // Plain text, cut to a length that draws at once.
        QVERIFY(document.rootFrame()->childFrames().isEmpty());
        QVERIFY(shown.size() <= NoticeLimits().plainCharacters + l10n().contentShortened().size() + 1);
        QCOMPARE(document.images().size(), 0);
    }

    // Each limit holds up to its figure and is passed one beyond it.
    void bodyLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<bool>("shortened");
        const NoticeLimits limits;
        const auto times = [](const QString& piece, qsizetype n) { return QStringList(n, piece).join(QString()); };
        QTest::newRow("characters") << times(u"x"_s, limits.characters) << false << false;
        QTest::newRow("characters + 1") << times(u"x"_s, limits.characters + 1) << false << true;
        QTest::newRow("elements") << times(u"<br>"_s, limits.elements) << false << false;
        QTest::newRow("elements + 1") << times(u"<br>"_s, limits.elements + 1) << false << true;
        QTest::newRow("depth") << times(u"<b>"_s, limits.depth) << false << false;
        QTest::newRow("depth + 1") << times(u"<B>"_s, limits.depth + 1) << false << true;
        QTest::newRow("closed blocks add no depth") << times(u"<div>x</div>"_s, limits.depth * 2) << false << false;
        QTest::newRow("cells") << u"<table>"_s + times(u"<tr><td colspan=100>x</td>"_s, limits.tableCells / 100)
                               << false << false;
        QTest::newRow("cells + 1") << u"<table>"_s + times(u"<tr><td colspan=100>x</td>"_s, limits.tableCells / 100)
                + u"<tr><td>"_s << false
                                   << true;
        QTest::newRow("a span down adds rows")
            << u"<table><tr><td colspan='100' rowspan='100'>x</td></tr><tr><td>y</td></tr></table>"_s << false << true;
        QTest::newRow("HTML in Markdown") << times(u"<i>"_s, limits.depth + 1) << true << true;
        QTest::newRow("Markdown quotations") << times(u">"_s, limits.depth) + u" x"_s << true << false;
        QTest::newRow("Markdown quotations + 1") << times(u">"_s, limits.depth + 1) + u" x"_s << true << true;
        QTest::newRow("Markdown table") << times(u"|x|x|x|x|x|x|x|x|x\n"_s, limits.tableCells / 10) << true << false;
        QTest::newRow("Markdown table + 1 row")
            << times(u"|x|x|x|x|x|x|x|x|x\n"_s, limits.tableCells / 10 + 1) << true << true;
    }
    void bodyLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, markdown);
        QFETCH(bool, shortened);
        const BoundedNoticeBody bounded = boundedNoticeBody(NoticeBody { text, markdown });
        QCOMPARE(bounded.shortened, shortened);
        if (!shortened)
            QCOMPARE(bounded.body.text, text);
    }

    void tablesAndRules_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<int>>("kinds"); // per row of column 0: 0 plain, 1 head, 2 th, 3 th in head
        QTest::newRow("td only") << u"<table><tr><td>a</td></tr><tr><td>b</td></tr></table>"_s << QList<int> { 0, 0 };
        QTest::newRow("th without thead")
            << u"<table><tr><th>a</th></tr><tr><td>b</td></tr></table>"_s << QList<int> { 2, 0 };
        QTest::newRow("thead") << u"<table><thead><tr><th>a</th></tr></thead><tr><td>b</td></tr></table>"_s
                               << QList<int> { 3, 0 };
        QTest::newRow("thead of td") << u"<table><thead><tr><td>a</td></tr></thead><tr><td>b</td></tr></table>"_s
                                     << QList<int> { 1, 0 };
        QTest::newRow("markdown") << u"text\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"_s << QList<int> { 3, 0 };
    }
    void tablesAndRules()
    {
        QFETCH(QString, content);
        QFETCH(QList<int>, kinds);
        NoticeDocument document;
        document.setBody(noticeBody(content, NoticeDialog::isMarkdownContent(content)));
        QTextTable* table = nullptr;
        for (QTextFrame* frame : document.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
        QVERIFY(table);
        const ColorScheme& s = colorScheme();
        const QColor head = withOpacity(s.surfaceContainerHighest, 0.5);
        const QColor th = withOpacity(s.primaryContainer, 0.3);
        // th at 30 % over the head at 50 %: 65 % together.
        const QColor both = QColor::fromRgbF(float((th.redF() * 0.3 + head.redF() * 0.35) / 0.65),
            float((th.greenF() * 0.3 + head.greenF() * 0.35) / 0.65),
            float((th.blueF() * 0.3 + head.blueF() * 0.35) / 0.65), 0.65f);
        for (int row = 0; row < kinds.size(); ++row) {
            const QTextTableCell cell = table->cellAt(row, 0);
            const QBrush background = cell.format().background();
            const QTextBlock block = cell.firstCursorPosition().block();
            switch (kinds[row]) {
            case 0:
                QCOMPARE(background.style(), Qt::NoBrush);
                break;
            case 1:
                QCOMPARE(background.color().rgba(), head.rgba());
                break;
            case 2:
                QCOMPARE(background.color().rgba(), th.rgba());
                break;
            case 3:
                QCOMPARE(background.color().rgba(), both.rgba());
                break;
            }
            const QTextCharFormat text = block.begin().fragment().charFormat();
            QCOMPARE(text.fontWeight() >= QFont::Bold, kinds[row] >= 2);
            // Header text in the body's colour: its weight is no emphasis.
            if (text.hasProperty(QTextFormat::ForegroundBrush))
                QCOMPARE(text.foreground().color().rgba(), s.onSurface.rgba());
        }

        NoticeDocument rule;
        rule.setBody(noticeBody(u"<p>a</p><hr/><p>b</p>"_s, false));
        bool found = false;
        for (QTextBlock block = rule.begin(); block.isValid(); block = block.next()) {
            if (!block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                continue;
            found = true;
            QCOMPARE(block.blockFormat().background().color().rgba(), withOpacity(s.outline, 0.5).rgba());
        }
        QVERIFY(found);
    }

    // A picture on its way shows the share of its bytes that has come when its size is known
    // (the arc stands still between reports), and a turning arc when it is not.
    void picturePlaceholderFollowsTheBytes()
    {
        NetworkImageLoader::Progress report;
        QTimer release;
        release.setSingleShot(true);
        networkImages().setFetcherForTests(
            [&report, &release](QUrl url, NetworkImageLoader::Progress progress) -> QCoro::Task<QByteArray> {
                if (url.path() == u"/unsized.png"_s) {
                    progress(10, -1);
                } else {
                    report = std::move(progress);
                    report(25, 100);
                }
                co_await qCoro(&release, &QTimer::timeout);
                QImage picture(4, 2, QImage::Format_RGB32);
                picture.fill(Qt::blue);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                co_return bytes;
            });
        const QUrl url(u"https://img.example/slow.png"_s);
        const QUrl unsized(u"https://img.example/unsized.png"_s);
        NoticeDocument document;
        document.setBody(noticeBody(
            u"<p><img src=\"https://img.example/slow.png\"><img src=\"https://img.example/unsized.png\"></p>"_s,
            false));
        // Pictures are asked for as the text is laid out.
        document.setTextWidth(400);
        (void)document.size();
        QVERIFY(report);
        QCOMPARE(networkImages().progress(url), std::optional(0.25));
        QCOMPARE(networkImages().progress(unsized), std::nullopt);
        const auto placeholderAt = [&](double phase, const QUrl& of) {
            document.setSpinnerPhase(phase);
            return document.resource(QTextDocument::ImageResource, of).value<QImage>();
        };
        const QImage quarter = placeholderAt(0.1, url);
        QCOMPARE(placeholderAt(0.6, url), quarter);
        report(75, 100);
        const QImage threeQuarters = placeholderAt(0.3, url);
        QVERIFY(threeQuarters != quarter);
        QCOMPARE(placeholderAt(0.8, url), threeQuarters);
        QVERIFY(placeholderAt(0.1, unsized) != placeholderAt(0.6, unsized));

        QSignalSpy finished(&networkImages(), &NetworkImageLoader::finished);
        release.start(0);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(networkImages().status(url), NetworkImageLoader::Status::loaded);
        QCOMPARE(networkImages().progress(url), std::nullopt);
        networkImages().setFetcherForTests(nullptr);
    }

    // A Markdown picture without an address leaves no trace, as in HTML; an inline <img> or
    // <br> left unclosed keeps the rest of its paragraph, and code keeps its text.
    void markdownInlineHtmlAndPicturesWithoutAddress()
    {
        PageRig rig;
        auto* view = rig.show(new NoticeHtmlView);
        const QString content
            = u"# News\n\nBefore ![logo]() after <img src=\"\" alt=\"empty\"> end<br>next `<br>` line\n"_s;
        view->setBody(noticeBody(content, NoticeDialog::isMarkdownContent(content)));
        QVERIFY(view->body().markdown);
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                QVERIFY(!it.fragment().charFormat().isImageFormat());
        }
        QVERIFY(view->images().isEmpty());
        const QString text = view->toPlainText();
        for (const QString& part : { u"Before"_s, u"after"_s, u"end"_s, u"next"_s, u"<br>"_s, u"line"_s })
            QVERIFY2(text.contains(part), qPrintable(text));
    }

    void writtenPictureSizesAreCapped()
    {
        PageRig rig;
        auto* view = rig.show(new NoticeHtmlView);
        view->setPadding(QMarginsF(24, 8, 24, 24));
        view->setBody(
            noticeBody(u"<p><img src=\"https://example.com/huge.png\" width=\"5000\" height=\"2500\"></p>"_s, false));
        QTextImageFormat image;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    image = it.fragment().charFormat().toImageFormat();
            }
        }
        QVERIFY(image.isValid());
        QVERIFY(image.width() <= view->viewport()->width());
        QCOMPARE(image.width() / image.height(), 2.0);
    }

    void barScrollsTheNewestDashboardNotice()
    {
        PageRig rig;
        AnimationController::setTimeDilation(1);
        int opened = 0;
        destinations().provide<NoticeCenterDestination>(
            [&opened](QWidget*, const NoticeCenterDestination&) { ++opened; });
        auto* host = rig.show(new QWidget);
        auto* bar = new ScrollingNoticeBar(host);
        bar->setGeometry(0, 0, 600, bar->sizeHint().height());
        QTRY_VERIFY(!bar->isLoading());
        // The newest shown notice tagged for the dashboard; a newer hidden one is left out.
        QVERIFY(bar->noticeText());
        // One line with the tags gone; a Markdown body keeps its signs.
        QCOMPARE(*bar->noticeText(),
            u"## 春节客服安排 - 除夕至初三：工单 **24 小时内** 回复 - 其余时间照常 祝大家新年快乐！"_s);
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->marquee());
        QVERIFY(bar->cycleWidth() > marqueeGap);
        QCOMPARE(bar->marquee()->duration(), marqueeCycleMs(bar->cycleWidth() - marqueeGap));
        bar->marquee()->setElapsed(bar->marquee()->duration() / 2);
        QVERIFY(std::abs(bar->marqueeOffset() + bar->cycleWidth() / 2) < 4);

        // A step of the text repaints its opaque strip alone, not the page under the
        // see-through bar.
        bar->marquee()->pause();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintCount hostPaints(host);
        PaintCount stripPaints(bar->marqueeStrip());
        bar->marquee()->setElapsed(bar->marquee()->duration() * 3 / 4);
        QTRY_VERIFY(stripPaints.paints > 0);
        QCOMPARE(hostPaints.paints, 0);
        // Unseen (another page, the window in the tray) it stands still.
        rig.window->hide();
        QVERIFY(bar->marquee()->isPaused());
        rig.window->show();
        QVERIFY(!bar->marquee()->isPaused());

        QSignalSpy pressed(bar, &ScrollingNoticeBar::pressed);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(opened, 1);
        AnimationController::setTimeDilation(0);
    }

    void barHidesWhenTheFetchFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("failed fetch") << 500 << QByteArray(R"({"message":"down"})");
        // One notice the bar cannot judge fails the whole answer, the good notice with it.
        const QByteArray good = R"({"content":"good","show":1,"tags":["RozeVidad"],"created_at":1})";
        QTest::newRow("show as a text") << 200
                                        << R"({"data":[)" + good
                + R"(,{"content":"bad","show":"1","tags":["RozeVidad"]}]})";
        QTest::newRow("tags not a list") << 200
                                         << R"({"data":[)" + good
                + R"(,{"content":"bad","show":0,"tags":"RozeVidad"}]})";
        QTest::newRow("time as a text") << 200
                                        << R"({"data":[)" + good
                + R"(,{"content":"bad","show":1,"tags":["RozeVidad"],"created_at":"2"}]})";
        QTest::newRow("newest content not a text")
            << 200 << R"({"data":[)" + good + R"(,{"content":5,"show":1,"tags":["RozeVidad"],"created_at":2}]})";
    }

    void barHidesWhenTheFetchFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        PageRig rig;
        rig.answer("GET", u"/api/v1/user/notice/fetch"_s, status, body);
        auto* host = rig.show(new QWidget);
        auto* bar = new ScrollingNoticeBar(host);
        QTRY_VERIFY(!bar->isLoading());
        QCOMPARE(bar->noticeText(), std::nullopt);
        QVERIFY(!bar->isVisible());
    }
};

KARVO_TEST_GUI_MAIN(TestNoticeRendering)
#include "tst_notice_rendering.moc"
