#pragma once

// The colour-scheme swatch of the theme settings and its theme wrapper. `PrimaryColorBox` shows
// its child under the scheme a seed colour generates (none: the system colour), with the current
// brightness and scheme variant; `ColorSchemeBox` is a square card showing that scheme's primary,
// secondary and tertiary colours.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include "ui/theme/color_scheme.h"

namespace karvo {

// The scheme of `primaryColor` (none: the system colour) for the current theme's brightness and
// variant, without the stored theme settings' own colour and without pure black.
ColorScheme schemeForPrimaryColor(const std::optional<QColor>& primaryColor);

class PrimaryColorBox : public QWidget
{
    Q_OBJECT

public:
    explicit PrimaryColorBox(std::optional<QColor> primaryColor, QWidget* child = nullptr, QWidget* parent = nullptr);

    const std::optional<QColor>& primaryColor() const { return _primaryColor; }
    void setPrimaryColor(std::optional<QColor> primaryColor);
    const ColorScheme& scheme() const { return _scheme; }

Q_SIGNALS:
    void schemeChanged();

private:
    void rebuild();

    std::optional<QColor> _primaryColor;
    ColorScheme _scheme;
};

class ColorSchemeBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ColorSchemeBox(std::optional<QColor> primaryColor, bool isSelected = false,
        std::function<void()> onPressed = {}, QWidget* parent = nullptr);

    const std::optional<QColor>& primaryColor() const { return _primaryColor; }
    void setPrimaryColor(std::optional<QColor> primaryColor);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    const ColorScheme& scheme() const { return _scheme; }

    QSize sizeHint() const override { return { 88, 88 }; }
    QSize minimumSizeHint() const override { return { 88, 88 }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void describe();
    void rebuild();

    std::optional<QColor> _primaryColor;
    bool _selected = false;
    ColorScheme _scheme;
};

} // namespace karvo
