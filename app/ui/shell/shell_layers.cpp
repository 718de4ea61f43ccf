#include "ui/shell/shell_layers.h"

#include <QPointer>
#include <QTimer>

#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "controller/shell.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"
#include "startup/application_state.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/routes.h"
#include "ui/navigation/ui_messages.h"
#include "ui/shell/home_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/managers.h"
#include "ui/shell/status_manager.h"
#include "ui/shell/status_queue.h"
#include "ui/shell/tray.h"

namespace karvo {

namespace {

// Dialogs as the interface foundation shows them; transient notifications through the status
// messages, one at a time.
class ShellAppMessages final : public AppMessages
{
public:
    explicit ShellAppMessages(StatusQueue& status)
        : _status(&status)
    { }

    bool hasContext() const override { return _ui.hasContext(); }
    void showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState) override
    {
        if (_status)
            _status->message(text, std::move(actionState));
    }
    QCoro::Task<std::optional<bool>> showMessage(QString title, QString message) override
    {
        return _ui.showMessage(std::move(title), std::move(message));
    }
    QCoro::Task<std::optional<bool>> showDataMessage(QString title, QString message) override
    {
        return _ui.showDataMessage(std::move(title), std::move(message));
    }
    QCoro::Task<QVariant> showCommonDialog(ChildBuilder child, bool dismissible, bool filter) override
    {
        return _ui.showCommonDialog(std::move(child), dismissible, filter);
    }

private:
    UiAppMessages _ui;
    QPointer<StatusQueue> _status;
};

} // namespace

ShellLayers::ShellLayers(MainWindow& window, AppController& controller, ProviderContainer& container,
    ApplicationState& state, std::shared_ptr<TrayBackend> tray, std::unique_ptr<Connectivity> connectivity)
    : _window(window)
    , _status(std::make_unique<StatusQueue>())
{
    window.attach(controller, container);

    _tray = std::make_shared<Tray>(controller, tray ? std::move(tray) : std::make_shared<SystemTrayBackend>());
    shell().setTray(_tray);

    _appState = std::make_unique<AppStateManager>(controller, container);
    _proxy = std::make_unique<ProxyManager>(controller, container, *controller.hooks().systemProxy);
    _trayManager = std::make_unique<TrayManager>(controller, container, *_tray);
    _connectivity = connectivity ? std::move(connectivity) : systemConnectivity();
    _connectivityManager = std::make_unique<ConnectivityManager>(
        *_connectivity, [&state](const QStringList& kinds) { state.onConnectivityChanged(kinds); });

    AppRoutes::registerRoute(QStringLiteral("/home"),
        [&controller, &container]() -> QWidget* { return new HomePage(controller, container); });
    _root = new Navigator(AppRoutes::build(AppRoutes::initialRoute()));
    _root->setObjectName(QStringLiteral("rootNavigator"));
    window.setCentralWidget(_root);
    Navigator::setRoot(_root);

    _statusManager = new StatusManager(*_status, &window);
    // The ribbon lies over everything, the status messages included.
    if (PreReleaseBanner* banner = PreReleaseBanner::install(window, globalState().isPreRelease))
        connect(_status.get(), &StatusQueue::shownChanged, banner, [banner] { QTimer::singleShot(0, banner, &QWidget::raise); });
    window.setStatusQueue(_status.get());
    globalState().setMessages(std::make_shared<ShellAppMessages>(*_status));
}

ShellLayers::~ShellLayers()
{
    _window.setStatusQueue(nullptr);
    if (Navigator::root() == _root)
        Navigator::setRoot(nullptr);
    globalState().setMessages(std::make_shared<HeadlessAppMessages>());
    shell().setTray(std::make_shared<PlaceholderTray>());
}

HomePage* ShellLayers::home() const
{
    return _window.findChild<HomePage*>();
}

} // namespace karvo

#include "moc_shell_layers.cpp"
