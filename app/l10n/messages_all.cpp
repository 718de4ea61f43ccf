#include "l10n/messages_all.h"

#include <map>
#include <memory>

#include "l10n/intl.h"
#include "l10n/message_lookup.h"

namespace karvo {

QStringList catalogLocaleNames()
{
    QStringList names;
    for (const CompiledCatalog& catalog : compiledCatalogs())
        names << QString::fromLatin1(catalog.localeName);
    return names;
}

const MessageLookup* findExact(const QString& localeName)
{
    static std::map<QString, std::unique_ptr<MessageLookup>> built;
    if (const auto it = built.find(localeName); it != built.end())
        return it->second.get();
    for (const CompiledCatalog& catalog : compiledCatalogs()) {
        if (QLatin1String(catalog.localeName) == localeName)
            return built.emplace(localeName, std::make_unique<MessageLookup>(catalog)).first->second.get();
    }
    return nullptr;
}

namespace {

bool messagesExistFor(const QString& localeName)
{
    return findExact(localeName) != nullptr;
}

const MessageLookup* findGeneratedMessagesFor(const QString& localeName)
{
    const auto verified = intl::verifiedLocale(localeName, messagesExistFor);
    return verified ? findExact(*verified) : nullptr;
}

} // namespace

bool initializeMessages(const QString& localeName)
{
    const QStringList available = catalogLocaleNames();
    const auto picked = intl::verifiedLocale(localeName, [&](const QString& name) { return available.contains(name); });
    if (!picked)
        return false;
    // Catalogs are compiled in: there is nothing to load before registering.
    intl::enableRegistry();
    if (!intl::isRegistered(*picked)) {
        const QString canonical = intl::canonicalizedLocale(*picked);
        if (const MessageLookup* catalog = findGeneratedMessagesFor(canonical)) {
            intl::registerCatalog(*picked, catalog);
            intl::registerCatalog(canonical, catalog);
        }
    }
    return true;
}

} // namespace karvo
