#include "ui/shell/tray.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "common/task.h"
#include "controller/app_controller.h"
#include "providers/provider_container.h"
#include "ui/shell/app_icon_image.h"
#include "ui/shell/shell_texts.h"

namespace karvo {

SystemTrayBackend::SystemTrayBackend()
    : _icon(std::make_unique<QSystemTrayIcon>())
{
    // The menu opens on any click; the icon itself has no action of its own.
    QObject::connect(_icon.get(), &QSystemTrayIcon::activated, _icon.get(), [this](QSystemTrayIcon::ActivationReason) {
        if (_menu && !_menu->isVisible())
            _menu->popup(QCursor::pos());
    });
}

SystemTrayBackend::~SystemTrayBackend() = default;

void SystemTrayBackend::setIcon(const QIcon& icon)
{
    _icon->setIcon(icon);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        _icon->show();
}

void SystemTrayBackend::setToolTip(const QString& toolTip)
{
    _toolTip = toolTip;
    applyToolTip();
}

void SystemTrayBackend::setTitle(const QString& title)
{
    _title = title;
    applyToolTip();
}

void SystemTrayBackend::applyToolTip()
{
    _icon->setToolTip(_title.isEmpty() ? _toolTip : _toolTip + u'\n' + _title);
}

void SystemTrayBackend::setContextMenu(QList<TrayMenuItem> items)
{
    auto menu = std::make_unique<QMenu>();
    for (TrayMenuItem& item : items) {
        if (item.type == TrayMenuItem::Type::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        if (item.type == TrayMenuItem::Type::checkbox) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        QObject::connect(action, &QAction::triggered, action, [onClick = std::move(item.onClick)] {
            if (onClick)
                onClick();
        });
    }
    _icon->setContextMenu(menu.get());
    // The old menu goes only once the new one is installed.
    _menu = std::move(menu);
}

void SystemTrayBackend::destroy()
{
    _icon->hide();
    _icon->setContextMenu(nullptr);
    _menu.reset();
}

Tray::Tray(AppController& controller, std::shared_ptr<TrayBackend> backend)
    : _controller(controller)
    , _backend(std::move(backend))
{ }

QList<TrayMenuItem> Tray::menuItems(const TrayState& state)
{
    using Type = TrayMenuItem::Type;
    AppController* controller = &_controller;
    const AppLocalizations& texts = shellTexts();
    QList<TrayMenuItem> items;
    items.append({ Type::normal, texts.show(), false,
        [controller] { runDetached(controller->hooks().showWindow(), QStringLiteral("show")); } });
    items.append({ Type::checkbox, texts.speedStatistics(), state.showTrayTitle,
        [controller] { controller->updateSpeedStatistics(); } });
    if (state.isStart) {
        items.append({ Type::checkbox, texts.byName(QStringLiteral("tun")), state.tunEnable,
            [controller] { controller->updateTun(); } });
        items.append({ Type::checkbox, texts.byName(QStringLiteral("systemProxy")), state.systemProxy,
            [controller] { controller->updateSystemProxy(); } });
        items.append({ Type::separator, {}, false, {} });
    }
    items.append(
        { Type::checkbox, texts.autoLaunch(), state.autoLaunch, [controller] { controller->updateAutoLaunch(); } });
    const int port = state.port;
    items.append({ Type::normal, texts.copyEnvVar(), false, [port] { _copyEnv(port); } });
    items.append({ Type::separator, {}, false, {} });
    items.append({ Type::normal, texts.exit(), false, [controller] { controller->requestExit(); } });
    return items;
}

QCoro::Task<> Tray::update(TrayState state, Traffic traffic)
{
    _backend->setIcon(karvoIcon(true));
    _backend->setToolTip(QString::fromLatin1(toolTip));
    _backend->setContextMenu(menuItems(state));
    updateTrayTitle(state.showTrayTitle, traffic);
    co_return;
}

void Tray::updateTrayTitle(bool showTrayTitle, const Traffic& traffic)
{
    _backend->setTitle(showTrayTitle ? trayTitle(traffic) : QString());
}

QCoro::Task<> Tray::destroy()
{
    _backend->destroy();
    co_return;
}

void Tray::_copyEnv(int port)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(
            QStringLiteral("export all_proxy=") + QStringLiteral("http://127.0.0.1:") + QString::number(port));
}

TrayManager::TrayManager(AppController& controller, ProviderContainer& container, Tray& tray, QObject* parent)
    : QObject(parent)
{
    auto& state = container.derived().trayState();
    connect(&state, &HolderBase::changed, this, [&controller] {
        if (controller.isBound())
            controller.updateTray();
    });
    auto& title = container.derived().trayTitleState();
    connect(&title, &HolderBase::changed, this, [&title, &tray] {
        const TrayTitleState value = title.value();
        tray.updateTrayTitle(value.showTrayTitle, value.traffic);
    });
}

} // namespace karvo

#include "moc_tray.cpp"
