#include "window_ext/window_ext.h"

#include "common/task.h"
#include "platform/channel.h"

namespace karvo {

WindowExt& WindowExt::instance()
{
    static WindowExt ext;
    return ext;
}

void WindowExt::attach()
{
    if (_attached)
        return;
    _attached = true;
    MethodChannels::instance().setHandler(
        QString::fromLatin1(channelName), [this](MethodCall call) -> QCoro::Task<MethodReply> {
            if (call.method == QLatin1StringView("shouldTerminate")) {
                Q_EMIT shouldTerminate();
                co_return MethodReply::success();
            }
            if (call.method == QLatin1StringView("taskbarCreated")) {
                Q_EMIT taskbarCreated();
                co_return MethodReply::success();
            }
            // Nothing else is sent on this channel; whatever comes is let go without an answer.
            co_return MethodReply::success();
        });
}

namespace {
WindowExtPlugin*& sharedPlugin()
{
    static WindowExtPlugin* plugin = nullptr;
    return plugin;
}

void sendToLibrary(const char* method)
{
    MethodCall call { QString::fromLatin1(method), {} };
    runDetached(MethodChannels::instance().send(QString::fromLatin1(WindowExt::channelName), std::move(call)),
        QStringLiteral("window_ext ") + QString::fromLatin1(method));
}
} // namespace

WindowExtPlugin* WindowExtPlugin::sharedInstance()
{
    return sharedPlugin();
}

void WindowExtPlugin::registerPlugin()
{
    if (!sharedPlugin())
        sharedPlugin() = new WindowExtPlugin(); // lives as long as the process, like the engine's plug-ins
}

void WindowExtPlugin::notifyShouldTerminate()
{
    sendToLibrary("shouldTerminate");
}

void WindowExtPlugin::notifyTaskbarCreated()
{
    sendToLibrary("taskbarCreated");
}

} // namespace karvo

#include "moc_window_ext.cpp"
