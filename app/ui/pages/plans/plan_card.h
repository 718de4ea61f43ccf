#pragma once

// One plan of the plans tab: a header band with name and first price, the traffic and
// device limits, the description (feature list or rich text) and the buy button.

#include <functional>
#include <optional>

#include <QMargins>
#include <QWidget>

#include "service/account_records.h"

namespace karvo {

class BusyButton;
class ThemedLabel;

// `label` on the left taking the room, `value` right-aligned after it: the rows of the plan
// summary and of the order card.
QWidget* amountRow(ThemedLabel* label, ThemedLabel* value, std::optional<int> spacing = std::nullopt);

class PlanCard : public QWidget
{
    Q_OBJECT

public:
    PlanCard(const Plan& plan, bool narrow, std::function<void(qint64)> onBuy, QWidget* parent = nullptr);

    const Plan& plan() const { return _plan; }
    // Around the card, for its shadow: the card itself is the widget less these.
    static QMargins shadowRoom();
    void setLoading(bool loading);
    BusyButton* buyButton() const { return _buy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildContent(const Plan& plan, bool narrow);

    Plan _plan;
    BusyButton* _buy;
    std::function<void(qint64)> _onBuy;
};

} // namespace karvo
