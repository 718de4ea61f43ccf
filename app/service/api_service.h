#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/future_ext.h"
#include "service/account_records.h"
#include "service/coupon.h"
#include "service/http_client.h"
#include "service/invite_records.h"
#include "service/more_link.h"
#include "service/notice.h"
#include "service/order_detail.h"
#include "service/registration_settings.h"
#include "service/ticket.h"

namespace karvo {

class Preferences;

// What every service operation throws. `message()` is the text to show as it is (already in
// the user's language, or the service's own words); `kind()` says what went wrong for pages
// that react differently, such as offering a retry on a time-out.
class ServiceError : public KarvoError
{
public:
    enum class Kind
    {
        server, // the service refused, or answered with something unusable
        notLoggedIn, // no token: nothing was sent
        timeout, // no answer in time, after the client's own retries
        network, // no connection (refused, unreachable, certificate)
        badData, // a reply that does not read as the record it should be
        other,
    };

    ServiceError(QString message, Kind kind);
    Kind kind() const noexcept { return _kind; }

private:
    Kind _kind;
};

// A failure an operation words itself (the service's message or a text of its own); the
// operation's failure text goes in front of it.
class OperationFailure : public KarvoError
{
public:
    explicit OperationFailure(QString text, ServiceError::Kind kind = ServiceError::Kind::server);
    ServiceError::Kind kind() const noexcept { return _kind; }

private:
    ServiceError::Kind _kind;
};

// The result of submitting a payment: `data` is a payment address, a QR-code text or a
// success flag according to `type`.
struct PaymentSubmission
{
    int type = 1;
    QString data;
    bool operator==(const PaymentSubmission&) const = default;
};

// What the update manifest offers this machine.
struct UpdateInfo
{
    QString version;
    QString body;
    std::optional<QString> downloadUrl; // only http(s) addresses
    bool operator==(const UpdateInfo&) const = default;
};

// One request of the service REST API, relative to the selected base address unless `path`
// is an absolute http(s) address.
struct ServiceCall
{
    QByteArray method = "GET";
    QString path;
    QList<std::pair<QString, QString>> query;
    // A form post when set; a JSON post when `jsonBody` is set instead.
    std::optional<QList<std::pair<QString, QString>>> form;
    std::optional<json::Value> jsonBody;
    bool acceptAnyStatus = true;
    service::ResponseType responseType = service::ResponseType::json;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The call sends a password: it goes only over https or to this computer.
    bool carriesPassword = false;
};

// The one client of the service's REST API: default headers, time-outs, transport retries,
// a size guard, a gate of ten concurrent gated requests, the wording of failures and the
// service token. Every operation is a coroutine on the interface thread and throws
// ServiceError; none blocks.
class ApiService
{
public:
    static constexpr int maxConcurrentRequests = 10;
    static constexpr qsizetype maxResponseCharacters = 10 * 1024 * 1024;
    // Raw bytes of one reply, counted as they arrive: the guard's characters with room for
    // blanks and escapes. A larger reply is dropped long before it fills memory.
    static constexpr qint64 maxResponseBytes = 12 * 1024 * 1024;
    static constexpr int maxRetries = 3;
    // The longest any operation waits for the service, retries included: a reply that
    // trickles in a byte at a time never trips the silence time-outs.
    static constexpr std::chrono::milliseconds operationDeadline = std::chrono::seconds(60);

    static ApiService& instance();
    // The token is kept under "auth_token" in `preferences` (which keeps it in the keychain).
    explicit ApiService(Preferences& preferences);
    ~ApiService();
    ApiService(const ApiService&) = delete;
    ApiService& operator=(const ApiService&) = delete;

    // ---- the client ----------------------------------------------------------------

    // Adopts the base address that host discovery selected (empty before any).
    void updateBaseUrl();
    QString baseUrl() const { return _baseUrl; }

    std::optional<QString> token() const { return _token; }
    QCoro::Task<> saveToken(QString token);
    // Signs out locally: the token, the saved credentials and the sign-in options.
    QCoro::Task<> clearSavedToken();
    // The stored token, when there is a non-empty one, becomes the token in use.
    QCoro::Task<> loadSavedToken();

    // Money: the symbol in front of amounts, "¥19.99" for 1999 cents and "¥-19.99" for -1999
    // (the sign follows the symbol), and the amount without its sign ("¥19.99" for -1999 too).
    static QString currencySymbol();
    static void resetCurrencySymbol();
    static QString formatCents(qint64 cents);
    static QString formatAbsCents(qint64 cents);

    // Runs `request` inside the gate: at most ten at once, the rest waiting first come, first
    // served. The slot is given back however the request ends.
    template <typename T> QCoro::Task<T> executeRequest(std::function<QCoro::Task<T>()> request)
    {
        co_await waitForRequestSlot();
        const SlotRelease release { this };
        co_return co_await request();
    }
    QCoro::Task<> waitForRequestSlot();
    void releaseRequestSlot();
    int activeRequests() const { return _activeRequests; }

    // Sends one call with the headers, token, retries, size guard and deadline; throws
    // HttpFailure, or OperationFailure for a password that would travel in clear.
    QCoro::Task<service::HttpReply> send(ServiceCall call);

    // Where a password may be sent: over https, or in clear to this computer only.
    static bool mayCarryPassword(const QUrl& url);

    // The text an operation fails with, from what it caught and its own failure text.
    static ServiceError handleError(std::exception_ptr error, const QString& prefix);

