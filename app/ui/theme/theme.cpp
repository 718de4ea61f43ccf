#include "ui/theme/theme.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "models/num_ext.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

QFont typeFont(const QStringList& families, double size, int weight, double letterSpacing, double scale)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(std::max(1, int(std::lround(size * scale))));
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString rgba(const QColor& c)
{
    return cssColor(c);
}

} // namespace

QStringList textFamilies(const QString& localeName)
{
    QStringList families { fonts::text };
    const QString lang = localeName.section(u'_', 0, 0).toLower();
    // Han characters are drawn in the shapes of the reader's region.
    if (lang == u"ja")
        families << fonts::cjkJapanese;
    else if (lang == u"ko")
        families << fonts::cjkKorean;
    else if (localeName.contains(u"TW") || localeName.contains(u"HK") || localeName.contains(u"Hant"))
        families << fonts::cjkTraditional;
    else
        families << fonts::cjkSimplified;
    families << fonts::emoji;
    return families;
}

TextTheme makeTextTheme(const QStringList& f, double s)
{
    TextTheme t;
    t.displayLarge = typeFont(f, 57, 400, -0.25, s);
    t.displayMedium = typeFont(f, 45, 400, 0, s);
    t.displaySmall = typeFont(f, 36, 400, 0, s);
    t.headlineLarge = typeFont(f, 32, 400, 0, s);
    t.headlineMedium = typeFont(f, 28, 400, 0, s);
    t.headlineSmall = typeFont(f, 24, 400, 0, s);
    t.titleLarge = typeFont(f, 22, 400, 0, s);
    t.titleMedium = typeFont(f, 16, 500, 0.15, s);
    t.titleSmall = typeFont(f, 14, 500, 0.1, s);
    t.bodyLarge = typeFont(f, 16, 400, 0.5, s);
    t.bodyMedium = typeFont(f, 14, 400, 0.25, s);
    t.bodySmall = typeFont(f, 12, 400, 0.4, s);
    t.labelLarge = typeFont(f, 14, 500, 0.1, s);
    t.labelMedium = typeFont(f, 12, 500, 0.5, s);
    t.labelSmall = typeFont(f, 11, 500, 0.5, s);
    return t;
}

Brightness brightnessOf(ThemeMode mode, Brightness systemBrightness)
{
    switch (mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    return systemBrightness;
}

ThemeInputs themeInputsOf(const ThemeProps& props, Brightness systemBrightness, QColor seed, QString localeName)
{
    ThemeInputs inputs;
    inputs.seed = seed;
    inputs.variant = props.schemeVariant;
    inputs.brightness = brightnessOf(props.themeMode, systemBrightness);
    inputs.pureBlack = props.pureBlack;
    // Beyond these the pages no longer fit their cards and rows.
    inputs.textScale = std::clamp(props.textScale.enable ? props.textScale.scale : 1.0, 0.8, 1.4);
    inputs.localeName = std::move(localeName);
    return inputs;
}

ColorScheme schemeOf(const ThemeInputs& inputs)
{
    ColorScheme scheme = colorSchemeFromSeed(inputs.seed, inputs.variant, inputs.brightness);
    // Pure black only means something on a dark theme.
    return ColorSchemeExtension::toPureBlack(scheme, inputs.pureBlack && inputs.brightness == Brightness::dark);
}

QPalette paletteOf(const ColorScheme& s)
{
    QPalette p;
    auto all = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, color);
    };
    const QColor disabledText = withOpacity(s.onSurface, 0.38);
    all(QPalette::Window, s.surface);
    all(QPalette::WindowText, s.onSurface);
    all(QPalette::Base, s.surface);
    all(QPalette::AlternateBase, s.surfaceContainerLow);
    all(QPalette::Text, s.onSurface);
    all(QPalette::Button, s.surfaceContainerHigh);
    all(QPalette::ButtonText, s.onSurface);
    all(QPalette::BrightText, s.error);
    all(QPalette::ToolTipBase, s.inverseSurface);
    all(QPalette::ToolTipText, s.onInverseSurface);
    all(QPalette::PlaceholderText, s.onSurfaceVariant);
    all(QPalette::Highlight, s.primary);
    all(QPalette::HighlightedText, s.onPrimary);
    all(QPalette::Link, s.primary);
    all(QPalette::LinkVisited, s.tertiary);
    all(QPalette::Light, s.surfaceBright);
    all(QPalette::Midlight, s.surfaceContainerHighest);
    all(QPalette::Mid, s.outlineVariant);
    all(QPalette::Dark, s.outline);
    all(QPalette::Shadow, s.shadow);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, withOpacity(s.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(s.onSurface, 0.12));
    return p;
}

