#pragma once

// The outlined text field: a floating label in the border, an optional unit after the text,
// and the validator's message under it.

#include <functional>
#include <optional>

#include <QWidget>

#include <QColor>
#include <QRectF>
#include <QString>

class QLabel;
class QLayout;
class QLineEdit;
class QPainter;
class QPlainTextEdit;

namespace karvo {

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
};
void paintFieldOutline(QPainter& painter, const FieldOutline& outline);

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
    void setSuffix(const QString& suffix);
    void setValidator(Validator validator);
    // Validate after every edit once the user has typed (the on-user-interaction mode).
    void setAutovalidate(bool autovalidate) { _autovalidate = autovalidate; }
    void setObscured(bool obscured);

    // Runs the validator and shows its message; true when valid.
    bool validate();
    std::optional<QString> errorText() const { return _error; }
    QWidget* editor() const;

Q_SIGNALS:
    void textEdited(const QString& text);
    // Enter was pressed.
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void nameEditor();
    void fitLines();
    void showError(std::optional<QString> error);

    QLineEdit* _line = nullptr;
    QPlainTextEdit* _area = nullptr;
    QLabel* _suffix;
    QLabel* _message;
    QString _label;
    Validator _validator;
    std::optional<QString> _error;
    int _minLines;
    int _maxLines;
    bool _autovalidate = false;
    bool _interacted = false;
};

// A column that holds `widget` centred on the 48-high outline of a one-line field placed beside
// it in a row (the outline starts 8 below the field's top, the floating label's room). Add it to
// the row with the field aligned to the top.
QLayout* besideFieldOutline(QWidget* widget);

} // namespace karvo
