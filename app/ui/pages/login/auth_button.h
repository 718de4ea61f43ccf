#pragma once

// The buttons of the account pages: the wide primary action button with its busy states, and
// the frosted corner box that holds the small white controls over the page's backdrop.

#include <functional>
#include <optional>

#include <QColor>
#include <QPushButton>

namespace karvo {

class CircularProgressIndicator;

class AuthButton : public QPushButton
{
    Q_OBJECT

public:
    enum class State
    {
        action, // label and icon, enabled
        loading, // a spinner, disabled
        loadingConfig, // a small spinner and the busy label, disabled
    };
    enum class Look
    {
        filled, // primary fill, 12 corners
        gradient, // primary sweeping to a bluer primary, 16 corners, coloured glow
    };

    AuthButton(char32_t icon, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return _label; }
    void setBusyLabel(const QString& label);
    // The icon before the label instead of after it.
    void setIconFirst(bool first);
    void setLook(Look look);
    void setState(State state);
    State state() const { return _state; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinners();

    char32_t _icon;
    QString _label;
    QString _busyLabel;
    bool _iconFirst = false;
    Look _look = Look::filled;
    State _state = State::action;
    CircularProgressIndicator* _spinner;
    CircularProgressIndicator* _smallSpinner;
};

// A frosted rounded box (white at 20 %, 12 corners, a light shadow) around a corner control.
class CornerBox : public QWidget
{
    Q_OBJECT

public:
    explicit CornerBox(QWidget* child, QWidget* parent = nullptr);
    // A tinted box instead (the retry button: primary at 80 %).
    void setFill(QColor fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> _fill;
};

// The frosted back button at the top left of the registration and reset pages.
QWidget* makeBackButton(std::function<void()> onPressed);

// Material grey 600 on light pages; the theme's quieter text colour on dark ones.
QColor subtitleColour();

} // namespace karvo
