#pragma once

// Paints one proxy card of a group grid: the name (one or two lines), its type or description,
// the latency in its four states (a test button, a spinner, milliseconds, "Timeout") and, in
// groups whose choice the core computes, the mark on the proxy the user fixed. Selected and
// hovered cards take the card colours of the theme.

#include <optional>

#include <QColor>
#include <QString>

#include "enum/enum.h"
#include "ui/views/proxies/proxies_layout.h"
#include "ui/widgets/card_row_delegate.h"

namespace karvo {

struct TextTheme;

// One-line heights of the theme's body-medium, body-small and label-small fonts.
LineHeights lineHeightsOf(const TextTheme& text);
// The card height for the current theme.
double currentItemHeight(ProxyCardType type);

// The colour of a measured latency: red for none, green below 600 ms, amber from 600 ms.
QColor delayColor(int delay);
// "120 ms", or "Timeout" for a failed test.
QString delayText(int delay);

class ProxyCardDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    explicit ProxyCardDelegate(QObject* parent = nullptr);

    void setCardType(ProxyCardType type) { _type = type; }
    ProxyCardType cardType() const { return _type; }
    // Where the spinner is in its cycle, 0 to 1; the view advances it while a test runs.

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a card of that rectangle shows its latency or test button; a press there tests.
    QRectF delayRect(const QRectF& card, const QModelIndex& index) const;
    // Where it shows its second line: the description, or the type on the smaller cards.
    QRectF secondLineRect(const QRectF& card, const QModelIndex& index) const;

    // The smaller cards cut a long type and offer it whole on hover.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The parts of a card: its latency (which tests) and the rest (which selects).
    enum Zone
    {
        cardZone = 1,
        delayZone,
    };
    int hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const override;

private:
    struct Layout;
    Layout layoutOf(const QRectF& card, const QModelIndex& index) const;

    ProxyCardType _type = ProxyCardType::expand;
};

} // namespace karvo
