#pragma once

// The texts the service pages show for money, times and traffic, and the small rules those
// pages share: the "Exception: " prefix that failure texts lose, press throttles and load
// generations.

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QStringView>

namespace karvo {

// ---- money -------------------------------------------------------------------------------

// The currency symbol the service client holds, then cents / 100 with two decimals ("¥19.90";
// a negative amount keeps its sign in front: "-¥5.00").
QString formatMoney(qint64 cents);
// As formatMoney; an absent amount is "Not available".
QString formatPrice(std::optional<qint64> cents);
// As formatMoney without the sign (the payment page writes "-" and "+" itself).
QString formatAbsMoney(qint64 cents);

// ---- times -------------------------------------------------------------------------------

inline constexpr QStringView dateTimePattern = u"yyyy-MM-dd HH:mm";
inline constexpr QStringView dateTimeSecondsPattern = u"yyyy-MM-dd HH:mm:ss";
inline constexpr QStringView datePattern = u"yyyy-MM-dd";

// Unix seconds in local time by `pattern`; none when the count is outside the dates a
// calendar can show (years 1 to 9999).
std::optional<QString> formatUnixSeconds(qint64 seconds, QStringView pattern);
// The three patterns above; a time outside the range reads "Time error".
QString formatDateTime(qint64 seconds);
QString formatDateTimeSeconds(qint64 seconds);
QString formatDate(qint64 seconds);

// ---- traffic -----------------------------------------------------------------------------

// (Bytes as gigabytes with two decimals, "12.50 GB", is formatTrafficGb of
// ui/pages/profile/account_page_model.h.)
// Bytes in steps of 1024 from " B" up to " GB" (no larger unit): "1023 B", "1.00 KB".
QString formatBytes(qint64 bytes);
// A plan's allowance in whole gigabytes: none or 0 is "Unlimited", else "100 GB".
QString formatPlanTraffic(std::optional<qint64> gigabytes);

// ---- failure texts -----------------------------------------------------------------------

// The text with every "Exception: " removed.
QString withoutExceptionPrefix(QString text);
// "<prefix><separator><text>", without a second colon when the catalog's prefix already ends
// with one ("Failed to get order info: " + ": " + text reads "Failed to get order info: text").
QString joinFailure(const QString& prefix, const QString& separator, const QString& text);

// ---- throttles and generations -----------------------------------------------------------

// The clock the throttles read; tests move it by hand.
using PageClock = std::function<std::chrono::steady_clock::time_point()>;
void setPageClockForTests(PageClock clock);
std::chrono::steady_clock::time_point pageNow();

// Accepts a press at most once per window, comparing with the time of the last accepted one
// (no timer). A refused press does not move the window.
class PressThrottle
{
public:
    explicit PressThrottle(std::chrono::milliseconds window)
        : _window(window)
    { }

    // True, and the window starts now, when no accepted press lies within the window.
    bool tryAccept();
    // What is left of the window (none once it has passed, or before any accepted press).
    std::optional<std::chrono::milliseconds> remaining() const;
    // Starts the window now (for flows that accept only after their work succeeded).
    void markNow();
    void reset() { _last.reset(); }

private:
    std::chrono::milliseconds _window;
    std::optional<std::chrono::steady_clock::time_point> _last;
};

// Overlapping loads of one view: each load takes a number, and only the newest may write.
class LoadGeneration
{
public:
    int next() { return ++_current; }
    bool isCurrent(int generation) const { return generation == _current; }
    int current() const { return _current; }

private:
    int _current = 0;
};

} // namespace karvo
