#include "ui/views/stream/tracker_info_item.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "common/clock.h"
#include "common/date_time_ext.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

constexpr double trackerPadH = 16;
constexpr double trackerPadV = 4;
// The trailing button is its bare 24-pixel glyph: no padding, no minimum size.
constexpr double trailingSize = 24;

double trackerLineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

} // namespace

QString trackerSourceText(const TrackerInfo& info)
{
    const QString traffic = trafficDesc(Traffic { info.upload, info.download });
    const QString process = progressText(info);
    return process.isEmpty() ? traffic : process + QStringLiteral(" · ") + traffic;
}

TrackerInfoItem::TrackerInfoItem(
    const StreamListModel<TrackerInfo>* model, std::function<void(const QString&)> onKeyword, QObject* parent)
    : CardRowDelegate(parent)
    , _model(model)
    , _onKeyword(std::move(onKeyword))
    , _clock(&Clock::system())
{ }

double TrackerInfoItem::subTitleHeight()
{
    return trackerLineHeight(textTheme().bodySmall) + 20;
}

int TrackerInfoItem::rowHeight()
{
    const TextTheme& t = textTheme();
    return int(std::ceil(trackerPadV + trackerLineHeight(t.bodyLarge) + 6 + trackerLineHeight(t.bodyMedium) + 8
        + subTitleHeight() + trackerPadV));
}

QSize TrackerInfoItem::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return { option.rect.width() > 0 ? option.rect.width() : 320, rowHeight() };
}

TrackerInfoItem::Layout TrackerInfoItem::layout(const TrackerInfo& info, const QRect& rect) const
{
    const TextTheme& t = textTheme();
    Layout out;
    const double left = rect.left() + trackerPadH;
    const double right = rect.right() + 1 - trackerPadH;
    double y = rect.top() + trackerPadV;

    const double firstLine = trackerLineHeight(t.bodyLarge);
    const QString age = lastUpdateTimeDesc(info.start, *_clock);
    const double ageWidth = QFontMetricsF(t.bodySmall).horizontalAdvance(age) + 1;
    out.age = QRectF(right - ageWidth, y, ageWidth, firstLine);
    out.desc = QRectF(left, y, std::max(0.0, out.age.left() - 8 - left), firstLine);
    y += firstLine + 6;

    const double secondLine = trackerLineHeight(t.bodyMedium);
    out.source = QRectF(left, y, right - left, secondLine);
    y += secondLine + 8;

    const double box = subTitleHeight();
    double chipsRight = right;
    if (_trailing.icon) {
        out.trailing = QRectF(right - trailingSize, y + (box - trailingSize) / 2, trailingSize, trailingSize);
        chipsRight = out.trailing.left() - 8;
    }
    const double chipHeight = std::min(box, trackerLineHeight(t.bodySmall) + 12);
    out.chipArea = QRectF(left, y, std::max(0.0, chipsRight - left), box);
    double content = 0;
    layoutScrolledRowChips(info.chains, t.bodySmall, QPointF(), chipHeight, 0, &content);
    out.chipsMaxOffset = std::max(0.0, content - out.chipArea.width());
    const double offset = std::clamp(_chipOffsets.value(info.id), 0.0, out.chipsMaxOffset);
    out.chips = layoutScrolledRowChips(
        info.chains, t.bodySmall, QPointF(left, y + (box - chipHeight) / 2), chipHeight, offset, nullptr);
    return out;
}

void TrackerInfoItem::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return;
    const RowState state = rowState(option, index);
    const FlatRow row(*painter, option.rect, state, index.row() + 1 >= _model->rowCount());
    const TrackerInfo& info = _model->item(index.row());
    const ColorScheme& s = colorScheme();
    const TextTheme& t = textTheme();
    const Layout l = layout(info, option.rect);
    painter->setFont(t.bodyLarge);
    painter->setPen(s.onSurface);
    painter->drawText(l.desc, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(t.bodyLarge).elidedText(trackerDesc(info), Qt::ElideRight, l.desc.width()));
    painter->setFont(t.bodySmall);
    painter->setPen(ColorExtension::opacity60(s.onSurface));
    painter->drawText(l.age, Qt::AlignRight | Qt::AlignVCenter, lastUpdateTimeDesc(info.start, *_clock));

    painter->setFont(t.bodyMedium);
    painter->setPen(s.onSurfaceVariant);
    painter->drawText(l.source, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(t.bodyMedium).elidedText(trackerSourceText(info), Qt::ElideRight, l.source.width()));

    const QPoint cursor = state.pointer;
    const bool overChips = l.chipArea.contains(cursor);
    painter->save();
    painter->setClipRect(l.chipArea, Qt::IntersectClip);
    for (const RowChip& chip : l.chips) {
        if (chip.rect.intersects(l.chipArea))
            paintRowChip(*painter, chip, t.bodySmall, s.onSurfaceVariant, overChips && chip.rect.contains(cursor));
    }
    painter->restore();

    if (_trailing.icon) {
        QPainterPath circle;
        circle.addEllipse(QRectF(l.trailing));
        paintStateLayer(*painter, circle, s.onSurfaceVariant, { .hovered = l.trailing.contains(cursor) });
        paintIcon(*painter, l.trailing, _trailing.icon, s.onSurfaceVariant);
    }
}

bool TrackerInfoItem::press(const QModelIndex& index, const QRect& rect, QPoint pos) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return false;
    const TrackerInfo info = _model->item(index.row());
    const Layout l = layout(info, rect);
    if (_trailing.icon && l.trailing.contains(pos)) {
        if (_trailing.onPressed)
            _trailing.onPressed(info);
        return true;
    }
    const int chip = l.chipArea.contains(pos) ? rowChipAt(l.chips, pos) : -1;
    if (chip >= 0) {
        if (_onKeyword)
            _onKeyword(l.chips.at(chip).label);
        return true;
    }
    return false;
}

bool TrackerInfoItem::scrollChips(const QModelIndex& index, const QRect& rect, QPoint pos, double delta)
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return false;
    const TrackerInfo& info = _model->item(index.row());
    const Layout l = layout(info, rect);
    if (!l.chipArea.contains(pos) || l.chipsMaxOffset <= 0)
        return false;
    const double offset = std::clamp(_chipOffsets.value(info.id) + delta, 0.0, l.chipsMaxOffset);
    if (offset <= 0)
        _chipOffsets.remove(info.id);
    else
        _chipOffsets.insert(info.id, offset);
    return true;
}

} // namespace karvo

#include "moc_tracker_info_item.cpp"
