#include "core/core_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "common/file_ext.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/string_ext.h"
#include "common/task.h"
#include "common/worker.h"
#include "core/core_messages.h"
#include "core/core_service.h"
#include "core/reply_reader.h"
#include "platform/app_path.h"

namespace karvo {

namespace {
Traffic decodeTraffic(const QString& reply)
{
    if (reply.isEmpty())
        return Traffic {};
    return json::fromJson<Traffic>(json::parse(reply));
}

// Copies one packaged file, all or nothing.
void copyAsset(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw KarvoError(QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
    writeFileAtomically(to, source.readAll());
}
} // namespace

CoreController& CoreController::instance()
{
    static CoreController* const controller = ProcessServices::keep(std::make_unique<CoreController>(coreService()));
    return *controller;
}

CoreController::CoreController(CoreHandlerInterface& interface, QObject* parent)
    : QObject(parent)
    , _interface(interface)
{ }

const QStringList& CoreController::geoFileNames()
{
    static const QStringList names { QStringLiteral("GEOIP.metadb"), QStringLiteral("GEOIP.dat"),
        QStringLiteral("GEOSITE.dat"), QStringLiteral("ASN.mmdb") };
    return names;
}

QCoro::Task<QString> CoreController::preload()
{
    auto result = co_await _interface.preload();
    co_return result;
}

QCoro::Task<bool> CoreController::init(int version)
{
    // Without its data files the core cannot run; the failure is logged and start-up reports
    // the core as not initialised (ending the process here would leave worker threads running).
    if (!initGeo())
        co_return false;
    InitParams params;
    params.homeDir = appPath().homeDirPath();
    params.version = version;
    auto result = co_await _interface.init(params);
    co_return result;
}

bool CoreController::initGeo()
{
    try {
        const QString home = appPath().homeDirPath();
        if (!QDir().mkpath(home))
            throw KarvoError(QStringLiteral("cannot create ") + home);
        for (const QString& name : geoFileNames()) {
            const QString target = QDir(home).filePath(name);
            if (!QFile::exists(target))
                copyAsset(_geoAssetDir + u'/' + name, target);
        }
        return true;
    } catch (...) {
        commonPrint().log(QStringLiteral("initGeo ===> ") + errorText(std::current_exception()), LogLevel::error);
        return false;
    }
}

QCoro::Task<bool> CoreController::isInit()
{
    auto result = co_await _interface.isInit();
    co_return result;
}

bool CoreController::isCompleted() const
{
    return _interface.isCompleted();
}

QCoro::Task<> CoreController::shutdown(bool isUser)
{
    co_await _interface.shutdown(isUser);
}

QCoro::Task<bool> CoreController::destroy()
{
    auto result = co_await _interface.destroy();
    co_return result;
}

QCoro::Task<QString> CoreController::validateConfig(QString path)
{
    auto result = co_await _interface.validateConfig(path);
    co_return result;
}

QCoro::Task<Json> CoreController::getConfig(qint64 profileId)
{
    const Result<Json> result = co_await _interface.getConfig(appPath().getProfilePath(profileId));
    if (!result.isSuccess())
        throw KarvoError(result.message);
    Json config = result.data.value_or(Json::object());
    if (!config.is_object())
        throw KarvoError(QStringLiteral("KarvoCore answered getConfig with ") + json::typeName(config));
    const auto rule = config.find("rule");
    config["rules"] = rule == config.end() ? Json() : *rule;
    config.erase("rule");
    co_return config;
}

QCoro::Task<QString> CoreController::setupConfig(SetupParams params, std::function<void()> preloadInvoke)
{
    // Tasks start at once: the command is on its way when the hook runs.
    QCoro::Task<QString> reply = _interface.setupConfig(std::move(params));
    if (preloadInvoke)
        preloadInvoke();
    auto result = co_await std::move(reply);
    co_return result;
}

QCoro::Task<QString> CoreController::updateConfig(UpdateParams params)
{
    auto result = co_await _interface.updateConfig(std::move(params));
    co_return result;
}

QCoro::Task<ProxiesData> CoreController::getProxies()
{
    auto result = co_await _interface.getProxies();
    co_return result;
}

QCoro::Task<QString> CoreController::changeProxy(ChangeProxyParams params)
{
    auto result = co_await _interface.changeProxy(std::move(params));
    co_return result;
}

QCoro::Task<Traffic> CoreController::getTraffic(bool onlyProxy)
{
    const QString reply = co_await _interface.getTraffic(onlyProxy);
    co_return decodeTraffic(reply);
}

QCoro::Task<Traffic> CoreController::getTotalTraffic(bool onlyProxy)
{
    const QString reply = co_await _interface.getTotalTraffic(onlyProxy);
    co_return decodeTraffic(reply);
}

void CoreController::resetTraffic()
{
    _interface.resetTraffic();
}

QCoro::Task<QList<TrackerInfo>> CoreController::getConnections()
{
    std::string text = co_await _interface.getConnections();
    // A busy core holds thousands of connections and is asked every second while the page is
    // open: the reply is read from its bytes on a pool thread, not on the interface's.
    auto decode = runInWorker([](std::string reply) { return readConnections(std::move(reply)); }, std::move(text));
    co_return co_await std::move(decode);
}

void CoreController::recycleConnections(QList<TrackerInfo> connections)
{
    karvo::recycleConnections(std::move(connections));
}

void CoreController::closeConnections()
{
    runDetached(_interface.closeConnections(), QStringLiteral("closeConnections"));
}

void CoreController::resetConnections()
{
    runDetached(_interface.resetConnections(), QStringLiteral("resetConnections"));
}

void CoreController::closeConnection(QString id)
{
    runDetached(_interface.closeConnection(std::move(id)), QStringLiteral("closeConnection"));
}

QCoro::Task<QList<ExternalProvider>> CoreController::getExternalProviders()
{
    const QString reply = co_await _interface.getExternalProviders();
    if (reply.isEmpty())
        co_return QList<ExternalProvider> {};
    const Json providers = co_await commonToJSON(reply);
    co_return json::fromJson<QList<ExternalProvider>>(providers);
}

QCoro::Task<std::optional<ExternalProvider>> CoreController::getExternalProvider(QString name)
{
    const QString reply = co_await _interface.getExternalProvider(std::move(name));
    if (reply.isEmpty())
        co_return std::nullopt;
    co_return json::fromJson<ExternalProvider>(json::parse(reply));
}

QCoro::Task<QString> CoreController::updateGeoData(UpdateGeoDataParams params)
{
    auto result = co_await _interface.updateGeoData(std::move(params));
    co_return result;
}

QCoro::Task<Delay> CoreController::getDelay(QString url, QString proxyName)
{
    const QString reply = co_await _interface.asyncTestDelay(std::move(url), std::move(proxyName));
    co_return json::fromJson<Delay>(json::parse(reply));
}

QCoro::Task<QString> CoreController::deleteFile(QString path)
{
    auto result = co_await _interface.deleteFile(std::move(path));
    co_return result;
}

QCoro::Task<bool> CoreController::startListener()
{
    auto result = co_await _interface.startListener();
    co_return result;
}

QCoro::Task<bool> CoreController::stopListener()
{
    auto result = co_await _interface.stopListener();
    co_return result;
}

void CoreController::startLog()
{
    _interface.startLog();
}

void CoreController::stopLog()
{
    _interface.stopLog();
}

QCoro::Task<> CoreController::crash()
{
    co_await _interface.crash();
}

} // namespace karvo

#include "moc_core_controller.cpp"
