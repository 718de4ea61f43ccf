#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "page_test_rig.h"
#include "service/account_state.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "test_main.h"
#include "ui/pages/invite/invite_code_page.h"
#include "ui/pages/invite/invite_logic.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_format.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/picker.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace karvo::test;
using namespace std::chrono_literals;

namespace {

// Requests of a page load (codes, then the user) and of a records load, counted so far.
struct Loads
{
    qsizetype codes = 0;
    qsizetype users = 0;
    qsizetype records = 0;

    static Loads of(const standin::DemoService& demo)
    {
        return { demo.requestsTo(u"/api/v1/user/invite/fetch"_qs).size(),
            demo.requestsTo(u"/api/v1/user/info"_qs).size(),
            demo.requestsTo(u"/api/v1/user/invite/details"_qs).size() };
    }
    Loads operator-(const Loads& o) const { return { codes - o.codes, users - o.users, records - o.records }; }
    bool operator==(const Loads&) const = default;
};

char* toString(const Loads& l)
{
    return qstrdup(QByteArray("codes ") + QByteArray::number(l.codes) + " users " + QByteArray::number(l.users)
        + " records " + QByteArray::number(l.records));
}

// Presses near the top of `on`, drags straight down past the refresh threshold and lets go,
// through the window as the platform delivers a hand's drag.
void pullDown(QWidget* window, QWidget* on)
{
    QWindow* handle = window->windowHandle();
    const QPoint from = window->mapFromGlobal(on->mapToGlobal(QPoint(on->width() / 3, 6)));
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int dy : { 20, 60, PullToRefresh::threshold + 30 })
        QTest::mouseMove(handle, from + QPoint(0, dy));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, PullToRefresh::threshold + 30));
}

} // namespace

Q_DECLARE_METATYPE(Loads)

