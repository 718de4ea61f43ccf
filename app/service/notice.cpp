#include "service/notice.h"

#include "common/error.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;

namespace {

const QString dashboardTag = QStringLiteral("RozeVidad");

// A text, or the field's default (none, or empty) for anything else.
struct TextOrDefault
{
    static void read(const Json& j, QString& out, ReadContext&)
    {
        if (j.is_string())
            out = json::qstr(j.get_ref<const std::string&>());
    }
    static void read(const Json& j, std::optional<QString>& out, ReadContext& c)
    {
        if (j.is_string()) {
            out.emplace();
            read(j, *out, c);
        }
    }
};

struct NoticeShow
{
    static void read(const Json& j, std::optional<bool>& out, ReadContext&)
    {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number_integer())
            out = json::int64Value(j) == 1;
        else
            out.reset();
    }
    static Json write(const std::optional<bool>& show) { return show ? Json(*show) : Json("unreadable"); }
};

// The texts of a list; anything else is kept as unreadable.
struct NoticeTags
{
    static void read(const Json& j, std::optional<QStringList>& out, ReadContext&)
    {
        if (!j.is_array()) {
            out.reset();
            return;
        }
        out.emplace();
        for (const Json& tag : j) {
            if (tag.is_string())
                out->append(json::qstr(tag.get_ref<const std::string&>()));
        }
    }
    static Json write(const std::optional<QStringList>& tags)
    {
        if (!tags)
            return Json("unreadable");
        Json list = Json::array();
        for (const QString& tag : *tags)
            list.push_back(json::str(tag));
        return list;
    }
};

struct NoticeTimeReading
{
    static void read(const Json& j, NoticeTime& out, ReadContext&)
    {
        if (const std::optional<qint64> seconds = json::int64Value(j))
            out.seconds = *seconds;
        else
            out.unreadable = true;
    }
    static Json write(const NoticeTime& time)
    {
        if (time.seconds)
            return *time.seconds;
        return time.unreadable ? Json("unreadable") : Json(nullptr);
    }
};

} // namespace

template <> struct karvo::service::RecordFields<Notice>
{
    static constexpr std::string_view name = "Notice";
    static constexpr auto list
        = std::make_tuple(field<Bounded<TextOrDefault, maxLineCharacters>>("title", "title", &Notice::title),
            field<TextOrDefault>("content", "content", &Notice::content),
            field<TextOrDefault>("img_url", "imgUrl", &Notice::imgUrl),
            field<NoticeShow>("show", "show", &Notice::show), field<NoticeTags>("tags", "tags", &Notice::tags),
            field<NoticeTimeReading>("created_at", "createdAt", &Notice::createdAt));
};
KARVO_RECORD_CODEC(Notice)

namespace karvo {

KARVO_SERVICE_RECORD(Notice)

QList<Notice> shownNotices(const QList<Notice>& notices)
{
    QList<Notice> kept;
    for (qsizetype i = 0; i < notices.size(); ++i) {
        if (!notices[i].show)
            throw ReadError(QStringLiteral("data[%1].show").arg(i), QStringLiteral("expected a boolean or an integer"));
        if (notices[i].isShown())
            kept.append(notices[i]);
    }
    return kept;
}

std::optional<QList<Notice>> dashboardNotices(const QList<Notice>& notices)
{
    QList<Notice> kept;
    for (const Notice& notice : notices) {
        if (!notice.show || !notice.tags)
            return std::nullopt;
        if (notice.isShown() && notice.tags->contains(dashboardTag))
            kept.append(notice);
    }
    return kept;
}

std::optional<Notice> newestDashboardNotice(const QList<Notice>& notices)
{
    const std::optional<QList<Notice>> kept = dashboardNotices(notices);
    if (!kept)
        return std::nullopt;
    std::optional<Notice> newest;
    qint64 newestAt = 0;
    for (const Notice& notice : *kept) {
        if (notice.createdAt.unreadable)
            return std::nullopt;
        const qint64 createdAt = notice.createdAt.seconds.value_or(0);
        // The first of equal times wins, as a stable sort would keep it.
        if (!newest || createdAt > newestAt) {
            newest = notice;
            newestAt = createdAt;
        }
    }
    return newest;
}

} // namespace karvo
