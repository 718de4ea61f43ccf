#pragma once

// The node card of the dashboard: which group and proxy the core uses now, with the proxy's
// last delay. Activating it opens the proxies sheet (the proxies tab view scrolled to the
// selection, with "Renew subscription", a latency test of the current group and a status
// bar); without a usable subscription it explains why and offers the plans page instead.
// Choosing a proxy in the sheet closes it 200 ms later.

#include <optional>

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "controller/message_data.h"
#include "service/subscription_status.h"

class QEnterEvent;
class QLabel;
class QSpacerItem;

namespace karvo {

class AppController;
class DelayTester;
class SubscriptionProfiles;
class EmojiText;
class IconView;
class ProviderContainer;
class ActionRunner;
class AnimatedHeightBox;
class ProxiesSheet;
class ProxyGroupTabs;

// ---- what the card says ----

// The group the card follows: the first named "GLOBAL" (in any case, anywhere in the name),
// else the first; none without groups.
std::optional<QString> selectorGroupName(const QStringList& names);
// The card's second line.
QString proxySelectorText(
    bool groupHasProxies, bool usable, const std::optional<QString>& proxyName, const SubscriptionStatus& status);
// The delay badge: none unless above 0 ms.
std::optional<QString> delayBadgeText(std::optional<int> delay);
// Green below 100 ms, orange below 200 ms, red from there.
QColor delayBadgeColor(int delay);

// The look of a status-bar line by its kind: 1 success, 2 error, 3 working, else information.
struct MessageStyle
{
    QColor color;
    char32_t icon = 0;
    QString variant; // the theme's style-sheet variant of the bar
};
MessageStyle messageStyle(int kind);

// ---- the card ----

class ProxySelector : public QWidget
{
    Q_OBJECT

public:
    // Over the process-wide controller, latency tester and subscription service.
    explicit ProxySelector(QWidget* parent = nullptr);
    ProxySelector(ProviderContainer& ref, AppController& controller, DelayTester& tester,
        SubscriptionProfiles& profiles, QWidget* parent = nullptr);
    ~ProxySelector() override;

    bool isUsable() const { return _usable; }
    std::optional<QString> groupName() const { return _group; }
    QString text() const { return _text; }
    // The delay badge's text, empty when none is shown.
    QString badgeText() const;

    // The card action: the sheet, or the subscription alert.
    void activate();
    // Opens the proxies sheet; completes when it closes.
    QCoro::Task<> showProxiesSheet();
    // The sheet open now, if any.
    ProxiesSheet* sheet() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void watchGroup();
    void restyle();
    bool isNarrow() const;

    ProviderContainer& _ref;
    AppController& _controller;
    DelayTester& _tester;
    SubscriptionProfiles& _profiles;

    bool _usable = false;
    bool _hasProxies = false;
    std::optional<QString> _group;
    std::optional<QString> _proxy;
    QString _testUrl;
    QString _text;
    std::optional<int> _delay;
    QList<QMetaObject::Connection> _groupWatch;
    QPointer<QWidget> _sheet;

    IconView* _icon;
    QLabel* _caption;
    EmojiText* _value;
    QLabel* _badge;
    QSpacerItem* _iconGap;
    QSpacerItem* _badgeGap;
    IconView* _trailing;
};

// ---- the sheet ----

class ProxiesSheet : public QWidget
{
    Q_OBJECT

public:
    ProxiesSheet(ProviderContainer& ref, AppController& controller, DelayTester& tester, SubscriptionProfiles& profiles,
        bool narrow, QWidget* parent = nullptr);

    ProxyGroupTabs* tabView() const { return _tabs; }
    std::optional<MessageData> message() const { return _message; }
    void setMessage(std::optional<MessageData> message);
    // The share of the window's height the sheet takes: 0.5, 0.85 or 0.95 after a drag.
    double extent() const { return _extent; }

    QCoro::Task<> latencyTest();
    QCoro::Task<> renewSubscription();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void messageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* compactButton(char32_t icon, QLabel** label, std::function<void()> onPressed);
    void watchSelection();
    void onSelectionChanged();
    void restyle();
    void placeForExtent(double extent);
    void settleAfterDrag();

    ProviderContainer& _ref;
    AppController& _controller;
    DelayTester& _tester;
    SubscriptionProfiles& _profiles;
    bool _narrow;
    ActionRunner* _actions;
    // The smallest share of the window the sheet takes; reaching it closes the sheet.
    static constexpr double minExtent = 0.5;
    double _extent = 0.85;
    // The pointer's travel since the drag started, in pixels (positive upwards).
    double _dragTravel = 0;
    double _dragStartExtent = 0.85;
    bool _scrolled = false;
    std::optional<MessageData> _message;

    // The selection listener: the group and proxy last seen, and the proxy chosen per group.
    std::optional<QString> _seenGroup;
    std::optional<QString> _seenProxy;
    QMap<QString, QString> _chosen;
    bool _processing = false;
    QMetaObject::Connection _selectionWatch;

    QWidget* _handle;
    IconView* _titleIcon;
    QLabel* _title;
    QLabel* _renewLabel = nullptr;
    QLabel* _testLabel = nullptr;
    QList<QWidget*> _compactCircles;
    QWidget* _closeCircle = nullptr;
    QWidget* _divider;
    // The proxies feature's tabs; none when that feature is not there.
    ProxyGroupTabs* _tabs;
    QWidget* _statusBar;
    QWidget* _statusIcon;
    QLabel* _statusText;
    AnimatedHeightBox* _statusBox;
};

} // namespace karvo
