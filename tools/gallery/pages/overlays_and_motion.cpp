// Sheets, popups, the container transform, the input pages, the reorder grid, the grid layout,
// the donut chart and the transitions; each staged at a moment worth seeing.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/task.h"
#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/input_pages.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/super_grid.h"
#include "ui/widgets/transitions.h"

using namespace karvo;

namespace {

QLabel* text(const QString& value, const QFont& font, QColor ColorScheme::*role = &ColorScheme::onSurface)
{
    auto* label = new QLabel(value);
    const auto restyle = [label, font, role] {
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colorScheme().*role);
        label->setPalette(palette);
    };
    restyle();
    QObject::connect(&theme(), &Theme::changed, label, restyle);
    return label;
}

// A dashboard-like tile: an icon and a label over a figure.
QWidget* demoTile(char32_t icon, const QString& label, const QString& figure)
{
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* iconView = new IconView(icon, 20);
    header->addWidget(iconView);
    auto* name = text(label, textTheme().titleSmall, &ColorScheme::onSurfaceVariant);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(name, 1);
    column->addLayout(header);
    column->addWidget(text(figure, textTheme().titleLarge));
    column->addStretch(1);
    return tile;
}

QWidget* settingsBackdrop()
{
    const AppLocalizations& t = l10n();
    auto* lan = new ListItem(t.allowLan(), SwitchDelegate { true, [](bool) {} });
    auto* ipv6 = new ListItem(t.overrideDns(), SwitchDelegate { false, [](bool) {} });
    auto* mode = new ListItem(t.outboundMode());
    mode->setSubtitleText(t.rule());
    return new BaseScaffold(t.settings(), generateListView(generateSection({ lan, ipv6, mode }, t.settings(), true)));
}

QWidget* sheetBody()
{
    const AppLocalizations& t = l10n();
    QList<QWidget*> rows;
    rows << new ListItem(t.systemProxy(), SwitchDelegate { true, [](bool) {} });
    rows << new ListItem(t.tun(), SwitchDelegate { false, [](bool) {} });
    rows << new ListItem(t.allowLan(), SwitchDelegate { true, [](bool) {} });
    auto* dns = new ListItem(t.dnsMode());
    dns->setSubtitleText(QStringLiteral("fake-ip"));
    rows << dns;
    return generateListView(generateSection(rows, std::nullopt));
}

// Opens without animation, so the screenshot shows where the sheet comes to rest.
template <typename Show> void openSettled(Show show)
{
    const double before = AnimationController::timeDilation();
    AnimationController::setTimeDilation(0);
    show();
    AnimationController::setTimeDilation(before);
}

const bool sheet = gallery::add(
    QStringLiteral("60-sheet"), QStringLiteral("Adaptive sheet"), settingsBackdrop, [](QWidget* page) {
        openSettled([page] {
            runDetached(showSheet(page,
                            [](SheetType type) { return new AdaptiveSheetScaffold(type, l10n().tun(), sheetBody()); }),
                QStringLiteral("gallery sheet"));
        });
    });

QStringList dnsServers()
{
    return { QStringLiteral("https://doh.pub/dns-query"), QStringLiteral("https://dns.alidns.com/dns-query"),
        QStringLiteral("tls://223.5.5.5:853"), QStringLiteral("system://"), QStringLiteral("114.114.114.114") };
}

const bool extend
    = gallery::add(QStringLiteral("61-extend"), QStringLiteral("Side sheet page"), settingsBackdrop, [](QWidget* page) {
          openSettled([page] {
              installSheetPresenter();
              ExtendProps props;
              props.maxWidth = 450;
              runDetached(
                  showExtend(
                      page, [](SheetType) { return new ListInputPage(l10n().nameserver(), dnsServers()); }, props),
                  QStringLiteral("gallery extend"));
          });
      });

