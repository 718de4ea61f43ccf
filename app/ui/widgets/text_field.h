#pragma once

// The one text field: a line edit (or a growing text area) in an outline, its label set into
// the outline or shown above it, an optional leading icon, unit, eye button and trailing
// control, and the validator's message under it. The account pages' forms use it in their own
// look (AuthField); everything else in the default outlined look.

#include <functional>
#include <optional>

#include <QWidget>

#include <QColor>
#include <QMargins>
#include <QRectF>
#include <QString>

#include "ui/widgets/page_widgets.h"

class QLabel;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPainter;
class QPlainTextEdit;

namespace karvo {

class IconButton;
class IconView;

// The border of an outlined field, with the floating label set into a notch of its top edge;
// shared by every outlined field so that they all look and react alike.
struct FieldOutline
{
    // Where the border runs, on half pixels.
    QRectF frame;
    // Empty: no notch.
    QString label;
    double radius = 4;
    // Drawn inside the border; invalid: none.
    QColor fill;
    // The border while neither focused nor in error (the outline colour; clear for a filled field).
    QColor idleBorder;
    bool focused = false;
    bool error = false;
    bool enabled = true;
    // No line in any state (focus and errors show in the label and the message).
    bool borderless = false;
};
void paintFieldOutline(QPainter& painter, const FieldOutline& outline);

// How a field's outline is laid out and filled; the defaults are the outlined field's.
struct FieldLook
{
    // Inside the outline, and between the parts there (icon, text, unit, controls).
    QMargins padding { 16, 12, 12, 12 };
    int spacing = 8;
    int minimumHeight = 0;
    double radius = 4;
    // Inside the outline; none: no fill.
    ColorRole fill;
    // The border while neither focused nor in error.
    ColorRole idleBorder = colorRole(&ColorScheme::outline);
    // No border line at all, focused or in error.
    bool borderless = false;
};

class TextField : public QWidget
{
    Q_OBJECT

public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    // One line with `maxLines` 1; otherwise the field grows from `minLines` to `maxLines`.
    explicit TextField(const QString& text = {}, int minLines = 1, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    void setHint(const QString& hint);
    // Label above the outline instead of in it.
    void setLabelAbove(bool above);
    void setLook(FieldLook look);
    const FieldLook& look() const { return _look; }
    void setLeadingIcon(char32_t codePoint);
    void setSuffix(const QString& suffix);
    // A control at the end of the field (a send button, a domain picker).
    void setTrailing(QWidget* widget);
    void setValidator(Validator validator);
    // Validate after every edit once the user has typed (the on-user-interaction mode).
    void setAutovalidate(bool autovalidate) { _autovalidate = autovalidate; }
    // Let an edit take the message away (the user is putting it right).
    void setClearsErrorOnEdit(bool clears) { _clearsErrorOnEdit = clears; }
    void setObscured(bool obscured);
    bool isObscured() const { return _obscured; }
    // Hides the text behind dots, with an eye button in the primary colour that shows it.
    void setObscurable();
    // The eye's glyph: by default the crossed eye while the text is hidden (what a press
    // undoes); with `showsState` the open eye while hidden and the crossed one while shown.
    void setEyeShowsState(bool showsState);
    char32_t eyeCodePoint() const;

    // Runs the validator and shows its message; true when valid.
    bool validate();
    std::optional<QString> errorText() const { return _error; }
    void clearError();
    QWidget* editor() const;
    // The line edit of a one-line field; none for a text area.
    QLineEdit* lineEdit() const { return _line; }

Q_SIGNALS:
    void textEdited(const QString& text);
    // Enter was pressed.
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void nameEditor();
    void fitLines();
    void showError(std::optional<QString> error);
    void edited();

    QLabel* _above;
    QWidget* _box;
    QHBoxLayout* _row;
    IconView* _icon = nullptr;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _area = nullptr;
    IconButton* _eye = nullptr;
    QLabel* _suffix;
    QWidget* _trailingHolder = nullptr;
    QLabel* _message;
    QString _label;
    FieldLook _look;
    Validator _validator;
    std::optional<QString> _error;
    int _minLines;
    int _maxLines;
    bool _eyeShowsState = false;
    bool _labelAbove = false;
    bool _autovalidate = false;
    bool _clearsErrorOnEdit = false;
    bool _interacted = false;
    bool _obscured = false;
};

// A column that holds `widget` centred on the 48-high outline of a one-line field placed beside
// it in a row (the outline starts 8 below the field's top, the floating label's room). Add it to
// the row with the field aligned to the top.
QLayout* besideFieldOutline(QWidget* widget);

} // namespace karvo
