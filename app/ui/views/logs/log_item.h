#pragma once

// A log line in the list: its text (addresses and suspicious host names masked) coloured by
// level, a chip with the level name that filters by level, and the time. Painted by this
// delegate; the rows are as tall as their text.

#include <functional>
#include <optional>

#include <QColor>
#include <QHash>

#include "models/core_data.h"
#include "ui/views/stream/row_chips.h"
#include "ui/widgets/card_row_delegate.h"

namespace karvo {

template <typename T> class StreamListModel;

// The colour of a level; none for info (the text's own colour).
std::optional<QColor> logLevelColor(LogLevel level);
QString logLevelName(LogLevel level);

class LogItem : public CardRowDelegate
{
    Q_OBJECT

public:
    LogItem(
        const StreamListModel<Log>* model, std::function<void(const QString&)> onKeyword, QObject* parent = nullptr);

    // The text as shown: masked. Cached, since every shown line is measured and painted.
    QString shownText(const Log& log) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool press(const QModelIndex& index, const QRect& rect, QPoint pos) const;

    struct Layout
    {
        QRectF text;
        RowChip chip;
        QRectF time;
    };
    Layout layout(const Log& log, const QRect& rect) const;

    // Long lines are cut after this many lines in the list; the detail shows all.
    static constexpr int maxLines = 12;

private:
    double textHeight(const QString& text, double width) const;
    void dropCachesIfStale(double width) const;

    const StreamListModel<Log>* _model;
    std::function<void(const QString&)> _onKeyword;
    mutable QHash<QString, QString> _masked;
    mutable QHash<QString, double> _heights;
    mutable double _cachedWidth = -1;
    mutable QFont _cachedFont;
};

} // namespace karvo