QList<PopupMenuItemData> editorMenu()
{
    const AppLocalizations& t = l10n();
    PopupMenuItemData yaml { QStringLiteral("YAML"), [] {}, std::nullopt, false, {} };
    PopupMenuItemData json { QStringLiteral("JSON"), [] {}, std::nullopt, false, {} };
    PopupMenuItemData js { QStringLiteral("JavaScript"), {}, std::nullopt, false, {} };
    return {
        { t.copy(), [] {}, Icons::edit, false, {} },
        { t.language(), {}, Icons::settings, false, { yaml, json, js } },
        { t.delete_(), {}, Icons::delete_, false, {} },
    };
}

QWidget* popupPage()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 8, 16, 16);
    auto* box = new CommonPopupBox(
        [](CommonPopupBox::Open open) {
            return static_cast<QWidget*>(new IconButton(Icons::moreVert, l10n().more(), [open] { open({}); }));
        },
        [] { return new CommonPopupMenu(editorMenu()); });
    box->setObjectName(QStringLiteral("popupBox"));
    column->addWidget(box, 0, Qt::AlignRight);
    column->addStretch(1);
    return new BaseScaffold(QStringLiteral("config.yaml"), holder);
}

CommonPopupBox* popupBoxOf(QWidget* page)
{
    return page->findChild<CommonPopupBox*>(QStringLiteral("popupBox"));
}

const bool popup = gallery::add(QStringLiteral("62-popup"), QStringLiteral("Popup menu"), popupPage, [](QWidget* page) {
    openSettled([page] { runDetached(popupBoxOf(page)->open({}), QStringLiteral("gallery popup")); });
});

const bool popupSub
    = gallery::add(QStringLiteral("63-popup-sub"), QStringLiteral("Popup sub-menu"), popupPage, [](QWidget* page) {
          openSettled([page] {
              CommonPopupBox* box = popupBoxOf(page);
              runDetached(box->open({}), QStringLiteral("gallery popup"));
              for (QAbstractButton* button : box->popup()->findChildren<QAbstractButton*>()) {
                  if (button->text() == l10n().language())
                      button->click();
              }
          });
      });

QWidget* containerRows()
{
    const AppLocalizations& t = l10n();
    QList<QWidget*> rows;
    const auto row = [](const QString& title, const QString& subtitle, std::function<QWidget*()> page) {
        auto* container = new OpenContainer(
            [title, subtitle](OpenContainer::OpenAction open) {
                auto* item = new ListItem(title);
                item->setSubtitleText(subtitle);
                item->setOnTap(open);
                return static_cast<QWidget*>(item);
            },
            [page](OpenContainer::CloseAction) { return page(); });
        return static_cast<QWidget*>(container);
    };
    rows << row(t.nameserver(), dnsServers().join(QStringLiteral(", ")),
        [] { return new ListInputPage(l10n().nameserver(), dnsServers()); });
    rows << row(t.fallback(), QStringLiteral("tls://8.8.4.4, tls://1.1.1.1"), [] {
        return new ListInputPage(
            l10n().fallback(), { QStringLiteral("tls://8.8.4.4"), QStringLiteral("tls://1.1.1.1") });
    });
    rows << row(t.fakeipFilter(), QStringLiteral("*.lan, localhost.ptlogin2.qq.com"),
        [] { return new ListInputPage(l10n().fakeipFilter(), {}); });
    return new BaseScaffold(t.dnsMode(), generateListView(generateSection(rows, t.nameserver(), true)));
}

// The container transform part-way: the row grown into a box that the page fades into.
const bool container = gallery::add(
    QStringLiteral("64-container"), QStringLiteral("Container transform"), containerRows, [](QWidget* page) {
        auto* first = page->findChild<OpenContainer*>();
        runDetached(first->openContainer(), QStringLiteral("open"));
        if (AnimationController* animation = first->animation()) {
            animation->setElapsed(60);
            animation->stop();
        }
    });

const bool containerOpen = gallery::add(
    QStringLiteral("65-container-open"), QStringLiteral("Container open"), containerRows, [](QWidget* page) {
        const QList<OpenContainer*> rows = page->findChildren<OpenContainer*>();
        OpenContainer* last = rows.last();
        runDetached(last->openContainer(), QStringLiteral("open"));
        if (AnimationController* animation = last->animation())
            animation->finish();
    });

