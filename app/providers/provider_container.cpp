#include "providers/provider_container.h"

namespace karvo {

ProviderContainer::ProviderContainer(
    const QList<ProviderOverride>& overrides, DatabaseSource* database, DerivedHooks hooks, Clock& clock)
    : _app(clock)
    , _ownDatabase(database ? nullptr : std::make_unique<MemoryDatabaseSource>())
    , _database(database ? database : _ownDatabase.get())
{
    for (const ProviderOverride& override : overrides)
        override.apply(*this);
    // Starting values were replaced silently; bring the values built on them up to date.
    _app.viewWidth.recompute();
    _app.viewMode.recompute();
    _app.isMobileView.recompute();
    _settings.config.recompute();
    _derived = std::make_unique<DerivedProviders>(_app, _settings, *_database, std::move(hooks));
}

ProviderContainer::~ProviderContainer()
{
    // The derived values hold references into the state they follow: they go first.
    _derived.reset();
}

} // namespace karvo
