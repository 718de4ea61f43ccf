// The service's REST operations. Each is a few declarative lines over one runner: the token
// check, the call, the judgement of the reply, the conversion of "data", and the wording of
// every failure behind the operation's own failure text.

#include "service/api_service.h"

#include "common/print.h"
#include "l10n/app_localizations.h"
#include "service/fixed_texts.h"
#include "service/outside_text.h"
#include "service/service_readers.h"

using namespace Qt::StringLiterals;
using karvo::service::HttpFailure;
using karvo::service::HttpFailureKind;
using karvo::service::HttpReply;
using Kind = karvo::ServiceError::Kind;

namespace karvo {

namespace {

using json::Json;
using CatalogText = QString (AppLocalizations::*)() const;

QString localText(CatalogText key)
{
    return (l10n().*key)();
}

// A reply as the operations judge it. The body is absent when empty; "message" and "data"
// count as absent when null. A body that is present but no object (an error page) cannot be
// looked into: asking it for a key fails the read.
class Reply
{
public:
    explicit Reply(const HttpReply& reply)
        : _reply(reply)
    { }

    int status() const { return _reply.statusCode; }
    bool hasBody() const { return !_reply.data->is_null(); }
    const Json& body() const { return *_reply.data; }

    const Json* get(const char* key) const
    {
        if (!hasBody())
            return nullptr;
        requireObject();
        const auto it = _reply.data->find(key);
        return it == _reply.data->end() || it->is_null() ? nullptr : &*it;
    }
    bool has(const char* key) const { return get(key) != nullptr; }
    const Json& data() const { return *get("data"); }

    // The "message" that explains a failure (bounded); none for an absent one, a list or an
    // object, or one that words a success.
    std::optional<QString> message() const
    {
        if (hasBody())
            requireObject();
        return service::failureMessage(*_reply.data);
    }
    QString messageOr(const QString& fallback) const { return message().value_or(fallback); }

    // Success: status 200 with a "data".
    bool dataTest() const { return status() == 200 && has("data"); }

private:
    void requireObject() const
    {
        if (!_reply.data->is_object())
            throw ReadError(u"body"_s, u"expected an object, got "_s + json::typeName(*_reply.data));
    }

