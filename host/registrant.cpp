#include "registrant.h"

#include <QStringList>

#include "window_ext/window_ext.h"

namespace karvo::host {

const std::vector<PlatformFacility>& platformFacilities()
{
    static const std::vector<PlatformFacility> facilities {
        { QStringLiteral("connectivity"), [] {} }, // QNetworkInformation
        { QStringLiteral("device_info"), [] {} }, // QSysInfo
        { QStringLiteral("dynamic_color"), [] {} }, // QStyleHints / QPalette
        { QStringLiteral("file_picker"), [] {} }, // QFileDialog
        { QStringLiteral("file_selector"), [] {} }, // QFileDialog
        { QStringLiteral("webview"), [] {} }, // QWebEngineView
        { QStringLiteral("javascript_engine"), [] {} }, // QJSEngine
        { QStringLiteral("package_info"), [] {} }, // QCoreApplication version and name
        { QStringLiteral("path_provider"), [] {} }, // QStandardPaths
        { QStringLiteral("screen_retriever"), [] {} }, // QScreen
        { QStringLiteral("shared_preferences"), [] {} }, // our preferences store
        { QStringLiteral("sqflite"), [] {} }, // QtSql
        { QStringLiteral("sqlite3"), [] {} }, // the SQLite driver of QtSql
        { QStringLiteral("tray_manager"), [] {} }, // QSystemTrayIcon
        { QStringLiteral("url_launcher"), [] {} }, // QDesktopServices
        { QStringLiteral("window_ext"), [] { WindowExtPlugin::registerPlugin(); } },
        { QStringLiteral("window_manager"), [] {} }, // QWindow / QWidget
    };
    return facilities;
}

QStringList registerPlatformFacilities()
{
    QStringList names;
    for (const PlatformFacility& facility : platformFacilities()) {
        facility.registerFacility();
        names << facility.name;
    }
    return names;
}

} // namespace karvo::host
