#pragma once

// The decorated field of the account pages, the one text field in the forms' look: a rounded
// outline (12) on a faint grey fill, the primary colour 2 pixels wide while focused, a leading
// icon, an optional eye button or other trailing control, and the check's message under it,
// which goes as soon as the user edits. The label sits above the field in the wide layout and
// in the outline in the narrow one.

#include "ui/widgets/text_field.h"

namespace karvo {

class AuthField : public TextField
{
    Q_OBJECT

public:
    explicit AuthField(char32_t icon, QWidget* parent = nullptr);

    QLineEdit* edit() const { return lineEdit(); }
    // A filled field with 16 corners and no outline until focused (the change-password form).
    void setFilled(bool filled);
};

} // namespace karvo
