#include "common/task.h"

#include "common/error.h"
#include "common/print.h"

namespace karvo {

namespace {
    QCoro::Task<> guarded(QCoro::Task<> task, QString what)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            commonPrint().log(what + QStringLiteral(" ===> ") + errorText(std::current_exception()), LogLevel::warning);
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
