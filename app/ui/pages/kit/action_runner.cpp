#include "ui/pages/kit/action_runner.h"

#include <utility>

#include <QWidget>

#include "common/print.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/page_format.h"

namespace karvo {

ActionFailure ActionFailure::worded(std::function<QString(const QString& message)> text)
{
    ActionFailure failure;
    failure.text = std::move(text);
    return failure;
}

ActionFailure ActionFailure::prefixed(std::function<QString()> prefix, QString separator)
{
    return worded([prefix = std::move(prefix), separator = std::move(separator)](
                      const QString& message) { return prefix() + separator + withoutExceptionPrefix(message); });
}

ActionFailure ActionFailure::message()
{
    return worded([](const QString& message) { return message; });
}

ActionFailure ActionFailure::silent(QString log)
{
    ActionFailure failure;
    failure.log = std::move(log);
    return failure;
}

ActionFailure ActionFailure::inPlace(
    std::function<QString(const QString& message)> text, std::function<void(const QString& text)> show)
{
    ActionFailure failure = worded(std::move(text));
    failure.show = std::move(show);
    return failure;
}

ActionRunner::ActionRunner(QWidget* page)
    : QObject(page)
    , _page(page)
{ }

QCoro::Task<bool> ActionRunner::run(QCoro::Task<> request, ActionFailure failure)
{
    auto done = run(
        [](QCoro::Task<> inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        }(std::move(request)),
        std::move(failure));
    const std::optional<bool> succeeded = co_await std::move(done);
    co_return succeeded.value_or(false);
}

ActionRunner::Hold::Hold(ActionRunner* runner)
    : _runner(runner)
{
    runner->begin();
}

ActionRunner::Hold::Hold(Hold&& other) noexcept
    : _runner(std::exchange(other._runner, nullptr))
{ }

ActionRunner::Hold& ActionRunner::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        _runner = std::exchange(other._runner, nullptr);
    }
    return *this;
}

void ActionRunner::Hold::release()
{
    if (ActionRunner* runner = std::exchange(_runner, nullptr))
        runner->rest();
}

ActionRunner::Hold ActionRunner::hold()
{
    return Hold(this);
}

bool ActionRunner::run(const std::function<void()>& change, const ActionFailure& failure)
{
    begin();
    std::exception_ptr error;
    try {
        change();
    } catch (...) {
        error = std::current_exception();
    }
    end(error, failure);
    return !error;
}

void ActionRunner::begin()
{
    if (_running++ == 0)
        Q_EMIT busyChanged(true);
}

void ActionRunner::rest()
{
    if (--_running == 0)
        Q_EMIT busyChanged(false);
}

void ActionRunner::end(const std::exception_ptr& error, const ActionFailure& failure)
{
    // The failure is in place before the page hears that the runner rests, so that one
    // render shows both.
    if (error) {
        const QString cause = errorText(error);
        if (!failure.log.isEmpty())
            commonPrint().log(failure.log + cause, LogLevel::warning);
        const QString message = failure.reason ? failure.reason(error) : cause;
        const QString text = failure.text ? failure.text(message) : QString();
        if (failure.show)
            failure.show(text);
        else if (!text.isEmpty() && _page)
            showSnackBar(_page, text, std::nullopt, failure.duration, failure.background, failure.placement);
    }
    rest();
}

} // namespace karvo

#include "moc_action_runner.cpp"