const bool mapInput = gallery::add(QStringLiteral("66-map-input"), QStringLiteral("Map input page"), [] {
    auto* page = new MapInputPage(l10n().nameserverPolicy(),
        { { QStringLiteral("+.google.com"), QStringLiteral("https://dns.google/dns-query") },
            { QStringLiteral("geosite:cn"), QStringLiteral("https://doh.pub/dns-query, 223.5.5.5") },
            { QStringLiteral("+.apple.com"), QStringLiteral("system://") },
            { QStringLiteral("+.lan"), QStringLiteral("192.168.1.1") } },
        {}, {});
    page->toggleSelected(QStringLiteral("geosite:cn"));
    page->toggleSelected(QStringLiteral("+.lan"));
    return static_cast<QWidget*>(page);
});

std::vector<SuperGridItem> dashboardTiles()
{
    const AppLocalizations& t = l10n();
    QWidget* speed = demoTile(Icons::speed, t.speedStatistics(), QStringLiteral("↑ 1.2 MB/s  ↓ 8.4 MB/s"));
    speed->setMinimumHeight(200);
    QWidget* traffic = demoTile(Icons::dataUsage, t.trafficUsage(), QStringLiteral("36.4 GB"));
    traffic->setMinimumHeight(140);
    // On eight columns (narrow) or sixteen (wide): the speed card is a whole or half row.
    return {
        { GridItem { 8, std::nullopt }, speed, 0 },
        { GridItem { 4, std::nullopt }, demoTile(Icons::altRoute, t.outboundMode(), t.rule()), 1 },
        { GridItem { 4, std::nullopt }, demoTile(Icons::wifi, t.networkDetection(), QStringLiteral("HK 32 ms")), 2 },
        { GridItem { 4, std::nullopt }, traffic, 3 },
        { GridItem { 4, std::nullopt }, demoTile(Icons::devicesLocal, t.intranetIP(), QStringLiteral("192.168.1.24")),
            4 },
        { GridItem { 4, std::nullopt }, demoTile(Icons::info, t.coreInfo(), QStringLiteral("1.19.2")), 5 },
    };
}

QWidget* gridPage()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    auto* grid = new SuperGrid(dashboardTiles(), windowMetrics().isMobile() ? 8 : 16, 16, 16, [] {});
    grid->setObjectName(QStringLiteral("superGrid"));
    column->addWidget(grid);
    column->addStretch(1);
    scroll->setWidget(holder);
    return new BaseScaffold(l10n().dashboard(), scroll);
}

// Mid-drag: the first tile picked up and hovered over the third long enough for the others to
// make room.
const bool reorder
    = gallery::add(QStringLiteral("67-reorder-grid"), QStringLiteral("Reorder grid"), gridPage, [](QWidget* page) {
          auto* grid = page->findChild<SuperGrid*>(QStringLiteral("superGrid"));
          QWidget* cell = grid->cellAt(1);
          const QPoint from = cell->rect().center();
          const QPoint over = cell->mapFrom(grid, grid->shownRect(3).center().toPoint() + QPoint(30, 20));
          auto send = [](QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
              QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
              QApplication::sendEvent(target, &event);
          };
          send(cell, QEvent::MouseButtonPress, from, Qt::LeftButton);
          send(cell, QEvent::MouseMove, from + QPoint(6, 4), Qt::LeftButton);
          send(cell, QEvent::MouseMove, over, Qt::LeftButton);
          // The others make room after the hover delay; show where they come to rest.
          auto* shift = grid->transformController();
          auto* once = new QObject(grid);
          QObject::connect(shift, &AnimationController::statusChanged, once, [shift, once] {
              gallery::after(0, shift, [shift] { shift->finish(); });
              once->deleteLater();
          });
      });

