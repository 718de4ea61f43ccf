#include "ui/pages/login/auth_field.h"

#include "ui/theme/fixed_colors.h"

namespace karvo {

namespace {

FieldLook authLook(bool filled)
{
    FieldLook look;
    look.padding = QMargins(filled ? 20 : 14, 0, 6, 0);
    look.spacing = 10;
    look.minimumHeight = filled ? 58 : 56;
    look.radius = filled ? 16 : 12;
    if (filled) {
        look.fill = colorRole(&ColorScheme::surfaceContainerHighest);
        look.idleBorder = fixedColor(fixedColors::blackAt(0));
        look.borderless = true;
    } else {
        // Material grey 500 at 5 %.
        const QColor grey = withOpacity(fixedColors::grey, 0.05);
        look.fill = fixedColor(grey);
    }
    return look;
}

} // namespace

AuthField::AuthField(char32_t icon, QWidget* parent)
    : TextField({}, 1, 1, parent)
{
    setLook(authLook(false));
    setLeadingIcon(icon);
    setClearsErrorOnEdit(true);
    setLabelAbove(true);
}

void AuthField::setFilled(bool filled)
{
    setLook(authLook(filled));
}

} // namespace karvo

#include "moc_auth_field.cpp"
