#include "ui/theme/color_scheme.h"

namespace karvo {

// Until the tonal-palette generator lands: the baseline purple scheme whatever the seed.
ColorScheme colorSchemeFromSeed(QColor, DynamicSchemeVariant, Brightness brightness, double)
{
    ColorScheme s;
    s.brightness = brightness;
    const bool dark = brightness == Brightness::dark;
    auto c = [](const char* hex) { return QColor(QLatin1String(hex)); };
    s.primary = dark ? c("#D0BCFF") : c("#6750A4");
    s.onPrimary = dark ? c("#381E72") : c("#FFFFFF");
    s.primaryContainer = dark ? c("#4F378B") : c("#EADDFF");
    s.onPrimaryContainer = dark ? c("#EADDFF") : c("#21005D");
    s.primaryFixed = c("#EADDFF");
    s.primaryFixedDim = c("#D0BCFF");
    s.onPrimaryFixed = c("#21005D");
    s.onPrimaryFixedVariant = c("#4F378B");
    s.secondary = dark ? c("#CCC2DC") : c("#625B71");
    s.onSecondary = dark ? c("#332D41") : c("#FFFFFF");
    s.secondaryContainer = dark ? c("#4A4458") : c("#E8DEF8");
    s.onSecondaryContainer = dark ? c("#E8DEF8") : c("#1D192B");
    s.secondaryFixed = c("#E8DEF8");
    s.secondaryFixedDim = c("#CCC2DC");
    s.onSecondaryFixed = c("#1D192B");
    s.onSecondaryFixedVariant = c("#4A4458");
    s.tertiary = dark ? c("#EFB8C8") : c("#7D5260");
    s.onTertiary = dark ? c("#492532") : c("#FFFFFF");
    s.tertiaryContainer = dark ? c("#633B48") : c("#FFD8E4");
    s.onTertiaryContainer = dark ? c("#FFD8E4") : c("#31111D");
    s.tertiaryFixed = c("#FFD8E4");
    s.tertiaryFixedDim = c("#EFB8C8");
    s.onTertiaryFixed = c("#31111D");
    s.onTertiaryFixedVariant = c("#633B48");
    s.error = dark ? c("#F2B8B5") : c("#B3261E");
    s.onError = dark ? c("#601410") : c("#FFFFFF");
    s.errorContainer = dark ? c("#8C1D18") : c("#F9DEDC");
    s.onErrorContainer = dark ? c("#F9DEDC") : c("#410E0B");
    s.surface = dark ? c("#141218") : c("#FEF7FF");
    s.onSurface = dark ? c("#E6E0E9") : c("#1D1B20");
    s.surfaceVariant = dark ? c("#49454F") : c("#E7E0EC");
    s.onSurfaceVariant = dark ? c("#CAC4D0") : c("#49454F");
    s.surfaceDim = dark ? c("#141218") : c("#DED8E1");
    s.surfaceBright = dark ? c("#3B383E") : c("#FEF7FF");
    s.surfaceContainerLowest = dark ? c("#0F0D13") : c("#FFFFFF");
    s.surfaceContainerLow = dark ? c("#1D1B20") : c("#F7F2FA");
    s.surfaceContainer = dark ? c("#211F26") : c("#F3EDF7");
    s.surfaceContainerHigh = dark ? c("#2B2930") : c("#ECE6F0");
    s.surfaceContainerHighest = dark ? c("#36343B") : c("#E6E0E9");
    s.inverseSurface = dark ? c("#E6E0E9") : c("#322F35");
    s.onInverseSurface = dark ? c("#322F35") : c("#F5EFF7");
    s.inversePrimary = dark ? c("#6750A4") : c("#D0BCFF");
    s.outline = dark ? c("#938F99") : c("#79747E");
    s.outlineVariant = dark ? c("#49454F") : c("#CAC4D0");
    s.shadow = c("#000000");
    s.scrim = c("#000000");
    s.surfaceTint = s.primary;
    return s;
}

} // namespace karvo
