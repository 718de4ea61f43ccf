#pragma once

#include <functional>
#include <map>

#include <QList>

#include "core/core_interface.h"
#include "core/core_messages.h"

// A core that is always connected, records every command and answers from a script by
// command; unscripted text commands answer "", boolean ones true.
class FakeCore final : public karvo::CoreHandlerInterface
{
public:
    using Json = karvo::Json;
    using Answer = std::function<Json(const Json& data)>;

    struct Call
    {
        karvo::ActionMethod method;
        Json data;
    };

    QList<Call> calls;
    std::map<karvo::ActionMethod, Answer> answers;
    int shutdowns = 0;
    int destroys = 0;
    bool connected = true;

    void answer(karvo::ActionMethod method, Json data)
    {
        answers[method] = [data](const Json&) { return data; };
    }

    int count(karvo::ActionMethod method) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.method == method ? 1 : 0;
        return n;
    }

    QList<Json> dataOf(karvo::ActionMethod method) const
    {
        QList<Json> out;
        for (const Call& call : calls)
            if (call.method == method)
                out << call.data;
        return out;
    }

    bool isCompleted() const override { return connected; }
    QCoro::Task<QString> preload() override { co_return QString(); }
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<bool> shutdown(bool) override
    {
        ++shutdowns;
        co_return true;
    }
    QCoro::Task<bool> destroy() override
    {
        ++destroys;
        co_return true;
    }
    QCoro::Task<bool> waitForConnection(std::chrono::milliseconds) override { co_return true; }
    QCoro::Task<std::optional<karvo::ActionResult>> invoke(
        karvo::ActionMethod method, Json data, std::optional<std::chrono::milliseconds>) override
    {
        using karvo::ActionMethod;
        calls.append({ method, data });
        karvo::ActionResult result;
        result.method = method;
        result.id = QStringLiteral("1");
        const auto it = answers.find(method);
        if (it != answers.end()) {
            result.data = it->second(data);
        } else {
            switch (method) {
            case ActionMethod::closeConnections:
            case ActionMethod::resetConnections:
            case ActionMethod::startListener:
            case ActionMethod::stopListener:
            case ActionMethod::getIsInit:
            case ActionMethod::initClash:
                result.data = true;
                break;
            default:
                result.data = "";
            }
        }
        co_return result;
    }
};
