#include "common/task.h"

#include <QLoggingCategory>

#include "common/error.h"

Q_LOGGING_CATEGORY(lcTask, "karvo.task")

namespace karvo {

namespace {
    QCoro::Task<> guarded(QCoro::Task<> task, QString what)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            qCWarning(lcTask).noquote() << what << "===>" << errorText(std::current_exception());
        }
    }
} // namespace

void runDetached(QCoro::Task<> task, QString what)
{
    // QCoro tasks start eagerly and free themselves when finished, even once their
    // Task object is gone, so dropping the wrapper here is safe.
    [[maybe_unused]] auto detached = guarded(std::move(task), std::move(what));
}

} // namespace karvo
