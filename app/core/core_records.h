#pragma once

// The records that requests to the core and its replies carry, apart from the envelopes
// (core/core_messages.h): what the rest of the application passes to and gets from the core.

#include <optional>

#include <QDateTime>
#include <QMap>
#include <QString>

#include "common/json_fwd.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/profile.h"

namespace karvo {

struct InitParams
{
    QString homeDir;
    int version = 0;

    bool operator==(const InitParams&) const = default;
};

struct SetupParams
{
    QMap<QString, QString> selectedMap;
    QString testUrl;

    bool operator==(const SetupParams&) const = default;
};

// The core settings that can change while it runs: the live settings of the patch (marked so
// in ClashConfig's field table), which alone are sent; the others keep their defaults.
struct UpdateParams : ClashConfig
{
    bool operator==(const UpdateParams&) const = default;
};

struct ChangeProxyParams
{
    QString groupName;
    QString proxyName;

    bool operator==(const ChangeProxyParams&) const = default;
};

struct UpdateGeoDataParams
{
    QString geoType;
    QString geoName;

    bool operator==(const UpdateGeoDataParams&) const = default;
};

// The result of one latency test; a value of -1 means the test failed.
struct Delay
{
    QString name;
    QString url;
    std::optional<int> value;

    bool operator==(const Delay&) const = default;
};

// A proxy or rule provider as the core reports it.
struct ExternalProvider
{
    QString name;
    QString type;
    std::optional<QString> path;
    int count = 0;
    std::optional<SubscriptionInfo> subscriptionInfo;
    QString vehicleType;
    QDateTime updateAt;

    bool operator==(const ExternalProvider&) const = default;
};

// The traffic figures of a provider, from the core's "Upload", "Download", "Total" and
// "Expire" numbers (integer parts, 0 when missing); none when there is no object.
std::optional<SubscriptionInfo> subscriptionInfoFormCore(const json::Json& data);

} // namespace karvo

KARVO_JSON_TYPE(karvo, InitParams)
KARVO_JSON_TYPE(karvo, SetupParams)
KARVO_JSON_TYPE(karvo, UpdateParams)
KARVO_JSON_TYPE(karvo, ChangeProxyParams)
KARVO_JSON_TYPE(karvo, UpdateGeoDataParams)
KARVO_JSON_TYPE(karvo, Delay)
KARVO_JSON_TYPE(karvo, ExternalProvider)
