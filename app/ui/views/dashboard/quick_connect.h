#pragma once

// The control block of the dashboard's sheet (account card, node selector, the rule/global
// switch and the big connect button), the quick-connect action behind the button, and the
// outbound-mode card with one radio row per mode.

#include <functional>

#include <QAbstractButton>
#include <QWidget>

#include "enum/enum.h"

namespace karvo {

class PartHover;

class AppController;
class ListItem;
class ProviderContainer;
class ProxySelector;
class UserSubscriptionCard;

// Starts or stops the proxy after a 300 ms debounce (repeated presses collapse into the last).
// Starting needs a valid subscription, else `notify` gets its message; it turns the system
// proxy on first when it is off. Stopping never touches the system proxy.
void onQuickConnectTap(AppController& controller, bool running, const std::function<void(QString)>& notify);

// Rule or global; in direct mode neither segment is selected.
class ModeSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit ModeSwitch(bool wide = true, QWidget* parent = nullptr);
    void setMode(Mode mode);
    // The wide layout pads the segments more.
    void setWide(bool wide);
    Mode mode() const { return _mode; }
    // The segment rectangles: rule first.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Only for a segment that is not already selected.
    void modeChosen(Mode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(Mode mode);
    void describe();

    Mode _mode = Mode::rule;
    bool _wide;
    PartHover* _hover;
    int _focused = 0;
};

// The filled connect button: "Quick connect" while stopped, "Connected" while running.
class QuickConnectButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QuickConnectButton(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool isRunning() const { return _running; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _running = false;
};

class DashboardControls : public QWidget
{
    Q_OBJECT

public:
    // Over the process-wide controller and services.
    explicit DashboardControls(bool wide = true, QWidget* parent = nullptr);
    DashboardControls(ProviderContainer& ref, AppController& controller, UserSubscriptionCard* card,
        ProxySelector* selector, bool wide = true, QWidget* parent = nullptr);

    // Whether the mode switch and the connect button are shown.
    bool controlsShown() const { return _controlsShown; }
    void setWide(bool wide);
    ModeSwitch* modeSwitch() const { return _mode; }
    QuickConnectButton* connectButton() const { return _connect; }
    UserSubscriptionCard* subscriptionCard() const { return _card; }
    ProxySelector* proxySelector() const { return _selector; }

    // Where the connect button's press goes; default: onQuickConnectTap with a notification.
    void setOnQuickConnect(std::function<void(bool running)> onTap) { _onTap = std::move(onTap); }

private:
    void refresh();

    ProviderContainer& _ref;
    AppController& _controller;
    UserSubscriptionCard* _card;
    ProxySelector* _selector;
    std::function<void(bool)> _onTap;
    bool _controlsShown = false;
    QList<QWidget*> _controls;
    ModeSwitch* _mode;
    QuickConnectButton* _connect;
};

// The dashboard card with one radio row per outbound mode: rule, global, direct.
class OutboundModeCard : public QWidget
{
    Q_OBJECT

public:
    explicit OutboundModeCard(QWidget* parent = nullptr);
    OutboundModeCard(ProviderContainer& ref, AppController& controller, QWidget* parent = nullptr);

    ListItem* row(Mode mode) const;

private:
    void refresh();

    ProviderContainer& _ref;
    AppController& _controller;
    QList<ListItem*> _rows;
};

} // namespace karvo
