#include "ui/pages/tickets/traffic_detail_page.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

QFont styled(QFont font, std::optional<double> px, QFont::Weight weight)
{
    if (px)
        font.setPixelSize(qMax(1, qRound(*px * theme().textScale())));
    font.setWeight(weight);
    return font;
}

int trafficHeaderHeight()
{
    return 10 + qMax(18, QFontMetrics(styled(textTheme().titleMedium, std::nullopt, QFont::DemiBold)).height()) + 10;
}

int statsHeight()
{
    const int top = qMax(18, QFontMetrics(styled(textTheme().bodySmall, 12, QFont::Normal)).height());
    const int value = QFontMetrics(styled(textTheme().titleMedium, 15, QFont::DemiBold)).height();
    return 16 + qMax(50, top + 8 + value) + 16;
}

} // namespace

QString TrafficLogModel::describe(const TrafficLog& log) const
{
    return formatDate(log.recordAt) + u", "_s + formatBytes(log.u + log.d);
}

QSize TrafficLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool first = index.row() == 0;
    const bool last = index.row() == index.model()->rowCount() - 1;
    return { option.rect.width(), (first ? 16 : 0) + trafficHeaderHeight() + statsHeight() + (last ? 16 : 12) };
}

void TrafficLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TrafficLog log = index.data(TrafficLogModel::LogRole).value<TrafficLog>();
    const ColorScheme& s = colorScheme();
    const bool dark = theme().isDark();
    const int top = option.rect.top() + (index.row() == 0 ? 16 : 0);
    const QRect card(option.rect.left() + 16, top, option.rect.width() - 32, trafficHeaderHeight() + statsHeight());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect header(card.left(), card.top(), card.width(), trafficHeaderHeight());
    CardLook cardLook = tonalCardLook(s);
    cardLook.header = QRectF(header);
    cardLook.headerFill = tinted(s.primaryContainer, tints::containerWash, dark);
    paintCard(*painter, QRectF(card), cardLook);

    // Header: date and rate badge.
    const QRect inner = header.adjusted(16, 10, -16, -10);
    paintIcon(*painter, QRectF(inner.left(), inner.center().y() - 9 + 1, 18, 18), Icons::schedulePeriod,
        s.onPrimaryContainer);
    const QFont badgeFont = styled(textTheme().bodySmall, std::nullopt, QFont::DemiBold);
    const QString rate = l10n().magnification() + u":"_s + log.serverRate + u"x"_s;
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(rate) + 20;
    const int badgeHeight = QFontMetrics(badgeFont).height() + 8;
    const QRect badge(inner.right() - badgeWidth + 1, inner.center().y() - badgeHeight / 2, badgeWidth, badgeHeight);
    QPainterPath badgePath;
    badgePath.addRoundedRect(QRectF(badge), 12, 12);
    painter->fillPath(badgePath, withOpacity(s.primary, 0.15));
    painter->setFont(badgeFont);
    painter->setPen(s.onPrimaryContainer);
    painter->drawText(badge, Qt::AlignCenter, rate);
    painter->setFont(styled(textTheme().titleMedium, std::nullopt, QFont::DemiBold));
    const QRect date(inner.left() + 26, inner.top(), badge.left() - 8 - (inner.left() + 26), inner.height());
    painter->drawText(date, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(formatDate(log.recordAt), Qt::ElideRight, date.width()));

    // Upload, download, total.
    const QRect stats = QRect(card.left(), header.bottom() + 1, card.width(), statsHeight()).adjusted(16, 16, -16, -16);
    const int column = (stats.width() - 2) / 3;
    const struct
    {
        char32_t icon;
        QString label;
        qint64 bytes;
        QColor color;
    } items[3] = {
        { Icons::upload, l10n().upload(), log.u, s.primary },
        { Icons::downloadTraffic, l10n().download(), log.d, s.secondary },
        { Icons::dataUsageTotal, l10n().total(), log.u + log.d, s.tertiary },
    };
    const QFont labelFont = styled(textTheme().bodySmall, 12, QFont::Normal);
    const QFont valueFont = styled(textTheme().titleMedium, 15, QFont::DemiBold);
    const int labelHeight = qMax(18, QFontMetrics(labelFont).height());
    const int contentHeight = labelHeight + 8 + QFontMetrics(valueFont).height();
    const int contentTop = stats.top() + (stats.height() - contentHeight) / 2;
    for (int i = 0; i < 3; ++i) {
        const QRect cell(stats.left() + i * (column + 1), stats.top(), column, stats.height());
        if (i > 0)
            painter->fillRect(QRect(cell.left() - 1, stats.center().y() - 25, 1, 50), s.surfaceContainerHighest);
        const QFontMetrics labelMetrics(labelFont);
        const QString label = labelMetrics.elidedText(items[i].label, Qt::ElideRight, cell.width() - 30);
        const int rowWidth = 18 + 6 + labelMetrics.horizontalAdvance(label);
        const int left = cell.left() + (cell.width() - rowWidth) / 2;
        paintIcon(
            *painter, QRectF(left, contentTop + (labelHeight - 18) / 2.0 + 1, 18, 18), items[i].icon, items[i].color);
        painter->setFont(labelFont);
        painter->setPen(s.onSurfaceVariant);
        painter->drawText(QRect(left + 24, contentTop, rowWidth, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter->setFont(valueFont);
        painter->setPen(items[i].color);
        painter->drawText(
            QRect(cell.left(), contentTop + labelHeight + 8, cell.width(), QFontMetrics(valueFont).height()),
            Qt::AlignCenter, formatBytes(items[i].bytes));
    }
    painter->restore();
}

TrafficDetailPage::TrafficDetailPage(QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _state(new LoadStateView)
    , _model(new TrafficLogModel(this))
    , _list(new CardListView)
{
    setObjectName(u"trafficDetailPage"_s);
    _list->setModel(_model);
    _list->setItemDelegate(new TrafficLogDelegate(_list));
    _state->setDataWidget(_list);
    // Only the list pulls: the empty face reloads through the app bar's refresh.
    attachPullToRefresh(_list, [this] { return fetchTrafficLogs(); });
    _state->setOnRetry([this] { runDetached(fetchTrafficLogs(), u"traffic"_s); });
    // The mark, the failure text and Retry, with more room above the button.
    _state->setErrorTitleShown(false);
    _state->setRetryGap(24);
    _state->setErrorLook(64, fontRole(&TextTheme::bodyLarge));
    _state->setEmptyLook({ .iconSize = 64,
        .iconColor = colorRole(&ColorScheme::onSurfaceVariant, 0.5),
        .titleFont = fontRole(&TextTheme::bodyLarge),
        .titleColor = colorRole(&ColorScheme::onSurfaceVariant),
        .detailColor = colorRole(&ColorScheme::onSurfaceVariant) });
    _loader->bind(_state, [this] { return _trafficLogs.isEmpty(); });

    _refresh = new RefreshAction(_loader, [this] { runDetached(handleRefresh(), u"traffic"_s); });
    _refresh->button()->setObjectName(u"trafficRefresh"_s);
    _refresh->setSpinnerRole(&ColorScheme::primary);
    auto* scaffold = new CommonScaffold(QString(), _state, { _refresh });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    onLocaleChanged(this, [this, scaffold] {
        const AppLocalizations& l = l10n();
        scaffold->setTitle(l.trafficDetail());
        _state->setEmpty(l.noTrafficRecord(), Icons::dataUsageTotal);
        _list->viewport()->update();
    });
    runDetached(fetchTrafficLogs(), u"traffic"_s);
}

bool TrafficDetailPage::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> TrafficDetailPage::errorMessage() const
{
    return _loader->error();
}

QCoro::Task<> TrafficDetailPage::fetchTrafficLogs()
{
    co_await _loader->load(apiService().fetchTrafficLogs(), [this](QList<TrafficLog> logs) {
        _trafficLogs = std::move(logs);
        _model->setLogs(_trafficLogs);
    });
}

QCoro::Task<> TrafficDetailPage::handleRefresh()
{
    co_await _loader->refresh([this] { return fetchTrafficLogs(); });
}

} // namespace karvo

#include "moc_traffic_detail_page.cpp"
