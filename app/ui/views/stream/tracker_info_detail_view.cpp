#include "ui/views/stream/tracker_info_detail_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/date_time_ext.h"
#include "enum/enum.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "models/num_ext.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/sheets.h"

namespace karvo {

namespace {

QString amount(qint64 bytes)
{
    return trafficShowText(traffic(double(bytes)));
}

QString processText(const Metadata& metadata)
{
    return metadata.uid != 0 ? metadata.process + u'(' + QString::number(metadata.uid) + u')' : metadata.process;
}

QString ruleText(const TrackerInfo& info)
{
    return info.rulePayload.isEmpty() ? info.rule : info.rule + u'(' + info.rulePayload + u')';
}

QLabel* labelText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(textTheme().bodyLarge);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QWidget* detailRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(16);
    line->addWidget(labelText(label, row), 0, Qt::AlignTop);
    auto* text = new QLabel(value, row);
    text->setFont(textTheme().bodyLarge);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignRight | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setContextMenuPolicy(Qt::DefaultContextMenu);
    setTextColor(text, colorScheme().onSurfaceVariant);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(text, 1);
    return row;
}

} // namespace

QString trackerAddressText(const QString& ip, const QString& port)
{
    if (ip.isEmpty())
        return {};
    return port.isEmpty() ? ip : ip + u':' + port;
}

QList<QPair<QString, QString>> TrackerInfoDetailView::rows(const TrackerInfo& info)
{
    const AppLocalizations& t = l10n();
    const Metadata& m = info.metadata;
    QList<QPair<QString, QString>> out;
    const auto add = [&out](const QString& label, const QString& value, bool shown = true) {
        if (shown)
            out.append({ label, value });
    };
    add(t.creationTime(), showFull(info.start));
    const QString process = processText(m);
    add(t.process(), process, !process.isEmpty());
    add(t.networkType(), m.network);
    add(t.rule(), ruleText(info));
    add(t.host(), m.host, !m.host.isEmpty());
    const QString source = trackerAddressText(m.sourceIP, m.sourcePort);
    add(t.source(), source, !source.isEmpty());
    const QString destination = trackerAddressText(m.destinationIP, m.destinationPort);
    add(t.destination(), destination, !destination.isEmpty());
    add(t.upload(), amount(info.upload));
    add(t.download(), amount(info.download));
    add(t.destinationGeoIP(), m.destinationGeoIP.join(u' '), !m.destinationGeoIP.isEmpty());
    add(t.destinationIPASN(), m.destinationIPASN, !m.destinationIPASN.isEmpty());
    if (m.dnsMode) {
        const std::string_view name = enumValueName(*m.dnsMode);
        add(t.dnsMode(), QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    add(t.specialProxy(), m.specialProxy, !m.specialProxy.isEmpty());
    add(t.specialRules(), m.specialRules, !m.specialRules.isEmpty());
    add(t.remoteDestination(), m.remoteDestination, !m.remoteDestination.isEmpty());
    return out;
}

TrackerInfoDetailView::TrackerInfoDetailView(const TrackerInfo& info, QWidget* parent)
    : QScrollArea(parent)
    , _info(info)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(this);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    for (const auto& [label, value] : rows(info))
        column->addWidget(detailRow(label, value, content));

    // The proxy chain as chips; they only show the names here.
    auto* chains = new QWidget(content);
    auto* line = new QHBoxLayout(chains);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(20);
    line->addWidget(labelText(l10n().proxyChains(), chains), 0, Qt::AlignTop);
    auto* wrap = new QWidget(chains);
    auto* flow = new FlowLayout(wrap, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& name : info.chains) {
        auto* chip = new CommonChip(name, ChipType::action, {}, 0, wrap);
        chip->setFocusPolicy(Qt::NoFocus);
        flow->addWidget(chip);
    }
    wrap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->addStretch(1);
    line->addWidget(wrap, 0, Qt::AlignTop);
    column->addWidget(chains);
    column->addStretch(1);
    setWidget(content);
}

QCoro::Task<> showTrackerInfoDetail(const QWidget* context, TrackerInfo info, QString title)
{
    auto task = showExtend(context, [info, title](SheetType type) {
        return new AdaptiveSheetScaffold(type, title, new TrackerInfoDetailView(info));
    });
    co_await std::move(task);
}

} // namespace karvo

#include "moc_tracker_info_detail_view.cpp"
