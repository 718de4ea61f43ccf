#pragma once

// The invite page's tab card: the two tab buttons with the chosen one underlined, a divider,
// and under it the chosen tab at a fixed height.

#include <array>
#include <functional>

#include "ui/pages/invite/invite_look.h"

class QPushButton;
class QStackedWidget;

namespace karvo {

class InviteTabCard : public InviteCard
{
    Q_OBJECT

public:
    // `codes` and `records` are the two tabs; `onChosen` hears a tab button's press.
    InviteTabCard(QWidget* codes, QWidget* records, int current, std::function<void(int index)> onChosen,
        QWidget* parent = nullptr);

    void setCurrent(int index);
    int current() const { return _current; }

private:
    std::array<QPushButton*, 2> _buttons {};
    std::array<SurfaceBox*, 2> _underline {};
    QStackedWidget* _tabs;
    int _current = 0;
};

} // namespace karvo
