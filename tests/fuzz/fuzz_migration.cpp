// The conversion of an older release's settings document (JSON) to the current layout. Any
// input converts or fails in the converter's own words; a conversion leaves the old files
// alone, links only rules and profiles it converted, and a converted document converts again,
// under the ids it was given, to the same data.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/json.h"
#include "fuzz_target.h"
#include "models/config.h"
#include "models/profile.h"
#include "models/rule.h"
#include "pipeline/migration.h"

using namespace karvo;
using json::Json;

namespace {

// The old home holds the file of the profile "p1"; the new home is written to.
struct Homes
{
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("old"));
    QString target = dir.filePath(QStringLiteral("new"));

    Homes()
    {
        QDir().mkpath(source + QStringLiteral("/profiles"));
        QDir().mkpath(target);
        QFile file(source + QStringLiteral("/profiles/p1.yaml"));
        if (file.open(QIODevice::WriteOnly))
            file.write("proxies: []\n");
    }

    QStringList oldFiles() const
    {
        QStringList files;
        for (const QString& name : QDir(source + QStringLiteral("/profiles")).entryList(QDir::Files))
            files.append(name);
        return files;
    }
};

Homes& homes()
{
    static Homes object;
    return object;
}

ConvertedOld convert(const Json& document, MigrationIds ids)
{
    qint64 next = 1000;
    return convertOld(
        OldToNowInput { document, homes().source, homes().target, [&next] { return next++; }, std::move(ids) });
}

// The data without the scripts' times, which are the time of the conversion.
MigrationData timeless(MigrationData data)
{
    for (Script& script : data.scripts)
        script.lastUpdateTime = {};
    return data;
}

} // namespace

KARVO_FUZZ_TARGET(migration)
{
    Json document;
    try {
        document = json::parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const KarvoError&) {
        return 0;
    }
    const QStringList oldFiles = homes().oldFiles();
    ConvertedOld converted;
    try {
        converted = convert(document, {});
    } catch (const KarvoError&) {
        fuzz::fuzzExpect(homes().oldFiles() == oldFiles, "a failed conversion leaves the old files alone");
        return 0;
    }
    fuzz::fuzzExpect(homes().oldFiles() == oldFiles, "the conversion leaves the old files alone");

    const MigrationData& out = converted.data;
    fuzz::fuzzExpect(out.configMap.has_value() && (*out.configMap)->is_object(), "the converted document is a map");
    QSet<qint64> rules;
    QSet<qint64> profiles;
    for (const Rule& rule : out.rules)
        rules.insert(rule.id);
    for (const Profile& profile : out.profiles)
        profiles.insert(profile.id);
    for (const ProfileRuleLink& link : out.links) {
        fuzz::fuzzExpect(rules.contains(link.ruleId), "a link names a converted rule");
        fuzz::fuzzExpect(!link.profileId || profiles.contains(*link.profileId), "a link names a converted profile");
    }

    // A start cut short after the conversion converts the stored document again.
    const ConvertedOld again = convert(**out.configMap, converted.ids);
    fuzz::fuzzExpect(again.ids == converted.ids, "a converted document gives no new ids");
    fuzz::fuzzExpect(timeless(again.data) == timeless(out), "a converted document converts to the same data");

    // Start-up reads the converted document as the settings.
    try {
        Config::realFromJson(**out.configMap);
    } catch (const KarvoError&) { }
    return 0;
}
