#pragma once

// Runtime state that is never stored: what the core reports while it runs, the window and
// navigation state, start-up flags and counters, and the keyed loading, search, update and
// selection flags. Writers are the controller, the core event listener and a few views.

#include <functional>
#include <optional>

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include "common/clock.h"
#include "common/fixed_list.h"
#include "core/core_records.h"
#include "enum/enum.h"
#include "models/core_data.h"
#include "models/view_state.h"
#include "providers/holder.h"

namespace karvo {

class ProviderContainer;

// One starting value injected into the container before anything watches it.
struct ProviderOverride
{
    QString name; // the provider's name, as "logsProvider"
    std::function<void(ProviderContainer&)> apply;
};

// A round(0.3 × d) of a positive measured delay, halves away from zero, at least 1; 0,
// negative and absent results are kept as they are.
std::optional<int> scaledDelay(std::optional<int> measured);

// Appending to a bounded list hands watchers a new list object over the same storage, so the
// append costs no copy and still notifies.
template <typename T> class FixedListHolder : public Holder<FixedList<T>>
{
public:
    explicit FixedListHolder(qsizetype maxLength = 0)
        : Holder<FixedList<T>>(FixedList<T>(maxLength))
    { }

    void add(T item)
    {
        FixedList<T> next = this->value().copyWith();
        next.add(std::move(item));
        this->setValue(std::move(next));
    }

    void clear()
    {
        FixedList<T> next = this->value().copyWith();
        next.clear();
        this->setValue(std::move(next));
    }
};

class Logs : public FixedListHolder<Log>
{
public:
    void addLog(Log log) { add(std::move(log)); }
};

class Requests : public FixedListHolder<TrackerInfo>
{
public:
    void addRequest(TrackerInfo info) { add(std::move(info)); }
};

class Traffics : public FixedListHolder<Traffic>
{
public:
    void addTraffic(Traffic traffic) { add(std::move(traffic)); }
};

// CheckIpNum, SortNum
class Counter : public Holder<int>
{
public:
    // Counts one up and answers the previous value.
    int add();
};

class Providers : public Holder<QList<ExternalProvider>>
{
public:
    // Replaces the provider of the same name; an absent or unknown one changes nothing.
    void setProvider(const std::optional<ExternalProvider>& provider);
};

class DelayDataSource : public Holder<DelayMap>
{
public:
    // Stores one latency result, scaled.
    void setDelay(const Delay& delay);
};

// A loading flag that, once raised, stays up for at least one second so a quick operation
// does not flicker its indicator.
class Loading : public Holder<bool>
{
public:
    explicit Loading(Clock& clock = Clock::system());

    void start();
    // Lowers the flag now or, within a second of the start, when that second is over.
    void stop();

private:
    Clock& _clock;
    std::optional<qint64> _startTime;
    std::optional<Clock::TimerId> _stopTimer;
};

// The parts of the system overlay style; nothing on this platform sets them.
struct SystemUiOverlayStyle
{
    std::optional<QColor> statusBarColor;
    std::optional<Brightness> statusBarIconBrightness;
    std::optional<QColor> systemNavigationBarColor;

    bool operator==(const SystemUiOverlayStyle&) const = default;
};

// What a list page has selected: entries of any kind.
using SelectedItems = QVariantList;

// ViewMode of a view width: up to 600 mobile, up to 840 laptop, else (or not a number) desktop.
ViewMode viewModeOf(double width);

class AppProviders
{
public:
    explicit AppProviders(Clock& clock = Clock::system());
    AppProviders(const AppProviders&) = delete;
    AppProviders& operator=(const AppProviders&) = delete;

    Logs logs;
    Requests requests;
    Traffics traffics;
    Holder<Traffic> totalTraffic;
    Holder<CoreStatus> coreStatus { CoreStatus::disconnected };
    Holder<QList<Group>> groups;
    Providers providers;
    DelayDataSource delayDataSource;
    Holder<std::optional<qint64>> runTime;
    Holder<int> version { 0 };
    Holder<bool> init { false };
    Counter checkIpNum;
    Holder<std::optional<QString>> localIp;
    Holder<QSizeF> viewSize { QSizeF(0, 0) };
    Holder<double> sideWidth { 0.0 };
    Holder<PageLabel> currentPageLabel { PageLabel::dashboard };
    Counter sortNum;
    Holder<bool> backBlock { false };
    Holder<QList<Package>> packages;
    Holder<NetworkDetectionState> networkDetection;
    Holder<Brightness> systemBrightness { Brightness::dark };
    Holder<SystemUiOverlayStyle> systemUiOverlayStyleState;
    Holder<bool> realTunEnable { false, HolderLifetime::autoDispose };

    Family<LoadingTag, Loading> loading;
    Family<QueryTag, Holder<QString>> query;
    Family<QString, Holder<bool>> isUpdating; // key: a profile's updating key
    Family<QString, Holder<SelectedItems>> selectedItems; // key: the list page's key
    Family<QString, Holder<QVariant>> selectedItem; // key: the list page's key; invalid is none

    Derived<double> viewWidth;
    Derived<ViewMode> viewMode;
    Derived<bool> isMobileView;
};

// The 21 start-up values of the runtime state, from the start-up record.
QList<ProviderOverride> buildAppStateOverrides(const AppState& state);

// The system's light or dark appearance. Qt 6.4 reports no colour scheme of its own, so the
// default palette's window colour tells; without a GUI application, the holder's default (dark).
Brightness platformBrightness();

} // namespace karvo
