#include "startup/app_startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include "common/error.h"
#include "common/json.h"
#include "common/print.h"
#include "controller/global_state.h"
#include "controller/shell.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "pipeline/migration.h"
#include "platform/preferences.h"
#include "platform/utils.h"
#include "providers/database_providers.h"
#include "providers/database_providers_source.h"
#include "providers/provider_container.h"
#include "service/config_service.h"

namespace karvo {

AppRuntime::AppRuntime() = default;
AppRuntime::~AppRuntime()
{
    container.reset();
    databaseSource.reset();
    databaseProviders.reset();
}

StartupServices StartupServices::withDefaults(StartupServices services)
{
    if (!services.database)
        services.database = &karvo::database();
    if (!services.preferences)
        services.preferences = &karvo::preferences();
    if (!services.migration)
        services.migration = &karvo::migration();
    if (!services.platformBrightness)
        services.platformBrightness = karvo::platformBrightness;
    // This platform offers neither a dynamic palette nor an accent colour to read.
    if (!services.corePalette)
        services.corePalette = [] { return std::optional<QColor>(); };
    if (!services.accentColor)
        services.accentColor = [] { return std::optional<QColor>(); };
    if (!services.platformLocale)
        services.platformLocale = [] { return Locale::system(); };
    return services;
}

AppState initialAppState(int version, Brightness brightness)
{
    AppState state;
    state.isInit = false;
    state.backBlock = false;
    state.pageLabel = PageLabel::dashboard;
    state.brightness = brightness;
    state.requests = FixedList<TrackerInfo>(1000);
    state.version = version;
    state.logs = FixedList<Log>(1000);
    state.traffics = FixedList<Traffic>(30);
    state.totalTraffic = Traffic {};
    state.coreStatus = CoreStatus::connecting;
    return state;
}

Config peekStoredConfig(Preferences* preferences)
{
    // Nothing here may stop the window from showing: start-up reads the settings again and
    // reports what is wrong with them on its error screen.
    try {
        Preferences& stored = preferences ? *preferences : karvo::preferences();
        if (const std::optional<json::Json> map = stored.peekConfigMap())
            return Config::realFromJson(*map);
    } catch (...) {
        commonPrint().log(
            QStringLiteral("window settings unreadable: ") + errorText(std::current_exception()), LogLevel::warning);
    }
    return {};
}

Locale startupLocale(const Config& config, const Locale& platformLocale)
{
    // Matched to the catalogs there are: a system language without one shows English, not the
    // bare message names that lookups by name would give.
    return AppLocalizationDelegate::resolve(getLocaleForString(config.appSettingProps.locale), platformLocale);
}

void initDynamicColor(GlobalState& state, const StartupServices& services)
{
    try {
        state.corePalette = services.corePalette();
        const std::optional<QColor> accent = services.accentColor();
        state.accentColor = accent ? *accent : QColor::fromRgba(QRgb(defaultPrimaryColor));
    } catch (...) {
        // Colours are a nicety: without them the defaults of the theme apply.
        commonPrint().log(QStringLiteral("dynamic colour: ") + errorText(std::current_exception()), LogLevel::warning);
    }
}

QCoro::Task<std::unique_ptr<AppRuntime>> initGlobalState(GlobalState& state, int version, StartupServices services)
{
    services = StartupServices::withDefaults(std::move(services));
    state.setCoreSHA256(QString());
    state.isPreRelease = false;
    initDynamicColor(state, services);
    auto runtime = co_await initData(state, version, std::move(services));
    co_return runtime;
}

QCoro::Task<std::unique_ptr<AppRuntime>> initData(GlobalState& state, int version, StartupServices services)
{
    services = StartupServices::withDefaults(std::move(services));
    Database& database = *services.database;
    Preferences& preferences = *services.preferences;

    const AppState appState = initialAppState(version, services.platformBrightness());
    QList<ProviderOverride> overrides = buildAppStateOverrides(appState);

    state.setPackageInfo(PackageInfo { QCoreApplication::applicationName(), QCoreApplication::applicationVersion() });

    // A settings file that cannot be read stops start-up here, before anything could take it
    // for a fresh start and write over what it holds. A damaged one was set aside already.
    if (const std::optional<QString>& error = preferences.loadError())
        throw KarvoError(*error);
    std::optional<json::Json> configMap = co_await preferences.getConfigMap();
    Migration::Sync sync = migrationSync(database, preferences);
    Config config = co_await services.migration->migrationIfNeeded(std::move(configMap), std::move(sync));

    overrides.append(buildConfigOverrides(config));
    auto runtime = std::make_unique<AppRuntime>();
    runtime->config = config;
    runtime->databaseProviders = std::make_unique<DatabaseProviders>(database);
    runtime->databaseSource = std::make_unique<DatabaseProvidersSource>(*runtime->databaseProviders);
    DerivedHooks hooks;
    // The interface puts its pages into the shell's navigation before the first window.
    hooks.navigationItems
        = [](bool openLogs, bool hasMore) { return shell().navigation().getItems(openLogs, hasMore); };
    // The more page is offered once a remote configuration with links or pictures is held.
    hooks.remoteConfig = []() -> std::optional<RemoteMoreInfo> {
        const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
        if (!config)
            return std::nullopt;
        RemoteMoreInfo info;
        info.more = config->more;
        for (const Carousel& entry : config->carousel)
            info.carouselImages << entry.carouselimages;
        return info;
    };
    hooks.dynamicPrimaryColor = [&state](Brightness) { return state.corePalette; };
    hooks.accentColor = [&state] { return state.accentColor.value_or(QColor::fromRgba(QRgb(defaultPrimaryColor))); };
    runtime->container = std::make_unique<ProviderContainer>(overrides, runtime->databaseSource.get(), hooks);

    // Every run starts with the stored orders renumbered 0, 1, 2, ... in the order read.
    QList<Profile> profiles = co_await database.get(database.profilesDao().all());
    auto reordering = runtime->databaseProviders->profilesProvider().setAndReorder(std::move(profiles));
    std::optional<DatabaseWriteError> notReordered;
    try {
        co_await std::move(reordering);
    } catch (const DatabaseWriteError& error) {
        // The profiles are all there, in the order read; only their numbers stay as they were.
        // Said once the window is up: the disk is full or not writable.
        notReordered = error;
    }

    AppLocalizations::load(startupLocale(config, services.platformLocale()));
    // Said in the language just loaded. A damaged database was replaced by a fresh one when
    // first opened; the subscription comes back with the next check of the account.
    if (const std::optional<QString>& copy = preferences.damagedCopy())
        state.startupNotices << l10n().settingsDamaged(preferences.filePath(), *copy);
    if (const std::optional<DatabaseWorker::Damage> damage = database.takeDamage())
        state.startupNotices << l10n().databaseDamaged(damage->path, damage->copy);
    if (notReordered)
        state.startupNotices << notReordered->worded();
    co_return runtime;
}

} // namespace karvo
