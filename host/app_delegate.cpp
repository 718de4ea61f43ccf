#include "app_delegate.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "launch_at_startup.h"
#include "platform/channel.h"
#include "registrant.h"
#include "window_ext/window_ext.h"

namespace karvo::host {

AppDelegate::AppDelegate(std::shared_ptr<LoginItems> loginItems)
    : _loginItems(std::move(loginItems))
{ }

void AppDelegate::applicationStarted(QApplication& application)
{
    application.setQuitOnLastWindowClosed(false);
    application.installEventFilter(this);
    _loginItems->removeUnfinishedWrites();
    serveLaunchAtStartup(MethodChannels::instance(), _loginItems);
    registerPlatformFacilities();
}

bool AppDelegate::hasVisibleWindows()
{
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return window->isVisible(); });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Only the application's own windows: menus, tooltips, pop-ups and dialogs that were
        // closed are top-level widgets too, and must stay hidden; so must a widget without a
        // parent that was never on screen (a page being built, a helper kept off screen).
        if (!widget->isWindow() || widget->windowType() != Qt::Window || !widget->windowHandle()
            || widget->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        if (!widget->isVisible())
            widget->show();
        widget->raise();
        widget->activateWindow();
    }
    return true;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp) {
        switch (event->type()) {
        case QEvent::Quit:
            // The library decides how to end and ends the process itself; the system's
            // request is never granted here.
            if (WindowExtPlugin* plugin = WindowExtPlugin::sharedInstance())
                plugin->notifyShouldTerminate();
            event->ignore();
            return true;
        case QEvent::ApplicationActivate:
            applicationShouldHandleReopen(hasVisibleWindows());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace karvo::host

#include "moc_app_delegate.cpp"
