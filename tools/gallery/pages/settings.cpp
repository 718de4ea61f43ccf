// The tools hub and the settings pages (theme, application, about, developer, resources, basic
// and advanced configuration, network, DNS, the port dialog) over a demo state of their own.

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/overlay.h"
#include "ui/views/config/advanced_config_view.h"
#include "ui/views/config/config_view.h"
#include "ui/views/config/port_dialog.h"
#include "ui/views/tools/about_view.h"
#include "ui/views/tools/application_setting_view.h"
#include "ui/views/tools/developer_view.h"
#include "ui/views/tools/resources_view.h"
#include "ui/views/tools/theme_view.h"
#include "ui/views/tools/tools_view.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/sheets.h"

using namespace karvo;

namespace {

struct SettingsDemo : gallery::DemoApp<gallery::QuietCore>
{
    SettingsDemo()
    {
        state.setPackageInfo(PackageInfo { QStringLiteral("Karvo"), QStringLiteral("1.4.2") });
        container.settings().appSetting.update([](AppSettingProps p) {
            p.developerMode = true;
            return p;
        });
        container.settings().themeSetting.setValue(defaultThemeProps());
        // Two of the geo files are "downloaded", so the rows show both states.
        const QString home = appPath().homeDirPath();
        QDir().mkpath(home);
        for (const char* name : { "GEOIP.dat", "GEOIP.metadb" }) {
            QFile file(QDir(home).filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(3'456'789, '\0'));
        }
    }
};

SettingsDemo& settingsDemo()
{
    static SettingsDemo* d = new SettingsDemo;
    return *d;
}

QWidget* plainBackdrop()
{
    auto* w = new QWidget;
    w->setAutoFillBackground(true);
    return w;
}

const bool hub = gallery::add(QStringLiteral("80-settings-hub"), QStringLiteral("Tools hub"),
    [] { return static_cast<QWidget*>(new ToolsView(settingsDemo().controller)); });
const bool hubSheet = gallery::add(
    QStringLiteral("80-settings-hub-sheet"), QStringLiteral("Tools hub (sheet)"), plainBackdrop, [](QWidget* page) {
        installSheetPresenter();
        settingsDemo();
        // The global controller is not this demo's: open the hub of the demo in a sheet.
        ExtendProps props;
        props.maxWidth = 350;
        runDetached(
            showExtend(
                page, [](SheetType) { return static_cast<QWidget*>(new ToolsView(settingsDemo().controller)); }, props),
            QStringLiteral("hub"));
    });
const bool themePage = gallery::add(QStringLiteral("81-settings-theme"), QStringLiteral("Theme"),
    [] { return static_cast<QWidget*>(new ThemeView(settingsDemo().controller)); });
const bool palette = gallery::add(
    QStringLiteral("81-settings-theme-palette"), QStringLiteral("Theme: colour dialog"),
    [] { return static_cast<QWidget*>(new ThemeView(settingsDemo().controller)); },
    [](QWidget* page) { runDetached(showPaletteDialog(page), QStringLiteral("palette")); });
const bool application = gallery::add(QStringLiteral("82-settings-application"), QStringLiteral("Application"),
    [] { return static_cast<QWidget*>(new ApplicationSettingView(settingsDemo().controller)); });
const bool about = gallery::add(QStringLiteral("83-settings-about"), QStringLiteral("About"),
    [] { return static_cast<QWidget*>(new AboutView(settingsDemo().controller)); });
const bool developer = gallery::add(QStringLiteral("84-settings-developer"), QStringLiteral("Developer"),
    [] { return static_cast<QWidget*>(new DeveloperView(settingsDemo().controller)); });
const bool resources = gallery::add(QStringLiteral("85-settings-resources"), QStringLiteral("Resources"),
    [] { return static_cast<QWidget*>(new ResourcesView(settingsDemo().controller)); });
const bool geoUrl = gallery::add(
    QStringLiteral("85-settings-resources-url"), QStringLiteral("Resources: URL dialog"),
    [] { return static_cast<QWidget*>(new ResourcesView(settingsDemo().controller)); },
    [](QWidget* page) {
        runDetached(showGeoUrlDialog(page, QStringLiteral("GeoIp"),
                        QStringLiteral("https://mirror.example.com/geo/geoip-lite.dat"),
                        QStringLiteral("https://github.com/geo/releases/latest/geoip.dat")),
            QStringLiteral("geo url"));
    });
const bool config = gallery::add(QStringLiteral("86-settings-config"), QStringLiteral("Basic configuration"),
    [] { return static_cast<QWidget*>(new ConfigView(settingsDemo().controller)); });
const bool port = gallery::add(
    QStringLiteral("87-settings-port"), QStringLiteral("Port dialog"),
    [] { return static_cast<QWidget*>(new ConfigView(settingsDemo().controller)); },
    [](QWidget* page) {
        auto* dialog = new PortDialog(settingsDemo().controller);
        dialog->handleMore();
        runDetached(showDialog(page, dialog), QStringLiteral("ports"));
    });
const bool hosts = gallery::add(
    QStringLiteral("87-settings-hosts"), QStringLiteral("Hosts"),
    [] { return static_cast<QWidget*>(new ConfigView(settingsDemo().controller)); },
    [](QWidget* page) {
        if (auto* row = page->findChild<ListTile*>(QStringLiteral("hosts")))
            row->tap();
    });
const bool advanced = gallery::add(QStringLiteral("88-settings-advanced"), QStringLiteral("Advanced configuration"),
    [] { return static_cast<QWidget*>(new AdvancedConfigView(settingsDemo().controller)); });
const bool network = gallery::add(QStringLiteral("89-settings-network"), QStringLiteral("Network"),
    [] { return buildNetworkPage(settingsDemo().controller); });
const bool dns = gallery::add(
    QStringLiteral("90-settings-dns"), QStringLiteral("DNS"), [] { return buildDnsPage(settingsDemo().controller); });

} // namespace
