#include "ui/views/dashboard/quick_option_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "models/num_ext.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/context_ext.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/tooltip_text.h"
#include "ui/widgets/transitions.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// Between the traffic chart and its legend.
constexpr int kLegendGap = 8;

int optionCardHeight(int rows)
{
    return int(getWidgetHeight(rows, theme().textScale()));
}

// A body with the shared card insets, one side changed.
QMargins insets(
    std::optional<int> top, std::optional<int> right = std::nullopt, std::optional<int> bottom = std::nullopt)
{
    const QMarginsF base = baseInfoEdgeInsets();
    return QMargins(int(base.left()), top.value_or(int(base.top())), right.value_or(int(base.right())),
        bottom.value_or(int(base.bottom())));
}

class Swatch : public QWidget
{
public:
    explicit Swatch(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(20, 8);
    }
    void setColor(const QColor& color)
    {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    QColor _color;
};

// The chart row: a square chart at the start, as tall as the row inside its padding, then the
// gap, and the legend at the end in the room that is left, shown only when its longer label
// and swatch fit there. Everything follows from the row's own size, so showing or hiding the
// legend never changes the answer.
class ChartRow : public QWidget
{
public:
    ChartRow(DonutChart* chart, QWidget* legend)
        : _chart(chart)
        , _legend(legend)
    {
        _chart->setParent(this);
        _legend->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setLegendTextWidth(int widest)
    {
        _widest = widest;
        updateGeometry();
        place();
    }

    // The width the legend may take.
    int legendRoom() const { return std::max(0, width() - chartSide() - kLegendGap); }

    // Room for the chart at its present height and the legend beside it.
    QSize sizeHint() const override
    {
        return { std::max(48, height() - 2 * kPaddingY) + kLegendGap + _widest + 24, 0 };
    }
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int kPaddingY = 6;

    int chartSide() const { return std::clamp(height() - 2 * kPaddingY, 0, width()); }

    void place()
    {
        const int side = chartSide();
        _chart->setGeometry(0, kPaddingY, side, side);
        const int room = legendRoom();
        const bool shown = _widest + 24 <= room;
        _legend->setVisible(shown);
        if (shown) {
            const int legendWidth = std::min(room, _legend->sizeHint().width());
            _legend->setGeometry(width() - legendWidth, kPaddingY, legendWidth, side);
        }
    }

    DonutChart* _chart;
    QWidget* _legend;
    int _widest = 0;
};

} // namespace

// ---- switch cards ------------------------------------------------------------------------

SwitchCard::SwitchCard(ProviderContainer& ref, AppController& controller, QuickOption option, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _controller(controller)
    , _option(option)
    , _options(new TooltipText)
    , _switch(new Switch)
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(insets(2, 8, 6));
    row->setSpacing(8);
    _options->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_options, 1);
    // The system-proxy switch takes taps on its track alone; the TUN switch keeps the padded
    // target, so a tap just above or below it still turns it.
    if (_option != QuickOption::systemProxy)
        _switch->setTapTarget(Switch::TapTarget::padded);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    _card = new CommonCard(body);
    _card->setRadius(14);
    const auto self = QPointer<SwitchCard>(this);
    _card->setOnPressed([self] {
        if (self)
            runDetached(self->showOptions(), u"quickOptions"_s);
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);
    setFixedHeight(optionCardHeight(1));

    connect(_switch, &QAbstractButton::toggled, this, &SwitchCard::setOn);
    onLocaleChanged(this, [this] {
        _card->setInfo(Info { title(), _option == QuickOption::tun ? Icons::vpnKey : Icons::settingsEthernet });
        _options->setText(l10n().options());
        _switch->setAccessibleName(title());
    });
    const auto restyle = [this] {
        QFont font = textTheme().titleSmall;
        font.setPixelSize(std::max(font.pixelSize() - 1, 1));
        _options->setFont(font);
        setTextColor(_options, withOpacity(colorScheme().onSurface, 0.8));
        setFixedHeight(optionCardHeight(1));
    };
    connect(&theme(), &Theme::changed, this, restyle);
    restyle();
    if (_option == QuickOption::tun)
        connect(&_ref.settings().patchClashConfig, &HolderBase::changed, this, &SwitchCard::refresh);
    else
        connect(&_ref.settings().networkSetting, &HolderBase::changed, this, &SwitchCard::refresh);
    refresh();
}

QString SwitchCard::title() const
{
    return _option == QuickOption::tun ? l10n().tun() : l10n().systemProxy();
}

bool SwitchCard::isOn() const
{
    if (_option == QuickOption::tun)
        return _ref.settings().patchClashConfig.value().tun.enable;
    return _ref.settings().networkSetting.value().systemProxy;
}

void SwitchCard::refresh()
{
    const QSignalBlocker block(_switch);
    _switch->setChecked(isOn());
}

void SwitchCard::setOn(bool on)
{
    if (on == isOn())
        return;
    // A copy with the one field changed: the other settings keep their values.
    if (_option == QuickOption::tun) {
        ClashConfig patch = _ref.settings().patchClashConfig.value();
        patch.tun.enable = on;
        _ref.settings().patchClashConfig.setValue(patch);
    } else {
        NetworkProps network = _ref.settings().networkSetting.value();
        network.systemProxy = on;
        _ref.settings().networkSetting.setValue(network);
    }
}

QCoro::Task<> SwitchCard::showOptions()
{
    const QString sheetTitle = title();
    const QuickOption option = _option;
    const QPointer<SwitchCard> self(this);
    ProviderContainer* ref = &_ref;
    auto shown = showSheet(this, [self, sheetTitle, option, ref](SheetType type) -> QWidget* {
        QList<QWidget*> rows = destinations().open(nullptr, QuickOptionRowsDestination { ref, option });
        if (rows.isEmpty() && self) {
            // The card's own switch as a settings row.
            SwitchCard* card = self;
            auto* item = new ListItem(sheetTitle, SwitchDelegate { card->isOn(), [self](bool on) {
                                                                      if (self)
                                                                          self->setOn(on);
                                                                  } });
            rows << item;
        }
        auto* body = generateListView(generateSection(rows, std::nullopt, true));
        return new AdaptiveSheetScaffold(type, sheetTitle, body);
    });
    co_await std::move(shown);
}

SwitchCard* makeTunButton(QWidget* parent)
{
    return new SwitchCard(appController().ref(), appController(), QuickOption::tun, parent);
}

SwitchCard* makeSystemProxyButton(QWidget* parent)
{
    return new SwitchCard(appController().ref(), appController(), QuickOption::systemProxy, parent);
}

// ---- traffic usage -----------------------------------------------------------------------

TrafficUsageCard::TrafficUsageCard(QWidget* parent)
    : TrafficUsageCard(appController().ref(), parent)
{ }

TrafficUsageCard::TrafficUsageCard(ProviderContainer& ref, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _chart(new DonutChart({}, nullptr, 300))
    , _legend(new QWidget)
    , _upValue(new QLabel)
    , _upUnit(new QLabel)
    , _downValue(new QLabel)
    , _downUnit(new QLabel)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(insets(0));
    column->setSpacing(0);

    auto* legendColumn = new QVBoxLayout(_legend);
    legendColumn->setContentsMargins(0, 0, 0, 0);
    legendColumn->setSpacing(4);
    legendColumn->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        auto* swatch = new Swatch;
        auto* label = new QLabel;
        _swatches << swatch;
        _legendLabels << label;
        line->addWidget(swatch, 0, Qt::AlignVCenter);
        line->addWidget(label, 1);
        legendColumn->addLayout(line);
    }
    legendColumn->addStretch(1);
    _chartRow = new ChartRow(_chart, _legend);
    column->addWidget(_chartRow, 1);

