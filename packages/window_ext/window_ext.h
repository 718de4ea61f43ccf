#pragma once

#include <functional>

#include <QObject>

namespace karvo {

// The library side of the "window_ext" channel: the host's window plug-in sends it
// "shouldTerminate" (a quit request of the system) and "taskbarCreated"; no arguments are read.
class WindowExt final : public QObject
{
    Q_OBJECT
public:
    static constexpr auto channelName = "window_ext";

    static WindowExt& instance();

    // Starts serving the channel; calling it again changes nothing.
    void attach();

Q_SIGNALS:
    void shouldTerminate();
    void taskbarCreated();

private:
    WindowExt() = default;
    bool _attached = false;
};

// The host side: the window plug-in whose shared instance turns a quit request into
// "shouldTerminate" for the library.
class WindowExtPlugin
{
public:
    // None until the plug-in has been registered.
    static WindowExtPlugin* sharedInstance();
    static void registerPlugin();

    // Sends "shouldTerminate" to the library, once per call.
    void notifyShouldTerminate();
    void notifyTaskbarCreated();

private:
    WindowExtPlugin() = default;
};

} // namespace karvo
