#include "common/framework_errors.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include "common/print.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {
QtMessageHandler previousMessageHandler = nullptr;

QString frameworkErrorLine(const QMessageLogContext& context, const QString& message)
{
    // The framework gives no stack, only where the message came from, when it knows.
    QStringList where;
    if (context.function)
        where << QString::fromUtf8(context.function);
    if (context.file)
        where << u"%1:%2"_s.arg(QString::fromUtf8(context.file)).arg(context.line);
    if (context.category && qstrcmp(context.category, "default") != 0)
        where << QString::fromUtf8(context.category);
    return u"exception: "_s + message + u" stack: "_s + where.join(u' ');
}

void frameworkMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // A line that fails while it is logged must not come back here for ever.
    static thread_local bool logging = false;
    if (logging)
        return;
    logging = true;
    const QString line = frameworkErrorLine(context, message);
    QCoreApplication* application = QCoreApplication::instance();
    // The in-app log list lives on the interface thread.
    if (!application || QThread::currentThread() == application->thread())
        commonPrint().log(line, LogLevel::warning);
    else
        QMetaObject::invokeMethod(
            application, [line] { commonPrint().log(line, LogLevel::warning); }, Qt::QueuedConnection);
    logging = false;
}
} // namespace

void logFrameworkErrors()
{
    static const bool installed = [] {
        previousMessageHandler = qInstallMessageHandler(frameworkMessage);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace karvo
