#include "controller/shell.h"

#include <QDesktopServices>

#include "common/print.h"
#include "common/process_services.h"
#include "providers/derived_providers.h"

namespace karvo {

QCoro::Task<> PlaceholderWindow::show()
{
    commonPrint().log(QStringLiteral("window: show"), LogLevel::debug);
    co_return;
}

QCoro::Task<> PlaceholderWindow::hide()
{
    commonPrint().log(QStringLiteral("window: hide"), LogLevel::debug);
    co_return;
}

QCoro::Task<> PlaceholderWindow::close()
{
    commonPrint().log(QStringLiteral("window: close"), LogLevel::debug);
    co_return;
}

void PlaceholderWindow::showSnackBar(const QString& text, std::chrono::milliseconds)
{
    commonPrint().log(QStringLiteral("window: ") + text, LogLevel::debug);
}

QCoro::Task<> PlaceholderTray::update(TrayState state, Traffic)
{
    _state = std::move(state);
    co_return;
}

QCoro::Task<> PlaceholderTray::destroy()
{
    _state.reset();
    co_return;
}

QList<NavigationItem> PlaceholderNavigation::getItems(bool openLogs, bool hasMore) const
{
    return defaultNavigationItems(openLogs, hasMore);
}

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const
{
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

Shell::Shell()
    : _window(std::make_shared<PlaceholderWindow>())
    , _tray(std::make_shared<PlaceholderTray>())
    , _navigation(std::make_shared<PlaceholderNavigation>())
    , _urlLauncher(std::make_shared<DesktopUrlLauncher>())
{ }

Shell::~Shell() = default;

Shell& Shell::instance()
{
    static Shell* const shell = ProcessServices::keep(std::make_unique<Shell>());
    return *shell;
}

void Shell::setWindow(std::shared_ptr<WindowShell> window)
{
    if (window)
        _window = std::move(window);
}

void Shell::setTray(std::shared_ptr<TrayShell> tray)
{
    _tray = std::move(tray);
}

void Shell::setNavigation(std::shared_ptr<NavigationShell> navigation)
{
    if (navigation)
        _navigation = std::move(navigation);
}

void Shell::setUrlLauncher(std::shared_ptr<UrlLauncher> launcher)
{
    if (launcher)
        _urlLauncher = std::move(launcher);
}

} // namespace karvo
