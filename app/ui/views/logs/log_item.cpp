#include "ui/views/logs/log_item.h"

#include <cmath>

#include <QAbstractItemView>
#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include "common/sensitive_filter.h"
#include "enum/enum_table.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/widgets/card_painter.h"

namespace karvo {

namespace {

constexpr double padH = 16;
constexpr double padV = 4;
constexpr double subtitleGap = 16;
constexpr int cacheLimit = 4000;

double chipHeight()
{
    return QFontMetricsF(textTheme().labelMedium).height() + 12;
}

// Lays the text out in lines of `width`, breaking at words where it can and anywhere where it
// must (long addresses have no blanks); at most `maxLines` lines, the last one elided.
struct Wrapped
{
    QList<QString> lines;
    double lineHeight = 0;
};

Wrapped wrapLines(const QString& text, const QFont& font, double width, int maxLines)
{
    Wrapped out;
    const QFontMetricsF fm(font);
    out.lineHeight = fm.height();
    QString prepared = text;
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.lines.size() == maxLines - 1) {
            out.lines.append(fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        out.lines.append(prepared.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
    }
    layout.endLayout();
    if (out.lines.isEmpty())
        out.lines.append(QString());
    return out;
}

} // namespace

std::optional<QColor> logLevelColor(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return fixedColors::grey400;
    case LogLevel::info:
        return std::nullopt;
    case LogLevel::warning:
        return ColorExtension::darken(fixedColors::orangeAccent200, 10);
    case LogLevel::error:
        return fixedColors::redAccent200;
    case LogLevel::silent:
        return fixedColors::grey700;
    }
    return std::nullopt;
}

QString logLevelName(LogLevel level)
{
    const std::string_view name = enumValueName(level);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

LogItem::LogItem(const StreamListModel<Log>* model, std::function<void(const QString&)> onKeyword, QObject* parent)
    : CardRowDelegate(parent)
    , _model(model)
    , _onKeyword(std::move(onKeyword))
{ }

QString LogItem::shownText(const Log& log) const
{
    const auto found = _masked.constFind(log.payload);
    if (found != _masked.cend())
        return *found;
    if (_masked.size() > cacheLimit)
        _masked.clear();
    const QString masked = filterSensitiveDomains(log.payload);
    _masked.insert(log.payload, masked);
    return masked;
}

void LogItem::dropCachesIfStale(double width) const
{
    const QFont& font = textTheme().bodyLarge;
    if (width != _cachedWidth || font != _cachedFont || _heights.size() > cacheLimit) {
        _heights.clear();
        _cachedWidth = width;
        _cachedFont = font;
    }
}

double LogItem::textHeight(const QString& text, double width) const
{
    dropCachesIfStale(width);
    const auto found = _heights.constFind(text);
    if (found != _heights.cend())
        return *found;
    const Wrapped w = wrapLines(text, textTheme().bodyLarge, width, maxLines);
    const double height = w.lines.size() * w.lineHeight;
    _heights.insert(text, height);
    return height;
}

LogItem::Layout LogItem::layout(const Log& log, const QRect& rect) const
{
    const TextTheme& t = textTheme();
    Layout out;
    const double left = rect.left() + padH;
    const double right = rect.right() + 1 - padH;
    const double width = std::max(40.0, right - left);
    const double height = textHeight(shownText(log), width);
    out.text = QRectF(left, rect.top() + padV, width, height);
    const double y = out.text.bottom() + subtitleGap;
    const double chip = chipHeight();
    const QString level = logLevelName(log.logLevel);
    const QList<RowChip> chips = layoutRowChips({ level }, t.labelMedium, QPointF(left, y), chip, right);
    out.chip = chips.value(0, RowChip { level, QRectF(left, y, 0, chip) });
    const double timeWidth = QFontMetricsF(t.bodySmall).horizontalAdvance(log.dateTime) + 1;
    out.time = QRectF(right - timeWidth, y, timeWidth, chip);
    return out;
}

QSize LogItem::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return {};
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    if (width <= 0)
        width = 320;
    const double text = textHeight(shownText(_model->item(index.row())), std::max(40.0, width - 2 * padH));
    return { width, int(std::ceil(padV + text + subtitleGap + chipHeight() + padV + 4)) };
}

void LogItem::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return;
    const RowState state = rowState(option, index);
    const FlatRow row(*painter, option.rect, state, index.row() + 1 >= _model->rowCount());
    const Log& log = _model->item(index.row());
    const ColorScheme& s = colorScheme();
    const TextTheme& t = textTheme();
    const Layout l = layout(log, option.rect);
    const Wrapped lines = wrapLines(shownText(log), t.bodyLarge, l.text.width(), maxLines);
    painter->setFont(t.bodyLarge);
    painter->setPen(logLevelColor(log.logLevel).value_or(s.onSurface));
    double y = l.text.top();
    for (const QString& line : lines.lines) {
        painter->drawText(
            QRectF(l.text.left(), y, l.text.width(), lines.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lines.lineHeight;
    }

    const QPoint cursor = state.pointer;
    paintRowChip(*painter, l.chip, t.labelMedium, s.onSurfaceVariant, l.chip.rect.contains(cursor));
    painter->setFont(t.bodySmall);
    painter->setPen(ColorExtension::opacity80(s.onSurface));
    painter->drawText(l.time, Qt::AlignRight | Qt::AlignVCenter, log.dateTime);
}

bool LogItem::press(const QModelIndex& index, const QRect& rect, QPoint pos) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return false;
    const Log log = _model->item(index.row());
    const Layout l = layout(log, rect);
    if (!l.chip.rect.contains(pos))
        return false;
    if (_onKeyword)
        _onKeyword(l.chip.label);
    return true;
}

} // namespace karvo

#include "moc_log_item.cpp"
