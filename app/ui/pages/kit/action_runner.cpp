#include "ui/pages/kit/action_runner.h"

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

bool ActionRunner::run(const std::function<void()>& change, const ActionFailure& failure)
{
    begin();
    std::optional<QString> message;
    try {
        change();
    } catch (...) {
        message = errorText(std::current_exception());
    }
    end(message, failure);
    return !message;
}

void ActionRunner::begin()
{
    if (_running++ == 0)
        Q_EMIT busyChanged(true);
}

void ActionRunner::end(const std::optional<QString>& message, const ActionFailure& failure)
{
    // The failure is in place before the page hears that the runner rests, so that one
    // render shows both.
    if (message) {
        if (!failure.log.isEmpty())
            commonPrint().log(failure.log + *message, LogLevel::warning);
        const QString text = failure.text ? failure.text(*message) : QString();
        if (failure.show)
            failure.show(text);
        else if (!text.isEmpty() && _page)
            showSnackBar(_page, text, std::nullopt, failure.duration, failure.background);
    }
    if (--_running == 0)
        Q_EMIT busyChanged(false);
}

} // namespace karvo

#include "moc_action_runner.cpp"
