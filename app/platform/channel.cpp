#include "platform/channel.h"

using namespace Qt::StringLiterals;

namespace karvo {

MissingPluginException::MissingPluginException(const QString& channel, const QString& method)
    : KarvoError(u"No implementation found for method "_s + method + u" on channel "_s + channel)
{ }

PlatformException::PlatformException(QString code, const QString& message)
    : KarvoError(u"PlatformException("_s + code + u", "_s + message + u")"_s)
    , _code(std::move(code))
{ }

MethodChannels& MethodChannels::instance()
{
    static MethodChannels channels;
    return channels;
}

void MethodChannels::setHandler(const QString& channel, Handler handler)
{
    if (handler)
        _handlers[channel] = std::move(handler);
    else
        _handlers.erase(channel);
}

bool MethodChannels::hasHandler(const QString& channel) const
{
    return _handlers.contains(channel);
}

QCoro::Task<MethodReply> MethodChannels::send(QString channel, MethodCall call)
{
    const auto it = _handlers.find(channel);
    if (it == _handlers.end())
        co_return MethodReply::notImplemented();
    // A copy, so the handler stays alive even if the channel is re-registered mid-call.
    const Handler handler = it->second;
    co_return co_await handler(std::move(call));
}

MethodChannel::MethodChannel(QString name, MethodChannels& channels)
    : _name(std::move(name))
    , _channels(&channels)
{ }

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments)
{
    MethodCall call { method, std::move(arguments) };
    const MethodReply reply = co_await _channels->send(_name, std::move(call));
    switch (reply.kind) {
    case MethodReply::Kind::success:
        co_return reply.value;
    case MethodReply::Kind::error:
        throw PlatformException(reply.errorCode, reply.errorMessage);
    case MethodReply::Kind::notImplemented:
        break;
    }
    throw MissingPluginException(_name, method);
}

void MethodChannel::setMethodCallHandler(MethodChannels::Handler handler)
{
    _channels->setHandler(_name, std::move(handler));
}

} // namespace karvo