    const auto dataLine = [this](char32_t icon, QLabel* value, QLabel* unit) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* arrow = new IconView(icon, 14);
        _arrows << arrow;
        line->addWidget(arrow);
        line->addWidget(value, 1);
        line->addWidget(unit);
        return line;
    };
    column->addLayout(dataLine(Icons::arrowUpward, _upValue, _upUnit));
    column->addSpacing(6);
    column->addLayout(dataLine(Icons::arrowDownward, _downValue, _downUnit));

    auto* card = new CommonCard(body);
    card->setRadius(14);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    onLocaleChanged(this, [this, card] {
        card->setInfo(Info { l10n().trafficUsage(), Icons::dataUsage });
        _legendLabels[0]->setText(l10n().upload());
        _legendLabels[1]->setText(l10n().download());
        updateLegend();
    });
    connect(&theme(), &Theme::changed, this, &TrafficUsageCard::restyle);
    connect(&_ref.app().totalTraffic, &HolderBase::changed, this, &TrafficUsageCard::refresh);
    restyle();
}

void TrafficUsageCard::restyle()
{
    setFixedHeight(optionCardHeight(2));
    const QFont small = textTheme().bodySmall;
    for (QLabel* label : { _upValue, _downValue, _upUnit, _downUnit })
        label->setFont(small);
    const QColor unit = withOpacity(colorScheme().onSurface, 0.6);
    setTextColor(_upUnit, unit);
    setTextColor(_downUnit, unit);
    for (QLabel* label : std::as_const(_legendLabels))
        label->setFont(small);
    updateLegend();
    refresh();
}