class TestInvite : public QObject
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
    }

    void inviteLinks_data()
    {
        QTest::addColumn<std::optional<QString>>("prefix");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("link");
        using S = std::optional<QString>;
        QTest::newRow("prefix") << S(u"https://k.example/#/register?code="_qs) << u"https://api.example/api/v1"_qs
                                << u"https://k.example/#/register?code=AB12"_qs;
        QTest::newRow("host and port") << S(QString()) << u"https://h.example:8443/api/v1"_qs
                                       << u"https://h.example:8443/#/register?code=AB12"_qs;
        QTest::newRow("no port") << S() << u"http://127.0.0.1/api/v1"_qs << u"http://127.0.0.1/#/register?code=AB12"_qs;
        QTest::newRow("no base") << S() << QString() << u"AB12"_qs;
    }

    void inviteLinks()
    {
        QFETCH(std::optional<QString>, prefix);
        QFETCH(QString, base);
        QFETCH(QString, link);
        QCOMPARE(generateInviteLink(u"AB12"_qs, prefix, base), link);
    }

    void safeFileNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"KRV8X2"_qs << u"invite_code_KRV8X2.png"_qs;
        QTest::newRow("separators") << u"../../.ssh/key"_qs << u"invite_code_sshkey.png"_qs;
        QTest::newRow("windows separators") << u"..\\a:b"_qs << u"invite_code_ab.png"_qs;
        QTest::newRow("spaces and controls") << u"a b\n\tc"_qs << u"invite_code_abc.png"_qs;
        QTest::newRow("nothing left") << u"/..."_qs << u"invite_code_.png"_qs;
    }

    void safeFileNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(inviteQrFileName(code), name);
    }

    void transferAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TransferCheck>("check");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("123 of 123.45") << u"123"_qs << TransferCheck::ok << qint64(12300);
        QTest::newRow("124 of 123.45") << u"124"_qs << TransferCheck::aboveBalance << qint64(0);
        QTest::newRow("spaces and sign") << u" +5 "_qs << TransferCheck::ok << qint64(500);
        QTest::newRow("zero") << u"0"_qs << TransferCheck::notAnAmount << qint64(0);
        QTest::newRow("negative") << u"-5"_qs << TransferCheck::notAnAmount << qint64(0);
        QTest::newRow("decimal") << u"1.5"_qs << TransferCheck::notAnAmount << qint64(0);
        QTest::newRow("empty") << QString() << TransferCheck::notAnAmount << qint64(0);
        QTest::newRow("overflows cents") << u"92233720368547759"_qs << TransferCheck::notAnAmount << qint64(0);
    }

    void transferAmounts()
    {
        QFETCH(QString, text);
        QFETCH(TransferCheck, check);
        QFETCH(qint64, cents);
        const TransferAmount amount = checkTransferAmount(text, 12345);
        QCOMPARE(amount.check, check);
        QCOMPARE(amount.cents, cents);
    }

    void shortStatistics()
    {
        QCOMPARE(statAt({ 5, 100 }, 1), std::optional<qint64>(100));
        QCOMPARE(statAt({ 5, 100 }, 3), std::optional<qint64>());
        QCOMPARE(statAt({}, 0), std::optional<qint64>());
    }

    void pageShowsBalancesAndStatistics()
    {
        PageRig& rig = *_rig;
        rig.demo.fixture(u"invite"_qs)["stat"] = nlohmann::ordered_json::array({ 5, 12850 }); // a short list
        auto* page = rig.show(new InviteCodePage, QSize(600, 900));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->stateView()->state(), LoadState::data);
        QCOMPARE(page->userInfo()->commissionBalance, 12850);
        // The refresh action rests until the records tab was opened once and its load ended.
        QVERIFY(!page->refreshButton()->isEnabled());
        QVERIFY(!page->commissionData());
        // The chosen tab's label is the bolder one, both small.
        const auto tabWeights = [page] {
            QList<int> weights;
            for (const QString& name : { u"codesTab"_qs, u"recordsTab"_qs }) {
                for (QPushButton* tab : page->findChildren<QPushButton*>(name)) {
                    if (!tab->isVisible())
                        continue;
                    tab->ensurePolished();
                    if (tab->font().pixelSize() != 12)
                        return QList<int> { -tab->font().pixelSize() };
                    weights.append(tab->font().weight());
                }
            }
            return weights;
        };
        QCOMPARE(tabWeights(), (QList<int> { QFont::DemiBold, QFont::Normal }));
        page->setCurrentTab(1);
        QCOMPARE(tabWeights(), (QList<int> { QFont::Normal, QFont::DemiBold }));
        QTRY_VERIFY(page->commissionData());
        QTRY_VERIFY(page->refreshButton()->isEnabled());
        QVERIFY(!page->commissionData()->data.isEmpty());
    }

    // The app-bar refresh reloads the page, and the records once they exist; it rests while
    // either load runs. The records load on the first visit of their tab only.
    void refreshReloadsWhatIsShown()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage, QSize(600, 900));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->refreshButton()->isEnabled());
        page->setCurrentTab(1);
        QTRY_VERIFY(page->refreshButton()->isEnabled());
        page->setCurrentTab(0);
        page->setCurrentTab(1);
        Loads before = Loads::of(rig.demo);
        QCOMPARE(before.records, 1);

        rig.hold("GET", u"/api/v1/user/invite/details"_qs);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        QVERIFY(page->isLoading());
        QVERIFY(!page->refreshButton()->isEnabled());
        QTRY_VERIFY(!page->isLoading());
        // The records still load: the button still rests.
        QVERIFY(page->isLoadingRecords());
        QVERIFY(!page->refreshButton()->isEnabled());
        QCOMPARE(Loads::of(rig.demo) - before, (Loads { 1, 1, 1 }));
    }

    // Each list pulls its own part: the page both loads, the codes the page, the records
    // only themselves. Before the records were ever loaded, the page's pull leaves them be.
    void pullsReloadTheirPart_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("recordsOpened");
        QTest::addColumn<Loads>("loads");
        QTest::newRow("page") << u"statisticsCard"_qs << true << Loads { 1, 1, 1 };
        QTest::newRow("page before the records") << u"statisticsCard"_qs << false << Loads { 1, 1, 0 };
        QTest::newRow("codes") << u"inviteCodeListArea"_qs << true << Loads { 1, 1, 0 };
        QTest::newRow("records") << u"commissionRecordList"_qs << true << Loads { 0, 0, 1 };
    }

    void pullsReloadTheirPart()
    {
        QFETCH(QString, area);
        QFETCH(bool, recordsOpened);
        QFETCH(Loads, loads);
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage, QSize(600, 900));
        QTRY_VERIFY(!page->isLoading());
        if (recordsOpened) {
            page->setCurrentTab(1);
            QTRY_VERIFY(page->commissionData());
        }
        page->setCurrentTab(area == u"commissionRecordList"_qs ? 1 : 0);
        const Loads before = Loads::of(rig.demo);
        // A rebuilt part lingers hidden until deleted: the shown one is pulled.
        QWidget* on = nullptr;
        for (QWidget* found : page->findChildren<QWidget*>(area))
            on = found->isVisible() ? found : on;
        QVERIFY(on);
        pullDown(rig.window.get(), on);
        QTRY_COMPARE(Loads::of(rig.demo) - before, loads);
        QTRY_VERIFY(!page->isLoading() && (!page->isLoadingRecords() || !recordsOpened));
        for (PullToRefresh* pull : page->findChildren<PullToRefresh*>())
            QTRY_COMPARE(pull->phase(), PullToRefresh::Phase::idle);
        QCOMPARE(Loads::of(rig.demo) - before, loads);
    }

    // The balances are the signed-in account's: a page load updates the account, and what the
    // account holds shows on the balance card. A failed load keeps what was shown.
    void balancesAreTheAccounts()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage, QSize(600, 900));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(accountState().userInfo());
        QCOMPARE(accountState().userInfo()->commissionBalance, 12850);
        UserInfo richer = *accountState().userInfo();
        richer.commissionBalance = 99900;
        accountState().setUserInfo(richer);
        QCOMPARE(page->userInfo()->commissionBalance, 99900);
        auto* shown = page->findChild<QLabel*>(u"commissionBalance"_qs);
        QVERIFY(shown);
        QCOMPARE(shown->text(), formatMoney(99900));

        rig.answer("GET", u"/api/v1/user/info"_qs, 500, R"({"message":"down"})");
        awaitTask(page->fetchData());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QVERIFY(page->error());
        QVERIFY(page->inviteData());
        QCOMPARE(accountState().userInfo()->commissionBalance, 99900);
    }

    void failuresShowAndRecover()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/invite/fetch"_qs, 500, R"({"message":"down"})");
        rig.answer("GET", u"/api/v1/user/invite/details"_qs, 200, R"({"status":"success","data":[]})");
        auto* page = rig.show(new InviteCodePage);
        QTRY_COMPARE(page->stateView()->state(), LoadState::error);
        QVERIFY(page->error());
        QVERIFY(!page->stateView()->showsErrorMark());
        QVERIFY(!page->stateView()->showsErrorTitle());
        QVERIFY(!page->refreshButton()->isEnabled());
        awaitTask(page->fetchData());
        QCOMPARE(page->stateView()->state(), LoadState::data);
        QVERIFY(!page->error());

        // A refused code: the page says so and shows the failure.
        rig.answer("GET", u"/api/v1/user/invite/save"_qs, 200, R"({"status":"fail","message":"too many"})");
        clearSnackBars(rig.window.get());
        awaitTask(page->createInviteCode());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QVERIFY(rig.snackText().startsWith(l10n().createInviteCodeFailed()));

        // The records load on the first visit of their tab; none is the empty state.
        awaitTask(page->fetchData());
        page->setCurrentTab(1);
        QTRY_VERIFY(page->commissionData());
        QTRY_VERIFY(!page->isLoadingRecords());
        const QList<LoadStateView*> views = page->findChildren<LoadStateView*>();
        QVERIFY(
            std::any_of(views.begin(), views.end(), [](LoadStateView* v) { return v->state() == LoadState::empty; }));
    }

    // A failed records load shows its text and Retry in the tab, nothing more; Retry loads again.
    void recordsFailureShowsTextAndRetry()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/invite/details"_qs, 200, R"({"status":"fail","message":"records down"})");
        auto* page = rig.show(new InviteCodePage, QSize(600, 900));
        QTRY_VERIFY(!page->isLoading());
        page->setCurrentTab(1);
        QTRY_VERIFY(!page->isLoadingRecords());
        LoadStateView* records = nullptr;
        for (LoadStateView* view : page->findChildren<LoadStateView*>())
            records = view != page->stateView() && view->isVisible() ? view : records;
        QVERIFY(records);
        QCOMPARE(records->state(), LoadState::error);
        QVERIFY(!records->showsErrorMark());
        QVERIFY(!records->showsErrorTitle());
        QVERIFY(page->refreshButton()->isEnabled());
        auto* retry = records->findChild<QPushButton*>(u"retryButton"_qs);
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(page->commissionData());
        QCOMPARE(records->state(), LoadState::data);
    }

    // A tap outside a balance dialog closes it, also while its request runs: the button takes
    // presses again at once, and a success that comes after shows nothing and reloads nothing.
    void dismissingWhileSubmitting_data()
    {
        QTest::addColumn<bool>("withdraw");
        QTest::newRow("withdraw") << true;
        QTest::newRow("transfer") << false;
    }

    void dismissingWhileSubmitting()
    {
        QFETCH(bool, withdraw);
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage);
        QTRY_VERIFY(!page->isLoading());
        const QString path = withdraw ? u"/api/v1/user/ticket/withdraw"_qs : u"/api/v1/user/transfer"_qs;
        const QString field = withdraw ? u"withdrawAccount"_qs : u"transferAmount"_qs;
        // Answered well after the tap outside (and before the check below asks the service).
        rig.answer("POST", path, 200, R"({"status":"success","data":true})", 1, 300);
        const auto busy = [page, withdraw] { return withdraw ? page->withdrawBusy() : page->transferBusy(); };
        runDetached(withdraw ? page->handleWithdrawButtonClick() : page->handleTransferButtonClick(), u"action"_qs);
        QTRY_VERIFY(rig.inDialog<TextField>(field));
        rig.inDialog<TextField>(field)->setText(withdraw ? u"alice@pay.example"_qs : u"1"_qs);
        QTest::mouseClick(rig.inDialog(withdraw ? u"confirmWithdraw"_qs : u"confirmTransfer"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.demo.requestsTo(path).size(), 1);
        QVERIFY(busy());
        const qsizetype loads = rig.demo.requestsTo(u"/api/v1/user/info"_qs).size();
        clearSnackBars(rig.window.get());
        QTest::mouseClick(openRoutes(rig.window.get()).last(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!rig.inDialog<TextField>(field));
        QTRY_VERIFY(!busy());
        // A request the service answers after the late success has come back.
        rig.answer("GET", u"/api/v1/user/invite/details"_qs, 200, R"({"status":"success","data":[]})", 1, 900);
        awaitTask(apiService().fetchCommissionDetails());
        QCOMPARE(rig.snackText(), QString());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/info"_qs).size(), loads);
        QCOMPARE(page->userInfo()->commissionBalance, 12850);
    }

    void createIsThrottled()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage);
        QTRY_VERIFY(!page->isLoading());
        const qsizetype before = page->inviteData()->codes.size();
        awaitTask(page->createInviteCode());
        QCOMPARE(page->inviteData()->codes.size(), before + 1);
        // The reload is over: the new create button takes presses again.
        const QList<QPushButton*> creates = page->findChildren<QPushButton*>(u"createInviteCode"_qs);
        QVERIFY(std::any_of(
            creates.begin(), creates.end(), [](QPushButton* b) { return b->isVisible() && b->isEnabled(); }));
        QVERIFY(std::none_of(
            creates.begin(), creates.end(), [](QPushButton* b) { return b->isVisible() && !b->isEnabled(); }));
        _now += 1s;
        clearSnackBars(rig.window.get());
        awaitTask(page->createInviteCode());
        QCOMPARE(rig.snackText(), u"Do not create invitation codes frequently"_qs);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/invite/save"_qs).size(), 1);
        _now += 3s;
        awaitTask(page->createInviteCode());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/invite/save"_qs).size(), 2);
    }

    // Saved where the user chose; a place that cannot take the file says why; a cancelled
    // save dialog reads as a failure.
    void qrCodeIsSavedAsPng_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("saved") << true << false;
        QTest::newRow("unwritable") << false << false;
        QTest::newRow("cancelled") << true << true;
    }

    void qrCodeIsSavedAsPng()
    {
        QFETCH(bool, writable);
        QFETCH(bool, cancelled);
        PageRig& rig = *_rig;
        setServiceSettings(ServiceSettings::forBase(rig.demo.baseUrl()));
        awaitTask(configService().fetchConfig());
        QTemporaryDir dir;
        // A file where the folder should be.
        QFile blocker(dir.filePath(u"blocker"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString askedName;
        Picker fakePicker(
            [&](Picker::Mode, QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                askedName = fileName;
                if (cancelled)
                    co_return std::nullopt;
                co_return writable ? dir.filePath(fileName) : dir.filePath(u"blocker/"_qs + fileName);
            },
            [&dir] { return dir.path(); });
        auto* page = rig.show(new InviteCodePage(&fakePicker));
        QTRY_VERIFY(!page->isLoading());
        runDetached(page->showQrCodeDialog(u"KRV8X2"_qs), u"qr"_qs);
        QTRY_VERIFY(rig.inDialog(u"saveQr"_qs));
        QTest::mouseClick(rig.inDialog(u"saveQr"_qs), Qt::LeftButton);
        if (cancelled) {
            QTRY_COMPARE(rig.snackText(), u"Save失败"_qs);
            QVERIFY(!rig.inDialog(u"saveQr"_qs));
            return;
        }
        if (!writable) {
            QTRY_VERIFY2(rig.snackText().startsWith(u"Save失败: "_qs), qPrintable(rig.snackText()));
            QVERIFY(rig.snackText().size() > u"Save失败: "_qs.size());
            return;
        }
        QTRY_COMPARE(rig.snackText(), u"Save成功"_qs);
        QCOMPARE(askedName, u"invite_code_KRV8X2.png"_qs);
        const QImage saved(dir.filePath(askedName));
        QCOMPARE(saved.size(), QSize(696, 696));
        const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_qs);
        if (zbar.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        QProcess process;
        process.start(zbar, { u"--raw"_qs, u"-q"_qs, dir.filePath(askedName) });
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            rig.demo.baseUrl() + u"/#/register?code=KRV8X2"_qs);
    }

    void tappingACodeItemCopiesIt()
    {
        PageRig& rig = *_rig;
        setServiceSettings(ServiceSettings::forBase(rig.demo.baseUrl()));
        awaitTask(configService().fetchConfig());
        auto* page = rig.show(new InviteCodePage, QSize(600, 900));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->inviteData()->codes.isEmpty());
        const QString code = page->inviteData()->codes.first().code;
        auto* item = page->findChild<QWidget*>(u"code_"_qs + code);
        QVERIFY(item);
        QGuiApplication::clipboard()->clear();
        // On the code's text, away from the item's own buttons.
        QLabel* text = nullptr;
        for (QLabel* label : item->findChildren<QLabel*>())
            text = label->text() == code ? label : text;
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(2, text->height() / 2));
        QTRY_COMPARE(rig.snackText(), u"Invitation code copied to clipboard"_qs);
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(code));
    }

    void withdrawIsSubmittedOnce()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage);
        QTRY_VERIFY(!page->isLoading());
        runDetached(page->handleWithdrawButtonClick(), u"withdraw"_qs);
        QTRY_VERIFY(rig.inDialog<TextField>(u"withdrawAccount"_qs));
        QVERIFY(page->withdrawBusy());
        // A second press while the dialog is open does nothing.
        _now += 3s;
        awaitTask(page->handleWithdrawButtonClick());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/comm/config"_qs).size(), 1);

        auto* account = rig.inDialog<TextField>(u"withdrawAccount"_qs);
        QTest::mouseClick(rig.inDialog(u"confirmWithdraw"_qs), Qt::LeftButton);
        QCOMPARE(account->errorText(), std::optional(u"Please input the collection account"_qs));
        account->setText(u"  alice@pay.example "_qs);
        rig.answer("POST", u"/api/v1/user/ticket/withdraw"_qs, 200, R"({"status":"success","data":true})", 1, 400);
        QTest::mouseClick(rig.inDialog(u"confirmWithdraw"_qs), Qt::LeftButton);
        QTest::mouseClick(rig.inDialog(u"confirmWithdraw"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"The withdrawal application has been submitted, please wait for review"_qs);
        const auto requests = rig.demo.requestsTo(u"/api/v1/user/ticket/withdraw"_qs);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().formValue(u"withdraw_account"_qs), u"alice@pay.example"_qs);
        QCOMPARE(requests.first().formValue(u"withdraw_method"_qs), u"支付宝"_qs);
        QTRY_VERIFY(!page->withdrawBusy());
        QTRY_VERIFY(rig.demo.requestsTo(u"/api/v1/user/info"_qs).size() >= 2); // the balances reload
    }

    void transferIsCheckedAndSubmittedOnce()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage);
        QTRY_VERIFY(!page->isLoading());
        runDetached(page->handleTransferButtonClick(), u"transfer"_qs);
        QTRY_VERIFY(rig.inDialog<TextField>(u"transferAmount"_qs));
        auto* amount = rig.inDialog<TextField>(u"transferAmount"_qs);
        amount->setText(u"129"_qs); // the balance is ¥128.50
        QTest::mouseClick(rig.inDialog(u"confirmTransfer"_qs), Qt::LeftButton);
        QCOMPARE(rig.snackText(), u"Amount to transfer cannot be greater than the current commission balance"_qs);
        QVERIFY(rig.demo.requestsTo(u"/api/v1/user/transfer"_qs).isEmpty());
        amount->setText(u"128"_qs);
        QTest::mouseClick(rig.inDialog(u"confirmTransfer"_qs), Qt::LeftButton);
        QTest::mouseClick(rig.inDialog(u"confirmTransfer"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Transfer success"_qs);
        const auto requests = rig.demo.requestsTo(u"/api/v1/user/transfer"_qs);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().formValue(u"transfer_amount"_qs), u"12800"_qs);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->userInfo()->commissionBalance, 50);
        QVERIFY(!page->transferBusy());
        // Within 2 s of the accepted press, another is refused.
        _now += 1s;
        clearSnackBars(rig.window.get());
        awaitTask(page->handleTransferButtonClick());
        QCOMPARE(rig.snackText(), u"Operation too frequent, please try again later"_qs);
    }

    // Each balance action runs on its own: a transfer goes through while the withdraw settings
    // are still loading.
    void transferWhileWithdrawSettingsLoad()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new InviteCodePage);
        QTRY_VERIFY(!page->isLoading());
        rig.hold("GET", u"/api/v1/user/comm/config"_qs);
        runDetached(page->handleWithdrawButtonClick(), u"withdraw"_qs);
        QTRY_COMPARE(rig.demo.requestsTo(u"/api/v1/user/comm/config"_qs).size(), 1);
        QVERIFY(page->withdrawBusy());
        runDetached(page->handleTransferButtonClick(), u"transfer"_qs);
        QTRY_VERIFY(rig.inDialog<TextField>(u"transferAmount"_qs));
        rig.inDialog<TextField>(u"transferAmount"_qs)->setText(u"1"_qs);
        QTest::mouseClick(rig.inDialog(u"confirmTransfer"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Transfer success"_qs);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/transfer"_qs).size(), 1);
        QTRY_VERIFY(!page->transferBusy());
        QVERIFY(page->withdrawBusy());
    }

    // Each way a withdraw or a transfer can fail, and what the user sees: the settings failures
    // open no dialog and free the button; a refused or failed submit keeps the dialog open. A
    // failure reads as the page's wording and the service's message.
    void balanceActionFailures_data()
    {
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dialogStays");
        const QByteArray fails = R"({"status":"fail","message":"暂停"})";
        const QByteArray refused = R"({"status":"success","data":false})";
        QTest::newRow("withdraw settings fail")
            << true << u"comm/config"_qs << fails << u"Failed to get withdraw config:"_qs << false;
        QTest::newRow("withdraw disabled")
            << true << u"comm/config"_qs << QByteArray(R"({"status":"success","data":{"withdraw_methods":[]}})")
            << u"Disable withdraw"_qs << false;
        QTest::newRow("withdraw refused")
            << true << u"ticket/withdraw"_qs << refused << u"The withdrawal application failed"_qs << true;
        QTest::newRow("withdraw fails") << true << u"ticket/withdraw"_qs << fails
                                        << u"The withdrawal application failed:"_qs << true;
        QTest::newRow("transfer refused") << false << u"transfer"_qs << refused << u"Transfer failed"_qs << true;
        QTest::newRow("transfer fails") << false << u"transfer"_qs << fails << u"Transfer failed: "_qs << true;
    }

    void balanceActionFailures()
    {
        QFETCH(bool, withdraw);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        QFETCH(bool, dialogStays);
        PageRig& rig = *_rig;
        // The last text shown, for the failure message.
        QString seen;
        const auto says = [&shown, &seen, fails = answer.contains("暂停")](const QString& text) {
            seen = text.isEmpty() ? seen : text;
            // The page's wording, its separator exactly, then the service client's text.
            return fails ? text.startsWith(shown) && text.size() > shown.size() && !text.at(shown.size()).isSpace()
                    && text.endsWith(u"暂停"_qs)
                         : text == shown;
        };
        auto* page = rig.show(new InviteCodePage);
        QTRY_VERIFY(!page->isLoading());
        const qsizetype loads = rig.demo.requestsTo(u"/api/v1/user/info"_qs).size();
        rig.answer(path == u"transfer"_qs || path == u"ticket/withdraw"_qs ? "POST" : "GET", u"/api/v1/user/"_qs + path,
            200, answer);
        const QString field = withdraw ? u"withdrawAccount"_qs : u"transferAmount"_qs;
        const QString confirm = withdraw ? u"confirmWithdraw"_qs : u"confirmTransfer"_qs;
        runDetached(withdraw ? page->handleWithdrawButtonClick() : page->handleTransferButtonClick(), u"action"_qs);
        if (path == u"comm/config"_qs) {
            QTRY_VERIFY2(says(rig.snackText()), qPrintable(seen));
            QTRY_VERIFY(!page->withdrawBusy());
            QVERIFY(!rig.inDialog<TextField>(field));
            return;
        }
        QTRY_VERIFY(rig.inDialog<TextField>(field));
        rig.inDialog<TextField>(field)->setText(withdraw ? u"alice@pay.example"_qs : u"1"_qs);
        QTest::mouseClick(rig.inDialog(confirm), Qt::LeftButton);
        QTRY_VERIFY2(says(rig.snackText()), qPrintable(seen));
        QCOMPARE(bool(rig.inDialog<TextField>(field)), dialogStays);
        QTRY_VERIFY(rig.inDialog(confirm)->isEnabled()); // ready for another try
        QCOMPARE(withdraw ? page->withdrawBusy() : page->transferBusy(), true);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/info"_qs).size(), loads); // nothing reloaded
    }

private:
    std::unique_ptr<PageRig> _rig;
    std::chrono::steady_clock::time_point _now;
};

KARVO_TEST_GUI_MAIN(TestInvite)
#include "tst_invite.moc"
