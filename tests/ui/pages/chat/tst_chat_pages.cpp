// The chat pages on the web engine against fake vendor pages served on loopback: what each
// page sends, what the view refuses, and how a chat that does not come up is retried.

#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>
#include <QWebEngineView>

#include "../page_test_rig.h"
#include "await_task.h"
#include "common/process_services.h"
#include "controller/auth_forms.h"
#include "controller/shell.h"
#include "demo_service.h"
#include "fake_vendor_server.h"
#include "l10n/app_localizations.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "test_main.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/chat/chat_overlay.h"
#include "ui/pages/chat/chat_pages.h"
#include "ui/pages/chat/chat_panel.h"
#include "ui/pages/chat/chat_retry_policy.h"
#include "ui/pages/chat/chat_texts.h"
#include "ui/pages/chat/chat_web_view.h"
#include "ui/pages/chat/chatwoot_chat_page.h"
#include "ui/pages/chat/crisp_chat_page.h"
#include "ui/pages/chat/salesmartly_chat_page.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/login/login_header.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo::test {
namespace {

// The account page's way to a chat page: through the destination the chat feature provides.
QWidget* openChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription)
{
    return destinations().open(nullptr, ChatPageDestination { choice, user, subscription });
}

// Engine start-up and page loads are slow on a loaded machine; none of this is a timing check.
constexpr int pageWait = 30'000;

// A name with a quote, a double quote, a backslash and a line separator: whatever reaches the
// vendor must be exactly this.
const QString trickyEmail = u"o'hara\"\\"_s + QChar(0x2028) + u"x@example.com"_s;
const QString trickyLocal = u"o'hara\"\\"_s + QChar(0x2028) + u"x"_s;

QVariant evaluate(ChatWebView* web, const QString& body)
{
    return awaitTask(web->evaluate(body), pageWait);
}

// What the stand-in vendor script recorded, as JSON.
QJsonArray recordedCalls(ChatWebView* web)
{
    return QJsonDocument::fromJson(evaluate(web, u"return window.fakeVendor.calls();"_s).toString().toUtf8()).array();
}

QJsonArray find(const QJsonArray& calls, const QString& first, const QString& second = {})
{
    for (const QJsonValue& call : calls) {
        const QJsonArray parts = call.toArray();
        if (parts.at(0).toString() == first && (second.isEmpty() || parts.at(1).toString() == second))
            return parts;
    }
    return {};
}

SubscribeInfo sampleSubscription()
{
    SubscribeInfo s;
    s.expiredAt = 1767225600; // 2026-01-01 UTC
    s.u = 1073741824;
    s.d = 536870912;
    s.transferEnable = 10LL * 1073741824;
    s.plan.id = 7;
    s.plan.name = u"Pro «年付»"_s;
    s.resetDay = 15;
    return s;
}

void show(QWidget* widget, QSize size = { 450, 700 })
{
    widget->resize(size);
    widget->show();
}

} // namespace