QWidget* donutRow()
{
    const ColorScheme& s = colorScheme();
    auto* row = new QWidget;
    // Charts wrap onto more rows in a narrow window.
    auto* layout = new Grid(windowMetrics().isMobile() ? 3 : 6, 16, 16, row);
    const auto chart = [layout](std::vector<DonutChartData> data, const QString& caption) {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setSpacing(8);
        auto* donut = new DonutChart(std::move(data));
        donut->setFixedSize(96, 96);
        column->addWidget(donut, 0, Qt::AlignHCenter);
        QLabel* label = text(caption, textTheme().labelMedium, &ColorScheme::onSurfaceVariant);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
        layout->addWidget(cell, GridItem {});
        return donut;
    };
    chart({ { 1.2e6, s.primary }, { 8.4e6, s.tertiary } }, l10n().trafficUsage());
    chart({ { 1, s.primary }, { 1, s.tertiary } }, QStringLiteral("1 : 1"));
    chart({ { 0, s.primary }, { 3e9, s.tertiary } }, QStringLiteral("0 : 3 GB"));
    chart({ { 5, s.primary }, { 50, s.secondary }, { 500, s.tertiary } }, QStringLiteral("5 : 50 : 500"));
    DonutChart* moving = chart({ { 10, s.primary }, { 10, s.tertiary } }, QStringLiteral("→ 10 : 10⁴"));
    moving->setObjectName(QStringLiteral("movingDonut"));
    return row;
}

QWidget* gridLayoutDemo()
{
    auto* host = new QWidget;
    auto* grid = new Grid(8, 8, 8, host);
    const ColorScheme& s = colorScheme();
    const auto block = [](QColor color, const QString& label) {
        QLabel* caption = text(label, textTheme().labelLarge);
        caption->setAlignment(Qt::AlignCenter);
        auto* card = new CommonCard(caption);
        card->setType(CommonCardType::filled);
        Q_UNUSED(color);
        return card;
    };
    grid->addWidget(block(s.primaryContainer, QStringLiteral("4 × 2")), GridItem { 4, 2 });
    grid->addWidget(block(s.secondaryContainer, QStringLiteral("4 × 1")), GridItem { 4, 1 });
    grid->addWidget(block(s.tertiaryContainer, QStringLiteral("2 × 1")), GridItem { 2, 1 });
    grid->addWidget(block(s.tertiaryContainer, QStringLiteral("2 × 1")), GridItem { 2, 1 });
    grid->addWidget(block(s.secondaryContainer, QStringLiteral("8 × 1")), GridItem { 8, 1 });
    return host;
}

const bool charts = gallery::add(
    QStringLiteral("68-grid-donut"), QStringLiteral("Grid and donut chart"),
    [] {
        return gallery::scrollPage({ gallery::section(QStringLiteral("DonutChart"), donutRow()),
            gallery::section(QStringLiteral("Grid"), gridLayoutDemo()) });
    },
    [](QWidget* page) {
        // Half-way through a change of three orders of magnitude.
        auto* donut = page->findChild<DonutChart*>(QStringLiteral("movingDonut"));
        const ColorScheme& s = colorScheme();
        donut->setData({ { 10, s.primary }, { 1e4, s.tertiary } });
        donut->animation()->setElapsed(150);
        donut->animation()->stop();
    });

// A star of a fixed point count, as the loading indicator draws it at that moment.
class StarFrame : public QWidget
{
public:
    explicit StarFrame(double points)
        : _points(points)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorScheme().primary);
        painter.drawPath(morphingStarPath(QRectF(rect()), _points));
    }

private:
    double _points;
};

QWidget* switcherDemo(AnimatedSwitcher* box, const QStringList& states)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    box->setFixedSize(160, 48);
    box->setChild(text(states.first(), textTheme().titleMedium), states.first());
    auto* next = makeButton(l10n().edit(), QStringLiteral("tonal"));
    auto index = std::make_shared<int>(0);
    QObject::connect(next, &QPushButton::clicked, box, [box, states, index] {
        *index = (*index + 1) % int(states.size());
        box->setChild(text(states[*index], textTheme().titleMedium), states[*index]);
    });
    row->addWidget(box);
    row->addWidget(next);
    row->addStretch(1);
    return holder;
}

