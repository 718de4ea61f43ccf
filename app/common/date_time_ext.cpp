#include "common/date_time_ext.h"

#include "l10n/app_localizations.h"

namespace karvo {

QString show(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
}

QString showFull(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isBeforeNow(const QDateTime& dateTime, const Clock& clock)
{
    return dateTime.toMSecsSinceEpoch() < clock.nowMs();
}

QString lastUpdateTimeDesc(const QDateTime& dateTime, const Clock& clock)
{
    // Whole units, cut toward zero; a time in the future reads as just now.
    const qint64 elapsedMs = clock.nowMs() - dateTime.toMSecsSinceEpoch();
    const qint64 minutes = elapsedMs / 60'000;
    const qint64 hours = elapsedMs / 3'600'000;
    const qint64 days = elapsedMs / 86'400'000;
    const auto& texts = l10n();
    if (days >= 365)
        return texts.yearsAgo(int(days / 365));
    if (days >= 30)
        return texts.monthsAgo(int(days / 30));
    if (days >= 1)
        return texts.daysAgo(int(days));
    if (hours >= 1)
        return texts.hoursAgo(int(hours));
    if (minutes >= 1)
        return texts.minutesAgo(int(minutes));
    return texts.justNow();
}

} // namespace karvo
