#pragma once

// Profiles (a local file or a subscription refreshed from a URL), the traffic quota a
// subscription server reports, and the links that attach rules to profiles.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"
#include "enum/enum.h"
#include "models/codecs.h"
#include "platform/request.h"

namespace karvo {

// The traffic quota of a subscription, in bytes; `expire` as the server reports it (0: none).
struct SubscriptionInfo
{
    qint64 upload = 0;
    qint64 download = 0;
    qint64 total = 0;
    qint64 expire = 0;

    // Reads a "subscription-userinfo" header such as "upload=1; download=2; total=30; expire=99";
    // none gives all zeros.
    static SubscriptionInfo formHString(const std::optional<QString>& info);

    bool operator==(const SubscriptionInfo&) const = default;
};

struct Profile
{
    qint64 id = 0;
    QString label;
    std::optional<QString> currentGroupName; // the group last selected on the proxies page
    QString url; // empty for a local profile
    std::optional<QDateTime> lastUpdateDate;
    std::chrono::microseconds autoUpdateDuration { 0 };
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool autoUpdate = true;
    QMap<QString, QString> selectedMap; // group name -> proxy name
    std::set<QString> unfoldSet; // groups shown unfolded
    OverwriteType overwriteType = OverwriteType::standard;
    std::optional<qint64> scriptId;
    std::optional<int> order;

    bool operator==(const Profile&) const = default;
};

// One rule attached to a profile, or to no profile for a global rule.
struct ProfileRuleLink
{
    std::optional<qint64> profileId;
    qint64 ruleId = 0;
    std::optional<RuleScene> scene;
    std::optional<QString> order; // fractional order key among the profile's links

    bool operator==(const ProfileRuleLink&) const = default;
};

// ProfileRuleLinkExt.key: profile id, rule id and scene name, each present part once, joined
// by "_"; the link's key in the database.
QString linkKey(const ProfileRuleLink& link);

// ---- profile files and downloads ---------------------------------------------------------

// Asks the core to check a configuration file: the core's error text, empty when valid.
using ConfigValidator = std::function<QCoro::Task<QString>(QString path)>;
// Fetches a subscription as raw bytes; throws a KarvoError with the user text on failure.
using ProfileDownloader = std::function<QCoro::Task<HttpResponse>(QString url)>;

// The HTTP layer's file download, which sends the subscription User-Agent.
ProfileDownloader requestDownloader();

// ProfileExtension.updatingKey: "profile_" and the id.
QString updatingKey(const Profile& profile);
// ProfileExtension.file: the path of the profile's configuration file, created empty (with
// its folders) when missing.
QString profileFile(const Profile& profile);

// ProfileExtension.saveFile: stores the bytes once the core accepted them and answers the
// profile stamped now. A rejected file throws the core's text; the profile file is untouched.
// A damaged file it replaces is first copied beside it; when that copy cannot be made, the
// file is not replaced either.
QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes, ConfigValidator validate);
// ProfileExtension.update: downloads the profile's URL, takes label and quota from the
// response headers and stores the body through saveFile.
QCoro::Task<Profile> updateProfile(
    Profile profile, ConfigValidator validate, ProfileDownloader download = requestDownloader());
// Why the content of the profile file at `path` cannot be a configuration: text that is not
// UTF-8, or YAML that does not parse; none when it reads, or is missing or empty. Reads the
// whole file: for a pool thread.
std::optional<QString> profileFileDamage(const QString& path);
// Told when a download is about to replace a damaged profile file, once its copy was kept.
using DamagedProfileListener = std::function<void(const Profile& profile, const QString& copy)>;
void setDamagedProfileListener(DamagedProfileListener listener);

// ProfileExtension.checkAndUpdateAndCopy: downloads a subscription whose file is missing;
// none (and nothing created) in every other case.
QCoro::Task<std::optional<Profile>> checkAndUpdateAndCopy(
    Profile profile, ConfigValidator validate, ProfileDownloader download = requestDownloader());

// ProfilesExt.getProfile: the first profile with that id.
std::optional<Profile> getProfile(const QList<Profile>& profiles, std::optional<qint64> id);
// ProfilesExt.copyAndAddProfile: a copy of the list with the profile replaced in place (same
// id) or appended, its label first made unique; answers the new list and the stored profile.
std::pair<QList<Profile>, Profile> copyAndAddProfile(const QList<Profile>& profiles, const Profile& profile);

} // namespace karvo

KARVO_JSON_TYPE(karvo, SubscriptionInfo)
KARVO_JSON_TYPE(karvo, Profile)
KARVO_JSON_TYPE(karvo, ProfileRuleLink)