QWidget* transitionsPage()
{
    const AppLocalizations& t = l10n();
    auto* stars = new QWidget;
    auto* starRow = new QHBoxLayout(stars);
    starRow->setContentsMargins(0, 0, 0, 0);
    starRow->setSpacing(16);
    auto* loading = new CommonCircleLoading;
    loading->setFixedSize(40, 40);
    starRow->addWidget(loading);
    for (double points : { 3.0, 4.5, 6.0, 7.5, 9.0 })
        starRow->addWidget(new StarFrame(points));
    starRow->addStretch(1);

    auto* first = new QWidget;
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->addWidget(text(t.rule(), textTheme().bodyLarge));
    auto* second = new QWidget;
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->addWidget(text(t.global(), textTheme().bodyLarge));
    secondColumn->addWidget(text(t.direct(), textTheme().bodyLarge));
    auto* slide = new AnimatedCrossSlide(first, second, CrossSlideState::showFirst, {});
    slide->setObjectName(QStringLiteral("crossSlide"));
    auto* slideRow = new QWidget;
    auto* slideLayout = new QHBoxLayout(slideRow);
    slideLayout->setContentsMargins(0, 0, 0, 0);
    auto* toggle = makeButton(t.more(), QStringLiteral("tonal"), [slide] {
        slide->setState(
            slide->state() == CrossSlideState::showFirst ? CrossSlideState::showSecond : CrossSlideState::showFirst);
    });
    slideLayout->addWidget(slide);
    slideLayout->addWidget(toggle, 0, Qt::AlignTop);
    slideLayout->addStretch(1);

    auto* pressCard = new CommonCard(demoTile(Icons::dataUsage, t.trafficUsage(), QStringLiteral("36.4 GB")));
    pressCard->setFixedSize(220, 96);
    auto* press = new EffectGestureDetector(pressCard, [] {});
    press->setObjectName(QStringLiteral("press"));
    auto* pressRow = new QWidget;
    auto* pressLayout = new QHBoxLayout(pressRow);
    pressLayout->setContentsMargins(0, 0, 0, 0);
    pressLayout->addWidget(press);
    pressLayout->addStretch(1);

    auto* enter = new FadeScaleEnterBox(demoTile(Icons::devicesLocal, t.intranetIP(), QStringLiteral("192.168.1.24")));

    return gallery::scrollPage({
        gallery::section(QStringLiteral("CommonCircleLoading"), stars),
        gallery::section(
            QStringLiteral("FadeThroughBox"), switcherDemo(new FadeThroughBox, { t.rule(), t.global(), t.direct() })),
        gallery::section(QStringLiteral("FadeScaleBox"),
            switcherDemo(new FadeScaleBox, { QStringLiteral("32 ms"), QStringLiteral("128 ms"), t.tun() })),
        gallery::section(QStringLiteral("FadeRotationScaleBox"),
            switcherDemo(new FadeRotationScaleBox, { QStringLiteral("▶"), QStringLiteral("■") })),
        gallery::section(QStringLiteral("AnimatedCrossSlide"), slideRow),
        gallery::section(QStringLiteral("EffectGestureDetector"), pressRow),
        gallery::section(QStringLiteral("FadeScaleEnterBox"), enter),
    });
}

const bool transitions
    = gallery::add(QStringLiteral("69-transitions"), QStringLiteral("Transitions"), transitionsPage, [](QWidget* page) {
          // End states: the second child slid in, the pressed card held at 95 %.
          page->findChild<AnimatedCrossSlide*>(QStringLiteral("crossSlide"))->setState(CrossSlideState::showSecond);
          // The held card at the 95 % a long press shrinks it to.
          auto* press = page->findChild<EffectGestureDetector*>(QStringLiteral("press"));
          if (auto* effect = qobject_cast<TransformEffect*>(press->graphicsEffect()))
              effect->setScale(0.95);
      });

} // namespace
