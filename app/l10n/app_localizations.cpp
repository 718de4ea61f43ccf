#include "l10n/app_localizations.h"

#include <stdexcept>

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

const AppLocalizations& appLocalizations()
{
    static const std::shared_ptr<const AppLocalizations> fixed = [] {
        auto instance = AppLocalizations::current();
        if (!instance)
            throw std::logic_error("appLocalizations read before AppLocalizations::load");
        return instance;
    }();
    return *fixed;
}

} // namespace karvo
