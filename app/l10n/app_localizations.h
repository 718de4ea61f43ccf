#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "l10n/locale.h"

namespace karvo {

// Every user-visible text, by message key: one getter per plain key and one method per
// parametric key, each named as its key (keys that are C++ keywords end in "_": auto_,
// delete_, register_). Each member carries its English text as the fallback and looks the
// current locale up when called, so an instance holds no state and follows language changes.
class AppLocalizations
{
public:
    // Registers the locale's catalog when there is one and makes the locale the default of
    // every lookup (English texts where it has no catalog); the new instance becomes current.
    static std::shared_ptr<const AppLocalizations> load(const Locale& locale);

    // The instance made by the latest load; null before the first.
    static std::shared_ptr<const AppLocalizations> current();

    // A text by a key formed at run time (a page label, a locale name): the catalog's entry,
    // or the name itself when the catalog has none.
    QString byName(const QString& name) const;

#include "l10n/app_localizations_members.inc"
};

// The catalog. One instance serves every locale (it holds no state), so a reference to it
// stays valid across language changes; English is loaded when no locale was loaded yet.
const AppLocalizations& l10n();

} // namespace karvo
