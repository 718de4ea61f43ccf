// The routes of the demo service: one short handler each, over the fixtures in memory.

#include "demo_service_p.h"

namespace karvo::standin {

namespace {

Answer notSignedIn()
{
    return fail(403, u"未登录或登陆已过期"_s);
}

Json planById(const Json& plans, qint64 id)
{
    for (const Json& plan : plans) {
        if (plan["id"] == id)
            return plan;
    }
    return nullptr;
}

QString newTradeNo()
{
    static int counter = 0;
    return QDateTime::currentDateTimeUtc().toString(u"yyyyMMddhhmmss"_s) + QString::number(100 + ++counter);
}

} // namespace

void DemoService::Private::addRoutes()
{
    // Every route under "/api/v1/user/" needs the token of a signed-in account.
    const auto signedIn = [this](auto handler) {
        return [this, handler](const LoggedRequest& request) -> Answer {
            const std::optional<Json*> account = signedInUser(request);
            if (!account)
                return notSignedIn();
            return handler(request, **account);
        };
    };
    const QString api = u"/api/v1"_s;

    // ---- scripting, for a service in another process ----
    routes[u"POST /__admin/rules"_s] = [this](const LoggedRequest& request) {
        const Json rule = Json::parse(request.body.toStdString(), nullptr, false);
        if (!rule.is_object())
            return Answer { 400, "a rule is a JSON object", "text/plain" };
        rules.append(Rule::fromJson(rule));
        return json(Json { { "rules", rules.size() } });
    };
    routes[u"POST /__admin/reset"_s] = [this](const LoggedRequest&) {
        q->reset();
        return json(Json::object());
    };
    routes[u"POST /__admin/update"_s] = [this](const LoggedRequest& request) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("offer") || !body["offer"].is_boolean())
            return Answer { 400, "expects {\"offer\": true or false}", "text/plain" };
        offersUpdate = body["offer"].get<bool>();
        return json(Json { { "offer", offersUpdate } });
    };
    routes[u"GET /__admin/requests"_s] = [this](const LoggedRequest&) {
        Json list = Json::array();
        for (const LoggedRequest& logged : requests)
            list.push_back(logged.toJson());
        return json(list);
    };

    // ---- documents outside the API ----
    routes[u"GET /s.json"_s] = [this](const LoggedRequest&) { return json(remoteConfig()); };
    routes[u"GET /s64.json"_s] = [this](const LoggedRequest&) {
        return Answer { 200, QByteArray::fromStdString(remoteConfig().dump()).toBase64(), "text/plain" };
    };
    routes[u"GET /sup.json"_s] = [this](const LoggedRequest&) { return json(updateManifest()); };
    routes[u"GET /more.json"_s] = [this](const LoggedRequest&) { return json(fixtures[u"more_links"_s]); };
    routes[u"GET /resolve"_s] = [this](const LoggedRequest& request) { return dnsAnswer(request); };
    routes[u"GET /dns-query"_s] = [this](const LoggedRequest& request) { return dnsAnswer(request); };
    routes[u"GET "_s + api + u"/client/subscribe"_s] = [this](const LoggedRequest& request) {
        const Json& subscribe = user()["subscribe"];
        if (request.queryValue(u"token"_s).toStdString() != subscribe["token"])
            return fail(403, u"token is error"_s);
        Answer answer { 200, subscriptionProfile(), "text/yaml; charset=utf-8" };
        answer.headers.append(std::pair<QByteArray, QByteArray> { "subscription-userinfo",
            "upload=" + QByteArray::number(subscribe["u"].get<qint64>())
                + "; download=" + QByteArray::number(subscribe["d"].get<qint64>())
                + "; total=" + QByteArray::number(subscribe["transfer_enable"].get<qint64>())
                + "; expire=" + QByteArray::number(subscribe["expired_at"].get<qint64>()) });
        answer.headers.append(std::pair<QByteArray, QByteArray> { "profile-update-interval", "24" });
        answer.headers.append(
            std::pair<QByteArray, QByteArray> { "content-disposition", "attachment; filename*=UTF-8''Karvo%20Demo" });
        return answer;
    };

    // ---- public and sign-in ----
    routes[u"GET "_s + api + u"/guest/comm/config"_s]
        = [this](const LoggedRequest&) { return ok(fixtures[u"comm_config"_s]); };
    routes[u"POST "_s + api + u"/passport/auth/login"_s] = [this](const LoggedRequest& request) {
        for (const Json& account : user()["accounts"]) {
            if (account["email"] == str(request.formValue(u"email"_s))
                && account["password"] == str(request.formValue(u"password"_s))) {
                return ok(Json { { "token", account["token"] }, { "is_admin", 0 }, { "auth_data", account["token"] } });
            }
        }
        return fail(422, u"邮箱或密码错误"_s);
    };
    routes[u"POST "_s + api + u"/passport/auth/register"_s] = [this](const LoggedRequest& request) {
        const QString email = request.formValue(u"email"_s);
        if (!email.contains(u'@') || request.formValue(u"password"_s).size() < 8)
            return fail(422, u"邮箱或密码格式不正确"_s);
        for (const Json& account : user()["accounts"]) {
            if (account["email"] == str(email))
                return fail(400, u"邮箱已在系统中存在"_s);
        }
        const std::string token = "demo-token-" + std::to_string(user()["accounts"].size() + 1);
        user()["accounts"].push_back(Json {
            { "email", str(email) }, { "password", str(request.formValue(u"password"_s)) }, { "token", token } });
        return ok(Json { { "token", token }, { "is_admin", 0 }, { "auth_data", token } });
    };
    routes[u"POST "_s + api + u"/passport/auth/forget"_s] = [this](const LoggedRequest& request) {
        if (request.formValue(u"email_code"_s).toStdString() != user()["email_code"])
            return fail(400, u"邮箱验证码有误"_s);
        for (Json& account : user()["accounts"]) {
            if (account["email"] == str(request.formValue(u"email"_s))) {
                account["password"] = str(request.formValue(u"password"_s));
                return ok(true);
            }
        }
        return fail(400, u"该邮箱不存在系统中"_s);
    };
    routes[u"POST "_s + api + u"/passport/comm/sendEmailVerify"_s] = [](const LoggedRequest& request) {
        if (!request.formValue(u"email"_s).contains(u'@'))
            return fail(422, u"邮箱格式不正确"_s);
        return ok(true);
    };

    // ---- the account ----
    routes[u"GET "_s + api + u"/user/info"_s] = signedIn([this](const LoggedRequest&, Json& account) {
        Json info = user()["info"];
        info["email"] = account["email"];
        return ok(info);
    });
    routes[u"GET "_s + api + u"/user/getSubscribe"_s]
        = signedIn([this](const LoggedRequest&, Json&) { return ok(user()["subscribe"]); });
    routes[u"POST "_s + api + u"/user/changePassword"_s] = signedIn([](const LoggedRequest& request, Json& account) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || body.value("old_password", std::string()) != account["password"])
            return fail(400, u"旧密码有误"_s);
        account["password"] = body.value("new_password", std::string());
        return ok(true);
    });
    routes[u"POST "_s + api + u"/user/redeemgiftcard"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        const std::string code = body.is_object() ? body.value("giftcard", std::string()) : std::string();
        Json& cards = user()["gift_cards"];
        if (!cards.contains(code))
            return fail(400, u"礼品卡无效或已使用"_s);
        user()["info"]["balance"] = user()["info"]["balance"].get<qint64>() + cards[code].get<qint64>();
        cards.erase(code);
        return ok(true);
    });
    routes[u"POST "_s + api + u"/user/gift-card/redeem"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        const std::string code = body.is_object() ? body.value("code", std::string()) : std::string();
        Json& cards = user()["gift_cards"];
        if (!cards.contains(code)) {
            Json refused { { "status", "fail" }, { "message", "兑换码无效或已使用" }, { "data", nullptr } };
            return json(refused);
        }
        user()["info"]["balance"] = user()["info"]["balance"].get<qint64>() + cards[code].get<qint64>();
        cards.erase(code);
        return json(Json { { "status", "success" }, { "message", "兑换成功" }, { "data", { { "type", 1 } } } });
    });

    // ---- plans, orders, payments ----
    routes[u"GET "_s + api + u"/user/plan/fetch"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const QString id = request.queryValue(u"id"_s);
        if (id.isEmpty())
            return ok(fixtures[u"plans"_s]);
        const Json plan = planById(fixtures[u"plans"_s], id.toLongLong());
        return plan.is_null() ? fail(400, u"订阅计划不存在"_s) : ok(plan);
    });
    routes[u"GET "_s + api + u"/user/order/fetch"_s] = signedIn([this](const LoggedRequest&, Json&) {
        Json orders = Json::array();
        for (Json order : fixtures[u"orders"_s]) {
            order["plan"] = planById(fixtures[u"plans"_s], order["plan_id"].get<qint64>());
            orders.push_back(std::move(order));
        }
        return ok(orders);
    });
    routes[u"GET "_s + api + u"/user/order/detail"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        Json* order = findOrder(request.queryValue(u"trade_no"_s));
        if (!order)
            return fail(400, u"订单不存在或已支付"_s);
        Json detail = *order;
        detail["plan"] = planById(fixtures[u"plans"_s], detail["plan_id"].get<qint64>());
        return ok(detail);
    });
    routes[u"GET "_s + api + u"/user/order/check"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        Json* order = findOrder(request.queryValue(u"trade_no"_s));
        return order ? ok((*order)["status"]) : fail(400, u"订单不存在"_s);
    });
    routes[u"POST "_s + api + u"/user/order/cancel"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        Json* order = findOrder(request.formValue(u"trade_no"_s));
        if (!order || (*order)["status"] != 0)
            return fail(400, u"只可以取消待支付订单"_s);
        (*order)["status"] = 2;
        return ok(true);
    });
    routes[u"POST "_s + api + u"/user/order/save"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const Json plan = planById(fixtures[u"plans"_s], request.formValue(u"plan_id"_s).toLongLong());
        const std::string period = str(request.formValue(u"period"_s));
        if (plan.is_null() || !plan.contains(period) || plan[period].is_null())
            return fail(400, u"该订阅周期无法进行购买，请选择其他周期"_s);
        qint64 total = plan[period].get<qint64>();
        Json couponId = nullptr;
        if (const QString code = request.formValue(u"coupon_code"_s); !code.isEmpty()) {
            for (const Json& coupon : fixtures[u"coupons"_s]) {
                if (coupon["code"] == str(code)) {
                    couponId = coupon["id"];
                    total = coupon["type"] == 1 ? std::max<qint64>(0, total - coupon["value"].get<qint64>())
                                                : total * (100 - coupon["value"].get<qint64>()) / 100;
                }
            }
            if (couponId.is_null())
                return fail(400, u"优惠券无效"_s);
        }
        const QString tradeNo = newTradeNo();
        Json order = fixtures[u"orders"_s][0];
        order["id"] = 100 + qint64(fixtures[u"orders"_s].size()) + 1;
        order["trade_no"] = str(tradeNo);
        order["plan_id"] = plan["id"];
        order["period"] = period;
        order["coupon_id"] = couponId;
        order["total_amount"] = total;
        const qint64 discount = plan[period].get<qint64>() - total;
        order["discount_amount"] = couponId.is_null() ? Json(nullptr) : Json(discount);
        order["handling_amount"] = nullptr;
        order["status"] = 0;
        order["paid_at"] = nullptr;
        order["payment_method"] = nullptr;
        order["created_at"] = now();
        order["updated_at"] = now();
        fixtures[u"orders"_s].insert(fixtures[u"orders"_s].begin(), order);
        return ok(str(tradeNo));
    });
    routes[u"POST "_s + api + u"/user/coupon/check"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        for (const Json& coupon : fixtures[u"coupons"_s]) {
            if (coupon["code"] == str(request.formValue(u"code"_s)))
                return ok(coupon);
        }
        return fail(400, u"优惠券无效"_s);
    });
    routes[u"GET "_s + api + u"/user/order/getPaymentMethod"_s]
        = signedIn([this](const LoggedRequest&, Json&) { return ok(fixtures[u"payment_methods"_s]); });
    routes[u"POST "_s + api + u"/user/order/checkout"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        Json* order = findOrder(request.formValue(u"trade_no"_s));
        if (!order || (*order)["status"] != 0)
            return fail(400, u"订单不存在或已支付"_s);
        const qint64 method = request.formValue(u"method"_s).toLongLong();
        // The demo settles at once: the page sees a paid order on its next status check.
        (*order)["status"] = 3;
        (*order)["paid_at"] = now();
        Json reply { { "status", "success" }, { "message", "操作成功" } };
        if (method == 2) {
            reply["type"] = 0; // a QR-code text
            reply["data"] = "karvo-demo-pay:" + str(request.formValue(u"trade_no"_s));
        } else {
            reply["type"] = 1; // an address to open
            reply["data"] = str(base()) + "/static/paid.html?trade_no=" + str(request.formValue(u"trade_no"_s));
        }
        return json(reply);
    });

    // ---- invitations and commission ----
    routes[u"GET "_s + api + u"/user/invite/fetch"_s]
        = signedIn([this](const LoggedRequest&, Json&) { return ok(fixtures[u"invite"_s]); });
    routes[u"GET "_s + api + u"/user/invite/save"_s] = signedIn([this](const LoggedRequest&, Json&) {
        Json& codes = fixtures[u"invite"_s]["codes"];
        if (codes.size() >= 5)
            return fail(400, u"已达到创建数量上限"_s);
        codes.push_back(Json { { "id", 10 + qint64(codes.size()) + 1 }, { "user_id", 1 },
            { "code", "KRV" + std::to_string(1000 + codes.size()) }, { "status", 0 }, { "pv", 0 },
            { "created_at", now() }, { "updated_at", now() } });
        return ok(true);
    });
    routes[u"GET "_s + api + u"/user/invite/details"_s] = signedIn([this](const LoggedRequest&, Json&) {
        const Json& records = fixtures[u"commission"_s];
        return json(Json { { "data", records }, { "total", records.size() } });
    });
    routes[u"GET "_s + api + u"/user/comm/config"_s]
        = signedIn([this](const LoggedRequest&, Json&) { return ok(fixtures[u"withdraw_config"_s]); });
    routes[u"POST "_s + api + u"/user/ticket/withdraw"_s] = signedIn([](const LoggedRequest& request, Json&) {
        if (request.formValue(u"withdraw_account"_s).trimmed().isEmpty())
            return fail(422, u"提现账号不能为空"_s);
        return ok(true);
    });
    routes[u"POST "_s + api + u"/user/transfer"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const qint64 amount = request.formValue(u"transfer_amount"_s).toLongLong();
        Json& info = user()["info"];
        if (amount <= 0 || amount > info["commission_balance"].get<qint64>())
            return fail(400, u"推广佣金余额不足"_s);
        info["commission_balance"] = info["commission_balance"].get<qint64>() - amount;
        info["balance"] = info["balance"].get<qint64>() + amount;
        return ok(true);
    });

    // ---- tickets, notices, knowledge, traffic ----
    routes[u"GET "_s + api + u"/user/ticket/fetch"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const QString id = request.queryValue(u"id"_s);
        if (!id.isEmpty()) {
            Json* ticket = findTicket(id.toLongLong());
            return ticket ? ok(*ticket) : fail(400, u"工单不存在"_s);
        }
        Json list = Json::array();
        for (Json ticket : fixtures[u"tickets"_s]) {
            ticket.erase("message");
            list.push_back(std::move(ticket));
        }
        return ok(list);
    });
    routes[u"POST "_s + api + u"/user/ticket/save"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        if (request.formValue(u"subject"_s).trimmed().isEmpty() || request.formValue(u"message"_s).trimmed().isEmpty())
            return fail(422, u"工单主题和内容不能为空"_s);
        Json& tickets = fixtures[u"tickets"_s];
        const qint64 id = 44 + qint64(tickets.size());
        tickets.insert(tickets.begin(),
            Json { { "id", id }, { "user_id", 1 }, { "subject", str(request.formValue(u"subject"_s)) },
                { "level", request.formValue(u"level"_s).toLongLong() }, { "status", 0 }, { "reply_status", 0 },
                { "created_at", now() }, { "updated_at", now() },
                { "message",
                    Json::array({ Json { { "id", 100 + id }, { "user_id", 1 }, { "ticket_id", id },
                        { "message", str(request.formValue(u"message"_s)) }, { "created_at", now() },
                        { "updated_at", now() }, { "is_me", true } } }) } });
        return ok(true);
    });
    routes[u"POST "_s + api + u"/user/ticket/reply"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        Json* ticket = findTicket(request.formValue(u"id"_s).toLongLong());
        if (!ticket)
            return fail(400, u"工单不存在"_s);
        if ((*ticket)["status"] == 1)
            return fail(400, u"工单已关闭，无法回复"_s);
        Json& messages = (*ticket)["message"];
        messages.push_back(Json { { "id", 200 + qint64(messages.size()) }, { "user_id", 1 },
            { "ticket_id", (*ticket)["id"] }, { "message", str(request.formValue(u"message"_s)) },
            { "created_at", now() }, { "updated_at", now() }, { "is_me", true } });
        (*ticket)["updated_at"] = now();
        return ok(true);
    });
    routes[u"POST "_s + api + u"/user/ticket/close"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        Json* ticket = findTicket(request.formValue(u"id"_s).toLongLong());
        if (!ticket)
            return fail(400, u"工单不存在"_s);
        (*ticket)["status"] = 1;
        return ok(true);
    });
    routes[u"GET "_s + api + u"/user/notice/fetch"_s]
        = signedIn([this](const LoggedRequest&, Json&) { return ok(fixtures[u"notices"_s]); });
    routes[u"GET "_s + api + u"/user/knowledge/fetch"_s] = signedIn([this](const LoggedRequest& request, Json&) {
        const QString id = request.queryValue(u"id"_s);
        const Json& articles = fixtures[u"knowledge"_s];
        if (!id.isEmpty()) {
            for (const Json& article : articles) {
                if (article["id"] == id.toLongLong())
                    return ok(article);
            }
            return fail(400, u"文章不存在"_s);
        }
        // Grouped by category, without the bodies, as the list shows them.
        const std::string language = str(request.queryValue(u"language"_s));
        Json categories = Json::object();
        for (const Json& article : articles) {
            if (!language.empty() && article["language"] != language)
                continue;
            Json item { { "id", article["id"] }, { "category", article["category"] }, { "title", article["title"] },
                { "updated_at", article["updated_at"] } };
            categories[article["category"].get<std::string>()].push_back(std::move(item));
        }
        // The service sends an empty list, not an object, when there is nothing.
        return ok(categories.empty() ? Json::array() : categories);
    });
    routes[u"GET "_s + api + u"/user/stat/getTrafficLog"_s]
        = signedIn([this](const LoggedRequest&, Json&) { return ok(fixtures[u"traffic"_s]); });
}

} // namespace karvo::standin
