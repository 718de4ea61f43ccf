#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QWheelEvent>

#include "common/json.h"
#include "page_test_rig.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "stepped_spinners.h"
#include "test_main.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/knowledge/knowledge_center_page.h"
#include "ui/pages/knowledge/knowledge_detail_page.h"
#include "ui/pages/knowledge/knowledge_format.h"
#include "ui/pages/more/carousel_banner.h"
#include "ui/pages/more/more_page.h"
#include "ui/pages/notice/notice_list.h"
#include "ui/pages/notice/notice_page.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/sheets.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList titles(const QList<Notice>& notices)
{
    QStringList out;
    for (const Notice& notice : notices)
        out.append(notice.title.value_or(QString()));
    return out;
}

// Where the text `needle` sits in a document, in document coordinates.
QPointF pointOf(QTextDocument* document, const QString& needle)
{
    const QTextCursor found = document->find(needle);
    const QTextBlock block = found.block();
    const int at = found.selectionStart() - block.position() + 2;
    const QTextLine line = block.layout()->lineForTextPosition(at);
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    return { rect.left() + line.cursorToX(at), rect.top() + line.y() + line.height() / 2 };
}

QList<QTextTable*> tablesOf(QTextDocument* document)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables.append(table);
    }
    return tables;
}

bool isFailureBox(QTextDocument* document, const QUrl& url)
{
    // The box is filled with the error container colour (at some opacity).
    const QImage image = document->resource(QTextDocument::ImageResource, url).value<QImage>();
    if (image.isNull())
        return false;
    const QColor seen = image.pixelColor(2, image.height() / 2);
    const QColor fill = colorScheme().errorContainer;
    return seen.alpha() > 0 && std::abs(seen.red() - fill.red()) <= 3 && std::abs(seen.green() - fill.green()) <= 3
        && std::abs(seen.blue() - fill.blue()) <= 3;
}

// The shown label of `root` that reads `text`.
const ThemedLabel* shownLabel(const QWidget* root, const QString& text)
{
    for (const ThemedLabel* label : root->findChildren<ThemedLabel*>()) {
        if (label->isVisible() && label->text() == text)
            return label;
    }
    return nullptr;
}

// Three notches of the wheel upward on `area`'s content at its top: a pull past the threshold.
void pullDown(QAbstractScrollArea* area)
{
    QWidget* target = area->viewport();
    const QPointF at(100, 100);
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
}

} // namespace

class TestContentPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _rig = std::make_unique<PageRig>();
        _now = std::chrono::steady_clock::time_point(1000s);
        setPageClockForTests([this] { return _now; });
    }
    void cleanup()
    {
        _rig.reset();
        setPageClockForTests({});
        networkImages().clear();
    }

    // ---- rules -------------------------------------------------------------------------

    void knowledgeTimes_data()
    {
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("text");
        constexpr qint64 minute = 60'000, hour = 60 * minute, day = 24 * hour;
        QTest::newRow("59 minutes") << 59 * minute << u"59 minutes ago"_s;
        QTest::newRow("one hour") << hour << u"1 hour ago"_s;
        QTest::newRow("23:59") << 23 * hour + 59 * minute << u"23 hours ago"_s;
        QTest::newRow("one day") << day << u"1 day ago"_s;
        QTest::newRow("6 days 23 hours") << 6 * day + 23 * hour << u"6 days ago"_s;
        QTest::newRow("a week: the date") << 7 * day << u"2024-05-28"_s;
        QTest::newRow("in the future") << -5 * minute << u"Just now"_s;
    }
    void knowledgeTimes()
    {
        QFETCH(qint64, agoMs);
        QFETCH(QString, text);
        const qint64 updatedAt = 1716854400; // 2024-05-28 00:00 UTC
        QCOMPARE(knowledgeTimeText(updatedAt, updatedAt * 1000 + agoMs), text);
    }

    void knowledgeLanguages_data()
    {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<QString>("code");
        QTest::newRow("system") << std::optional<QString>() << u"zh-CN"_s;
        QTest::newRow("zh_CN") << std::optional(u"zh_CN"_s) << u"zh-CN"_s;
        QTest::newRow("zh_TW") << std::optional(u"zh_TW"_s) << u"zh-TW"_s;
        QTest::newRow("en") << std::optional(u"en"_s) << u"en"_s;
        QTest::newRow("ko") << std::optional(u"ko"_s) << u"ko"_s;
    }
    void knowledgeLanguages()
    {
        QFETCH(std::optional<QString>, setting);
        QFETCH(QString, code);
        QCOMPARE(knowledgeLanguage(setting), code);
    }

    void articleMarkdownTest_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("markdown");
        QTest::newRow("blank lines") << u"  \n \n"_s << false;
        QTest::newRow("heading") << u"intro\n## Setup"_s << true;
        QTest::newRow("hash glued to a word") << u"#setup"_s << false;
        QTest::newRow("four plain lines") << u"a\nb\nc\nd"_s << true;
        QTest::newRow("four lines with html") << u"a\n<b>b</b>\nc\nd"_s << false;
        QTest::newRow("three plain lines") << u"a\nb\nc"_s << false;
        QTest::newRow("three lines and a final break") << u"a\nb\nc\n"_s << true;
        QTest::newRow("table head only") << u"| a | b |\n|---|---|"_s << false;
        QTest::newRow("table with rows") << u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |"_s << true;
    }
    void articleMarkdownTest()
    {
        QFETCH(QString, body);
        QFETCH(bool, markdown);
        QCOMPARE(isArticleMarkdown(body), markdown);
        QString crlf = body;
        crlf.replace(u"\n"_s, u"\r\n"_s);
        QCOMPARE(isArticleMarkdown(crlf), markdown);
    }

    void linkColumns()
    {
        QCOMPARE(moreLinkColumns(1201), 8);
        QCOMPARE(moreLinkColumns(1200), 6);
        QCOMPARE(moreLinkColumns(901), 6);
        QCOMPARE(moreLinkColumns(601), 4);
        QCOMPARE(moreLinkColumns(401), 3);
        QCOMPARE(moreLinkColumns(400), 2);
        QCOMPARE(carouselHeight(399), 130);
        QCOMPARE(carouselHeight(400), 180);
    }

    // ---- notice centre -------------------------------------------------------------------

    void noticeCentreListsShownNotices()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new NoticePage);
        QTRY_VERIFY(!page->isLoading());
        // Hidden ones drop out ("show" 0 or false), in the service's order.
        QCOMPARE(titles(page->notices()),
            (QStringList { u"春节假期客服安排"_s, u"New nodes in Singapore"_s, u"Maintenance (Windows line ends)"_s,
                u"Pictures and links"_s }));
        QCOMPARE(page->stateView()->state(), LoadState::data);
        QCOMPARE(noticeDateText(0), std::optional(u"1970-01-01"_s));

        // A card's picture that cannot be had gives way to its fallback.
        const QUrl missing(rig.demo.baseUrl() + u"/static/missing.png"_s);
        QTRY_COMPARE(networkImages().status(missing), NetworkImageLoader::Status::failed);

        // Pressing a title bar opens the card; within two seconds a reload is refused.
        NoticeListView* list = page->listView();
        const QModelIndex last = page->model()->index(3);
        list->scrollTo(last);
        auto layout = list->cardDelegate()->layoutFor(last, list->visualRect(last));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.titleBar.center());
        QVERIFY(page->model()->isExpanded(3));

        // Inside the open card: the web link goes out, the file link stays text.
        list->scrollTo(last);
        layout = list->cardDelegate()->layoutFor(last, list->visualRect(last));
        QTextDocument* body = page->model()->body(3);
        QTRY_VERIFY(isFailureBox(body, missing));
        for (const QString& link : { u"local notes"_s, u"the web notes"_s }) {
            list->scrollTo(last);
            layout = list->cardDelegate()->layoutFor(last, list->visualRect(last));
            const QPoint at = layout.text.topLeft() + pointOf(body, link).toPoint();
            QVERIFY(list->viewport()->rect().contains(at));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(rig.launcher->launched, (QList<QUrl> { QUrl(u"https://example.com/karvo/notes"_s) }));
        // The file link was refused, and the window said so.
        QCOMPARE(rig.snackTexts(), QStringList { l10n().linkNotOpened() });
        clearSnackBars(rig.window.get());

        const auto fetches = [&rig] { return rig.demo.requestsTo(u"/api/v1/user/notice/fetch"_s).size(); };
        const qsizetype before = fetches();
        _now += 1900ms;
        awaitTask(page->fetchNotices());
        QCOMPARE(rig.snackText(), u"Do not refresh frequently"_s);
        QCOMPARE(fetches(), before);
        _now += 100ms;
        awaitTask(page->fetchNotices());
        QCOMPARE(fetches(), before + 1);
        QVERIFY(!page->model()->isExpanded(3));

        // A pull of the list goes through the same two seconds.
        QTRY_VERIFY(!page->isLoading());
        clearSnackBars(rig.window.get());
        list->scrollToTop();
        _now += 1000ms;
        QVERIFY(pullToRefresh(list));
        QCOMPARE(rig.snackText(), u"Do not refresh frequently"_s);
        QCOMPARE(fetches(), before + 1);
        _now += 1000ms;
        QVERIFY(pullToRefresh(list));
        QTRY_COMPARE(fetches(), before + 2);
        QTRY_VERIFY(!page->isLoading());
    }

    void noticeCentreStates()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/notice/fetch"_s, 200, R"({"status":"success","data":[]})");
        auto* page = rig.show(new NoticePage);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->stateView()->state(), LoadState::empty);
        // The empty face has no pull; the refresh action reloads it.
        QVERIFY(!pullToRefresh(page->listView()));
        // A bare bell in the primary colour, half seen, over a large title.
        QCOMPARE(page->stateView()->emptyIcon()->color(), std::optional(withOpacity(colorScheme().primary, 0.5)));
        QCOMPARE(page->stateView()->emptyTitleLabel()->font().pixelSize(),
            fontRole(&TextTheme::titleLarge)(textTheme()).pixelSize());

        // One notice whose "show" is of the wrong kind fails the whole load.
        rig.answer("GET", u"/api/v1/user/notice/fetch"_s, 200,
            R"({"status":"success","data":[{"title":"a","show":1},{"title":"b","show":"1"}]})");
        _now += 3s;
        awaitTask(page->fetchNotices());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QCOMPARE(page->errorText(), std::optional(u"data[1].show: expected a boolean or an integer"_s));

        rig.answer(
            "GET", u"/api/v1/user/notice/fetch"_s, 200, R"({"status":"fail","message":"Exception: 公告维护中"})");
        _now += 3s;
        // Every load shows in the refresh action: the spinner in place of the button.
        QVERIFY(page->refreshButton()->isVisible());
        auto loading = page->fetchNotices();
        QVERIFY(!page->refreshButton()->isVisible());
        QVERIFY(page->refreshAction()->findChild<CircularProgressIndicator*>()->isVisible());
        awaitTask(std::move(loading));
        QVERIFY(page->refreshButton()->isVisible());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QVERIFY2(page->errorText() && page->errorText()->contains(u"公告维护中"_s),
            qPrintable(page->errorText().value_or(u"-"_s)));
        QVERIFY(!page->errorText()->contains(u"Exception: "_s));
    }

    // ---- knowledge ------------------------------------------------------------------------

    void knowledgeCentreKeepsTheServiceOrder()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/knowledge/fetch"_s, 200,
            R"({"status":"success","data":{"Zeta":[{"id":4,"category":"Zeta","title":"Slow node","updated_at":1717500000}],
                "Alpha":[{"id":6,"category":"Alpha","title":"Gift cards"}],"Empty":[],
                "Mid":[{"id":5,"category":"Mid","title":"Night drops","updated_at":1717600000}]}})");
        auto* page = rig.show(new KnowledgeCenterPage);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->model()->categories(), (QStringList { u"Zeta"_s, u"Alpha"_s, u"Empty"_s, u"Mid"_s }));
        const auto requests = rig.demo.requestsTo(u"/api/v1/user/knowledge/fetch"_s);
        QCOMPARE(requests.last().queryValue(u"language"_s), u"zh-CN"_s);
        // The empty category is a header with the count 0 and no rows.
        QCOMPARE(page->model()->index(4).data(KnowledgeListModel::CategoryRole).toString(), u"Empty"_s);
        QCOMPARE(page->model()->index(4).data(KnowledgeListModel::CountRole).toInt(), 0);
        QVERIFY(page->model()->index(5).data(KnowledgeListModel::HeaderRole).toBool());

        // Pressing an article opens it.
        KnowledgeListView* list = page->listView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(page->model()->index(1)).center());
        QTRY_VERIFY(rig.window->findChild<KnowledgeDetailPage*>());
        auto* article = rig.window->findChild<KnowledgeDetailPage*>();
        QTRY_VERIFY(article->article());
        QCOMPARE(article->article()->title, u"Checking a slow node"_s);
    }

    // The app bar's refresh: disabled (no spinner) while any load runs, a reload after each
    // press; a failed reload shows the error face and the button comes back. Inside the account
    // page's frame the page has no refresh of its own.
    void knowledgeCentreRefreshAction()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new KnowledgeCenterPage);
        auto* button = page->findChild<IconButton*>(u"knowledgeRefresh"_s);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), u"Refresh"_s);
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(button->isEnabled() && button->isVisible());
        const auto fetches = [&rig] { return rig.demo.requestsTo(u"/api/v1/user/knowledge/fetch"_s).size(); };
        const qsizetype before = fetches();

        rig.answer("GET", u"/api/v1/user/knowledge/fetch"_s, 500, R"({"status":"fail","message":"down"})");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isEnabled() && button->isVisible());
        for (auto* spinner : button->parentWidget()->findChildren<CircularProgressIndicator*>())
            QVERIFY(!spinner->isVisible());
        QCOMPARE(page->stateView()->state(), LoadState::loading);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(fetches(), before + 1);
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QCOMPARE(page->stateView()->errorText(), u"Failed to get knowledge list: HTTP 500"_s);
        QVERIFY(!page->stateView()->showsErrorTitle());
        QVERIFY(button->isEnabled());
        // The answer of before stays behind the error until the next success.
        QVERIFY(page->answer());

        QTest::mouseClick(page->stateView()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(page->stateView()->state(), LoadState::data);
        QCOMPARE(fetches(), before + 2);

        auto* embedded = new KnowledgeCenterPage(false);
        embedded->setParent(page);
        QVERIFY(!embedded->findChild<IconButton*>(u"knowledgeRefresh"_s));
        QVERIFY(!embedded->findChild<CommonScaffold*>());
    }

    // The list pulls to refresh through the loading face; the empty view has no pull.
    void knowledgePullToRefresh()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new KnowledgeCenterPage);
        QTRY_COMPARE(page->stateView()->state(), LoadState::data);
        const auto fetches = [&rig] { return rig.demo.requestsTo(u"/api/v1/user/knowledge/fetch"_s).size(); };
        const qsizetype before = fetches();
        pullDown(page->listView());
        QCOMPARE(page->stateView()->state(), LoadState::loading);
        QTRY_COMPARE(page->stateView()->state(), LoadState::data);
        QCOMPARE(fetches(), before + 1);

        rig.answer("GET", u"/api/v1/user/knowledge/fetch"_s, 200, R"({"status":"success","data":[]})");
        awaitTask(page->refresh());
        QCOMPARE(page->stateView()->state(), LoadState::empty);
        // The empty view: a large book mark over the text in body-large, no box around the mark.
        const ThemedLabel* empty = shownLabel(page->stateView(), u"No knowledge available"_s);
        QVERIFY(empty);
        QCOMPARE(empty->font().pixelSize(), textTheme().bodyLarge.pixelSize());
        QCOMPARE(page->stateView()->emptyIcon()->iconSize(), 64);
        QCOMPARE(page->stateView()->emptyIcon()->codePoint(), Icons::menuBookEmpty);
        for (QAbstractScrollArea* area : page->stateView()->findChildren<QAbstractScrollArea*>()) {
            if (area->isVisible())
                pullDown(area);
        }
        QCOMPARE(page->stateView()->state(), LoadState::empty);
        QCOMPARE(fetches(), before + 2);

        // The article pulls too, and shows the spinner until the answer comes.
        auto* article = rig.show(new KnowledgeDetailPage(4));
        QTRY_COMPARE(article->stateView()->state(), LoadState::data);
        auto* scroll = article->stateView()->dataWidget()->findChild<QAbstractScrollArea*>();
        if (!scroll)
            scroll = qobject_cast<QAbstractScrollArea*>(article->stateView()->dataWidget());
        QVERIFY(scroll);
        pullDown(scroll);
        QCOMPARE(article->stateView()->state(), LoadState::loading);
        QTRY_COMPARE(article->stateView()->state(), LoadState::data);
        QCOMPARE(fetches(), before + 4);
    }

    // The article's own refresh is disabled while it loads and every reload shows the spinner;
    // in the centre's sheet the refresh action spins until the reload ends, also when it fails.
    void articleRefreshActions()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new KnowledgeDetailPage(4));
        auto* button = page->findChild<IconButton*>(u"articleRefresh"_s);
        QVERIFY(button);
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(button->isEnabled());
        QCOMPARE(page->findChild<CommonScaffold*>()->title(), u"Checking a slow node"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isEnabled());
        QCOMPARE(page->stateView()->state(), LoadState::loading);
        QTRY_COMPARE(page->stateView()->state(), LoadState::data);
        QVERIFY(button->isEnabled());

        auto* sheet = rig.show(buildKnowledgeArticleSheet(4, u"Checking a slow node"_s));
        auto* article = sheet->findChild<KnowledgeDetailPage*>();
        QTRY_VERIFY(!article->isLoading());
        QVERIFY(!article->findChild<IconButton*>(u"articleRefresh"_s));
        auto* sheetButton = sheet->findChild<IconButton*>(u"articleSheetRefresh"_s);
        QVERIFY(sheetButton && sheetButton->isVisible());
        QCOMPARE(sheetButton->toolTip(), u"Refresh"_s);
        for (const int status : { 200, 500 }) {
            if (status == 500)
                rig.answer("GET", u"/api/v1/user/knowledge/fetch"_s, 500, R"({"status":"fail","message":"down"})");
            QTest::mouseClick(sheetButton, Qt::LeftButton);
            QVERIFY(!sheetButton->isVisible());
            auto* spinner = sheetButton->parentWidget()->findChild<CircularProgressIndicator*>();
            QVERIFY(spinner && spinner->isVisible());
            QCOMPARE(spinner->size(), QSize(20, 20));
            QTRY_VERIFY(!article->isLoading());
            QVERIFY(sheetButton->isVisible() && sheetButton->isEnabled() && !spinner->isVisible());
            QCOMPARE(article->stateView()->state(), status == 200 ? LoadState::data : LoadState::error);
            QVERIFY(!article->stateView()->showsErrorTitle());
        }
    }

    // Side sheets over side sheets: Escape closes the article and, with the keyboard back in the
    // list that opened it, the knowledge sheet as well.
    void escapeLeavesTheArticleThenTheKnowledgeSheet()
    {
        PageRig& rig = *_rig;
        installSheetPresenter();
        const auto pagesAgain = qScopeGuard([] { destinations().provide<SideSheetDestination>({}); });
        QWidget* home = rig.show(new QWidget);
        QApplication::setActiveWindow(rig.window.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        runDetached(showExtend(home, [](SheetType) { return new KnowledgeCenterPage; }, {}), u"knowledge"_s);
        QTRY_VERIFY(rig.window->findChild<KnowledgeCenterPage*>());
        auto* centre = rig.window->findChild<KnowledgeCenterPage*>();
        QTRY_VERIFY(!centre->isLoading());
        KnowledgeListView* list = centre->listView();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(centre->model()->index(1));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(openRoutes(rig.window.get()).size(), 2);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(openRoutes(rig.window.get()).size(), 1);
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(openRoutes(rig.window.get()).isEmpty());
    }

    void articleRendersTableImagesAndRefusesFileLinks()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new KnowledgeDetailPage(4));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->categoryChip()->text(), u"Troubleshooting"_s);
        QCOMPARE(page->updatedLabel()->text(), u"2024-06-04 11:20"_s);
        NoticeHtmlView* body = page->bodyView();
        QVERIFY(body->body().markdown);
        QTextDocument* document = body->document();
        const QList<QTextTable*> tables = tablesOf(document);
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables.first()->rows(), 4);
        QCOMPARE(tables.first()->cellAt(1, 1).firstCursorPosition().block().text(), u"Run a delay test on the group"_s);

        const QUrl chart(rig.demo.baseUrl() + u"/static/banner-1.svg"_s);
        const QUrl missing(rig.demo.baseUrl() + u"/static/missing.png"_s);
        QTRY_COMPARE(networkImages().status(chart), NetworkImageLoader::Status::loaded);
        QTRY_VERIFY(isFailureBox(document, missing));
        const QImage shown = document->resource(QTextDocument::ImageResource, chart).value<QImage>();
        QVERIFY(!shown.isNull() && !isFailureBox(document, chart));

        // The file link is drawn as a link but goes nowhere; the web link opens.
        QSignalSpy pressed(body, &NoticeHtmlView::linkPressed);
        Q_EMIT body->anchorClicked(QUrl(u"file:///etc/hosts"_s));
        Q_EMIT body->anchorClicked(QUrl(u"https://example.com/karvo/status"_s));
        QCOMPARE(rig.launcher->launched, (QList<QUrl> { QUrl(u"https://example.com/karvo/status"_s) }));
        QCOMPARE(pressed.first().at(1).toBool(), false);
        QVERIFY(body->toPlainText().contains(u"local notes"_s));
    }

    void articleWithoutUpdateTime()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new KnowledgeDetailPage(6));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->updatedLabel()->isHidden() || !page->updatedLabel()->isVisibleTo(page));
        QCOMPARE(page->categoryChip()->text(), u"Billing"_s);
    }

    // ---- more page ----------------------------------------------------------------------------

    void morePageCarouselAndLinks()
    {
        PageRig& rig = *_rig;
        setServiceSettings(ServiceSettings::forBase(rig.demo.baseUrl()));
        awaitTask(configService().fetchConfig());
        auto* page = rig.show(new MorePage);
        // The spinner carries its line while the two loads run.
        QVERIFY(page->isLoading());
        QCOMPARE(page->stateView()->loadingText(), u"Loading..."_s);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->stateView()->state(), LoadState::data);

        // Two banners: the carousel advances every four seconds and wraps round.
        CarouselBanner* carousel = page->carousel();
        QVERIFY(carousel);
        QCOMPARE(carousel->banners().size(), 2);
        QVERIFY(carousel->autoAdvanceTimer()->isActive());
        QCOMPARE(carousel->autoAdvanceTimer()->interval(), 4000);
        QCOMPARE(carousel->currentIndex(), 0);
        carousel->advance();
        QCOMPARE(carousel->currentIndex(), 1);
        carousel->advance();
        QCOMPARE(carousel->currentIndex(), 0);
        // Unseen (another page, the tray) it stands still.
        rig.window->hide();
        QVERIFY(!carousel->autoAdvanceTimer()->isActive());
        rig.window->show();
        QVERIFY(carousel->autoAdvanceTimer()->isActive());

        // Only links marked as needing the connection are shown, in order.
        QStringList labels;
        for (QAbstractButton* tile : page->tiles())
            labels.append(tile->text());
        QCOMPARE(labels,
            (QStringList { u"官网 Website"_s, u"Local notes"_s, u"Service status and scheduled maintenance"_s,
                u"Telegram"_s, u"Support"_s }));
        QTest::mouseClick(page->tiles().at(1), Qt::LeftButton);
        QCOMPARE(rig.snackText(), l10n().linkNotOpened());
        QVERIFY(rig.launcher->launched.isEmpty());
        QTest::mouseClick(page->tiles().at(0), Qt::LeftButton);
        QCOMPARE(rig.launcher->launched, (QList<QUrl> { QUrl(u"https://example.com/karvo"_s) }));

        // The refresh action: once a second.
        clearSnackBars(rig.window.get());
        const auto links = [&rig] { return rig.demo.requestsTo(u"/more.json"_s).size(); };
        const qsizetype before = links();
        awaitTask(page->refreshWithDebounce());
        QCOMPARE(links(), before + 1);
        _now += 999ms;
        awaitTask(page->refreshWithDebounce());
        QCOMPARE(rig.snackText(), u"Refresh too frequent, please try again later"_s);
        QCOMPARE(links(), before + 1);
        _now += 1ms;
        awaitTask(page->refreshWithDebounce());
        QCOMPARE(links(), before + 2);

        // The action's button shows nothing while the loads run and stays pressable.
        IconButton* button = page->refreshAction()->button();
        _now += 1000ms;
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(page->isLoading());
        QVERIFY(button->isEnabled() && button->isVisible());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(links(), before + 3);

        // A pull right after an accepted press reloads at once, without the snack bar, and
        // leaves the press's window as it was.
        clearSnackBars(rig.window.get());
        _now += 10ms;
        auto* pull = page->findChild<PullToRefresh*>();
        QVERIFY(pull);
        rig.hold("GET", u"/more.json"_s);
        pullDown(page->findChild<QScrollArea*>());
        QCOMPARE(pull->phase(), PullToRefresh::Phase::refreshing);
        QVERIFY(page->isLoading());
        QCOMPARE(rig.snackText(), QString());
        // While it refreshes: the ring in primary on a surface-coloured disc.
        const QImage disc = pull->grab().toImage();
        const int centreX = pull->width() / 2;
        const int centreY = PullToRefresh::displacement + PullToRefresh::diameter / 2;
        QCOMPARE(disc.pixelColor(centreX, centreY).rgb(), colorScheme().surface.rgb());
        rig.demo.clearRules();
        awaitTask(page->loadBoth());
        _now += 980ms;
        awaitTask(page->refreshWithDebounce());
        QCOMPARE(rig.snackText(), u"Refresh too frequent, please try again later"_s);
        _now += 10ms;
        const qsizetype pulled = links();
        awaitTask(page->refreshWithDebounce());
        QCOMPARE(links(), pulled + 1);
    }

    // A banner whose picture is still on its way shows a turning spinner, and only while seen.
    void carouselSpinnerTurnsWhileThePictureLoads()
    {
        PageRig& rig = *_rig;
        rig.hold("GET", u"/static/slow-banner.png"_s);
        Carousel banner;
        banner.carouselimages = rig.demo.baseUrl() + u"/static/slow-banner.png"_s;
        CarouselBanner carousel({ banner });
        carousel.resize(600, carousel.height());
        auto* ticker = carousel.findChild<SpinnerTicker*>();
        QVERIFY(ticker);
        test::SteppedSpinners frames(ticker);
        carousel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&carousel));
        QTRY_VERIFY(ticker->isActive());
        const double phase = frames.phase();
        QVERIFY(frames.frame());
        QVERIFY(frames.phase() != phase);
        carousel.hide();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
    }

    // A picture on its way inside a body shows a turning spinner in its place; the frames
    // differ, and the ticker stops once the view is hidden.
    void bodyPictureSpinnerTurnsWhileItLoads()
    {
        PageRig& rig = *_rig;
        rig.hold("GET", u"/static/slow-picture.png"_s);
        NoticeHtmlView view;
        view.resize(400, 300);
        const QString picture = rig.demo.baseUrl() + u"/static/slow-picture.png"_s;
        view.setBody(noticeBody(u"<p>Map</p><img src=\"%1\">"_s.arg(picture), false));
        auto* ticker = view.viewport()->findChild<SpinnerTicker*>();
        QVERIFY(ticker);
        test::SteppedSpinners frames(ticker);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(ticker->isActive());
        QVERIFY(view.noticeDocument()->hasLoadingImages());
        const QImage before = view.viewport()->grab().toImage();
        QVERIFY(frames.frame());
        QVERIFY(view.viewport()->grab().toImage() != before);
        view.hide();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
    }

    void morePageLinksFailureShowsTheErrorAndRetries()
    {
        PageRig& rig = *_rig;
        setServiceSettings(ServiceSettings::forBase(rig.demo.baseUrl()));
        awaitTask(configService().fetchConfig());
        rig.answer("GET", u"/more.json"_s, 500, R"({"message":"down"})");
        auto* page = rig.show(new MorePage);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QCOMPARE(page->errorText(), std::optional(l10n().cannotGetConfigError()));
        // No title over the text, which is in on-surface under a 64 px mark.
        QVERIFY(!page->stateView()->showsErrorTitle());
        const ThemedLabel* text = shownLabel(page->stateView(), l10n().cannotGetConfigError());
        QVERIFY(text);
        QCOMPARE(text->palette().color(QPalette::WindowText), colorScheme().onSurface);
        int markSize = 0;
        for (const IconView* icon : page->stateView()->findChildren<IconView*>())
            markSize = icon->isVisible() && icon->codePoint() == Icons::errorOutline ? icon->iconSize() : markSize;
        QCOMPARE(markSize, 64);
        // The banners loaded all the same; the error face covers them.
        QCOMPARE(page->banners().size(), 2);
        QVERIFY(page->tiles().isEmpty());

        rig.demo.clearRules();
        awaitTask(page->refreshWithDebounce());
        QCOMPARE(page->stateView()->state(), LoadState::data);
        QCOMPARE(page->errorText(), std::nullopt);
        QCOMPARE(page->tiles().size(), 5);
    }

private:
    std::unique_ptr<PageRig> _rig;
    std::chrono::steady_clock::time_point _now;
};

KARVO_TEST_GUI_MAIN(TestContentPages)
#include "tst_content_pages.moc"
