#include "ui/pages/invite/commission_list.h"

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

int recordHeight()
{
    const int chip = qMax(17, QFontMetrics(scaledFont(textTheme().bodySmall, 12, QFont::Medium)).height() + 6);
    const int boxes = 7 + QFontMetrics(scaledFont(textTheme().bodySmall, 9)).height() + 2
        + QFontMetrics(scaledFont(textTheme().bodySmall, 13, QFont::Bold)).height() + 7;
    return 10 + chip + 8 + boxes + 10;
}

} // namespace

QString CommissionListModel::describe(const CommissionRecord& record) const
{
    return formatDateTime(record.createdAt) + u", "_s + formatMoney(record.orderAmount) + u", "_s
        + formatMoney(record.getAmount);
}

QSize CommissionRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool last = index.row() == index.model()->rowCount() - 1;
    return { option.rect.width(), recordHeight() + (last ? 0 : 8) };
}

void CommissionRecordDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CommissionRecord record = index.data(CommissionListModel::RecordRole).value<CommissionRecord>();
    const ColorScheme& s = colorScheme();
    const bool dark = theme().isDark();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box(option.rect.left(), option.rect.top(), option.rect.width(), recordHeight());
    QPainterPath path;
    path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(path, tints::recordFill(s));
    painter->setPen(QPen(withOpacity(s.outlineVariant, 0.6), 1));
    painter->drawPath(path);

    const QRect inner = box.adjusted(10, 10, -10, -10);
    // The date chip.
    const QFont dateFont = scaledFont(textTheme().bodySmall, 12, QFont::Medium);
    const QFontMetrics dateMetrics(dateFont);
    const QString date = formatDateTime(record.createdAt);
    const int chipHeight = qMax(17, dateMetrics.height() + 6);
    const QRect chip(inner.left(), inner.top(), 3 + 11 + 3 + 6 + dateMetrics.horizontalAdvance(date) + 10, chipHeight);
    QPainterPath chipPath;
    chipPath.addRoundedRect(QRectF(chip), chipHeight / 2.0, chipHeight / 2.0);
    painter->fillPath(chipPath, tinted(s.tertiaryContainer, tints::chipWash, dark));
    paintIcon(
        *painter, QRectF(chip.left() + 6, chip.center().y() - 5.5 + 1, 11, 11), Icons::schedule, s.onTertiaryContainer);
    painter->setFont(dateFont);
    painter->setPen(s.onTertiaryContainer);
    painter->drawText(chip.adjusted(6 + 11 + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, date);

    // Order amount and commission, side by side.
    const int top = chip.bottom() + 1 + 8;
    const int width = (inner.width() - 6) / 2;
    const QFont labelFont = scaledFont(textTheme().bodySmall, 9);
    const QFont valueFont = scaledFont(textTheme().bodySmall, 13, QFont::Bold);
    const int boxHeight = inner.bottom() + 1 - top;
    const struct
    {
        QString label;
        QString value;
        QColor fill;
        QColor ink;
    } parts[2] = {
        { l10n().orderAmount(), formatMoney(record.orderAmount), tinted(s.secondaryContainer, tints::panel, dark),
            dark ? s.onSecondaryContainer : s.secondary },
        { l10n().commissionAmount(), formatMoney(record.getAmount), tinted(s.primaryContainer, tints::panel, dark),
            dark ? s.onPrimaryContainer : s.primary },
    };
    for (int i = 0; i < 2; ++i) {
        const QRect part(inner.left() + i * (width + 6), top, width, boxHeight);
        QPainterPath partPath;
        partPath.addRoundedRect(QRectF(part), 7, 7);
        painter->fillPath(partPath, parts[i].fill);
        const QRect text = part.adjusted(8, 7, -8, -7);
        painter->setFont(labelFont);
        painter->setPen(withOpacity(parts[i].ink, 0.8));
        painter->drawText(QRect(text.left(), text.top(), text.width(), QFontMetrics(labelFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(labelFont).elidedText(parts[i].label, Qt::ElideRight, text.width()));
        painter->setFont(valueFont);
        painter->setPen(parts[i].ink);
        painter->drawText(QRect(text.left(), text.top() + QFontMetrics(labelFont).height() + 2, text.width(),
                              QFontMetrics(valueFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(valueFont).elidedText(parts[i].value, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

CommissionListView::CommissionListView(QWidget* parent)
    : CardListView(parent)
{
    setItemDelegate(new CommissionRecordDelegate(this));
}

} // namespace karvo

#include "moc_commission_list.cpp"
