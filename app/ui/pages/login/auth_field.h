#pragma once

// The decorated field of the account pages: a rounded outline (12) on a faint grey fill, the
// primary colour 2 pixels wide while focused, a leading icon, an optional eye button or other
// trailing control, and the check's message under it. The label sits above the field in the
// wide layout and in the outline in the narrow one.

#include <functional>
#include <optional>

#include <QWidget>

class QLabel;
class QLineEdit;

namespace karvo {

class IconButton;
class IconView;

class AuthField : public QWidget
{
    Q_OBJECT

public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    AuthField(char32_t icon, QWidget* parent = nullptr);

    QLineEdit* edit() const { return _edit; }
    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    void setHint(const QString& hint);
    // Label above the field (wide) or in its outline (narrow).
    void setLabelAbove(bool above);
    // Hides the text behind dots, with an eye button in the primary colour that shows it.
    void setObscurable();
    bool isObscured() const { return _obscured; }
    void setObscured(bool obscured);
    // A control at the end of the field (a send button, a domain picker).
    void setTrailing(QWidget* widget);
    void setValidator(Validator validator) { _validator = std::move(validator); }
    // A filled field with 16 corners and no outline until focused (the change-password form).
    void setFilled(bool filled);
    // Runs the check and shows its message; true when valid.
    bool validate();
    std::optional<QString> errorText() const { return _error; }
    void clearError();

Q_SIGNALS:
    void textEdited(const QString& text);
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QRectF frameRect() const;

    QLabel* _above;
    QWidget* _box;
    IconView* _icon;
    QLineEdit* _edit;
    QWidget* _trailingHolder;
    IconButton* _eye = nullptr;
    QLabel* _message;
    QString _label;
    bool _labelAbove = true;
    bool _obscured = false;
    bool _filled = false;
    Validator _validator;
    std::optional<QString> _error;
};

} // namespace karvo
