#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/core_interface.h"
#include "models/core_data.h"

namespace karvo {

// The typed face of the core for the rest of the application: commands with their replies
// decoded into model records, plus laying out the geo-data files the core reads.
class CoreController : public QObject
{
    Q_OBJECT

public:
    // The process-wide controller over the process-wide socket service.
    static CoreController& instance();

    explicit CoreController(CoreHandlerInterface& interface, QObject* parent = nullptr);

    CoreHandlerInterface& interface() const { return _interface; }

    // The geo-data files, in the order they are laid out.
    static const QStringList& geoFileNames();
    // Where the packaged geo-data files are read from.
    void setGeoAssetDir(const QString& dir) { _geoAssetDir = dir; }

    QCoro::Task<QString> preload();
    // Lays out the geo data, then hands the core the home directory and the system version.
    QCoro::Task<bool> init(int version);
    // Copies each missing geo-data file into the home directory; false (logged) when that
    // fails, since the core cannot run without them.
    bool initGeo();
    QCoro::Task<bool> isInit();
    bool isCompleted() const;
    QCoro::Task<> shutdown(bool isUser);
    QCoro::Task<bool> destroy();

    // The core's message: empty when the file is a valid configuration.
    QCoro::Task<QString> validateConfig(QString path);
    // The profile's configuration as the core parsed it, with "rule" renamed "rules". Throws a
    // KarvoError with the core's message when it reports an error or does not answer.
    QCoro::Task<Json> getConfig(qint64 profileId);
    // `preloadInvoke` runs as soon as the command is on its way, before the reply.
    QCoro::Task<QString> setupConfig(SetupParams params, std::function<void()> preloadInvoke = {});
    QCoro::Task<QString> updateConfig(UpdateParams params);
    QCoro::Task<ProxiesData> getProxies();
    QCoro::Task<QString> changeProxy(ChangeProxyParams params);
    // Zero up and down when the core has nothing to report.
    QCoro::Task<Traffic> getTraffic(bool onlyProxy);
    QCoro::Task<Traffic> getTotalTraffic(bool onlyProxy);
    void resetTraffic();
    // Throws when the reply cannot be decoded (also when there was none).
    QCoro::Task<QList<TrackerInfo>> getConnections();
    // Gives back a list `getConnections` gave once it is no longer shown (see
    // `recycleConnections`, core/reply_reader.h).
    void recycleConnections(QList<TrackerInfo> connections);
    void closeConnections();
    void resetConnections();
    void closeConnection(QString id);
    QCoro::Task<QList<ExternalProvider>> getExternalProviders();
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(QString name);
    QCoro::Task<QString> updateGeoData(UpdateGeoDataParams params);
    // A test without a reply gives the value -1.
    QCoro::Task<Delay> getDelay(QString url, QString proxyName);
    QCoro::Task<QString> deleteFile(QString path);
    QCoro::Task<bool> startListener();
    QCoro::Task<bool> stopListener();
    void startLog();
    void stopLog();
    QCoro::Task<> crash();

private:
    CoreHandlerInterface& _interface;
    QString _geoAssetDir = QStringLiteral(":/assets/data");
};

inline CoreController& coreController()
{
    return CoreController::instance();
}

} // namespace karvo
