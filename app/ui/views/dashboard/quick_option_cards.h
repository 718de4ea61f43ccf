#pragma once

// The small dashboard cards: the TUN and system-proxy switch cards (each opens a sheet with
// its related settings), the traffic card with the core's total upload and download, and the
// card with the machine's local address. (The VPN card exists only on mobile systems.)

#include <functional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"
#include "ui/views/kit/view_destinations.h"

class QLabel;

namespace karvo {

class AppController;
class CommonCard;
class DonutChart;
class FadeThroughBox;
class ProviderContainer;
class Switch;
class TooltipText;

class SwitchCard : public QWidget
{
    Q_OBJECT

public:
    SwitchCard(ProviderContainer& ref, AppController& controller, QuickOption option, QWidget* parent = nullptr);

    bool isOn() const;
    Switch* toggle() const { return _switch; }
    CommonCard* card() const { return _card; }
    QuickOption option() const { return _option; }
    // The options sheet; completes when it closes.
    QCoro::Task<> showOptions();

private:
    void refresh();
    void setOn(bool on);
    QString title() const;

    ProviderContainer& _ref;
    AppController& _controller;
    QuickOption _option;
    CommonCard* _card;
    TooltipText* _options;
    Switch* _switch;
};

// `TUNButton` and `SystemProxyButton` over the process-wide controller.
SwitchCard* makeTunButton(QWidget* parent = nullptr);
SwitchCard* makeSystemProxyButton(QWidget* parent = nullptr);

class TrafficUsageCard : public QWidget
{
    Q_OBJECT

public:
    explicit TrafficUsageCard(QWidget* parent = nullptr);
    explicit TrafficUsageCard(ProviderContainer& ref, QWidget* parent = nullptr);

    DonutChart* chart() const { return _chart; }
    bool isLegendShown() const;
    // The width beside the chart that the legend may take.
    int legendRoom() const;
    QString uploadText() const;
    QString downloadText() const;

private:
    void refresh();
    void restyle();
    void updateLegend();

    ProviderContainer& _ref;
    DonutChart* _chart;
    QWidget* _chartRow = nullptr;
    QWidget* _legend;
    QList<QLabel*> _legendLabels;
    QList<QWidget*> _swatches;
    QList<QWidget*> _arrows;
    QLabel* _upValue;
    QLabel* _upUnit;
    QLabel* _downValue;
    QLabel* _downUnit;
};

class IntranetIpCard : public QWidget
{
    Q_OBJECT

public:
    explicit IntranetIpCard(QWidget* parent = nullptr);
    explicit IntranetIpCard(ProviderContainer& ref, QWidget* parent = nullptr);

    // The address shown, "No network", or empty while it is being found.
    QString shownText() const;

private:
    void refresh();

    ProviderContainer& _ref;
    FadeThroughBox* _box;
    QString _shown;
};

} // namespace karvo
