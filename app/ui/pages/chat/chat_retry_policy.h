#pragma once

// When a chat that failed to come up tries again. Each failure counts, up to three; while the
// count is below three a failure schedules the next attempt after 2 × count seconds (2, 4, 6).
// By default the count never resets by itself, so a chat that keeps failing stops after three
// automatic attempts. The user's retry starts counting afresh (unless
// `setUserRetryStartsOver(false)`: then it is one of the three, and the failure that reaches the
// limit schedules nothing), and both it and a chat that came up cancel an attempt still
// pending. With `setEveryAttemptStartsOver(true)` the automatic attempt starts counting afresh
// too: every failure is tried again 2 seconds later for as long as the chat is open.

#include <chrono>

#include <QObject>
#include <QTimer>

namespace karvo {

class ChatRetryPolicy : public QObject
{
    Q_OBJECT

public:
    static constexpr int limit = 3;

    explicit ChatRetryPolicy(QObject* parent = nullptr);

    int count() const { return _count; }
    bool isPending() const { return _timer.isActive(); }
    // Whether the user may still retry (the overlay's button is shown).
    bool canUserRetry() const { return _count < limit; }

    // A failure: cancels a pending attempt, then counts it and schedules the next one while
    // below the limit. Answers whether one was scheduled.
    bool failed();
    // The user's retry: nothing at the limit; otherwise cancels a pending attempt and answers
    // true with the count back at zero (or left as it is, see above).
    bool userRetry();
    void setUserRetryStartsOver(bool startsOver) { _userRetryStartsOver = startsOver; }
    void setEveryAttemptStartsOver(bool startsOver) { _everyAttemptStartsOver = startsOver; }
    // The chat came up, or the page is going: nothing is left to try.
    void cancelPending();

    // The unit of the delays, one second; tests shorten it.
    static void setDelayUnit(std::chrono::milliseconds unit);
    static std::chrono::milliseconds delayUnit();

Q_SIGNALS:
    // A scheduled attempt is due.
    void retryDue();

private:
    QTimer _timer;
    int _count = 0;
    bool _userRetryStartsOver = true;
    bool _everyAttemptStartsOver = false;
};

} // namespace karvo
