#pragma once

// The one theme of the interface: the colour scheme generated from the theme settings, the
// text theme, the text scale, and their application to Qt as a palette plus one style sheet.
// Widgets read colours and fonts from `theme()`. Applying a new theme re-polishes every widget,
// which repaints it, so a widget that paints from the scheme needs no connection to `changed`;
// text takes its colour through setTextColor (ui/widgets/page_widgets.h), never a style sheet.

#include <memory>
#include <optional>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include "models/config.h"
#include "models/view_state.h"
#include "ui/theme/color_scheme.h"
#include "ui/widgets/color_ext.h"

namespace karvo {

// The Material type scale as fonts, sized in logical pixels and already scaled.
struct TextTheme
{
    QFont displayLarge, displayMedium, displaySmall;
    QFont headlineLarge, headlineMedium, headlineSmall;
    QFont titleLarge, titleMedium, titleSmall;
    QFont bodyLarge, bodyMedium, bodySmall;
    QFont labelLarge, labelMedium, labelSmall;

    bool operator==(const TextTheme&) const = default;
};

// The font families for text in a locale ("zh_CN", "ja", …): Noto Sans first, then the Noto
// CJK face that suits the language, then the colour emoji font.
QStringList textFamilies(const QString& localeName);
TextTheme makeTextTheme(const QStringList& families, double textScale);

// Everything the theme is computed from.
struct ThemeInputs
{
    QColor seed = QColor::fromRgba(QRgb(defaultPrimaryColor));
    DynamicSchemeVariant variant = DynamicSchemeVariant::content;
    Brightness brightness = Brightness::light;
    bool pureBlack = false;
    double textScale = 1.0;
    QString localeName = QStringLiteral("en");

    bool operator==(const ThemeInputs&) const = default;
};

// The brightness that a theme mode asks for, given the system's.
Brightness brightnessOf(ThemeMode mode, Brightness systemBrightness);
// The inputs the theme settings give: the mode resolved against the system, the text scale
// only when enabled. The seed is resolved by the caller (settings, system, accent).
ThemeInputs themeInputsOf(const ThemeProps& props, Brightness systemBrightness, QColor seed, QString localeName);

ColorScheme schemeOf(const ThemeInputs& inputs);
// `font` at `px` pixels times the theme's text scale (at least 1), in `weight`.
QFont scaledFont(QFont font, double px, QFont::Weight weight = QFont::Normal);
QPalette paletteOf(const ColorScheme& scheme);
QString styleSheetOf(const ColorScheme& scheme, const TextTheme& text);
// The code editor's colours: light whatever the application's brightness, from the
// application's own seed, with code's usual ink on its paper.
ColorScheme editorSchemeOf(const ThemeInputs& inputs);
// The rules of the few widgets that look their own way (the code editor, the find field, the
// editor's title, the proxy groups' tabs), each picked by its `variant` property.
// The start-up error screen's sheet: it shows when the theme may not have been set up, so it
// carries the baseline error colours itself.
QString initErrorStyleSheetOf(bool dark);
// The start-up error screen's stack-trace box: grey 900 when dark, grey 200 when light.
QColor initErrorStackTraceBackground(bool dark);
QString featureStyleSheetOf(const ColorScheme& scheme, const ColorScheme& editorScheme, const TextTheme& text);

class Theme : public QObject
{
    Q_OBJECT

public:
    static Theme& instance();

    explicit Theme(QObject* parent = nullptr);
    ~Theme() override;

    const ThemeInputs& inputs() const { return _inputs; }
    const ColorScheme& colorScheme() const { return _scheme; }
    const TextTheme& textTheme() const { return _text; }
    const ColorScheme& editorScheme() const { return _editorScheme; }
    Brightness brightness() const { return _scheme.brightness; }
    bool isDark() const { return _scheme.isDark(); }
    double textScale() const { return _inputs.textScale; }
    // Derived colours of the dashboard, rebuilt with the theme.
    CommonTheme& commonTheme() const { return *_common; }

    // Sizes that follow the text scale: ap grows and shrinks, mAp only shrinks.
    double ap(double value) const;
    double mAp(double value) const;

    // A text style for a font of the text theme, coloured.
    static TextStyle style(const QFont& font, std::optional<QColor> color = std::nullopt) { return { font, color }; }
    QFont codeFont(double pixelSize = 13) const;
    QFont emojiFont(const QFont& base) const;

    // Recomputes scheme and fonts; emits `changed` and re-applies when anything differs.
    void setInputs(const ThemeInputs& inputs);
    // Whether the theme is pushed into the application's palette and style sheet.
    void setApplyToApplication(bool apply);
    // Pushes palette and style sheet to the application now.
    void apply();

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    ThemeInputs _inputs;
    ColorScheme _scheme;
    ColorScheme _editorScheme;
    TextTheme _text;
    std::unique_ptr<CommonTheme> _common;
    bool _applyToApplication = false;
};

inline Theme& theme()
{
    return Theme::instance();
}

inline const ColorScheme& colorScheme()
{
    return Theme::instance().colorScheme();
}

inline const TextTheme& textTheme()
{
    return Theme::instance().textTheme();
}

} // namespace karvo
