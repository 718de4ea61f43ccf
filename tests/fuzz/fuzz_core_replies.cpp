// The core's reply lines and connection reports: the streaming readers never take what the
// general reader refuses, and read what both take to the same result.

#include <optional>
#include <string>

#include <QByteArray>

#include "common/error.h"
#include "common/json.h"
#include "core/core_messages.h"
#include "core/reply_reader.h"
#include "fuzz_target.h"
#include "models/codecs.h"

using namespace karvo;

namespace {

std::optional<ActionResult> generalReplyLine(const QByteArray& line)
{
    try {
        return decodeActionResult(line);
    } catch (const KarvoError&) {
        return std::nullopt;
    }
}

std::optional<QList<TrackerInfo>> generalReport(const QByteArray& text)
{
    try {
        const json::Json document = json::parse(text);
        if (!document.is_object())
            return std::nullopt;
        const auto list = document.find("connections");
        if (list == document.end() || list->is_null())
            return QList<TrackerInfo> {};
        return json::fromJson<QList<TrackerInfo>>(*list);
    } catch (const KarvoError&) {
        return std::nullopt;
    }
}

} // namespace

KARVO_FUZZ_TARGET(core_replies)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));

    QByteArray line = text;
    std::optional<ActionResult> streamedLine;
    try {
        streamedLine = readReplyLine(line);
    } catch (const KarvoError&) { }
    if (streamedLine) {
        const std::optional<ActionResult> general = generalReplyLine(text);
        fuzz::fuzzExpect(general.has_value(), "a reply line the general reader refuses is refused");
        fuzz::fuzzExpect(*general == *streamedLine, "a reply line reads as the general reader reads it");
    }

    std::optional<QList<TrackerInfo>> streamedReport;
    try {
        streamedReport = readConnections(text.toStdString());
    } catch (const KarvoError&) { }
    if (streamedReport) {
        const std::optional<QList<TrackerInfo>> general = generalReport(text);
        fuzz::fuzzExpect(general.has_value(), "a report the general reader refuses is refused");
        fuzz::fuzzExpect(*general == *streamedReport, "a report reads as the general reader reads it");
    }
    return 0;
}
