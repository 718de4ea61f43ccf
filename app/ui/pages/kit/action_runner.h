#pragma once

// The user's actions on a service page (submit, cancel, transfer, check), in one path beside
// PageLoader: the runner says it is busy while a call runs, turns a service failure into the
// snack bar text in the interface language, and drops the answer of a page that has gone. A
// page owns one runner per thing that shows progress (a button, the loading face) and never
// catches service errors itself.
//
//     const auto alive = guard(this);
//     auto sent = co_await _send->run(apiService().replyTicket(id, text),
//         ActionFailure::prefixed([] { return l10n().sendFailed(); }));
//     if (!alive)
//         co_return;
//     if (!sent) ...  // the snack bar has already said why

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "ui/navigation/snack_bar.h"

class QWidget;

namespace karvo {

// How a failed action reads. `text` words the service's message (none, or an empty text:
// no snack bar); it runs when the failure arrives, so it speaks the language shown then.
struct ActionFailure
{
    std::function<QString(const QString& message)> text;
    std::optional<QColor> background;
    std::chrono::milliseconds duration = std::chrono::milliseconds(4000);
    SnackBarPlacement placement;
    // When given, the cause goes to the log after this prefix.
    QString log;
    // When given, the text goes here instead of a snack bar (a form's own error line).
    std::function<void(const QString& text)> show;
    // When given, the message that `text` words, read from what the call threw (a service
    // error worded by its kind); the thrown error's own text otherwise.
    std::function<QString(const std::exception_ptr& error)> reason;

    // The page's own wording of the message.
    static ActionFailure worded(std::function<QString(const QString& message)> text);
    // "<prefix>: <message without 'Exception: '>", the wording most actions use.
    static ActionFailure prefixed(std::function<QString()> prefix, QString separator = QStringLiteral(": "));
    // The service's message as it came.
    static ActionFailure message();
    // Nothing shown: the page words the failure in place (a field error).
    static ActionFailure silent(QString log = {});
    // The worded text goes to `show` (a form's error line).
    static ActionFailure inPlace(
        std::function<QString(const QString& message)> text, std::function<void(const QString& text)> show);

    ActionFailure on(QColor colour) &&
    {
        background = colour;
        return std::move(*this);
    }
    // Along the window's bottom edge, window-wide, instead of floating above it.
    ActionFailure fixedBar(double radius = 0) &&
    {
        placement = { true, radius };
        return std::move(*this);
    }
    ActionFailure lasting(std::chrono::milliseconds time) &&
    {
        duration = time;
        return std::move(*this);
    }
};

class ActionRunner : public QObject
{
    Q_OBJECT

public:
    // Snack bars show in `page`'s window; the runner goes with the page.
    explicit ActionRunner(QWidget* page);

    bool isBusy() const { return _running > 0; }

    // Keeps the runner busy, without a call, for as long as it lives (or until `release`): an
    // action that asks the user before its call counts as running from the question on.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        void release();

    private:
        friend class ActionRunner;
        explicit Hold(ActionRunner* runner);
        QPointer<ActionRunner> _runner;
    };
    [[nodiscard]] Hold hold();

    // Runs one service call: busy until it ends; on a service failure the snack bar shows
    // `failure`'s text. None when the call failed or the page has gone meanwhile.
    template <class T> QCoro::Task<std::optional<T>> run(QCoro::Task<T> request, ActionFailure failure);
    // As above for a call without an answer: true when it succeeded.
    QCoro::Task<bool> run(QCoro::Task<> request, ActionFailure failure);
    // As above for a change made at once (a drag's new order): true when it succeeded.
    bool run(const std::function<void()>& change, const ActionFailure& failure);

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void begin();
    void rest();
    void end(const std::exception_ptr& error, const ActionFailure& failure);

    QPointer<QWidget> _page;
    int _running = 0;
};

template <class T> QCoro::Task<std::optional<T>> ActionRunner::run(QCoro::Task<T> request, ActionFailure failure)
{
    const QPointer<ActionRunner> alive(this);
    begin();
    std::optional<T> answer;
    std::exception_ptr error;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        // Whatever the call threw ends it: the runner never stays busy.
        error = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    end(error, failure);
    co_return answer;
}

} // namespace karvo
