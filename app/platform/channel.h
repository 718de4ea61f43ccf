#pragma once

#include <functional>
#include <map>

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "common/error.h"

namespace karvo {

struct MethodCall
{
    QString method;
    QVariant arguments;
};

// What a handler answers: a value (possibly empty), an error, or "not implemented".
struct MethodReply
{
    enum class Kind
    {
        success,
        error,
        notImplemented
    };

    Kind kind = Kind::success;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodReply success(QVariant value = {}) { return { Kind::success, std::move(value), {}, {} }; }
    static MethodReply error(QString code, QString message = {})
    {
        return { Kind::error, {}, std::move(code), std::move(message) };
    }
    static MethodReply notImplemented() { return { Kind::notImplemented, {}, {}, {} }; }
};

// No handler on the channel, or the handler does not know the method.
class MissingPluginException : public KarvoError
{
public:
    MissingPluginException(const QString& channel, const QString& method);
};

// The handler answered with an error.
class PlatformException : public KarvoError
{
public:
    PlatformException(QString code, const QString& message);
    const QString& code() const noexcept { return _code; }

private:
    QString _code;
};

// The in-process method channels: one handler per channel name. Both sides live in this
// process and on its event loop, so a call is a plain awaited function call.
class MethodChannels
{
public:
    using Handler = std::function<QCoro::Task<MethodReply>(MethodCall call)>;

    static MethodChannels& instance();

    // Replaces the channel's handler; an empty handler removes it.
    void setHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;

    // The raw reply; a channel without handler answers "not implemented".
    QCoro::Task<MethodReply> send(QString channel, MethodCall call);

private:
    std::map<QString, Handler> _handlers;
};

// One named channel over the registry.
class MethodChannel
{
public:
    explicit MethodChannel(QString name, MethodChannels& channels = MethodChannels::instance());

    const QString& name() const { return _name; }

    // The reply's value; throws MissingPluginException or PlatformException.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

    void setMethodCallHandler(MethodChannels::Handler handler);

private:
    QString _name;
    MethodChannels* _channels;
};

} // namespace karvo
