#pragma once

// The one provider container of the application, created once at start-up: the runtime
// state, the settings holders and the values derived from them, with the starting values
// injected before anything watches them. Everything after start-up reads and writes state
// through it.

#include <memory>

#include <QList>

#include "common/clock.h"
#include "providers/app_providers.h"
#include "providers/database_source.h"
#include "providers/derived_providers.h"
#include "providers/settings_providers.h"

namespace karvo {

class ProviderContainer
{
public:
    // Without a database source the container keeps its lists in memory.
    explicit ProviderContainer(const QList<ProviderOverride>& overrides = {}, DatabaseSource* database = nullptr,
        DerivedHooks hooks = {}, Clock& clock = Clock::system());
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    AppProviders& app() { return _app; }
    SettingsProviders& settings() { return _settings; }
    DerivedProviders& derived() { return *_derived; }
    DatabaseSource& database() { return *_database; }

private:
    AppProviders _app;
    SettingsProviders _settings;
    std::unique_ptr<DatabaseSource> _ownDatabase;
    DatabaseSource* _database;
    std::unique_ptr<DerivedProviders> _derived;
};

} // namespace karvo
