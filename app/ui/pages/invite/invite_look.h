#pragma once

// The look the parts of the invite page share: its cards, round badges, card headers, tinted
// tiles, the round buttons of a code item, and a tap on a whole item.

#include <functional>

#include <QColor>
#include <QString>

#include "ui/theme/color_scheme.h"
#include "ui/widgets/page_widgets.h"

class QWidget;

namespace karvo {

class IconButton;

// A card of the page: white (light) or the surface (dark), hairline border.
class InviteCard : public SurfaceBox
{
    Q_OBJECT

public:
    explicit InviteCard(QWidget* parent = nullptr);
};

// A round badge tinted with `ink`, holding a glyph of `size`.
QWidget* inviteBadge(char32_t icon, int size, ColorRole ink);

// A card's header: a primary badge and the bold title.
QWidget* inviteCardHeader(char32_t icon, const QString& title, double px);

// A tinted statistic or balance tile: badge, label (`labelPx` high), value (the value label
// named `name`).
QWidget* inviteTile(char32_t icon, const QString& label, const QString& value, QColor ColorScheme::*role,
    const QString& name, double labelPx = 11);

// A press and release of the primary button on `target` (or on a child that leaves the press
// to it, such as a label) runs `onTap`; buttons inside keep their own presses.
void onInviteItemTap(QWidget* target, std::function<void()> onTap);

// A round icon button of a code item.
IconButton* inviteRoundAction(
    char32_t icon, const QString& tooltip, QColor ColorScheme::*role, std::function<void()> onPressed);

} // namespace karvo