void TrafficUsageCard::refresh()
{
    CommonTheme& common = theme().commonTheme();
    const QColor up = common.darken3PrimaryContainer();
    const QColor down = common.darken2SecondaryContainer();
    static_cast<Swatch*>(_swatches[0])->setColor(up);
    static_cast<Swatch*>(_swatches[1])->setColor(down);
    static_cast<IconView*>(_arrows[0])->setColor(up);
    static_cast<IconView*>(_arrows[1])->setColor(down);
    const Traffic total = _ref.app().totalTraffic.value();
    // One byte more on each side: zero totals still draw two equal halves.
    _chart->setData({ DonutChartData(total.up.toDouble() + 1, up), DonutChartData(total.down.toDouble() + 1, down) });
    const TrafficShow upShow = traffic(total.up.toDouble());
    const TrafficShow downShow = traffic(total.down.toDouble());
    _upValue->setText(upShow.value);
    _upUnit->setText(upShow.unit);
    _downValue->setText(downShow.value);
    _downUnit->setText(downShow.unit);
}

void TrafficUsageCard::updateLegend()
{
    const QFontMetrics metrics(textTheme().bodySmall);
    static_cast<ChartRow*>(_chartRow)->setLegendTextWidth(
        std::max(metrics.horizontalAdvance(l10n().upload()), metrics.horizontalAdvance(l10n().download())));
}

int TrafficUsageCard::legendRoom() const
{
    return static_cast<ChartRow*>(_chartRow)->legendRoom();
}

bool TrafficUsageCard::isLegendShown() const
{
    return _legend->isVisibleTo(this);
}

QString TrafficUsageCard::uploadText() const
{
    return _upValue->text() + _upUnit->text();
}

QString TrafficUsageCard::downloadText() const
{
    return _downValue->text() + _downUnit->text();
}

// ---- intranet IP -------------------------------------------------------------------------

IntranetIpCard::IntranetIpCard(QWidget* parent)
    : IntranetIpCard(appController().ref(), parent)
{ }

IntranetIpCard::IntranetIpCard(ProviderContainer& ref, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _box(new FadeThroughBox(nullptr, Qt::AlignCenter))
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(insets(0));
    column->addStretch(1);
    column->addWidget(_box);
    auto* card = new CommonCard(body);
    card->setRadius(14);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    setFixedHeight(optionCardHeight(1));

    onLocaleChanged(this, [this, card] {
        card->setInfo(Info { l10n().intranetIP(), Icons::devices });
        _shown.clear();
        refresh();
    });
    connect(&theme(), &Theme::changed, this, [this] {
        setFixedHeight(optionCardHeight(1));
        _shown.clear();
        refresh();
    });
    connect(&_ref.app().localIp, &HolderBase::changed, this, &IntranetIpCard::refresh);
    refresh();
}

QString IntranetIpCard::shownText() const
{
    return _shown;
}

void IntranetIpCard::refresh()
{
    const std::optional<QString> ip = _ref.app().localIp.value();
    const QFontMetrics metrics(textTheme().bodyMedium);
    _box->setFixedHeight(metrics.height() + 2);
    if (!ip) {
        if (!_shown.isEmpty() || _box->key() != u"loading"_s) {
            auto* loading = new CommonCircleLoading;
            loading->setFixedSize(metrics.height() - 2, metrics.height() - 2);
            _box->setChild(loading, u"loading"_s);
        }
        _shown.clear();
        return;
    }
    const QString text = ip->isEmpty() ? l10n().noNetwork() : *ip;
    if (text == _shown)
        return;
    _shown = text;
    // One line: a long address (IPv6) is cut with an ellipsis and offered whole as a tooltip.
    auto* label = new TooltipText(text);
    QFont font = textTheme().bodyMedium;
    font.setPixelSize(font.pixelSize() + 1);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, withOpacity(colorScheme().onSurface, 0.8));
    _box->setChild(label, text);
}

} // namespace karvo

#include "moc_quick_option_cards.cpp"
