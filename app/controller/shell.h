#pragma once

// What the controller needs of the application shell: the main window, the tray, the
// navigation items and the system's URL handler. The interface layer installs its own
// implementations at start-up; until then the placeholders below stand in, so nothing here
// changes when the real ones arrive.

#include <chrono>
#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "controller/app_messages.h"
#include "models/core_data.h"
#include "models/view_state.h"

namespace karvo {

class WindowShell
{
public:
    virtual ~WindowShell() = default;

    // Shows and focuses the main window.
    virtual QCoro::Task<> show() = 0;
    // Hides it; the application keeps running in the tray.
    virtual QCoro::Task<> hide() = 0;
    // Closes the main window, which ends the application.
    virtual QCoro::Task<> close() = 0;
    // Whether the window is on screen (not hidden in the tray, not minimised).
    virtual bool isShown() const = 0;
    // A short message at the bottom of the root page, while the root page exists.
    virtual void showSnackBar(const QString& text, std::chrono::milliseconds duration) = 0;
};

class TrayShell
{
public:
    virtual ~TrayShell() = default;

    // Rebuilds the icon, the title (from the traffic) and the menu.
    virtual QCoro::Task<> update(TrayState state, Traffic traffic) = 0;
    // Removes the icon and its menu.
    virtual QCoro::Task<> destroy() = 0;
};

class NavigationShell
{
public:
    virtual ~NavigationShell() = default;

    virtual QList<NavigationItem> getItems(bool openLogs, bool hasMore) const = 0;
};

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;

    virtual bool canLaunch(const QUrl& url) const = 0;
    // Opens the link in its external application; false when that failed.
    virtual bool launch(const QUrl& url) = 0;
};

// The window before the interface exists: nothing to show; every request is logged.
class PlaceholderWindow final : public WindowShell
{
public:
    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> close() override;
    bool isShown() const override { return true; }
    void showSnackBar(const QString& text, std::chrono::milliseconds duration) override;
};

// A tray that draws nothing; it keeps the last state it was given.
class PlaceholderTray final : public TrayShell
{
public:
    QCoro::Task<> update(TrayState state, Traffic traffic) override;
    QCoro::Task<> destroy() override;

    const std::optional<TrayState>& lastState() const { return _state; }

private:
    std::optional<TrayState> _state;
};

// The application's pages without builders.
class PlaceholderNavigation final : public NavigationShell
{
public:
    QList<NavigationItem> getItems(bool openLogs, bool hasMore) const override;
};

// The desktop's default handler for a link.
class DesktopUrlLauncher final : public UrlLauncher
{
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;
};

// The shell pieces in use. The window, the navigation and the URL handler are always there;
// the tray may be absent (none), and then every tray step is skipped.
class Shell
{
public:
    // Builds the new-version dialog's content for (release notes, platform label, version);
    // the dialog closes with true to download, false to cancel.
    using UpdateDialogBuilder = std::function<AppMessages::ChildBuilder(
        const QString& body, const QString& platform, const QString& version)>;

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    static Shell& instance();

    WindowShell& window() const { return *_window; }
    TrayShell* tray() const { return _tray.get(); }
    NavigationShell& navigation() const { return *_navigation; }
    UrlLauncher& urlLauncher() const { return *_urlLauncher; }
    // None until the interface provides one; the update offer is then treated as dismissed.
    const UpdateDialogBuilder& updateDialog() const { return _updateDialog; }

    void setWindow(std::shared_ptr<WindowShell> window);
    void setTray(std::shared_ptr<TrayShell> tray); // none: no tray on this platform
    void setNavigation(std::shared_ptr<NavigationShell> navigation);
    void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);
    void setUpdateDialog(UpdateDialogBuilder builder) { _updateDialog = std::move(builder); }

private:
    std::shared_ptr<WindowShell> _window;
    std::shared_ptr<TrayShell> _tray;
    std::shared_ptr<NavigationShell> _navigation;
    std::shared_ptr<UrlLauncher> _urlLauncher;
    UpdateDialogBuilder _updateDialog;
};

inline Shell& shell()
{
    return Shell::instance();
}

} // namespace karvo
