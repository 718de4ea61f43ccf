#include "models/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <yaml-cpp/yaml.h>

#include "common/damaged_file.h"
#include "common/error.h"
#include "common/file_ext.h"
#include "common/print.h"
#include "common/worker.h"
#include "common/json.h"
#include "platform/app_path.h"
#include "platform/utils.h"

template <> struct karvo::json::Fields<karvo::SubscriptionInfo>
{
    static constexpr std::string_view name = "SubscriptionInfo";
    static constexpr auto list
        = std::make_tuple(field("upload", &SubscriptionInfo::upload), field("download", &SubscriptionInfo::download),
            field("total", &SubscriptionInfo::total), field("expire", &SubscriptionInfo::expire));
};
template <> struct karvo::json::Fields<karvo::Profile>
{
    static constexpr std::string_view name = "Profile";
    static constexpr auto list = std::make_tuple(field("id", &Profile::id, Required), field("label", &Profile::label),
        field("currentGroupName", &Profile::currentGroupName), field("url", &Profile::url),
        field("lastUpdateDate", &Profile::lastUpdateDate),
        field("autoUpdateDuration", &Profile::autoUpdateDuration, Required),
        field("subscriptionInfo", &Profile::subscriptionInfo), field("autoUpdate", &Profile::autoUpdate),
        field("selectedMap", &Profile::selectedMap), field("unfoldSet", &Profile::unfoldSet),
        field("overwriteType", &Profile::overwriteType), field("scriptId", &Profile::scriptId),
        field("order", &Profile::order));
};
template <> struct karvo::json::Fields<karvo::ProfileRuleLink>
{
    static constexpr std::string_view name = "ProfileRuleLink";
    static constexpr auto list = std::make_tuple(field("profileId", &ProfileRuleLink::profileId),
        field("ruleId", &ProfileRuleLink::ruleId, Required), field("scene", &ProfileRuleLink::scene),
        field("order", &ProfileRuleLink::order));
};
KARVO_JSON_TYPE_CODEC(karvo, SubscriptionInfo, WholeNumberCodec<karvo::SubscriptionInfo>)
KARVO_JSON_TYPE_CODEC(karvo, Profile, WholeNumberCodec<karvo::Profile>)
KARVO_JSON_TYPE_CODEC(karvo, ProfileRuleLink, WholeNumberCodec<karvo::ProfileRuleLink>)

namespace karvo {

namespace {

// Removes a file when it goes out of scope, whatever way the scope is left.
class TemporaryFile
{
public:
    explicit TemporaryFile(QString path)
        : _path(std::move(path))
    { }
    ~TemporaryFile() { QFile::remove(_path); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const QString& path() const { return _path; }

private:
    QString _path;
};

// Private to the user from the start: subscriptions carry server passwords.
void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, bytes, FileAccess::ownerOnly);
}

// _getLabel: the wished label (or the id) made unique among the other profiles of the list.
QString uniqueLabel(const QList<Profile>& profiles, const QString& wished, qint64 id)
{
    QString candidate = wished.trimmed();
    if (candidate.isEmpty())
        candidate = QString::number(id);
    const auto taken = [&](const QString& label) {
        return std::any_of(profiles.cbegin(), profiles.cend(),
            [&](const Profile& other) { return other.id != id && other.label == label; });
    };
    while (taken(candidate))
        candidate = getOverwriteLabel(candidate);
    return candidate;
}

} // namespace

SubscriptionInfo SubscriptionInfo::formHString(const std::optional<QString>& info)
{
    if (!info)
        return {};
    std::map<QString, std::optional<qint64>> record;
    for (const QString& part : info->split(u';')) {
        const QStringList pieces = part.trimmed().split(u'=');
        if (pieces.size() < 2)
            continue;
        bool ok = false;
        const qint64 number = pieces[1].toLongLong(&ok);
        record[pieces[0]] = ok ? std::optional<qint64>(number) : std::nullopt;
    }
    const auto take = [&](const QString& key) {
        const auto it = record.find(key);
        return it == record.end() ? 0 : it->second.value_or(0);
    };
    return SubscriptionInfo { take(QStringLiteral("upload")), take(QStringLiteral("download")),
        take(QStringLiteral("total")), take(QStringLiteral("expire")) };
}

QString linkKey(const ProfileRuleLink& link)
{
    QStringList parts;
    const auto add = [&](const QString& part) {
        if (!parts.contains(part))
            parts << part;
    };
    if (link.profileId)
        add(QString::number(*link.profileId));
    add(QString::number(link.ruleId));
    if (link.scene)
        add(enumText(*link.scene));
    return parts.join(u'_');
}