QString styleSheetOf(const ColorScheme& s, const TextTheme& t)
{
    const auto px = [](const QFont& f) { return QString::number(f.pixelSize()) + QStringLiteral("px"); };
    // Hover and press take the state layer's opacities, as the painted controls do.
    constexpr StateOpacities state;
    const double hover = state.hovered;
    const double press = state.pressed;
    QString css;
    css += QStringLiteral(R"(
QToolTip { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 8px; font-size: %3; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %4; min-height: 32px; border-radius: 3px; margin: 2px 2px; }
QScrollBar::handle:horizontal { background: %4; min-width: 32px; border-radius: 3px; margin: 2px 2px; }
QScrollBar::handle:hover { background: %5; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea { background: transparent; border: none; }
QAbstractScrollArea > QWidget > QWidget { background: transparent; }
)")
               .arg(rgba(s.inverseSurface), rgba(s.onInverseSurface), px(t.bodySmall),
                   rgba(withOpacity(s.onSurfaceVariant, 0.35)), rgba(withOpacity(s.onSurfaceVariant, 0.63)));
    css += QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox {
    background: transparent; color: %1; border: 1px solid %2; border-radius: 4px; padding: 8px 12px;
    selection-background-color: %3; selection-color: %4; font-size: %5; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover { border-color: %1; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus { border: 2px solid %6; padding: 7px 11px; }
QLineEdit:disabled, QPlainTextEdit:disabled { color: %7; border-color: %7; }
QLineEdit[error="true"], QPlainTextEdit[error="true"] { border: 2px solid %8; padding: 7px 11px; }
QLineEdit[plain="true"], QPlainTextEdit[plain="true"] { border: none; padding: 0; background: transparent; }
QTextBrowser { border: none; background: transparent; }
)")
               .arg(rgba(s.onSurface), rgba(s.outline), rgba(withOpacity(s.primary, 0.35)), rgba(s.onSurface),
                   px(t.bodyLarge), rgba(s.primary), rgba(withOpacity(s.onSurface, 0.38)), rgba(s.error));
    // Buttons: the variant property picks the Material kind; text buttons are the default.
    css += QStringLiteral(R"(
QPushButton { border: none; border-radius: 20px; padding: 0 16px; min-height: 40px; background: transparent;
    color: %1; font-size: %2; font-weight: 500; }
QPushButton:hover { background: %3; }
QPushButton:pressed { background: %4; }
QPushButton:focus { outline: none; }
QPushButton:disabled { color: %5; }
QPushButton[variant="filled"] { background: %1; color: %6; padding: 0 24px; }
QPushButton[variant="filled"]:hover { background: %7; }
QPushButton[variant="filled"]:pressed { background: %8; }
QPushButton[variant="filled"]:disabled, QPushButton[variant="tonal"]:disabled { background: %9; color: %5; }
QPushButton[variant="tonal"] { background: %10; color: %11; padding: 0 24px; }
QPushButton[variant="tonal"]:hover { background: %12; }
QPushButton[variant="outlined"] { border: 1px solid %13; padding: 0 23px; }
QPushButton[variant="outlined"]:disabled { border-color: %9; }
QPushButton[variant="error"] { background: %14; color: %15; padding: 0 24px; }
QPushButton[compact="true"] { min-height: 32px; border-radius: 16px; padding: 0 8px; }
QPushButton[variant="inverse"] { color: %16; }
QPushButton[variant="inverse"]:hover { background: %17; }
QPushButton[variant="onColour"] { color: #ffffff; }
QPushButton[variant="onColour"]:hover { background: %20; }
QPushButton[variant="warning"] { background: %18; color: %19; padding: 0 24px; }
)")
               .arg(rgba(s.primary), px(t.labelLarge), rgba(withOpacity(s.primary, hover)),
                   rgba(withOpacity(s.primary, press)), rgba(withOpacity(s.onSurface, 0.38)), rgba(s.onPrimary),
                   rgba(ColorExtension::blendDarken(s.primary, s.isDark(), hover)),
                   rgba(ColorExtension::blendDarken(s.primary, s.isDark(), press)),
                   rgba(withOpacity(s.onSurface, 0.12)))
               .arg(rgba(s.secondaryContainer), rgba(s.onSecondaryContainer),
                   rgba(ColorExtension::blendDarken(s.secondaryContainer, s.isDark(), hover)), rgba(s.outline),
                   rgba(s.error), rgba(s.onError))
               .arg(rgba(s.inversePrimary), rgba(withOpacity(s.inversePrimary, hover)), rgba(s.warning),
                   rgba(s.onWarning), rgba(withOpacity(fixedColors::white, hover)));
    css += QStringLiteral(R"(
QToolButton { border: none; border-radius: 20px; background: transparent; color: %1; padding: 8px; }
QToolButton:hover { background: %2; }
QToolButton:pressed { background: %3; }
QToolButton:checked { background: %4; color: %5; }
QToolButton:disabled { color: %6; }
QToolButton[variant="tonal"] { background: %12; }
QToolButton[variant="tonal"]:hover { background: %13; }
QToolButton[variant="tonal"]:pressed { background: %14; }
QToolButton[compact="true"] { padding: 4px; }
QToolButton::menu-indicator { image: none; width: 0; }
QMenu { background: %7; color: %8; border: none; border-radius: 4px; padding: 8px 0; font-size: %9; }
QMenu::item { padding: 10px 24px 10px 16px; min-height: 28px; }
QMenu::item:selected { background: %10; }
QMenu::item:disabled { color: %6; }
QMenu::separator { height: 1px; background: %11; margin: 8px 0; }
)")
               .arg(rgba(s.onSurfaceVariant), rgba(withOpacity(s.onSurfaceVariant, hover)),
                   rgba(withOpacity(s.onSurfaceVariant, press)), rgba(s.secondaryContainer),
                   rgba(s.onSecondaryContainer), rgba(withOpacity(s.onSurface, 0.38)), rgba(s.surfaceContainer),
                   rgba(s.onSurface), px(t.bodyLarge))
               .arg(rgba(withOpacity(s.onSurface, hover)), rgba(s.outlineVariant), rgba(s.secondaryContainer),
                   rgba(ColorExtension::blendDarken(s.secondaryContainer, s.isDark(), hover)),
                   rgba(ColorExtension::blendDarken(s.secondaryContainer, s.isDark(), press)));
    css += QStringLiteral(R"(
QComboBox { background: transparent; color: %1; border: 1px solid %2; border-radius: 4px; padding: 8px 12px;
    min-height: 24px; font-size: %3; }
QComboBox:focus { border: 2px solid %4; padding: 7px 11px; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox QAbstractItemView { background: %5; color: %1; border: none; border-radius: 4px; padding: 4px 0;
    selection-background-color: %6; selection-color: %1; outline: none; }
QListView, QTreeView, QTableView { background: transparent; color: %1; border: none; outline: none;
    selection-background-color: %7; selection-color: %8; }
QListView::item:hover, QTreeView::item:hover { background: %6; }
QListView::item:selected, QTreeView::item:selected { background: %7; color: %8; }
QHeaderView::section { background: %9; color: %10; border: none; border-bottom: 1px solid %11; padding: 8px; }
QSplitter::handle { background: %11; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %11; background: %11; border: none; max-height: 1px; }
)")
               .arg(rgba(s.onSurface), rgba(s.outline), px(t.bodyLarge), rgba(s.primary), rgba(s.surfaceContainer),
                   rgba(withOpacity(s.onSurface, hover)), rgba(s.secondaryContainer), rgba(s.onSecondaryContainer),
                   rgba(s.surfaceContainer))
               .arg(rgba(s.onSurfaceVariant), rgba(s.outlineVariant));
    css += QStringLiteral(R"(
QProgressBar { background: %1; border: none; border-radius: 2px; max-height: 4px; min-height: 4px; text-align: center; }
QProgressBar::chunk { background: %2; border-radius: 2px; }
QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }
QSlider::handle:horizontal { background: %2; width: 20px; height: 20px; margin: -8px 0; border-radius: 10px; }
QTabBar::tab { background: transparent; color: %3; padding: 12px 16px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %2; border-bottom: 3px solid %2; }
QTabBar::tab:hover { background: %4; }
QTabWidget::pane { border: none; }
)")
               .arg(rgba(s.secondaryContainer), rgba(s.primary), rgba(s.onSurfaceVariant),
                   rgba(withOpacity(s.onSurface, hover)));
    return css;
}

QFont scaledFont(QFont font, double px, QFont::Weight weight)
{
    font.setPixelSize(qMax(1, qRound(px * theme().textScale())));
    font.setWeight(weight);
    return font;
}

ColorScheme editorSchemeOf(const ThemeInputs& inputs)
{
    ThemeInputs light = inputs;
    light.brightness = Brightness::light;
    light.pureBlack = false;
    ColorScheme scheme = schemeOf(light);
    scheme.surface = fixedColors::codeSurface;
    scheme.onSurface = fixedColors::codeInk;
    return scheme;
}

QString featureStyleSheetOf(const ColorScheme& s, const ColorScheme& code, const TextTheme& t)
{
    const QFont& title = t.titleLarge;
    const int titlePx = title.pixelSize() > 0 ? title.pixelSize() : qRound(title.pointSizeF() * 4 / 3);
    // Code is set in the large body size grown at half the text scale's rate: halfway between
    // its unscaled 16 and the scaled size.
    const int codePx = int(std::lround((16 + t.bodyLarge.pixelSize()) / 2.0));
    // These come after the general rules so that they win over them at equal weight.
    QString css = QStringLiteral(R"(
QPlainTextEdit[variant="code"] { background: %1; color: %2; border: none;
    selection-background-color: %3; selection-color: %4; font-size: %10px; }
QLineEdit[variant="title"] { border: none; background: transparent; color: %5; font-size: %6px; font-weight: %7; }
QLineEdit[variant="find"] { border: 1px solid %8; border-radius: 8px; padding: 0 72px 0 12px;
    min-height: 36px; background: transparent; color: %5; }
QLineEdit[variant="find"]:focus { border: 2px solid %9; }
)")
                      .arg(rgba(code.surface), rgba(code.onSurface), rgba(code.primaryContainer),
                          rgba(code.onPrimaryContainer), rgba(s.onSurface))
                      .arg(titlePx)
                      .arg(title.weight())
                      .arg(rgba(s.outline), rgba(s.primary))
                      .arg(codePx);
    css += QStringLiteral(R"(
QToolButton[variant="findToggle"] { border: none; border-radius: 8px; padding: 2px; background: transparent; color: %1; }
QToolButton[variant="findToggle"]:hover { background: %2; }
QToolButton[variant="findToggle"]:checked { background: %3; color: %4; }
QToolButton[variant="findToggle"]:checked:hover { background: %3; }
QTabBar[variant="groups"] { background: transparent; }
QTabBar[variant="groups"]::tab { background: transparent; border: none; border-bottom: 2px solid transparent;
    padding: 0 16px; height: 46px; color: %1; }
QTabBar[variant="groups"]::tab:selected { color: %5; border-bottom: 2px solid %5; }
QWidget[variant="fadeEnd"] { background: qlineargradient(x1:0, y1:0.5, x2:1, y2:0.5, stop:0 %6, stop:0.1 %7); }
)")
               .arg(rgba(s.onSurfaceVariant), rgba(s.surfaceContainerHighest), rgba(s.secondaryContainer),
                   rgba(s.onSecondaryContainer), rgba(s.primary), rgba(ColorExtension::opacity10(s.surface)),
                   rgba(s.surface));
    // The proxies sheet: its drag handle and the status bar's kinds, each a tint of its status
    // colour with a stronger border.
    css += QStringLiteral("QWidget[variant=\"sheetHandle\"] { background: %1; border-radius: 2px; }\n")
               .arg(rgba(withOpacity(s.onSurface, 0.2)));
    const std::pair<const char*, QColor> bars[]
        = { { "statusSuccess", s.success }, { "statusFailure", s.failure }, { "statusNote", fixedColors::blue } };
    for (const auto& [name, c] : bars)
        css += QStringLiteral("QWidget[variant=\"%1\"] { background: %2; border-top: 1px solid %3; }\n")
                   .arg(QLatin1String(name), rgba(withOpacity(c, 0.12)), rgba(withOpacity(c, 0.3)));
    return css;
}

QColor initErrorStackTraceBackground(bool dark)
{
    return dark ? fixedColors::grey900 : fixedColors::grey200;
}

QString initErrorStyleSheetOf(bool dark)
{
    using namespace fixedColors;
    const auto half = [](QColor color) {
        color.setAlpha(128);
        return rgba(color);
    };
    return QStringLiteral(R"(
QLabel#appBar { background: %1; color: %2; font-size: 20px; padding: 16px; }
QLabel#errorText { padding: 12px; background: %3; border: 1px solid %4; border-radius: 8px; color: %5; font-weight: 600; }
QLabel#stackTraceText { padding: 12px; background: %6; border: 1px solid %7; border-radius: 8px;
    font-family: monospace; font-size: 12px; }
QLabel#snackBar { background: %8; color: %2; padding: 14px 16px; }
)")
        .arg(rgba(baselineError), rgba(white), half(dark ? baselineDarkErrorContainer : baselineErrorContainer),
            half(dark ? baselineDarkError : baselineError),
            rgba(dark ? baselineErrorContainer : baselineOnErrorContainer), rgba(initErrorStackTraceBackground(dark)),
            half(grey), rgba(grey850));
}

// ---- Theme ---------------------------------------------------------------------------------

Theme& Theme::instance()
{
    static Theme* theme = new Theme();
    return *theme;
}

Theme::Theme(QObject* parent)
    : QObject(parent)
{
    rebuild();
}

Theme::~Theme() = default;

double Theme::ap(double value) const
{
    return karvo::ap(value, _inputs.textScale);
}

double Theme::mAp(double value) const
{
    return karvo::mAp(value, _inputs.textScale);
}

QFont Theme::codeFont(double pixelSize) const
{
    QFont font;
    font.setFamilies({ fonts::code, fonts::text, textFamilies(_inputs.localeName).value(1) });
    font.setPixelSize(std::max(1, int(std::lround(pixelSize * _inputs.textScale))));
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont Theme::emojiFont(const QFont& base) const
{
    QFont font = base;
    font.setFamilies({ fonts::emoji });
    return font;
}

void Theme::setInputs(const ThemeInputs& inputs)
{
    if (inputs == _inputs)
        return;
    _inputs = inputs;
    rebuild();
    if (_applyToApplication)
        apply();
    Q_EMIT changed();
}

void Theme::setApplyToApplication(bool apply)
{
    _applyToApplication = apply;
    if (apply)
        this->apply();
}

void Theme::rebuild()
{
    _scheme = schemeOf(_inputs);
    _editorScheme = editorSchemeOf(_inputs);
    _text = makeTextTheme(textFamilies(_inputs.localeName), _inputs.textScale);
    _common = std::make_unique<CommonTheme>(
        _scheme.primaryContainer, _scheme.secondaryContainer, _scheme.isDark(), _inputs.textScale);
}

void Theme::apply()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (QApplication::style()->name() != u"fusion")
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(_text.bodyMedium);
    QApplication::setPalette(paletteOf(_scheme));
    qApp->setStyleSheet(styleSheetOf(_scheme, _text) + featureStyleSheetOf(_scheme, _editorScheme, _text));
}

} // namespace karvo

#include "moc_theme.cpp"
