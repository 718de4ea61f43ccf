#pragma once

// Small themed building blocks of the service pages: labels and boxes that take their font
// and colours from the theme by role (so they follow light/dark and text-scale changes on
// their own), and a button that can show a spinner in place of its label.

#include <functional>
#include <optional>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "ui/theme/theme.h"

namespace karvo {

class CircularProgressIndicator;

using ColorRole = std::function<QColor(const ColorScheme&)>;
using FontRole = std::function<QFont(const TextTheme&)>;

// A font of the text theme, optionally with a weight and a pixel size of its own.
FontRole fontRole(QFont TextTheme::*base, std::optional<QFont::Weight> weight = std::nullopt,
    std::optional<double> pixelSize = std::nullopt);
// A colour role of the scheme, optionally at an opacity.
ColorRole colorRole(QColor ColorScheme::*role, double opacity = 1.0);
inline ColorRole fixedColor(QColor color)
{
    return [color](const ColorScheme&) { return color; };
}

// Colours a widget's text (its palette's WindowText and Text) with a colour of the theme.
// The colour follows theme changes, and comes back after the application style sheet
// re-polishes the widget or the widget moves to another parent: both put back the palette
// the widget had when it was first polished.
void setTextColor(QWidget* widget, ColorRole color);
// Sets a property the theme's style sheet picks rules by (`variant`, `narrow` ...) and
// repolishes the widget when it changed, so the new rules take.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);
inline void setTextColor(QWidget* widget, const QColor& color)
{
    setTextColor(widget, fixedColor(color));
}

// A label styled by role; restyles itself when the theme changes.
class ThemedLabel : public QLabel
{
    Q_OBJECT

public:
    ThemedLabel(const QString& text, FontRole font, ColorRole color, QWidget* parent = nullptr);
    void setFontRole(FontRole font);
    void setColorRole(ColorRole color);
    void setStrikeOut(bool strike);
    // Elides to one line instead of wrapping; the full text becomes the tooltip when cut.
    void setElided(bool elided);
    QString fullText() const { return _full; }
    void setFullText(const QString& text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void applyElision();

    FontRole _font;
    ColorRole _color;
    bool _strike = false;
    bool _elided = false;
    QString _full;
};

// A rounded box painted by role (fill and border), holding whatever layout it is given.
class SurfaceBox : public QWidget
{
    Q_OBJECT

public:
    explicit SurfaceBox(ColorRole fill, double radius = 12, QWidget* parent = nullptr);
    void setFill(ColorRole fill);
    void setBorder(ColorRole color, double width = 1);
    void setCornerRadii(double top, double bottom);
    // A two-colour diagonal gradient (top-left to bottom-right) in place of the fill.
    void setGradient(ColorRole from, ColorRole to);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole _fill;
    ColorRole _border;
    ColorRole _gradientFrom, _gradientTo;
    double _borderWidth = 0;
    double _top, _bottom;
};

// A push button that shows a spinner instead of its label while busy (and is disabled then).
class BusyButton : public QPushButton
{
    Q_OBJECT

public:
    BusyButton(const QString& text, const QString& variant, std::function<void()> onPressed, char32_t icon = 0,
        QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    void setLabel(const QString& text);
    QString label() const { return _label; }
    void setSpinnerSize(int size);
    // The glyph before the label (0: none).
    void setGlyph(char32_t icon);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();
    void refresh();

    QString _label;
    char32_t _icon;
    bool _busy = false;
    bool _enabledWhenIdle = true;
    CircularProgressIndicator* _spinner;
};

// A widget whose children sit in a vertical column with the given margins and spacing.
QWidget* columnOf(QList<QWidget*> children, int spacing = 0, QMargins margins = {}, QWidget* parent = nullptr);
// Lays `children` out in a row inside `box` (replacing nothing; the box must have no layout).
QWidget* rowOf(QList<QWidget*> children, int spacing = 0, QMargins margins = {}, QWidget* parent = nullptr);
// A fixed empty space of `height` (vertical) for columns.
QWidget* vspace(int height);
QWidget* hspace(int width);

// Whether a width counts as narrow on the service pages (600 or less).
inline bool isNarrowWidth(int width)
{
    return width <= 600;
}

} // namespace karvo
