#include "providers/app_providers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QGuiApplication>
#include <QPalette>

#include "providers/provider_container.h"

using namespace Qt::StringLiterals;

namespace karvo {

std::optional<int> scaledDelay(std::optional<int> measured)
{
    if (!measured || *measured <= 0)
        return measured;
    // lround rounds halves away from zero; a measured result never becomes 0, which would
    // read as a test still running.
    return std::max(1, int(std::lround(*measured * 0.3)));
}

int Counter::add()
{
    const int previous = value();
    setValue(previous + 1);
    return previous;
}

void Providers::setProvider(const std::optional<ExternalProvider>& provider)
{
    if (!provider)
        return;
    const QList<ExternalProvider>& current = value();
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (current[i].name == provider->name) {
            QList<ExternalProvider> next = current;
            next[i] = *provider;
            setValue(std::move(next));
            return;
        }
    }
}

void DelayDataSource::setDelay(const Delay& delay)
{
    const std::optional<int> next = scaledDelay(delay.value);
    const DelayMap& current = value();
    const auto outer = current.constFind(delay.url);
    std::optional<int> stored;
    if (outer != current.cend())
        stored = outer->value(delay.name);
    if (stored == next)
        return;
    DelayMap copy = current;
    copy[delay.url][delay.name] = next;
    setValue(std::move(copy));
}

Loading::Loading(Clock& clock)
    : Holder<bool>(false)
    , _clock(clock)
{ }

void Loading::start()
{
    if (_stopTimer) {
        _clock.cancel(*_stopTimer);
        _stopTimer.reset();
    }
    _startTime = _clock.steadyMs();
    setValue(true);
}

void Loading::stop()
{
    if (!_startTime) {
        setValue(false);
        return;
    }
    const qint64 elapsed = _clock.steadyMs() - *_startTime;
    if (elapsed >= 1000) {
        setValue(false);
        return;
    }
    const qint64 seenStart = *_startTime;
    _stopTimer = _clock.callLater(1000 - elapsed, this, [this, seenStart] {
        _stopTimer.reset();
        if (_startTime == seenStart)
            setValue(false);
    });
}

ViewMode viewModeOf(double width)
{
    if (width <= 600)
        return ViewMode::mobile;
    if (width <= 840)
        return ViewMode::laptop;
    return ViewMode::desktop; // also a width that is not a number
}

AppProviders::AppProviders(Clock& clock)
    : loading([&clock](const LoadingTag&) { return std::make_unique<Loading>(clock); })
    , query([](const QueryTag&) { return std::make_unique<Holder<QString>>(QString(), HolderLifetime::autoDispose); })
    , isUpdating([](const QString&) { return std::make_unique<Holder<bool>>(false, HolderLifetime::autoDispose); })
    , selectedItems([](const QString&) {
        return std::make_unique<Holder<SelectedItems>>(SelectedItems(), HolderLifetime::autoDispose);
    })
    , selectedItem(
          [](const QString&) { return std::make_unique<Holder<QVariant>>(QVariant(), HolderLifetime::autoDispose); })
    , viewWidth([this] { return viewSize.value().width(); }, { &viewSize })
    , viewMode([this] { return viewModeOf(viewWidth.value()); }, { &viewWidth })
    , isMobileView([this] { return viewMode.value() == ViewMode::mobile; }, { &viewMode })
{ }

QList<ProviderOverride> buildAppStateOverrides(const AppState& state)
{
    auto app = [](ProviderContainer& c) -> AppProviders& { return c.app(); };
    return {
        { u"initProvider"_s, [app](ProviderContainer& c) { app(c).init.overrideInitial(false); } },
        { u"backBlockProvider"_s, [app](ProviderContainer& c) { app(c).backBlock.overrideInitial(false); } },
        { u"currentPageLabelProvider"_s,
            [app](ProviderContainer& c) { app(c).currentPageLabel.overrideInitial(PageLabel::dashboard); } },
        { u"packagesProvider"_s,
            [app, v = state.packages](ProviderContainer& c) { app(c).packages.overrideInitial(v); } },
        { u"sortNumProvider"_s, [app](ProviderContainer& c) { app(c).sortNum.overrideInitial(0); } },
        { u"viewSizeProvider"_s, [app](ProviderContainer& c) { app(c).viewSize.overrideInitial(QSizeF(0, 0)); } },
        { u"sideWidthProvider"_s, [app](ProviderContainer& c) { app(c).sideWidth.overrideInitial(0.0); } },
        { u"delayDataSourceProvider"_s,
            [app, v = state.delayMap](ProviderContainer& c) { app(c).delayDataSource.overrideInitial(v); } },
        { u"groupsProvider"_s, [app, v = state.groups](ProviderContainer& c) { app(c).groups.overrideInitial(v); } },
        { u"systemBrightnessProvider"_s,
            [app, v = state.brightness](ProviderContainer& c) {
                if (v)
                    app(c).systemBrightness.overrideInitial(*v);
            } },
        { u"runTimeProvider"_s, [app](ProviderContainer& c) { app(c).runTime.overrideInitial(std::nullopt); } },
        // The start-up record carries no providers yet: the core has not been asked.
        { u"providersProvider"_s, [app](ProviderContainer& c) { app(c).providers.overrideInitial({}); } },
        { u"localIpProvider"_s, [app](ProviderContainer& c) { app(c).localIp.overrideInitial(std::nullopt); } },
        { u"requestsProvider"_s,
            [app, v = state.requests](ProviderContainer& c) { app(c).requests.overrideInitial(v); } },
        { u"versionProvider"_s, [app, v = state.version](ProviderContainer& c) { app(c).version.overrideInitial(v); } },
        { u"logsProvider"_s, [app, v = state.logs](ProviderContainer& c) { app(c).logs.overrideInitial(v); } },
        { u"trafficsProvider"_s,
            [app, v = state.traffics](ProviderContainer& c) { app(c).traffics.overrideInitial(v); } },
        { u"totalTrafficProvider"_s,
            [app, v = state.totalTraffic](ProviderContainer& c) { app(c).totalTraffic.overrideInitial(v); } },
        { u"realTunEnableProvider"_s, [app](ProviderContainer& c) { app(c).realTunEnable.overrideInitial(false); } },
        { u"systemUiOverlayStyleStateProvider"_s,
            [app](
                ProviderContainer& c) { app(c).systemUiOverlayStyleState.overrideInitial(SystemUiOverlayStyle {}); } },
        { u"coreStatusProvider"_s,
            [app](ProviderContainer& c) { app(c).coreStatus.overrideInitial(CoreStatus::connecting); } },
    };
}

Brightness platformBrightness()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Brightness::dark;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

} // namespace karvo
