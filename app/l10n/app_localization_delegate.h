#pragma once

#include <memory>
#include <optional>

#include <QList>

#include "l10n/app_localizations.h"
#include "l10n/locale.h"

namespace karvo {

// What the interface needs to offer and switch languages: the supported locales, the support
// test, and the choice of a supported locale for the requested (or system) one, which is then
// loaded. A locale whose catalog is not compiled in still counts as supported and shows English.
class AppLocalizationDelegate
{
public:
    // en, ja, ko, ru, vi (bare languages), then zh_CN and zh_TW.
    static QList<Locale> supportedLocales();

    // True when the language is one of the supported ones; the country is not compared.
    static bool isSupported(const Locale& locale);

    static std::shared_ptr<const AppLocalizations> load(const Locale& locale) { return AppLocalizations::load(locale); }

    // A new delegate never reloads the catalog by itself.
    static bool shouldReload() { return false; }

    // The supported locale shown for a requested locale, or for the system's when none is
    // requested: an exact match, else same language and script, same language and country, same
    // language, same country, else the first supported locale.
    static Locale resolve(const std::optional<Locale>& requested, const Locale& system = Locale::system());
};

} // namespace karvo
