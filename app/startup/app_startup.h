#pragma once

// The first half of start-up, before the interface exists: the start-up record of the
// runtime state, the platform colours, the settings document (migrated when it comes from an
// older release), the stored profiles, the message catalog, and the one provider container
// that everything after start-up reads and writes state through.

#include <functional>
#include <memory>
#include <optional>

#include <QColor>

#include <qcoro/qcorotask.h>

#include "l10n/locale.h"
#include "models/config.h"
#include "models/view_state.h"

namespace karvo {

class Database;
class DatabaseProviders;
class DatabaseProvidersSource;
class GlobalState;
class Migration;
class Preferences;
class ProviderContainer;

// What start-up builds and the rest of the run lives on. Members go in reverse order: the
// container first, as its derived values follow the database lists.
struct AppRuntime
{
    AppRuntime();
    ~AppRuntime();
    AppRuntime(const AppRuntime&) = delete;
    AppRuntime& operator=(const AppRuntime&) = delete;

    std::unique_ptr<DatabaseProviders> databaseProviders;
    std::unique_ptr<DatabaseProvidersSource> databaseSource;
    std::unique_ptr<ProviderContainer> container;
    // The settings document the run started with.
    Config config;
};

// What start-up reads of the platform and where it stores; the process-wide services unless
// a test hands its own.
struct StartupServices
{
    Database* database = nullptr;
    Preferences* preferences = nullptr;
    Migration* migration = nullptr;
    // The platform's current light or dark appearance.
    std::function<Brightness()> platformBrightness;
    // The platform's dynamic palette (its primary colour) and accent colour; none when the
    // platform has none. Either may throw: colours are optional.
    std::function<std::optional<QColor>()> corePalette;
    std::function<std::optional<QColor>()> accentColor;
    // The platform's locale, followed when no language is stored.
    std::function<Locale()> platformLocale;

    // Every member filled: the process-wide services and platform readings for the empty ones.
    static StartupServices withDefaults(StartupServices services);
};

// The start-up record: empty, bounded lists (1000 requests, 1000 logs, 30 traffic samples),
// the core connecting.
AppState initialAppState(int version, Brightness brightness);

// The settings document as stored, read before anything else is opened (for the window's size
// and whether it starts hidden): defaults when there is none or it cannot be read, which the
// start-up that follows reports. The process-wide preferences unless a test hands its own.
Config peekStoredConfig(Preferences* preferences = nullptr);

// The locale of a stored language choice, or the platform's when there is none or it cannot
// be read.
Locale startupLocale(const Config& config, const Locale& platformLocale);

// GlobalState.init: the start-up markers, the platform colours, then the data. Once per
// process: a second call fails on the write-once fields.
QCoro::Task<std::unique_ptr<AppRuntime>> initGlobalState(
    GlobalState& state, int version, StartupServices services = {});

// Reads the platform colours into the state; a failing reading leaves its field unset.
void initDynamicColor(GlobalState& state, const StartupServices& services);

// The record and its overrides, the settings document (migrated and stored first when its
// data version is not the current one), the container, the stored profiles and the catalog.
QCoro::Task<std::unique_ptr<AppRuntime>> initData(GlobalState& state, int version, StartupServices services);

} // namespace karvo
