#include "ui/shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "common/debouncer.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "providers/provider_container.h"
#include "ui/shell/app_icon_image.h"
#include "ui/shell/status_queue.h"
#include "ui/shell/window_geometry.h"
#include "ui/widgets/render.h"

namespace karvo {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Karvo"));
    setWindowIcon(karvoIcon());
    resize(680, 580);
    setMinimumSize(WindowGeometry::minimumSize);
}

MainWindow::~MainWindow() = default;

void MainWindow::attach(AppController& controller, ProviderContainer& container)
{
    _controller = &controller;
    _container = &container;
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    _restoring = true;
    const QRect geometry = WindowGeometry::restored(container.settings().windowSetting.value(), screens);
    resize(geometry.size());
    move(geometry.topLeft());
    _restoring = false;
    // Before any page is built: a window that is already on screen sends no resize for a size
    // it already has, and the pages must not start in the layout of another width.
    container.app().viewSize.setValue(QSizeF(size()));

    // Launch at login follows the setting, the last of quick changes only.
    auto& appSetting = container.settings().appSetting;
    _autoLaunch = appSetting.value().autoLaunch;
    connect(&appSetting, &HolderBase::changed, this, [this] {
        const bool autoLaunch = _container->settings().appSetting.value().autoLaunch;
        if (_autoLaunch == autoLaunch)
            return;
        _autoLaunch = autoLaunch;
        AppController* controller = _controller;
        controller->debouncer().call(FunctionTag::autoLaunch, [controller, autoLaunch] {
            if (controller->hooks().updateAutoLaunch)
                runDetached(controller->hooks().updateAutoLaunch(autoLaunch), QStringLiteral("autoLaunch"));
        });
    });
}

void MainWindow::saveGeometry()
{
    if (!_container || _restoring || !isVisible()
        || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize size = this->size();
    const QPoint position = pos();
    _container->settings().windowSetting.update([size, position](const WindowProps& props) {
        return WindowGeometry::moved(WindowGeometry::resized(props, size), position);
    });
}

void MainWindow::reportViewSize()
{
    if (_controller && _controller->isBound()) {
        _controller->updateViewSize(QSizeF(size()));
        return;
    }
    // Signed out or still starting: the same holder, after the current event as well.
    QTimer::singleShot(0, this, [this] {
        if (_container)
            _container->app().viewSize.setValue(QSizeF(size()));
    });
}

void MainWindow::message(const QString& text, std::optional<MessageActionState> actionState)
{
    if (!_statusQueue)
        return;
    std::shared_ptr<const CommonMessage::Action> action;
    if (actionState)
        action = std::make_shared<const CommonMessage::Action>(
            CommonMessage::Action { actionState->label, std::move(actionState->onPressed) });
    _statusQueue->message(text, std::move(action));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    saveGeometry();
    if (_container)
        reportViewSize();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (_container)
        reportViewSize();
    if (_controller)
        _controller->windowShown();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    saveGeometry();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (!_controller)
        return;
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (windowState() & Qt::WindowMinimized) {
            if (_controller->isBound())
                _controller->savePreferencesDebounce();
            commonPrint().log(QStringLiteral("minimize"));
            karvo::render().pause();
        } else if (change->oldState() & Qt::WindowMinimized) {
            commonPrint().log(QStringLiteral("restore"));
            karvo::render().resume();
            _controller->windowShown();
        }
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        commonPrint().log(QStringLiteral("focus"));
        karvo::render().resume();
    }
}

void MainWindow::closeForExit()
{
    _closingForExit = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_closingForExit || !_controller || !_controller->isBound()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Closing only asks: the application decides whether to hide or to end.
    event->ignore();
    commonPrint().log(QStringLiteral("window close asked"));
    runDetached(_controller->handleBackOrExit(), QStringLiteral("handleBackOrExit"));
}

} // namespace karvo

#include "moc_main_window.cpp"