class ChatPagesTest : public QObject
{
    Q_OBJECT

private:
    FakeVendorServer _server;
    std::shared_ptr<RecordingLauncher> _launcher = std::make_shared<RecordingLauncher>();

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QVERIFY(_server.listen() != 0);
        setChatAddressPolicy(httpsOrLoopbackPolicy);
        setCrispEndpoints(CrispEndpoints { _server.url(u"/chat/embed/"_s), _server.url(u"/l.js"_s) });
        ChatRetryPolicy::setDelayUnit(10ms);
        shell().setUrlLauncher(_launcher);
    }

    void init()
    {
        ChatRetryPolicy::setDelayUnit(10ms);
        setChatAddressPolicy(httpsOrLoopbackPolicy);
        _launcher->launched.clear();
    }

    // Crisp: e-mail, nickname and session data reach the vendor's queue exactly; the page can
    // ask for the upload info, and agent messages come back.
    void crispSendsUserAndSessionData()
    {
        const chat::ChatAttributes session = chat::crispSessionData(sampleSubscription(), QTimeZone::utc());
        const QString siteId = u"site-'id\""_s + QChar(0x2029);
        ChatWidget widget(trickyEmail, trickyEmail, siteId, session);
        show(&widget);
        QTRY_COMPARE_WITH_TIMEOUT(widget.loadingState(), ChatLoadingState::loaded, pageWait);
        QVERIFY(!widget.overlay()->isVisible());

        ChatWebView* web = widget.webView();
        QCOMPARE(evaluate(web, u"return window.fakeVendor.websiteId;"_s).toString(), siteId);
        QCOMPARE(evaluate(web, u"return JSON.stringify(window.fakeVendor.runtimeConfig);"_s).toString(),
            u"{\"lock_maximized\":true,\"cross_origin_cookies\":true}"_s);
        const QJsonArray calls = recordedCalls(web);
        QCOMPARE(find(calls, u"set"_s, u"user:email"_s).at(2).toArray().at(0).toString(), trickyEmail);
        QCOMPARE(find(calls, u"set"_s, u"user:nickname"_s).at(2).toArray().at(0).toString(), trickyEmail);
        const QJsonArray pairs = find(calls, u"set"_s, u"session:data"_s).at(2).toArray().at(0).toArray();
        QStringList keys;
        for (const QJsonValue& pair : pairs)
            keys << pair.toArray().at(0).toString();
        QCOMPARE(keys,
            QStringList({ u"platform"_s, u"plan_name"_s, u"plan_id"_s, u"expired_at"_s, u"transfer_enable"_s,
                u"used_traffic"_s, u"remaining_traffic"_s, u"usage_percentage"_s, u"reset_day"_s }));
        QCOMPARE(pairs.at(1).toArray().at(1).toString(), u"Pro «年付»"_s);
        QCOMPARE(pairs.at(7).toArray().at(1).toString(), u"15.00%"_s);
        QVERIFY(!find(calls, u"on"_s, u"message:received"_s).isEmpty());

        // The page's own request for the user's data.
        evaluate(web,
            u"window.karvoChat.callHandler('UploadInfo').then(function (v) { window.uploaded = v; }); return true;"_s);
        QVariant uploaded;
        QTRY_VERIFY_WITH_TIMEOUT(!(uploaded = evaluate(web, u"return window.uploaded || null;"_s)).isNull(), pageWait);
        const QJsonObject info = QJsonDocument::fromJson(uploaded.toString().toUtf8()).object();
        QCOMPARE(info.keys().size(), 4);
        QCOMPARE(info.value(u"webid"_s).toString(), siteId);
        QCOMPARE(info.value(u"email"_s).toString(), trickyEmail);
        QCOMPARE(info.value(u"session_data"_s).toObject().value(u"plan_id"_s).toString(), u"7"_s);

        QSignalSpy messages(&widget, &ChatWidget::agentMessage);
        evaluate(web, u"window.fakeVendor.receive('We are looking into it'); return true;"_s);
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, pageWait);
        QCOMPARE(messages.first().first().toString(), u"We are looking into it"_s);
    }

    // Opened from the sign-in page: "User" and no e-mail; only the platform is attached.
    void crispWithoutUser()
    {
        const chat::ChatAttributes session = chat::crispSessionData({}, QTimeZone::utc());
        ChatWidget widget(l10n().user(), QString(), u"site"_s, session);
        show(&widget);
        QTRY_COMPARE_WITH_TIMEOUT(widget.loadingState(), ChatLoadingState::loaded, pageWait);
        const QJsonArray calls = recordedCalls(widget.webView());
        QVERIFY(find(calls, u"set"_s, u"user:email"_s).isEmpty());
        QCOMPARE(find(calls, u"set"_s, u"user:nickname"_s).at(2).toArray().at(0).toString(), u"User"_s);
        QCOMPARE(find(calls, u"set"_s, u"session:data"_s).at(2).toArray().at(0).toArray(),
            QJsonArray({ QJsonArray({ u"platform"_s, u"macOS"_s }) }));
    }

    // The Crisp page finds its site id in the remote configuration: a failed fetch and a
    // configuration without one show the failure with Retry, which asks afresh.
    void crispPageFindsSiteIdInConfiguration()
    {
        standin::DemoService demo(QStringLiteral(KARVO_DEMO_FIXTURES));
        QVERIFY(demo.listen() != 0);
        setServiceSettings(ServiceSettings::forBase(u"http://127.0.0.1:%1"_s.arg(deadPort())));
        QVERIFY(!ConfigService::remoteConfig());

        CustomerServicePage page;
        show(&page);
        QTRY_VERIFY_WITH_TIMEOUT(page.errorText().has_value(), pageWait);
        QVERIFY2(page.errorText()->startsWith(u"Loading failed: "_s), qPrintable(*page.errorText()));
        QCOMPARE(page.stateView()->state(), LoadState::error);

        // Reachable, but naming no chat.
        setServiceSettings(ServiceSettings::forBase(demo.baseUrl()));
        page.stateView()->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            page.errorText().value_or(QString()), u"Loading failed: No found subscription"_s, pageWait);
        QVERIFY(ConfigService::remoteConfig().has_value());
        QVERIFY(!page.websiteId());

        // The held configuration still has none, so Retry fetches again and finds the new one.
        demo.fixture(u"remote_config"_s)["crisp"] = "site-1";
        page.stateView()->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page.chatWidget() != nullptr, pageWait);
        QCOMPARE(page.websiteId().value_or(QString()), u"site-1"_s);
        QVERIFY(!page.errorText());
        QTRY_COMPARE_WITH_TIMEOUT(page.chatWidget()->loadingState(), ChatLoadingState::loaded, pageWait);
        QCOMPARE(
            evaluate(page.chatWidget()->webView(), u"return window.fakeVendor.websiteId;"_s).toString(), u"site-1"_s);
        const QJsonArray calls = recordedCalls(page.chatWidget()->webView());
        QCOMPARE(find(calls, u"set"_s, u"user:nickname"_s).at(2).toArray().at(0).toString(), u"User"_s);
    }

    // The account page's chat entry opens the page the configured text asks for.
    void accountEntryOpensTheChosenPage()
    {
        registerChatPages();
        std::unique_ptr<QWidget> crisp(openChatPage(chooseChat(u"site-1"_s), std::nullopt, std::nullopt));
        QVERIFY(qobject_cast<CustomerServicePage*>(crisp.get()));
        std::unique_ptr<QWidget> chatwoot(
            openChatPage(chooseChat(u"ChatWoot://127.0.0.1:1/Tok"_s), std::nullopt, std::nullopt));
        QVERIFY(qobject_cast<ChatwootCustomerServicePage*>(chatwoot.get()));
        std::unique_ptr<QWidget> sales(
            openChatPage(chooseChat(u"SALESMARTLY://https://127.0.0.1:1/Room"_s), std::nullopt, std::nullopt));
        QVERIFY(qobject_cast<SalesmartlyCustomerServicePage*>(sales.get()));
        QVERIFY(!openChatPage(chooseChat(QString()), std::nullopt, std::nullopt));
    }

    // The sign-in page's entry opens the chosen page in a frame titled for the service.
    void signInEntryOpensTheChosenPage()
    {
        PageRig rig;
        shell().setUrlLauncher(_launcher);
        QWidget* root = rig.show(new QWidget, QSize(450, 700));
        registerChatPages();
        using Kind = auth::CustomerServiceChoice::Kind;
        destinations().open(root,
            CustomerServiceDestination {
                { Kind::salesmartly, {}, {}, _server.url(u"/salesmartly.html"_s).toString() } });
        SalesmartlyCustomerServicePage* page = nullptr;
        QTRY_VERIFY((page = rig.window->findChild<SalesmartlyCustomerServicePage*>()) != nullptr);
        QWidget* up = page->parentWidget();
        while (up && !qobject_cast<CommonScaffold*>(up))
            up = up->parentWidget();
        auto* frame = qobject_cast<CommonScaffold*>(up);
        QVERIFY(frame);
        QCOMPARE(frame->title(), u"Online customer service"_s);
        QTRY_COMPARE_WITH_TIMEOUT(page->panel()->loadingState(), ChatLoadingState::loaded, pageWait);
    }

    // Chatwoot: the SDK is run with the token and base address, the user is set with the
    // attributes, the attributes are attached and the chat is opened.
    void chatwootSendsUserAttributesAndOpens()
    {
        UserInfo user { trickyEmail, 1990, 250 };
        const QString token = u"tok'en\"/2"_s;
        ChatwootWebView view(_server.base().toString(), token, user, sampleSubscription());
        show(&view);
        QTRY_COMPARE_WITH_TIMEOUT(view.loadingState(), ChatLoadingState::loaded, pageWait);

        const QJsonArray calls = recordedCalls(view.webView());
        const QJsonObject run = find(calls, u"run"_s).at(1).toObject();
        QCOMPARE(run.value(u"websiteToken"_s).toString(), token);
        QCOMPARE(run.value(u"baseUrl"_s).toString(), _server.base().toString());
        const QJsonArray setUser = find(calls, u"setUser"_s);
        QCOMPARE(setUser.at(1).toString(), trickyEmail);
        const QJsonObject attributes = setUser.at(2).toObject();
        QCOMPARE(attributes.value(u"name"_s).toString(), trickyLocal);
        QCOMPARE(attributes.value(u"platform"_s).toString(), u"macOS"_s);
        QCOMPARE(attributes.value(u"used_traffic"_s).toString(), u"1.50 GB"_s);
        QCOMPARE(find(calls, u"setCustomAttributes"_s).at(1).toObject(), attributes);
        QCOMPARE(find(calls, u"toggle"_s).at(1).toString(), u"open"_s);
    }

    // The SDK cannot be loaded: the page shows the script's text with a plain Retry, which
    // starts a new chat.
    void chatwootSdkFailureShowsOnPage()
    {
        FakeVendorServer broken;
        QVERIFY(broken.listen() != 0);
        broken.remove(u"/packs/js/sdk.js"_s);
        ChatwootCustomerServicePage page(broken.base().toString(), u"token"_s);
        show(&page);
        QTRY_VERIFY_WITH_TIMEOUT(page.errorText().has_value(), pageWait);
        QCOMPARE(*page.errorText(), u"Failed to load the Chatwoot SDK script"_s);
        QTRY_COMPARE(page.stateView()->state(), LoadState::error);
        QCOMPARE(page.stateView()->errorText(), u"Failed to load the Chatwoot SDK script"_s);
        QVERIFY(!page.chatView());

        page.stateView()->retryButton()->click();
        QVERIFY(page.chatView());
        QCOMPARE(page.stateView()->state(), LoadState::data);
    }

    // SaleSmartly: the vendor's page is asked for as a phone's browser and nothing is put in.
    void salesmartlyLoadsAsPhoneBrowser()
    {
        SalesmartlyCustomerServicePage page(_server.url(u"/salesmartly.html"_s).toString());
        show(&page);
        QTRY_COMPARE_WITH_TIMEOUT(page.panel()->loadingState(), ChatLoadingState::loaded, pageWait);
        const QString agent = QString::fromUtf16(salesmartlyUserAgent);
        QCOMPARE(evaluate(page.panel()->webView(), u"return window.fakeVendor.userAgent;"_s).toString(), agent);
        bool asked = false;
        for (const VendorRequest& request : _server.requests()) {
            if (request.path == u"/salesmartly.html"_s) {
                asked = true;
                QCOMPARE(QString::fromUtf8(request.userAgent), agent);
            }
        }
        QVERIFY(asked);
    }

    // Location and camera requests are refused, and the page learns so.
    void deniesPermissionRequests()
    {
        ChatPanel panel;
        panel.setLoadedOnFinish(true);
        QSignalSpy denied(panel.webView(), &ChatWebView::permissionDenied);
        show(&panel);
        panel.start(_server.url(u"/permissions.html"_s));
        QTRY_COMPARE_WITH_TIMEOUT(panel.loadingState(), ChatLoadingState::loaded, pageWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(panel.webView(), u"return window.fakeVendor.location;"_s).toString(), u"error 1"_s, pageWait);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel.webView(), u"return window.fakeVendor.camera;"_s).toString(),
            u"NotAllowedError"_s, pageWait);
        QStringList features;
        for (const QList<QVariant>& call : denied)
            features << call.at(1).toString();
        QVERIFY2(features.contains(u"location"_s), qPrintable(features.join(u", "_s)));
        QVERIFY2(features.contains(u"camera"_s), qPrintable(features.join(u", "_s)));
    }

    // A frame from another origin reaches no handler; links elsewhere go to the browser, and
    // the page cannot take the view elsewhere by itself.
    void foreignOriginsGetNothing()
    {
        ChatPanel panel;
        panel.setLoadedOnFinish(true);
        int secretCalls = 0;
        panel.webView()->addJavaScriptHandler(u"secret"_s, [&secretCalls](const QVariantList&) -> QVariant {
            ++secretCalls;
            return u"token"_s;
        });
        show(&panel);
        panel.start(_server.url(u"/guarded.html"_s));
        QTRY_COMPARE_WITH_TIMEOUT(panel.loadingState(), ChatLoadingState::loaded, pageWait);
        ChatWebView* web = panel.webView();

        QVariant frame;
        QTRY_VERIFY_WITH_TIMEOUT(!(frame = evaluate(web, u"return window.fakeVendor.frame;"_s)).isNull(), pageWait);
        const QJsonObject seen = QJsonDocument::fromJson(frame.toString().toUtf8()).object();
        QCOMPARE(seen.value(u"bridge"_s).toString(), u"undefined"_s);
        QCOMPARE(seen.value(u"transport"_s).toString(), u"undefined"_s);
        QCOMPARE(seen.value(u"parentBridge"_s).toString(), u"blocked"_s);

        // The main frame at the trusted origin is answered.
        evaluate(web, u"window.karvoChat.callHandler('secret').then(function (v) { window.answer = v; }); return 1;"_s);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(web, u"return window.answer || null;"_s).toString(), u"token"_s, pageWait);
        QCOMPARE(secretCalls, 1);

        // The page sends itself elsewhere: nothing happens.
        evaluate(web, u"location.href = document.getElementById('elsewhere').href; return 1;"_s);
        // Nor by following a link without the user: nothing opens.
        QSignalSpy external(web, &ChatWebView::externalLinkOpened);
        evaluate(web, u"document.getElementById('elsewhere').click(); return 1;"_s);
        // A link the user clicks: the browser gets it, the view stays.
        const QVariantMap box = evaluate(web,
            u"var r = document.getElementById('elsewhere').getBoundingClientRect();"
            u" return { x: r.left + r.width / 2, y: r.top + r.height / 2 };"_s)
                                    .toMap();
        QWidget* input = web->engineView()->focusProxy();
        QVERIFY(input);
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(box[u"x"_s].toInt(), box[u"y"_s].toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(external.size(), 1, pageWait);
        QCOMPARE(_launcher->launched, QList<QUrl>({ _server.otherOrigin().resolved(QUrl(u"/elsewhere.html"_s)) }));
        QCOMPARE(web->url(), _server.url(u"/guarded.html"_s));
        QVERIFY(web->isAtTrustedOrigin());
    }

    // A dead port: the overlay shows the load error, three automatic attempts follow, the
    // counted button goes at the limit, and nothing more is tried.
    void deadPortShowsOverlayWithBoundedRetries_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::newRow("crisp") << u"crisp"_s;
    }

    void deadPortShowsOverlayWithBoundedRetries()
    {
        QFETCH(QString, vendor);
        const QUrl dead(u"http://127.0.0.1:%1/chat/embed/"_s.arg(deadPort()));
        std::unique_ptr<QWidget> page;
        ChatPanel* panel = nullptr;
        if (vendor == u"crisp"_s) {
            setCrispEndpoints(CrispEndpoints { dead, dead.resolved(QUrl(u"/l.js"_s)) });
            auto* widget = new ChatWidget(u"User"_s, QString(), u"site"_s, {});
            page.reset(widget);
            panel = widget;
        } else {
            auto* sales = new SalesmartlyCustomerServicePage(dead.toString());
            page.reset(sales);
            panel = sales->panel();
        }
        setCrispEndpoints(CrispEndpoints { _server.url(u"/chat/embed/"_s), _server.url(u"/l.js"_s) });
        int failures = 0;
        connect(panel->webView(), &ChatWebView::loadFailed, panel, [&failures] { ++failures; });
        show(page.get());

        QTRY_COMPARE_WITH_TIMEOUT(failures, 4, pageWait);
        QCOMPARE(panel->loadingState(), ChatLoadingState::error);
        QVERIFY(panel->overlay()->isErrorShown());
        QVERIFY2(panel->overlay()->errorText().startsWith(u"Load error (ConnectionError "_s),
            qPrintable(panel->overlay()->errorText()));
        QCOMPARE(panel->retryPolicy()->count(), ChatRetryPolicy::limit);
        QVERIFY(!panel->retryPolicy()->isPending());
        QVERIFY(panel->overlay()->retryButton()->isHidden());
        // Many delay units later, still four.
        QTest::qWait(300);
        QCOMPARE(failures, 4);
    }

    // SaleSmartly never gives up: every failure is tried again a delay unit × 2 later for as long
    // as the page is open, the count never passes 1, and the button (2 of 3) stays. Once the page
    // is gone nothing more is tried.
    void salesmartlyRetriesEveryFailure()
    {
        const QUrl dead(u"http://127.0.0.1:%1/"_s.arg(deadPort()));
        auto page = std::make_unique<SalesmartlyCustomerServicePage>(dead.toString());
        ChatPanel* panel = page->panel();
        int failures = 0;
        QList<int> counts;
        QStringList labels;
        connect(panel, &ChatPanel::stateChanged, panel, [&](ChatLoadingState state) {
            if (state != ChatLoadingState::error)
                return;
            ++failures;
            counts << panel->retryPolicy()->count();
            labels << (panel->overlay()->retryButton()->isHidden() ? QString()
                                                                   : panel->overlay()->retryButton()->label());
        });
        show(page.get());
        QTRY_VERIFY_WITH_TIMEOUT(failures >= 6, pageWait);
        QCOMPARE(counts, QList<int>(counts.size(), 1));
        QCOMPARE(labels, QStringList(labels.size(), u"Retry (2/3)"_s));

        // Gone with a retry pending: the retry goes with it.
        ChatRetryPolicy::setDelayUnit(1h);
        QTRY_VERIFY_WITH_TIMEOUT(panel->retryPolicy()->isPending(), pageWait);
        page.reset();
        QTest::qWait(100);
    }

    // Chatwoot's retries do not start over: the button is one of the three counted attempts,
    // and the failure that reaches the limit schedules nothing more.
    void chatwootRetriesStayCounted()
    {
        ChatRetryPolicy::setDelayUnit(1h);
        ChatRetryPolicy policy;
        policy.setUserRetryStartsOver(false);
        QVERIFY(policy.failed());
        QVERIFY(policy.userRetry());
        QCOMPARE(policy.count(), 1);
        QVERIFY(!policy.isPending());
        QVERIFY(policy.failed());
        QCOMPARE(policy.count(), 2);
        QVERIFY(!policy.failed());
        QCOMPARE(policy.count(), ChatRetryPolicy::limit);
        QVERIFY(!policy.isPending());
        QVERIFY(!policy.canUserRetry());
        QVERIFY(!policy.userRetry());

        ChatwootWebView view(_server.base().toString(), u"token"_s, std::nullopt, std::nullopt);
        view.retryPolicy()->failed();
        QVERIFY(view.retryPolicy()->userRetry());
        QCOMPARE(view.retryPolicy()->count(), 1);
    }

    // The user's retry and a chat that comes up both cancel a pending automatic attempt; the
    // button counts the attempt it starts.
    void userRetryAndReadyCancelPendingRetry()
    {
        ChatRetryPolicy::setDelayUnit(1h);
        const QUrl dead(u"http://127.0.0.1:%1/"_s.arg(deadPort()));
        SalesmartlyCustomerServicePage page(dead.toString());
        ChatPanel* panel = page.panel();
        show(&page);
        QTRY_COMPARE_WITH_TIMEOUT(panel->loadingState(), ChatLoadingState::error, pageWait);
        QVERIFY(panel->retryPolicy()->isPending());
        BusyButton* button = panel->overlay()->retryButton();
        QVERIFY(!button->isHidden());
        QCOMPARE(button->label(), u"Retry (2/3)"_s);

        button->click();
        QVERIFY(!panel->retryPolicy()->isPending());
        QCOMPARE(panel->retryPolicy()->count(), 0);
        QCOMPARE(panel->loadingState(), ChatLoadingState::loading);
        QTRY_COMPARE_WITH_TIMEOUT(panel->loadingState(), ChatLoadingState::error, pageWait);
        QVERIFY(panel->retryPolicy()->isPending());

        panel->markLoaded();
        QVERIFY(!panel->retryPolicy()->isPending());
        QVERIFY(!panel->overlay()->isVisible());
    }

    // The chat's server sends the view on: to an address a chat may load, the chat comes up
    // there; to one it may not, the load fails with the error face instead of a cover that
    // stays for good.
    void serverRedirects()
    {
        ChatRetryPolicy::setDelayUnit(1h);
        {
            SalesmartlyCustomerServicePage page(_server.url(u"/moved"_s).toString());
            show(&page);
            QTRY_COMPARE_WITH_TIMEOUT(page.panel()->loadingState(), ChatLoadingState::loaded, pageWait);
            QCOMPARE(page.panel()->webView()->url(), _server.otherOrigin().resolved(QUrl(u"/salesmartly.html"_s)));
            QVERIFY(page.panel()->webView()->isAtTrustedOrigin());
        }
        SalesmartlyCustomerServicePage page(_server.url(u"/moved-away"_s).toString());
        show(&page);
        QTRY_COMPARE_WITH_TIMEOUT(page.panel()->loadingState(), ChatLoadingState::error, pageWait);
        QVERIFY2(page.panel()->overlay()->errorText().startsWith(u"Load error (Blocked "_s),
            qPrintable(page.panel()->overlay()->errorText()));
        QVERIFY(page.panel()->retryPolicy()->isPending());
    }

    // Only https (and, here, loopback http) is ever loaded; anything else fails at once.
    void refusesOtherAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("testPolicy");
        QTest::newRow("file") << u"file:///etc/hostname"_s << true;
        QTest::newRow("http elsewhere") << u"http://example.com/chat"_s << true;
        QTest::newRow("loopback http without the test policy")
            << _server.url(u"/salesmartly.html"_s).toString() << false;
        QTest::newRow("no scheme") << u"chat.example.com/room"_s << true;
    }

    void refusesOtherAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, testPolicy);
        setChatAddressPolicy(testPolicy ? ChatAddressPolicy(httpsOrLoopbackPolicy) : ChatAddressPolicy());
        const qsizetype before = _server.requests().size();
        SalesmartlyCustomerServicePage page(address);
        QSignalSpy failed(page.panel()->webView(), &ChatWebView::loadFailed);
        // Read when the failure arrives: on a slow run the panel's retry may already be under way
        // by the time the test looks.
        std::optional<ChatLoadingState> stateAtFailure;
        connect(page.panel()->webView(), &ChatWebView::loadFailed, &page, [&] {
            if (!stateAtFailure)
                stateAtFailure = page.panel()->loadingState();
        });
        show(&page);
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), pageWait);
        QCOMPARE(failed.first().first().value<ChatLoadError>().domain, u"Blocked"_s);
        QCOMPARE(stateAtFailure, std::optional(ChatLoadingState::error));
        QCOMPARE(_server.requests().size(), before);
    }
};

} // namespace karvo::test

namespace {

// The engine's sandbox refuses to run as root (CI); a fake camera lets a page ask for one.
void prepareEngine()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--use-fake-device-for-media-stream");
}

} // namespace

KARVO_TEST_GUI_MAIN_PREPARED(karvo::test::ChatPagesTest, prepareEngine)

#include "tst_chat_pages.moc"
