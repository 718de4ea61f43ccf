#pragma once

// The first page of the home page: one full-window stack of layers. At the bottom the world map
// of the proxy nodes, over it a shade that darkens its lower part, then the bottom sheet with
// the account card, the node selector, the outbound mode and the connect button, and at the
// top the core-status pill, the connection time and speed, the scrolling notice bar and two
// round buttons (the notice centre and the features sheet). Once per run it may pop up the
// newest service notice.

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/remote_config.h"
#include "ui/views/dashboard/dashboard_state.h"

class QTimer;

namespace karvo {

class ActionRunner;

class ApiService;
class AppController;
class BottomGradient;
class CoreStatusPill;
class DashboardControls;
class DashboardSheet;
class DelayTester;
class FadeRotationScaleBox;
class OverlayChip;
class OverlayIconButton;
class ProviderContainer;
class SubscriptionProfiles;
class TileMapBackground;

class DashboardView : public QWidget
{
    Q_OBJECT

public:
    // What the page works with; the process-wide services unless a test gives its own.
    struct Services
    {
        ProviderContainer* ref = nullptr;
        AppController* controller = nullptr;
        DelayTester* tester = nullptr;
        SubscriptionProfiles* profiles = nullptr;
        ApiService* api = nullptr;
        std::function<QCoro::Task<RemoteConfig>()> fetchConfig;
        std::function<QCoro::Task<QList<Notice>>()> fetchNotices;
        // Opens the notice popup; none leaves the popup off.
        std::function<void(QWidget* context, const PopupNotice& notice)> showNotice;
        // Builds the scrolling notice bar; none leaves its place empty.
        std::function<QWidget*()> noticeBar;
        // Builds the campus network card of the features sheet; none leaves it out.
        std::function<QWidget*()> campusCard;
        // The waits of the popup: before asking the service, and before showing.
        std::chrono::milliseconds noticeDelay { 500 };
        std::chrono::milliseconds noticeShowDelay { 500 };

        static Services processWide();
    };

    explicit DashboardView(QWidget* parent = nullptr);
    explicit DashboardView(Services services, QWidget* parent = nullptr);
    ~DashboardView() override;

    // The layers, bottom to top, for tests and screenshots.
    TileMapBackground* mapLayer() const { return _map; }
    BottomGradient* gradient() const { return _gradient; }
    DashboardSheet* sheet() const { return _sheet; }
    DashboardControls* controls() const { return _controls; }
    CoreStatusPill* statusPill() const { return _pill; }
    OverlayChip* timeChip() const { return _timeChip; }
    OverlayChip* speedChip() const { return _speedChip; }
    OverlayIconButton* noticeButton() const { return _noticeButton; }
    OverlayIconButton* featuresButton() const { return _featuresButton; }
    QWidget* noticeBar() const { return _noticeBar; }
    bool isWide() const { return _wide; }

    // The notice popup at load; completes when the popup is scheduled or given up.
    QCoro::Task<> loadDashboardData();
    // The pill's action: asks, then restarts the core; nothing while connecting.
    QCoro::Task<> handleConnection();
    // The features sheet with the live cards; completes when it closes.
    QCoro::Task<> showFeatures();

    // The newest notice waiting to pop up after the short delay, if any.
    bool isNoticePending() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QCoro::Task<> checkAndShowNotice(RemoteConfig config);
    QCoro::Task<> loadAndShowNotice();
    void refreshStatus();
    void refreshChips();
    void refreshTimeChip();
    void refreshSpeedChip();
    void refreshLayout();
    void refreshInit();
    void refreshMap();
    void place();
    void restack();

    Services _services;
    ProviderContainer& _ref;
    bool _wide = false;

    TileMapBackground* _map;
    BottomGradient* _gradient;
    DashboardSheet* _sheet;
    DashboardControls* _controls;
    CoreStatusPill* _pill;
    OverlayChip* _timeChip;
    OverlayChip* _speedChip;
    OverlayIconButton* _noticeButton;
    OverlayIconButton* _featuresButton;
    FadeRotationScaleBox* _featuresBox;
    QWidget* _noticeBar = nullptr;
    QTimer* _noticeTimer = nullptr;
    std::optional<PopupNotice> _pendingNotice;
    ActionRunner* _noticeLoads = nullptr;
};

} // namespace karvo
