#pragma once

#include <QDateTime>
#include <QString>

#include "common/clock.h"

namespace karvo {

// "2024-05-01", in the date-time's own zone.
QString show(const QDateTime& dateTime);
// "2024-05-01 13:05:09": the log time stamp.
QString showFull(const QDateTime& dateTime);

bool isBeforeNow(const QDateTime& dateTime, const Clock& clock = Clock::system());

// How long ago, in the interface language: "Just now", "5 minutes ago", ... "2 years ago".
QString lastUpdateTimeDesc(const QDateTime& dateTime, const Clock& clock = Clock::system());

} // namespace karvo
