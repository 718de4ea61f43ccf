#pragma once

// The account page's user card: e-mail (maskable), plan, expiry pill, traffic with its bar,
// devices, reset day and the one action button.

#include <functional>

#include <QAbstractButton>
#include <QWidget>

#include "ui/pages/profile/account_page_model.h"

class QLabel;

namespace karvo {

class IconButton;
class Tween;
class UsageBar;
struct ColorScheme;
class IconView;

// A small round badge with an icon on a tinted disc.
class IconBadge : public QWidget
{
    Q_OBJECT

public:
    IconBadge(char32_t codePoint, int glyphSize, int inset, QWidget* parent = nullptr);
    void setColors(const QColor& glyph, const QColor& disc, bool glow);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _codePoint;
    int _glyphSize;
    int _inset;
    QColor _glyph;
    QColor _disc;
    bool _glow = false;
};

// A text on a rounded tinted background (the expiry pill).
class Pill : public QWidget
{
    Q_OBJECT

public:
    explicit Pill(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    void setColors(const QColor& text, const QColor& fill, bool glow);
    QColor textColor() const { return _textColor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QColor _textColor;
    QColor _fill;
    bool _glow = false;
};

// A full-width filled button that shrinks a little while pressed.
class PressScaleButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PressScaleButton(QWidget* parent = nullptr);
    void setIconCodePoint(char32_t codePoint);
    char32_t iconCodePoint() const { return _icon; }
    void setColors(const QColor& background, const QColor& foreground, const QColor& shadow);
    QColor background() const { return _background; }
    double scale() const { return _scale; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateTo(double target);

    char32_t _icon = 0;
    QColor _background;
    QColor _foreground;
    QColor _shadow;
    double _scale = 1.0;
    Tween* _press;
};

class UserCard : public QWidget
{
    Q_OBJECT

public:
    explicit UserCard(QWidget* parent = nullptr);

    void setModel(const UserCardModel& model);
    const UserCardModel& model() const { return _model; }
    void setShowFullEmail(bool show);
    bool showFullEmail() const { return _showFullEmail; }

    // Pressed with the action the card shows.
    void setOnAction(std::function<void(AccountAction)> onAction) { _onAction = std::move(onAction); }

    QLabel* emailLabel() const { return _email; }
    QLabel* trafficLabel() const { return _traffic; }
    Pill* expiryPill() const { return _pill; }
    UsageBar* usageBar() const { return _bar; }
    PressScaleButton* actionButton() const { return _action; }
    QWidget* trafficBox() const { return _trafficBox; }
    QWidget* devicesRow() const { return _devicesRow; }
    QWidget* resetRow() const { return _resetRow; }
    QLabel* devicesLabel() const { return _devices; }
    QLabel* resetLabel() const { return _reset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void refresh();

    UserCardModel _model;
    bool _showFullEmail = true;
    std::function<void(AccountAction)> _onAction;

    IconBadge* _personBadge;
    QLabel* _email;
    IconButton* _eye;
    IconBadge* _planBadge;
    QLabel* _plan;
    IconView* _expiryIcon;
    QLabel* _expiryLabel;
    Pill* _pill;
    QWidget* _trafficBox;
    IconView* _usedIcon;
    QLabel* _usedLabel;
    QLabel* _traffic;
    UsageBar* _bar;
    QWidget* _devicesRow;
    QWidget* _devicesDivider;
    IconView* _devicesIcon;
    QLabel* _devicesTitle;
    QLabel* _devices;
    QWidget* _resetRow;
    IconBadge* _resetBadge;
    QLabel* _reset;
    PressScaleButton* _action;
};

// The colour of the traffic figures and of the bar for a fill level.
QColor usageTextColor(UsageLevel level, const ColorScheme& scheme);
QColor usageBarColor(UsageLevel level, const ColorScheme& scheme);

} // namespace karvo
