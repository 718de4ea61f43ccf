#pragma once

// Icon buttons from the icon table, the expand chevron, the grey-out mask and the input
// blocker, and the compact button themes of page actions.

#include <functional>
#include <optional>

#include <QColor>
#include <QPushButton>
#include <QToolButton>

namespace karvo {

class AnimationController;
class IconView;

// A round icon button whose glyph follows the theme; `color` none means onSurfaceVariant, or
// onSecondaryContainer on the tonal fill of the "tonal" variant (the `variant` property).
class IconButton : public QToolButton
{
    Q_OBJECT

public:
    IconButton(char32_t codePoint, const QString& tooltip = {}, std::function<void()> onPressed = {},
        QWidget* parent = nullptr);

    void setCodePoint(char32_t codePoint);
    char32_t codePoint() const { return _codePoint; }
    void setColor(std::optional<QColor> color);
    // A size set here is the button's own and wins over the compact theme's.
    void setGlyphSize(int size);
    // A size from a theme around the button: it applies unless the button has its own.
    void setThemeGlyphSize(int size);
    int glyphSize() const { return _glyphSize; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    char32_t _codePoint;
    QString _nameFromToolTip;
    std::optional<QColor> _color;
    int _glyphSize = 24;
    bool _ownGlyphSize = false;
};

// A text button of the given Material kind: "filled", "tonal", "outlined", "text", "error".
QPushButton* makeButton(const QString& text, const QString& variant = QStringLiteral("text"),
    std::function<void()> onPressed = {}, char32_t icon = 0);

// The compact themes of page actions, for `subtree` itself and every button inside it: filled
// and tonal buttons with 8 of side padding and 32 of height; icon buttons with 4 of padding
// around 20-pixel (scaled) glyphs, unless the button set its own glyph size.
void applyMinFilledButtonTheme(QWidget* subtree);
void applyMinIconButtonTheme(QWidget* subtree);

// The expand chevron; it turns half a circle when `expanded` changes, and back from wherever
// it stands when the change is undone half-way.
class CommonExpandIcon : public QWidget
{
    Q_OBJECT

public:
    explicit CommonExpandIcon(bool expanded = false, int size = 24, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool expanded() const { return _expanded; }
    void setColor(std::optional<QColor> color);
    // The chevron's turn in degrees: 0 pointing down, 180 up.
    double rotation() const;
    AnimationController* animation() const { return _turn; }

private:
    IconView* _icon;
    AnimationController* _turn;
    bool _expanded;
};

// Draws its child greyed and lighter while `status` is true; the child keeps its state.
class DisabledMask : public QWidget
{
    Q_OBJECT

public:
    explicit DisabledMask(QWidget* child, bool status = false, QWidget* parent = nullptr);
    void setStatus(bool status);
    bool status() const { return _status; }

private:
    QWidget* _child;
    bool _status = false;
};

// The grey of the mask for one pixel: each of red, green and blue becomes
// 0.2126 R + 0.7152 G + 0.0722 B + 30, alpha unchanged.
QRgb disabledMaskPixel(QRgb pixel);

// Lets pointer input reach its child only while active.
class ActivateBox : public QWidget
{
    Q_OBJECT

public:
    explicit ActivateBox(QWidget* child, bool active = true, QWidget* parent = nullptr);
    void setActive(bool active);
    bool active() const { return _active; }

private:
    QWidget* _child;
    bool _active = true;
};

} // namespace karvo
