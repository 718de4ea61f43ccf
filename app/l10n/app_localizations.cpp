#include "l10n/app_localizations.h"

#include "l10n/intl.h"
#include "l10n/messages_all.h"

namespace karvo {

namespace {

std::shared_ptr<const AppLocalizations>& currentInstance()
{
    static std::shared_ptr<const AppLocalizations> instance;
    return instance;
}

} // namespace

std::shared_ptr<const AppLocalizations> AppLocalizations::load(const Locale& locale)
{
    const QString name = locale.countryCode && locale.countryCode->isEmpty() ? locale.languageCode : locale.toString();
    const QString localeName = intl::canonicalizedLocale(name);
    initializeMessages(localeName);
    // Set whether or not a catalog was found: lookups then fall back to English.
    intl::setDefaultLocale(localeName);
    currentInstance() = std::make_shared<const AppLocalizations>();
    return currentInstance();
}

std::shared_ptr<const AppLocalizations> AppLocalizations::current()
{
    return currentInstance();
}

QString AppLocalizations::byName(const QString& name) const
{
    return intl::message(name);
}

const AppLocalizations& l10n()
{
    if (!AppLocalizations::current())
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
    static const AppLocalizations instance;
    return instance;
}

} // namespace karvo
