#pragma once

// The tray icon: its icon, tooltip, title (the speed, when shown) and the menu, rebuilt as a
// whole from the tray state whenever that changes. The platform side sits behind TrayBackend,
// so tests look at the menu without a system tray.

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>

#include "controller/shell.h"
#include "models/core_data.h"
#include "models/view_state.h"

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace karvo {

class AppController;
class ProviderContainer;

struct TrayMenuItem
{
    enum class Type
    {
        normal,
        checkbox,
        separator
    };

    Type type = Type::normal;
    QString label;
    bool checked = false;
    std::function<void()> onClick;
};

class TrayBackend
{
public:
    virtual ~TrayBackend() = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    // The text beside the icon; empty hides it.
    virtual void setTitle(const QString& title) = 0;
    virtual void setContextMenu(QList<TrayMenuItem> items) = 0;
    virtual void destroy() = 0;
};

// QSystemTrayIcon with a QMenu. The system tray has no text beside the icon, so the title goes
// into the tooltip.
class SystemTrayBackend final : public TrayBackend
{
public:
    SystemTrayBackend();
    ~SystemTrayBackend() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void setTitle(const QString& title) override;
    void setContextMenu(QList<TrayMenuItem> items) override;
    void destroy() override;

private:
    void applyToolTip();

    std::unique_ptr<QSystemTrayIcon> _icon;
    std::unique_ptr<QMenu> _menu;
    QString _toolTip;
    QString _title;
};

class Tray final : public TrayShell
{
public:
    static constexpr auto toolTip = "Velto";

    // The controller acts on the clicks; the backend shows the result.
    Tray(AppController& controller, std::shared_ptr<TrayBackend> backend);

    QCoro::Task<> update(TrayState state, Traffic traffic) override;
    QCoro::Task<> destroy() override;
    void updateTrayTitle(bool showTrayTitle, const Traffic& traffic);

    // The menu for a state, in order.
    QList<TrayMenuItem> menuItems(const TrayState& state);
    // "export all_proxy=http://127.0.0.1:<port>" on the clipboard.
    static void _copyEnv(int port);

    TrayBackend& backend() const { return *_backend; }

private:
    AppController& _controller;
    std::shared_ptr<TrayBackend> _backend;
};

// Rebuilds the tray when its state changes and its title when the speed or the switch does.
// Neither fires on creation: the controller builds the first menu during start-up.
class TrayManager final : public QObject
{
    Q_OBJECT

public:
    TrayManager(AppController& controller, ProviderContainer& container, Tray& tray, QObject* parent = nullptr);
};

} // namespace karvo
