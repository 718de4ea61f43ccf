#include "platform/launch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "common/print.h"
#include "common/task.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

InitService::CheckAvailability& checkAvailabilityHook()
{
    static InitService::CheckAvailability hook;
    return hook;
}

} // namespace

AutoLaunch::AutoLaunch(MethodChannels& channels)
    : _channel(QString::fromLatin1(channelName), channels)
{
    if (QCoreApplication::instance())
        _appPath = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

QCoro::Task<bool> AutoLaunch::isEnable()
{
    const QVariant reply = co_await _channel.invokeMethod(u"launchAtStartupIsEnabled"_s);
    if (!reply.isValid() || reply.isNull())
        throw KarvoError(u"launchAtStartupIsEnabled gave no answer"_s);
    co_return reply.toBool();
}

QCoro::Task<bool> AutoLaunch::setEnabled(bool value)
{
    QVariantMap arguments;
    arguments.insert(u"setEnabledValue"_s, value);
    co_await _channel.invokeMethod(u"launchAtStartupSetEnabled"_s, arguments);
    co_return true;
}

// Every awaited task is a named local and each co_await its own statement: GCC 12 never frees
// a coroutine frame awaited as a temporary inside a condition or a co_return.
QCoro::Task<bool> AutoLaunch::enable()
{
    auto check = isEnable();
    const bool enabled = co_await std::move(check);
    if (enabled)
        co_return true;
    auto set = setEnabled(true);
    const bool done = co_await std::move(set);
    co_return done;
}

QCoro::Task<bool> AutoLaunch::disable()
{
    auto check = isEnable();
    const bool enabled = co_await std::move(check);
    if (!enabled)
        co_return true;
    auto set = setEnabled(false);
    const bool done = co_await std::move(set);
    co_return done;
}

QCoro::Task<> AutoLaunch::updateStatus(bool isAutoLaunch)
{
    auto check = isEnable();
    const bool enabled = co_await std::move(check);
    if (enabled == isAutoLaunch)
        co_return;
    if (isAutoLaunch)
        runDetached(enable(), u"autoLaunch enable"_s);
    else
        runDetached(disable(), u"autoLaunch disable"_s);
}

AutoLaunch& autoLaunch()
{
    static AutoLaunch instance;
    return instance;
}

void InitService::setCheckAvailability(CheckAvailability check)
{
    checkAvailabilityHook() = std::move(check);
}

QCoro::Task<> InitService::initApp()
{
    // Let the work already queued (the first frame, say) run before the network check.
    QTimer yieldTimer;
    yieldTimer.setSingleShot(true);
    yieldTimer.start(0);
    co_await yieldTimer;
    try {
        const auto check = checkAvailabilityHook();
        bool available = false;
        if (check)
            available = co_await check();
        if (!available)
            commonPrint().log(u"警告: 无法获取有效的API配置"_s);
    } catch (...) {
        commonPrint().log(u"应用初始化失败: "_s + errorText(std::current_exception()));
    }
}

std::optional<bool> WebView2Checker::_isAvailable;

QCoro::Task<bool> WebView2Checker::isWebView2Available()
{
    if (!_isAvailable)
        _isAvailable = true;
    co_return *_isAvailable;
}

} // namespace karvo