    const HttpReply& _reply;
};

enum class ReplyRule
{
    none,
    plain, // fail with "message" when there is no "data"
    strict, // fail with "message" when there is no "data" or the status is not 200
};

void applyRule(ReplyRule rule, const Reply& reply)
{
    const std::optional<QString> message = reply.message();
    if (rule == ReplyRule::none || !message)
        return;
    if (!reply.has("data") || (rule == ReplyRule::strict && reply.status() != 200))
        throw OperationFailure { *message };
}

// Where a missing token is reported: behind the operation's failure text, alone, or not
// checked at all.
enum class TokenCheck
{
    none,
    guarded,
    bare,
};

// An operation that words some failures its own way: the error to throw, or none to word
// the failure as usual.
using SpecialWording = std::optional<ServiceError> (*)(std::exception_ptr);

struct Family
{
    CatalogText prefix;
    CatalogText notLoggedIn = nullptr;
    CatalogText serverError = nullptr;
    TokenCheck token = TokenCheck::guarded;
    SpecialWording special = nullptr;
};

[[noreturn]] void failRead(const QString& problem)
{
    throw ReadError(u"data"_s, problem);
}

const Json& objectOf(const Json& value)
{
    if (!value.is_object())
        failRead(u"expected an object, got "_s + json::typeName(value));
    return value;
}

bool booleanOf(const Json& value)
{
    if (!value.is_boolean())
        failRead(u"expected a boolean, got "_s + json::typeName(value));
    return value.get<bool>();
}

qint64 integerOf(const Json& value)
{
    if (!value.is_number_integer() && !value.is_number_unsigned())
        failRead(u"expected an integer, got "_s + json::typeName(value));
    const std::optional<qint64> number = service::truncatedNumber(value);
    if (!number)
        failRead(u"integer out of range"_s);
    return *number;
}

// Booleans as they are, "true" in any case, integers other than 0; anything else is false.
bool looseBoolean(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string())
        return json::qstr(value.get_ref<const std::string&>()).toLower() == u"true"_s;
    if (value.is_number_integer() || value.is_number_unsigned())
        return value != Json(0);
    return false;
}

template <typename T> QList<T> listOf(const Json& value)
{
    if (!value.is_array())
        failRead(u"expected an array, got "_s + json::typeName(value));
    QList<T> list;
    for (size_t i = 0; i < value.size(); ++i) {
        try {
            if (!value[i].is_object())
                throw ReadError(QString(), u"expected an object, got "_s + json::typeName(value[i]));
            list.append(T::fromJson(value[i]));
        } catch (const ReadError& e) {
            const QString at = u"data[%1]"_s.arg(i);
            throw ReadError(e.path().isEmpty() ? at : at + u'.' + e.path(), e.problem());
        }
    }
    return list;
}

// The usual judgement: the message rule, then success with "data" converted, else the
// operation's server-error text.
template <typename Convert> auto standard(ReplyRule rule, CatalogText serverError, Convert convert)
{
    return [rule, serverError, convert](const Reply& reply) {
        applyRule(rule, reply);
        if (!reply.dataTest())
            throw OperationFailure { localText(serverError) };
        return convert(reply);
    };
}

// Runs one operation: token check, call, judgement; every failure is worded behind the
// family's failure text.
template <typename Judge>
auto run(ApiService& api, Family family, ServiceCall call, Judge judge)
    -> QCoro::Task<std::invoke_result_t<Judge, const Reply&>>
{
    using Result = std::invoke_result_t<Judge, const Reply&>;
    if (family.token == TokenCheck::bare && !api.token())
        throw ServiceError(localText(family.notLoggedIn), Kind::notLoggedIn);
    const QString prefix = localText(family.prefix);
    std::exception_ptr failure;
    try {
        if (family.token == TokenCheck::guarded && !api.token())
            throw OperationFailure { localText(family.notLoggedIn), Kind::notLoggedIn };
        const HttpReply reply = co_await api.send(std::move(call));
        if constexpr (std::is_void_v<Result>) {
            judge(Reply(reply));
            co_return;
        } else {
            co_return judge(Reply(reply));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (family.special) {
        if (std::optional<ServiceError> special = family.special(failure))
            throw *special;
    }
    throw ApiService::handleError(failure, prefix);
}

// Failures of the gated reads reach the caller without a failure text in front.
ServiceError unworded(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServiceError& e) {
        return e;
    } catch (const HttpFailure& failure) {
        ServiceError worded = ApiService::handleError(std::current_exception(), QString());
        QString message = worded.message();
        if (message.startsWith(u": "_s))
            message = !failure.cause.isEmpty() ? failure.cause : message.mid(2);
        return ServiceError(message, worded.kind());
    } catch (const ReadError& e) {
        return ServiceError(e.message(), Kind::badData);
    } catch (...) {
        return ServiceError(errorText(std::current_exception()), Kind::other);
    }
}

ServiceCall get(QString path, bool acceptAnyStatus, QList<std::pair<QString, QString>> query = {})
{
    ServiceCall call;
    call.path = std::move(path);
    call.acceptAnyStatus = acceptAnyStatus;
    call.query = std::move(query);
    return call;
}

ServiceCall postForm(QString path, QList<std::pair<QString, QString>> form, bool acceptAnyStatus = true)
{
    ServiceCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.form = std::move(form);
    call.acceptAnyStatus = acceptAnyStatus;
    return call;
}

ServiceCall postJson(QString path, Json body, bool acceptAnyStatus)
{
    ServiceCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.jsonBody = std::move(body);
    call.acceptAnyStatus = acceptAnyStatus;
    return call;
}

constexpr bool allStatuses = true;
constexpr bool only2xx = false;

Kind kindOfFailure(const HttpFailure& failure)
{
    return ApiService::handleError(std::make_exception_ptr(failure), QString()).kind();
}

QString num(qint64 value)
{
    return QString::number(value);
}

ServiceCall withPassword(ServiceCall call)
{
    call.carriesPassword = true;
    return call;
}

} // namespace

// ---- sign-in, registration, password ----------------------------------------------------

QCoro::Task<> ApiService::login(QString email, QString password)
{
    const QString trimmedEmail = email.trimmed();
    const QString trimmedPassword = password.trimmed();
    if (trimmedEmail.isEmpty())
        throw ServiceError(l10n().pleaseInputEmail(), Kind::other);
    if (trimmedPassword.isEmpty())
        throw ServiceError(l10n().pleaseInputPassword(), Kind::other);
    if (trimmedPassword.size() < 6)
        throw ServiceError(l10n().passwordTooShort(), Kind::other);
    std::exception_ptr failure;
    try {
        ServiceCall call = withPassword(
            postForm(u"/passport/auth/login"_s, { { u"email"_s, trimmedEmail }, { u"password"_s, trimmedPassword } }));
        const HttpReply httpReply = co_await send(std::move(call));
        const Reply reply(httpReply);
        if (!reply.hasBody())
            throw ServiceError(l10n().loginFailedEmptyData(), Kind::server);
        if (!reply.body().is_object())
            throw ServiceError(l10n().loginFailedFormatErrorStatus(reply.status()), Kind::server);
        const Json* data = reply.get("data");
        const Json* authData
            = data && data->is_object() && data->contains("auth_data") ? &(*data)["auth_data"] : nullptr;
        if (!authData || !authData->is_string() || authData->get_ref<const std::string&>().empty()) {
            const QString message = reply.message().value_or(QString()).trimmed();
            throw ServiceError(message.isEmpty() ? l10n().loginFailedRetry() : message, Kind::server);
        }
        co_await saveToken(json::qstr(authData->get_ref<const std::string&>()));
        co_return;
    } catch (const ServiceError&) {
        throw;
    } catch (const HttpFailure& e) {
        switch (e.kind) {
        case HttpFailureKind::connectionTimeout:
        case HttpFailureKind::sendTimeout:
        case HttpFailureKind::receiveTimeout:
            throw ServiceError(l10n().networkConnectionTimeout(), Kind::timeout);
        case HttpFailureKind::connectionError:
            throw ServiceError(l10n().cannotConnectToServer(), Kind::network);
        default:
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    throw handleError(failure, l10n().loginFailed());
}

QCoro::Task<> ApiService::register_(
    QString email, QString password, QString inviteCode, std::optional<QString> emailCode)
{
    return run(*this, { &AppLocalizations::registerFailed, nullptr, nullptr, TokenCheck::none },
        withPassword(postForm(u"/passport/auth/register"_s,
            { { u"email"_s, email }, { u"password"_s, password }, { u"invite_code"_s, inviteCode },
                { u"email_code"_s, emailCode.value_or(QString()) } })),
        [](const Reply& reply) {
            if (reply.has("data"))
                return;
            throw OperationFailure { reply.messageOr(l10n().registerFailedTryLater()) };
        });
}

QCoro::Task<> ApiService::resetPassword(QString email, QString emailCode, QString password)
{
    return run(*this, { &AppLocalizations::resetPasswordFailed, nullptr, nullptr, TokenCheck::none },
        withPassword(postForm(u"/passport/auth/forget"_s,
            { { u"email"_s, email }, { u"password"_s, password }, { u"email_code"_s, emailCode } })),
        [](const Reply& reply) {
            if (reply.has("data"))
                return;
            const QString message = reply.messageOr(l10n().resetPasswordFailedTryLater());
            commonPrint().log(service::fixed::resetPasswordFailedLog() + message);
            throw OperationFailure { message };
        });
}

QCoro::Task<> ApiService::sendEmailVerify(QString email)
{
    return run(*this, { &AppLocalizations::sendEmailCodeFailed, nullptr, nullptr, TokenCheck::none },
        postForm(u"/passport/comm/sendEmailVerify"_s, { { u"email"_s, email }, { u"recaptcha_data"_s, QString() } }),
        [](const Reply& reply) {
            if (reply.status() == 200) {
                if (reply.has("data"))
                    return;
                throw OperationFailure { reply.messageOr(l10n().sendEmailCodeFailed()) };
            }
            throw OperationFailure { reply.messageOr(l10n().serverErrorStatus(reply.status())) };
        });
}

QCoro::Task<RegistrationSettings> ApiService::fetchEmailWhitelistConfig()
{
    try {
        co_return co_await executeRequest<RegistrationSettings>([this]() -> QCoro::Task<RegistrationSettings> {
            const HttpReply httpReply = co_await send(get(u"/guest/comm/config"_s, only2xx));
            const Reply reply(httpReply);
            if (!reply.has("data"))
                throw ServiceError(l10n().fetchEmailWhitelistConfigFailed(), Kind::server);
            Json data = objectOf(reply.data());
            if (auto it = data.find("email_whitelist_suffix"); it != data.end() && it->is_array()) {
                Json suffixes = Json::array();
                for (const Json& element : *it) {
                    QString suffix = element.is_null() ? QString() : service::scalarText(element);
                    if (suffix.isEmpty())
                        continue;
                    if (!suffix.startsWith(u'@'))
                        suffix.prepend(u'@');
                    suffixes.push_back(json::str(suffix));
                }
                *it = std::move(suffixes);
            }
            co_return RegistrationSettings::fromJson(data);
        });
    } catch (...) {
        throw unworded(std::current_exception());
    }
}

// ---- the account ------------------------------------------------------------------------

QCoro::Task<UserInfoResponse> ApiService::fetchUserInfo()
{
    return run(*this, { &AppLocalizations::getUserInfoFailed, &AppLocalizations::notLoggedInCannotGetUserInfo },
        get(u"/user/info"_s, only2xx), [](const Reply& reply) {
            applyRule(ReplyRule::plain, reply);
            if (reply.status() == 200 && reply.hasBody())
                return UserInfoResponse::fromJson(reply.body());
            throw OperationFailure { l10n().getUserInfoFailedServerError() };
        });
}

QCoro::Task<SubscribeResponse> ApiService::fetchSubscribeInfo()
{
    return run(*this, { &AppLocalizations::getSubscribeInfoFailed, &AppLocalizations::notLoggedInCannotGetSubscribe },
        get(u"/user/getSubscribe"_s, only2xx), [](const Reply& reply) {
            applyRule(ReplyRule::plain, reply);
            if (reply.status() == 200 && reply.hasBody())
                return SubscribeResponse::fromJson(objectOf(reply.body()));
            throw OperationFailure { l10n().getSubscribeInfoFailedServerError() };
        });
}

QCoro::Task<bool> ApiService::changePassword(QString oldPassword, QString newPassword)
{
    Json body = Json::object();
    body["old_password"] = json::str(oldPassword);
    body["new_password"] = json::str(newPassword);
    return run(*this, { &AppLocalizations::changePasswordFailed, &AppLocalizations::notLoggedInCannotChangePassword },
        withPassword(postJson(u"/user/changePassword"_s, std::move(body), allStatuses)), [](const Reply& reply) {
            if (reply.has("data") && reply.data() == Json(true))
                return true;
            throw OperationFailure { reply.messageOr(l10n().changePasswordFailed()) };
        });
}

QCoro::Task<bool> ApiService::redeemGiftCard(QString code)
{
    Json body = Json::object();
    body["giftcard"] = json::str(code);
    return run(*this, { &AppLocalizations::redeemGiftCardFailed, &AppLocalizations::notLoggedInCannotRedeemGiftCard },
        postJson(u"/user/redeemgiftcard"_s, std::move(body), only2xx), [](const Reply& reply) {
            if (reply.has("data") && reply.data() == Json(true))
                return true;
            throw OperationFailure { reply.messageOr(l10n().redeemGiftCardFailed()) };
        });
}

QCoro::Task<bool> ApiService::redeemXboardGiftCard(QString code)
{
    Json body = Json::object();
    body["code"] = json::str(code);
    return run(*this, { &AppLocalizations::redeemGiftCardFailed, &AppLocalizations::notLoggedInCannotRedeemGiftCard },
        postJson(u"/user/gift-card/redeem"_s, std::move(body), only2xx), [](const Reply& reply) {
            if (reply.status() == 200 && reply.has("status") && reply.get("status")->is_string()
                && *reply.get("status") == Json("success"))
                return true;
            throw OperationFailure { reply.messageOr(l10n().redeemGiftCardFailed()) };
        });
}

// ---- plans, orders, payments ------------------------------------------------------------

QCoro::Task<PlanResponse> ApiService::fetchPlans()
{
    if (!token())
        throw ServiceError(l10n().notLoggedInCannotGetData(), Kind::notLoggedIn);
    try {
        co_return co_await executeRequest<PlanResponse>([this]() -> QCoro::Task<PlanResponse> {
            const HttpReply reply = co_await send(get(u"/user/plan/fetch"_s, only2xx));
            co_return PlanResponse::fromJson(objectOf(*reply.data));
        });
    } catch (...) {
        throw unworded(std::current_exception());
    }
}

QCoro::Task<Plan> ApiService::fetchPlanDetail(qint64 planId)
{
    if (!token())
        throw ServiceError(l10n().notLoggedInCannotGetData(), Kind::notLoggedIn);
    try {
        co_return co_await executeRequest<Plan>([this, planId]() -> QCoro::Task<Plan> {
            ServiceCall call = get(u"/user/plan/fetch"_s, only2xx, { { u"id"_s, num(planId) } });
            const HttpReply httpReply = co_await send(std::move(call));
            const Reply reply(httpReply);
            if (reply.status() != 200)
                throw ServiceError(l10n().getPlanDetailFailed() + u": "_s + num(reply.status()), Kind::server);
            if (!reply.has("data"))
                throw ServiceError(l10n().getPlanDetailFailedFormatError(), Kind::badData);
            try {
                co_return Plan::fromJson(objectOf(reply.data()));
            } catch (const ReadError& error) {
                commonPrint().log(u"plan detail unreadable: "_s + error.message(), LogLevel::warning);
                throw ServiceError(l10n().parsePlanDetailFailed(), Kind::badData);
            }
        });
    } catch (...) {
        throw unworded(std::current_exception());
    }
}

QCoro::Task<OrderResponse> ApiService::fetchOrders()
{
    return run(*this, { &AppLocalizations::getOrderDataFailed, &AppLocalizations::notLoggedInCannotGetOrder },
        get(u"/user/order/fetch"_s, only2xx),
        standard(ReplyRule::plain, &AppLocalizations::getOrderDataFailedServerError,
            [](const Reply& reply) { return OrderResponse::fromJson(reply.body()); }));
}

QCoro::Task<OrderDetail> ApiService::fetchOrderDetail(QString tradeNo)
{
    return run(*this, { &AppLocalizations::getOrderDetailFailed, &AppLocalizations::notLoggedInCannotGetOrderDetail },
        get(u"/user/order/detail"_s, allStatuses, { { u"trade_no"_s, tradeNo } }),
        standard(ReplyRule::strict, &AppLocalizations::getOrderDetailFailedServerError,
            [](const Reply& reply) { return OrderDetail::fromJson(objectOf(reply.data())); }));
}

QCoro::Task<qint64> ApiService::checkOrderStatus(QString tradeNo)
{
    return run(*this,
        { &AppLocalizations::checkOrderStatusFailed, &AppLocalizations::notLoggedInCannotCheckOrderStatus },
        get(u"/user/order/check"_s, only2xx, { { u"trade_no"_s, tradeNo } }),
        standard(ReplyRule::plain, &AppLocalizations::checkOrderStatusFailedServerError,
            [](const Reply& reply) { return integerOf(reply.data()); }));
}

QCoro::Task<bool> ApiService::cancelOrder(QString tradeNo)
{
    return run(*this, { &AppLocalizations::cancelOrderFailed, &AppLocalizations::notLoggedInCannotCancelOrder },
        postForm(u"/user/order/cancel"_s, { { u"trade_no"_s, tradeNo } }),
        standard(ReplyRule::plain, &AppLocalizations::cancelOrderFailed,
            [](const Reply& reply) { return looseBoolean(reply.data()); }));
}

QCoro::Task<QString> ApiService::createOrder(qint64 planId, QString period, std::optional<QString> couponCode)
{
    // A transport failure reads as the service's message when its reply has one, else as a
    // network problem; the rest is worded as usual.
    const SpecialWording wording = [](std::exception_ptr error) -> std::optional<ServiceError> {
        try {
            std::rethrow_exception(error);
        } catch (const HttpFailure& failure) {
            if (failure.response && failure.response->data->is_object()) {
                const auto it = failure.response->data->find("message");
                if (it != failure.response->data->end() && !it->is_null())
                    return ServiceError(service::scalarText(*it), Kind::server);
            }
            return ServiceError(l10n().createOrderFailedNetwork(),
                failure.kind == HttpFailureKind::connectionError ? Kind::network : Kind::timeout);
        } catch (...) {
            return std::nullopt;
        }
    };
    return run(*this,
        { &AppLocalizations::createOrderFailed, &AppLocalizations::notLoggedInCannotCreateOrder, nullptr,
            TokenCheck::guarded, wording },
        postForm(u"/user/order/save"_s,
            { { u"period"_s, period }, { u"plan_id"_s, num(planId) },
                { u"coupon_code"_s, couponCode.value_or(QString()) } }),
        standard(ReplyRule::strict, &AppLocalizations::createOrderFailedServerError,
            [](const Reply& reply) { return service::scalarText(reply.data()); }));
}

QCoro::Task<Coupon> ApiService::checkCoupon(QString code, qint64 planId)
{
    return run(*this, { &AppLocalizations::checkCouponFailed, &AppLocalizations::notLoggedInCannotCheckCoupon },
        postForm(u"/user/coupon/check"_s, { { u"code"_s, code }, { u"plan_id"_s, num(planId) } }),
        standard(ReplyRule::plain, &AppLocalizations::checkCouponFailedServerError,
            [](const Reply& reply) { return Coupon::fromJson(objectOf(reply.data())); }));
}

QCoro::Task<QList<PaymentMethod>> ApiService::fetchPaymentMethods()
{
    return run(*this,
        { &AppLocalizations::getPaymentMethodFailed, &AppLocalizations::notLoggedInCannotGetPaymentMethod },
        get(u"/user/order/getPaymentMethod"_s, allStatuses),
        standard(ReplyRule::strict, &AppLocalizations::getPaymentMethodFailedServerError,
            [](const Reply& reply) { return listOf<PaymentMethod>(reply.data()); }));
}

QCoro::Task<PaymentSubmission> ApiService::submitPayment(QString tradeNo, qint64 methodId)
{
    return run(*this, { &AppLocalizations::submitPaymentFailed, &AppLocalizations::notLoggedInCannotSubmitPayment },
        postForm(u"/user/order/checkout"_s, { { u"trade_no"_s, tradeNo }, { u"method"_s, num(methodId) } }),
        standard(ReplyRule::strict, &AppLocalizations::submitPaymentFailedServerError, [](const Reply& reply) {
            PaymentSubmission submission;
            if (const Json* type = reply.get("type")) {
                if (type->is_number_integer() || type->is_number_unsigned())
                    submission.type = int(service::truncatedNumber(*type).value_or(1));
                else if (type->is_string())
                    submission.type
                        = int(service::parseIntText(json::qstr(type->get_ref<const std::string&>())).value_or(1));
            }
            submission.data = service::scalarText(reply.data());
            return submission;
        }));
}

// ---- invitations and commission ---------------------------------------------------------

QCoro::Task<InviteCodeResponse> ApiService::fetchInviteCodes()
{
    return run(*this, { &AppLocalizations::getInviteCodeFailed, &AppLocalizations::notLoggedInCannotGetInviteCode },
        get(u"/user/invite/fetch"_s, allStatuses), [](const Reply& reply) {
            if (reply.status() != 200)
                throw OperationFailure { l10n().getInviteCodeFailed() + u": HTTP "_s + num(reply.status()) };
            if (!reply.hasBody())
                throw OperationFailure { l10n().getInviteCodeFailedEmptyResponse() };
            applyRule(ReplyRule::plain, reply);
            if (!reply.has("data"))
                throw OperationFailure { l10n().getInviteCodeFailedEmptyData() };
            const Json& data = reply.data();
            if (!data.is_object())
                throw OperationFailure { l10n().getInviteCodeFailedFormatError() };
            if (!data.contains("codes") || !data.contains("stat"))
                throw OperationFailure { l10n().getInviteCodeFailedMissingFields() };
            return InviteCodeResponse::fromJson(data);
        });
}

QCoro::Task<> ApiService::createInviteCode()
{
    return run(*this,
        { &AppLocalizations::createInviteCodeFailed, &AppLocalizations::notLoggedInCannotCreateInviteCode, nullptr,
            TokenCheck::bare },
        get(u"/user/invite/save"_s, allStatuses), [](const Reply& reply) {
            if (reply.status() != 200)
                throw OperationFailure { reply.messageOr(l10n().serverErrorStatus(reply.status())) };
            if (!reply.hasBody())
                throw OperationFailure { l10n().createInviteCodeFailedEmptyResponse() };
            if (!reply.has("data"))
                throw OperationFailure { reply.messageOr(l10n().createInviteCodeFailedInvalidResponse()) };
            if (reply.data() != Json(true))
                throw OperationFailure { reply.messageOr(l10n().createInviteCodeFailed()) };
        });
}

QCoro::Task<CommissionRecordsResponse> ApiService::fetchCommissionDetails()
{
    return run(*this, { &AppLocalizations::getCommissionFailed, &AppLocalizations::notLoggedInCannotGetCommission },
        get(u"/user/invite/details"_s, allStatuses), [](const Reply& reply) {
            if (reply.status() != 200)
                throw OperationFailure { l10n().getCommissionFailed() + u": HTTP "_s + num(reply.status()) };
            if (!reply.hasBody())
                throw OperationFailure { l10n().getCommissionFailedEmptyResponse() };
            applyRule(ReplyRule::plain, reply);
            return CommissionRecordsResponse::fromJson(objectOf(reply.body()));
        });
}

QCoro::Task<Json> ApiService::fetchWithdrawConfig()
{
    return run(*this,
        { &AppLocalizations::getWithdrawConfigFailed, &AppLocalizations::notLoggedInCannotGetWithdrawConfig },
        get(u"/user/comm/config"_s, allStatuses),
        standard(ReplyRule::plain, &AppLocalizations::getWithdrawConfigFailedServerError, [](const Reply& reply) {
            if (!reply.data().is_object())
                throw OperationFailure { l10n().getWithdrawConfigFailedFormatError() };
            return reply.data();
        }));
}

QCoro::Task<QStringList> ApiService::fetchWithdrawMethods()
{
    auto fetch = fetchWithdrawConfig();
    const Json config = co_await std::move(fetch);
    const auto it = config.find("withdraw_methods");
    if (it == config.end() || !it->is_array())
        throw KarvoError(l10n().getWithdrawConfigFailedFormatError());
    QStringList methods;
    for (const Json& method : *it)
        methods.append(
            method.is_string() ? json::qstr(method.get<std::string>()) : QString::fromUtf8(json::dump(method)));
    co_return methods;
}

QCoro::Task<bool> ApiService::submitWithdraw(QString withdrawAccount, QString withdrawMethod)
{
    // Transport and library failures read as one text that sends the user to the balance.
    const SpecialWording wording = [](std::exception_ptr error) -> std::optional<ServiceError> {
        try {
            std::rethrow_exception(error);
        } catch (const OperationFailure&) {
            return std::nullopt;
        } catch (const ReadError&) {
            return std::nullopt;
        } catch (const HttpFailure& failure) {
            return ServiceError(l10n().getApiRequestFailed(), kindOfFailure(failure));
        } catch (const std::exception&) {
            return ServiceError(l10n().getApiRequestFailed(), Kind::other);
        } catch (...) {
            return std::nullopt;
        }
    };
    return run(*this,
        { &AppLocalizations::submitWithdrawFailed, &AppLocalizations::notLoggedInCannotSubmitWithdraw, nullptr,
            TokenCheck::guarded, wording },
        postForm(u"/user/ticket/withdraw"_s,
            { { u"withdraw_account"_s, withdrawAccount }, { u"withdraw_method"_s, withdrawMethod } }),
        standard(ReplyRule::plain, &AppLocalizations::submitWithdrawFailedServerError,
            [](const Reply& reply) { return looseBoolean(reply.data()); }));
}

QCoro::Task<bool> ApiService::transferCommission(qint64 amountCents)
{
    return run(*this, { &AppLocalizations::transferCommissionFailed, &AppLocalizations::notLoggedInCannotTransfer },
        postForm(u"/user/transfer"_s, { { u"transfer_amount"_s, num(amountCents) } }),
        standard(ReplyRule::plain, &AppLocalizations::transferCommissionFailedServerError, [](const Reply& reply) {
            const bool done = looseBoolean(reply.data());
            if (done)
                commonPrint().log(service::fixed::transferCommissionSucceeded());
            return done;
        }));
}

// ---- tickets, notices, knowledge, traffic -----------------------------------------------

QCoro::Task<QList<Ticket>> ApiService::fetchTickets()
{
    return run(*this, { &AppLocalizations::getTicketListFailed, &AppLocalizations::notLoggedInCannotGetTicketList },
        get(u"/user/ticket/fetch"_s, only2xx),
        standard(ReplyRule::plain, &AppLocalizations::getTicketListFailedServerError,
            [](const Reply& reply) { return listOf<Ticket>(reply.data()); }));
}

QCoro::Task<Ticket> ApiService::fetchTicketDetail(qint64 ticketId)
{
    return run(*this, { &AppLocalizations::getTicketDetailFailed, &AppLocalizations::notLoggedInCannotGetTicketDetail },
        get(u"/user/ticket/fetch"_s, only2xx, { { u"id"_s, num(ticketId) } }),
        standard(ReplyRule::plain, &AppLocalizations::getTicketDetailFailedServerError,
            [](const Reply& reply) { return Ticket::fromJson(objectOf(reply.data())); }));
}

QCoro::Task<bool> ApiService::createTicket(QString subject, qint64 level, QString message)
{
    return run(*this, { &AppLocalizations::createTicketFailed, &AppLocalizations::notLoggedInCannotCreateTicket },
        postForm(u"/user/ticket/save"_s,
            { { u"subject"_s, subject }, { u"level"_s, num(level) }, { u"message"_s, message } }),
        standard(ReplyRule::strict, &AppLocalizations::createTicketFailedServerError,
            [](const Reply& reply) { return booleanOf(reply.data()); }));
}

QCoro::Task<bool> ApiService::replyTicket(qint64 ticketId, QString message)
{
    return run(*this, { &AppLocalizations::replyTicketFailed, &AppLocalizations::notLoggedInCannotReplyTicket },
        postForm(u"/user/ticket/reply"_s, { { u"id"_s, num(ticketId) }, { u"message"_s, message } }),
        standard(ReplyRule::strict, &AppLocalizations::replyTicketFailedServerError,
            [](const Reply& reply) { return booleanOf(reply.data()); }));
}

QCoro::Task<bool> ApiService::closeTicket(qint64 ticketId)
{
    return run(*this, { &AppLocalizations::closeTicketFailed, &AppLocalizations::notLoggedInCannotCloseTicket },
        postForm(u"/user/ticket/close"_s, { { u"id"_s, num(ticketId) } }),
        standard(ReplyRule::plain, &AppLocalizations::closeTicketFailedServerError,
            [](const Reply& reply) { return booleanOf(reply.data()); }));
}

QCoro::Task<QList<Notice>> ApiService::fetchNotices()
{
    return run(*this, { &AppLocalizations::getNoticeFailed, &AppLocalizations::notLoggedInCannotGetNotice },
        get(u"/user/notice/fetch"_s, only2xx),
        standard(ReplyRule::plain, &AppLocalizations::getNoticeFailedServerError,
            [](const Reply& reply) { return listOf<Notice>(reply.data()); }));
}

namespace {

// The knowledge reads share their checks; only the texts and what "data" may be differ.
struct KnowledgeTexts
{
    CatalogText failed, emptyResponse, emptyData, formatError;
};

Json knowledgePayload(const Reply& reply, const KnowledgeTexts& texts, bool listIsEmpty)
{
    if (reply.status() != 200)
        throw OperationFailure { localText(texts.failed) + u": HTTP "_s + num(reply.status()) };
    if (!reply.hasBody())
        throw OperationFailure { localText(texts.emptyResponse) };
    applyRule(ReplyRule::plain, reply);
    if (!reply.has("data"))
        throw OperationFailure { localText(texts.emptyData) };
    Json payload = reply.data();
    if (payload.is_array() && listIsEmpty)
        payload = Json::object();
    if (!payload.is_object())
        throw OperationFailure { localText(texts.formatError) };
    Json wrapped = Json::object();
    wrapped["data"] = std::move(payload);
    return wrapped;
}

} // namespace

QCoro::Task<KnowledgeListResponse> ApiService::fetchKnowledgeList(QString language)
{
    return run(*this,
        { &AppLocalizations::getKnowledgeListFailed, &AppLocalizations::notLoggedInCannotGetKnowledgeList },
        get(u"/user/knowledge/fetch"_s, allStatuses, { { u"language"_s, language } }), [](const Reply& reply) {
            return KnowledgeListResponse::fromJson(knowledgePayload(reply,
                { &AppLocalizations::getKnowledgeListFailed, &AppLocalizations::getKnowledgeListFailedEmptyResponse,
                    &AppLocalizations::getKnowledgeListFailedEmptyData,
                    &AppLocalizations::getKnowledgeListFailedFormatError },
                true));
        });
}

QCoro::Task<KnowledgeDetailResponse> ApiService::fetchKnowledgeDetail(qint64 articleId, QString language)
{
    return run(*this,
        { &AppLocalizations::getKnowledgeDetailFailed, &AppLocalizations::notLoggedInCannotGetKnowledgeDetail },
        get(u"/user/knowledge/fetch"_s, allStatuses, { { u"id"_s, num(articleId) }, { u"language"_s, language } }),
        [](const Reply& reply) {
            return KnowledgeDetailResponse::fromJson(knowledgePayload(reply,
                { &AppLocalizations::getKnowledgeDetailFailed, &AppLocalizations::getKnowledgeDetailFailedEmptyResponse,
                    &AppLocalizations::getKnowledgeDetailFailedEmptyData,
                    &AppLocalizations::getKnowledgeDetailFailedFormatError },
                false));
        });
}

QCoro::Task<QList<TrafficLog>> ApiService::fetchTrafficLogs()
{
    return run(*this,
        { &AppLocalizations::getTrafficLogFailed, &AppLocalizations::notLoggedInCannotGetTrafficLog, nullptr,
            TokenCheck::bare },
        get(u"/user/stat/getTrafficLog"_s, only2xx), [](const Reply& reply) {
            if (reply.has("data"))
                return listOf<TrafficLog>(reply.data());
            throw OperationFailure { reply.messageOr(l10n().getTrafficLogFailed()) };
        });
}

} // namespace karvo