    // Time-outs, the operation deadline and the wait between retries (tests shorten them).
    service::HttpOptions& httpOptions();
    void setOperationDeadline(std::chrono::milliseconds deadline) { _operationDeadline = deadline; }
    void setRetryWait(std::function<QCoro::Task<>(std::chrono::milliseconds)> wait);

    // ---- sign-in, registration, password ---------------------------------------------

    // Keeps the account's token; nothing else of the answer is used.
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> register_(
        QString email, QString password, QString inviteCode, std::optional<QString> emailCode = std::nullopt);
    QCoro::Task<> resetPassword(QString email, QString emailCode, QString password);
    QCoro::Task<> sendEmailVerify(QString email);
    // What a new account needs; each allowed ending begins with "@".
    QCoro::Task<RegistrationSettings> fetchEmailWhitelistConfig();

    // ---- the account ----------------------------------------------------------------

    QCoro::Task<UserInfoResponse> fetchUserInfo();
    QCoro::Task<SubscribeResponse> fetchSubscribeInfo();
    QCoro::Task<bool> changePassword(QString oldPassword, QString newPassword);
    QCoro::Task<bool> redeemGiftCard(QString code);
    QCoro::Task<bool> redeemXboardGiftCard(QString code);

    // ---- plans, orders, payments ----------------------------------------------------

    QCoro::Task<PlanResponse> fetchPlans();
    QCoro::Task<Plan> fetchPlanDetail(qint64 planId);
    QCoro::Task<OrderResponse> fetchOrders();
    QCoro::Task<OrderDetail> fetchOrderDetail(QString tradeNo);
    // The order status: 0 waiting, 1 opening, 2 cancelled, 3 completed, 4 deduction.
    QCoro::Task<qint64> checkOrderStatus(QString tradeNo);
    QCoro::Task<bool> cancelOrder(QString tradeNo);
    // The new order's trade number.
    QCoro::Task<QString> createOrder(qint64 planId, QString period, std::optional<QString> couponCode = std::nullopt);
    // The coupon object.
    QCoro::Task<Coupon> checkCoupon(QString code, qint64 planId);
    QCoro::Task<QList<PaymentMethod>> fetchPaymentMethods();
    QCoro::Task<PaymentSubmission> submitPayment(QString tradeNo, qint64 methodId);

    // ---- invitations and commission -------------------------------------------------

    QCoro::Task<InviteCodeResponse> fetchInviteCodes();
    QCoro::Task<> createInviteCode();
    QCoro::Task<CommissionRecordsResponse> fetchCommissionDetails();
    // The withdrawal settings object ("withdraw_methods" ...).
    QCoro::Task<json::Json> fetchWithdrawConfig();
    // The config's "withdraw_methods" as names (other entries as their JSON text); a config
    // without the list fails with the format error.
    QCoro::Task<QStringList> fetchWithdrawMethods();
    QCoro::Task<bool> submitWithdraw(QString withdrawAccount, QString withdrawMethod);
    QCoro::Task<bool> transferCommission(qint64 amountCents);

    // ---- tickets, notices, knowledge, traffic ---------------------------------------

    QCoro::Task<QList<Ticket>> fetchTickets();
    QCoro::Task<Ticket> fetchTicketDetail(qint64 ticketId);
    QCoro::Task<bool> createTicket(QString subject, qint64 level, QString message);
    QCoro::Task<bool> replyTicket(qint64 ticketId, QString message);
    QCoro::Task<bool> closeTicket(qint64 ticketId);
    QCoro::Task<QList<Notice>> fetchNotices();
    QCoro::Task<KnowledgeListResponse> fetchKnowledgeList(QString language);
    QCoro::Task<KnowledgeDetailResponse> fetchKnowledgeDetail(qint64 articleId, QString language);
    QCoro::Task<QList<TrafficLog>> fetchTrafficLogs();

    // ---- documents outside the API: never throw -------------------------------------

    // The "more" page's links from an address or a DNS name; none when they cannot be read.
    QCoro::Task<std::optional<MoreLinkConfig>> fetchMoreLinkConfig(QString source);
    // What the update manifest offers this machine; none when it lists other platforms only.
    // Throws when the manifest cannot be had or read.
    QCoro::Task<std::optional<UpdateInfo>> checkAppUpdate();
    // The processor kind the manifest's download addresses are chosen by: "arm" or "amd".
    void setArchitectureProbe(std::function<QCoro::Task<QString>()> probe);

private:
    struct SlotRelease
    {
        ApiService* service;
        ~SlotRelease() { service->releaseRequestSlot(); }
    };

    service::HttpRequest toRequest(const ServiceCall& call) const;
    bool isServiceHost(const QUrl& url) const;
    void checkSize(const service::HttpReply& reply) const;
    static bool shouldRetry(const service::HttpFailure& failure, const QByteArray& method);
    QCoro::Task<std::optional<json::Json>> fetchUpdateManifest();

    Preferences& _preferences;
    std::unique_ptr<service::HttpClient> _http;
    QString _baseUrl;
    std::optional<QString> _token;
    int _activeRequests = 0;
    std::deque<Completer<void>> _waiters;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> _retryWait;
    std::chrono::milliseconds _operationDeadline = operationDeadline;
    std::function<QCoro::Task<QString>()> _architectureProbe;
};

inline ApiService& apiService()
{
    return ApiService::instance();
}

} // namespace karvo