ProfileDownloader requestDownloader()
{
    return [](QString url) { return request().getFileResponseForUrl(url); };
}

QString updatingKey(const Profile& profile)
{
    return QStringLiteral("profile_") + QString::number(profile.id);
}

QString profileFile(const Profile& profile)
{
    const QString path = appPath().getProfilePath(profile.id);
    if (!QFileInfo::exists(path))
        writePrivateFile(path, QByteArray());
    return path;
}

namespace {
DamagedProfileListener& damagedProfileListener()
{
    static DamagedProfileListener listener;
    return listener;
}
} // namespace

std::optional<QString> profileFileDamage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoded only to learn whether it decodes.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return QStringLiteral("the text is not UTF-8");
    try {
        YAML::Load(bytes.toStdString());
    } catch (const YAML::Exception& error) {
        return QStringLiteral("YAML: ") + QString::fromStdString(error.what());
    }
    return std::nullopt;
}

void setDamagedProfileListener(DamagedProfileListener listener)
{
    damagedProfileListener() = std::move(listener);
}

QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes, ConfigValidator validate)
{
    // The core reads the file by path, so it is written out first; it is removed again on
    // every way out, accepted or not.
    const TemporaryFile temporary(appPath().tempFilePath());
    const QString target = appPath().getProfilePath(profile.id);
    try {
        writePrivateFile(temporary.path(), bytes);
    } catch (const FileWriteError& error) {
        // Said of the profile: the temporary file means nothing to the user.
        throw FileWriteError(target, error.errorNumber());
    }
    const QString error = co_await validate(temporary.path());
    if (!error.isEmpty())
        throw KarvoError(error);
    if (QFileInfo(target).size() > 0) {
        const std::optional<QString> damage = co_await runInWorker(&profileFileDamage, target);
        if (damage) {
            const std::optional<QString> copy = keepDamagedCopy(target);
            if (!copy)
                throw KarvoError(
                    QStringLiteral("The profile file %1 is damaged and could not be copied aside").arg(target));
            commonPrint().log(QStringLiteral("The profile file %1 is damaged (%2); a copy was kept at %3")
                                  .arg(target, *damage, *copy),
                LogLevel::warning);
            if (const DamagedProfileListener& listener = damagedProfileListener())
                listener(profile, *copy);
        }
    }
    // Written whole or not at all: a failed write keeps the profile that was there (and leaves
    // no empty file in place of a new one).
    writePrivateFile(target, bytes);
    profile.lastUpdateDate = QDateTime::currentDateTime();
    co_return profile;
}

QCoro::Task<Profile> updateProfile(Profile profile, ConfigValidator validate, ProfileDownloader download)
{
    const HttpResponse response = co_await download(profile.url);
    const QString disposition = response.header("content-disposition");
    const QString userInfo = response.header("subscription-userinfo");

    QString label = profile.label.trimmed();
    if (label.isEmpty() && !disposition.isEmpty())
        label = getFileNameForDisposition(disposition).value_or(QString()).trimmed();
    if (label.isEmpty())
        label = QString::number(profile.id);
    profile.label = label;
    profile.subscriptionInfo
        = SubscriptionInfo::formHString(userInfo.isEmpty() ? std::nullopt : std::optional(userInfo));
    co_return co_await saveFile(std::move(profile), response.body, std::move(validate));
}

QCoro::Task<std::optional<Profile>> checkAndUpdateAndCopy(
    Profile profile, ConfigValidator validate, ProfileDownloader download)
{
    if (QFileInfo::exists(appPath().getProfilePath(profile.id)) || profile.url.isEmpty())
        co_return std::nullopt;
    co_return co_await updateProfile(std::move(profile), std::move(validate), std::move(download));
}

std::optional<Profile> getProfile(const QList<Profile>& profiles, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    for (const Profile& profile : profiles) {
        if (profile.id == *id)
            return profile;
    }
    return std::nullopt;
}

std::pair<QList<Profile>, Profile> copyAndAddProfile(const QList<Profile>& profiles, const Profile& profile)
{
    Profile stored = profile;
    stored.label = uniqueLabel(profiles, profile.label, profile.id);
    QList<Profile> copy = profiles;
    const auto it = std::find_if(copy.begin(), copy.end(), [&](const Profile& p) { return p.id == profile.id; });
    if (it != copy.end())
        *it = stored;
    else
        copy.append(stored);
    return { copy, stored };
}

} // namespace karvo
