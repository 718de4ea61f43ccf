#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/clock.h"
#include "common/future_ext.h"
#include "l10n/locale.h"

namespace karvo {

// Small shared operations: ids, labels, file names, duration texts. They keep no state, so
// they are plain functions rather than members of a singleton.

// Microseconds since the Unix epoch in decimal, then 8 random letters a-z.
QString id();
// A random version-4 UUID, 8-4-4-4-12 lower-case hexadecimal.
QString uuidV4();
// 20 to 200 characters, each a CJK ideograph or a letter or digit with even odds.
QString generateRandomString();

// "zh" / "zh_CN" / "zh_Hant_TW" (language, script, country); none for other shapes.
std::optional<Locale> getLocaleForString(const std::optional<QString>& localString);

// "Work (1)" becomes "Work (2)"; a label without a trailing "(n)" gets "(1)".
QString getOverwriteLabel(const QString& label);

// The file name of a Content-Disposition header: "filename*" (percent-decoded UTF-8)
// first, then "filename"; none when there is neither.
std::optional<QString> getFileNameForDisposition(const std::optional<QString>& disposition);

// The suggested name of exported logs, such as "Velto_2024-05-01.log".
QString logFile(const Clock& clock = Clock::system());

QString getTrayIconPath();

// The first address of the preferred interface (Wi-Fi first, then one with IPv4),
// IPv4 before IPv6; "" when the machine has none besides loopback and link-local.
QString getLocalIpAddress();

// A duration as HH:MM:SS; from 100 hours on "99:59:59".
QString getTimeText(qint64 timeStamp);
// The number after a "0", cut to its last two characters: 7 gives "07".
QString getDateStringLast2(qint64 value);

// Runs and awaits a core command; the one place to observe them all.
template <typename Fn, typename T = detail::TaskResult<Fn>> QCoro::Task<T> handleWatch(Fn function)
{
    co_return co_await function();
}

} // namespace karvo
