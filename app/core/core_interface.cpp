#include "core/core_interface.h"

#include "common/print.h"
#include "common/task.h"
#include "core/core_messages.h"

namespace karvo {

namespace {
QString methodName(ActionMethod method)
{
    return enumText(method);
}

void logWrongKind(ActionMethod method, const Json& data, const QString& expected)
{
    commonPrint().log(
        QStringLiteral("core reply to %1 is %2, expected %3").arg(methodName(method), json::typeName(data), expected),
        LogLevel::warning);
}
} // namespace

CoreHandlerInterface::CoreHandlerInterface(QObject* parent)
    : QObject(parent)
{ }

QCoro::Task<std::optional<ActionResult>> CoreHandlerInterface::_invoke(
    ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout)
{
    const bool connected = co_await waitForConnection(_timeouts.connect);
    if (!connected) {
        commonPrint().log(QStringLiteral("Invoke pre %1 timeout TimeoutException after %2 ms")
                              .arg(methodName(method))
                              .arg(_timeouts.connect.count()),
            LogLevel::error);
        co_return std::nullopt;
    }
    auto result = co_await invoke(method, std::move(data), timeout);
    co_return result;
}

QCoro::Task<bool> CoreHandlerInterface::boolCommand(
    ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout)
{
    const std::optional<ActionResult> reply = co_await _invoke(method, std::move(data), timeout);
    if (!reply)
        co_return false;
    if (!reply->data.is_boolean()) {
        logWrongKind(method, reply->data, QStringLiteral("a boolean"));
        co_return false;
    }
    co_return reply->data.get<bool>();
}

QCoro::Task<QString> CoreHandlerInterface::textCommand(
    ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout)
{
    const std::optional<ActionResult> reply = co_await _invoke(method, std::move(data), timeout);
    if (!reply)
        co_return QString();
    if (!reply->data.is_string()) {
        logWrongKind(method, reply->data, QStringLiteral("a string"));
        co_return QString();
    }
    co_return json::qstr(reply->data.get<std::string>());
}

// An empty reply means "it worked", so a missing or unreadable one must not look like that.
QCoro::Task<QString> CoreHandlerInterface::outcomeCommand(ActionMethod method, Json data)
{
    const std::optional<ActionResult> reply = co_await _invoke(method, std::move(data));
    if (!reply)
        co_return QStringLiteral("KarvoCore did not answer %1").arg(methodName(method));
    if (!reply->data.is_string()) {
        logWrongKind(method, reply->data, QStringLiteral("a string"));
        co_return QStringLiteral("KarvoCore answered %1 with %2").arg(methodName(method), json::typeName(reply->data));
    }
    co_return json::qstr(reply->data.get<std::string>());
}

void CoreHandlerInterface::fireAndForget(ActionMethod method)
{
    runDetached(_invoke(method, nullptr), methodName(method));
}

QCoro::Task<bool> CoreHandlerInterface::init(InitParams params)
{
    return boolCommand(ActionMethod::initClash, jsonText(params), _timeouts.init);
}

QCoro::Task<bool> CoreHandlerInterface::isInit()
{
    return boolCommand(ActionMethod::getIsInit, nullptr, _timeouts.init);
}

QCoro::Task<QString> CoreHandlerInterface::validateConfig(QString path)
{
    return outcomeCommand(ActionMethod::validateConfig, json::str(path));
}

QCoro::Task<Result<Json>> CoreHandlerInterface::getConfig(QString path)
{
    const std::optional<ActionResult> reply = co_await _invoke(ActionMethod::getConfig, json::str(path));
    if (!reply)
        co_return Result<Json>::error(QStringLiteral("KarvoCore did not answer getConfig"));
    co_return toResult(*reply);
}

QCoro::Task<QString> CoreHandlerInterface::setupConfig(SetupParams params)
{
    return outcomeCommand(ActionMethod::setupConfig, jsonText(params));
}

QCoro::Task<QString> CoreHandlerInterface::updateConfig(UpdateParams params)
{
    return outcomeCommand(ActionMethod::updateConfig, jsonText(params));
}

QCoro::Task<ProxiesData> CoreHandlerInterface::getProxies()
{
    const std::optional<ActionResult> reply = co_await _invoke(ActionMethod::getProxies, nullptr);
    if (!reply)
        co_return ProxiesData {};
    try {
        co_return json::fromJson<ProxiesData>(reply->data);
    } catch (const ReadError& error) {
        commonPrint().log(QStringLiteral("core reply to getProxies unreadable: ") + error.message(), LogLevel::warning);
        co_return ProxiesData {};
    }
}

QCoro::Task<QString> CoreHandlerInterface::changeProxy(ChangeProxyParams params)
{
    return textCommand(ActionMethod::changeProxy, jsonText(params));
}

QCoro::Task<QString> CoreHandlerInterface::getTraffic(bool onlyProxy)
{
    return textCommand(ActionMethod::getTraffic, onlyProxy);
}

QCoro::Task<QString> CoreHandlerInterface::getTotalTraffic(bool onlyProxy)
{
    return textCommand(ActionMethod::getTotalTraffic, onlyProxy);
}

void CoreHandlerInterface::resetTraffic()
{
    fireAndForget(ActionMethod::resetTraffic);
}

QCoro::Task<QString> CoreHandlerInterface::asyncTestDelay(QString url, QString proxyName)
{
    const QString reply = co_await textCommand(
        ActionMethod::asyncTestDelay, json::dump(delayTestRequest(proxyName, url)).toStdString(), _timeouts.delayTest);
    if (!reply.isEmpty())
        co_return reply;
    co_return QString::fromUtf8(json::dump(json::toJson(Delay { proxyName, url, -1 })));
}

QCoro::Task<std::string> CoreHandlerInterface::getConnections()
{
    std::optional<ActionResult> reply = co_await _invoke(ActionMethod::getConnections, nullptr);
    if (!reply)
        co_return std::string();
    if (!reply->data.is_string()) {
        logWrongKind(ActionMethod::getConnections, reply->data, QStringLiteral("a string"));
        co_return std::string();
    }
    // Moved out with its room: the reply's reader left space after it for the next reader.
    co_return std::move(reply->data.get_ref<std::string&>());
}

QCoro::Task<bool> CoreHandlerInterface::closeConnections()
{
    return boolCommand(ActionMethod::closeConnections, nullptr);
}

QCoro::Task<bool> CoreHandlerInterface::resetConnections()
{
    return boolCommand(ActionMethod::resetConnections, nullptr);
}

QCoro::Task<bool> CoreHandlerInterface::closeConnection(QString id)
{
    return boolCommand(ActionMethod::closeConnection, json::str(id));
}

QCoro::Task<QString> CoreHandlerInterface::getExternalProviders()
{
    return textCommand(ActionMethod::getExternalProviders, nullptr);
}

QCoro::Task<QString> CoreHandlerInterface::getExternalProvider(QString name)
{
    return textCommand(ActionMethod::getExternalProvider, json::str(name));
}

QCoro::Task<QString> CoreHandlerInterface::updateGeoData(UpdateGeoDataParams params)
{
    return textCommand(ActionMethod::updateGeoData, jsonText(params));
}

void CoreHandlerInterface::startLog()
{
    _logWanted = true;
    if (isCompleted())
        fireAndForget(ActionMethod::startLog);
}

void CoreHandlerInterface::stopLog()
{
    _logWanted = false;
    // A core that connects later starts with its stream off.
    if (isCompleted())
        fireAndForget(ActionMethod::stopLog);
}

void CoreHandlerInterface::connectionEstablished()
{
    if (_logWanted)
        fireAndForget(ActionMethod::startLog);
}

QCoro::Task<bool> CoreHandlerInterface::startListener()
{
    return boolCommand(ActionMethod::startListener, nullptr);
}

QCoro::Task<bool> CoreHandlerInterface::stopListener()
{
    return boolCommand(ActionMethod::stopListener, nullptr);
}

QCoro::Task<bool> CoreHandlerInterface::crash()
{
    return boolCommand(ActionMethod::crash, nullptr);
}

QCoro::Task<QString> CoreHandlerInterface::deleteFile(QString path)
{
    return textCommand(ActionMethod::deleteFile, json::str(path));
}

} // namespace karvo

#include "moc_core_interface.cpp"
