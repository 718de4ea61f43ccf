#include "l10n/intl.h"

#include <QHash>

#include "l10n/message_lookup.h"

namespace karvo::intl {

namespace {

struct LookupState
{
    std::optional<QString> defaultLocale;
    // False while the placeholder lookup is in place: it answers every lookup with its default.
    bool registryEnabled = false;
    QHash<QString, const MessageLookup*> catalogs; // only ever grows
};

LookupState& state()
{
    static LookupState instance;
    return instance;
}

// Index of a "-" or "_" at position 2 or 3, or -1.
qsizetype separatorIndex(const QString& name)
{
    for (const qsizetype i : { 2, 3 })
        if (name.size() > i && (name.at(i) == u'-' || name.at(i) == u'_'))
            return i;
    return -1;
}

// The registered catalog of the default locale, if any.
const MessageLookup* currentCatalog()
{
    LookupState& s = state();
    if (!s.registryEnabled || !s.defaultLocale)
        return nullptr;
    const auto verified
        = verifiedLocale(*s.defaultLocale, [&s](const QString& name) { return s.catalogs.contains(name); });
    return verified ? s.catalogs.value(*verified) : nullptr;
}

} // namespace

QString message(const QString& text, const QString& key, const QStringList& args)
{
    const MessageLookup* catalog = currentCatalog();
    if (!catalog)
        return text;
    return catalog->lookup(key.isEmpty() ? text : key, args).value_or(text);
}

QString countMessage(int count, const QString& text, const QString& key, const QStringList& args)
{
    const MessageLookup* catalog = currentCatalog();
    if (!catalog)
        return text;
    const QString form = pluralForm(catalog->localeName(), count);
    if (form == u"one" || form == u"few") {
        if (auto formText = catalog->lookup(key + u'_' + form, args))
            return *formText;
    }
    return catalog->lookup(key, args).value_or(text);
}

QString pluralForm(const QString& localeName, int count)
{
    const QString language = shortLocale(localeName);
    const int n = count < 0 ? -count : count;
    if (language == u"en")
        return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
    if (language == u"ru") {
        if (n % 10 == 1 && n % 100 != 11)
            return QStringLiteral("one");
        if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    return QStringLiteral("other");
}

std::optional<QString> defaultLocale()
{
    return state().defaultLocale;
}

void setDefaultLocale(const QString& localeName)
{
    state().defaultLocale = localeName;
}

QString canonicalizedLocale(const QString& localeName)
{
    const qsizetype separator = separatorIndex(localeName);
    if (localeName.size() < 5 || separator < 0)
        return localeName;
    const QString rest = localeName.mid(separator + 1);
    return localeName.left(separator).toLower() + u'_' + (rest.size() <= 3 ? rest.toUpper() : rest);
}

QString shortLocale(const QString& localeName)
{
    const qsizetype separator = separatorIndex(localeName);
    return separator < 0 ? localeName : localeName.left(separator).toLower();
}

std::optional<QString> verifiedLocale(const QString& localeName, const std::function<bool(const QString&)>& exists)
{
    for (const QString& candidate : { localeName, canonicalizedLocale(localeName), shortLocale(localeName) })
        if (exists(candidate))
            return candidate;
    return std::nullopt;
}

bool hasRegisteredCatalogs()
{
    return state().registryEnabled;
}

void enableRegistry()
{
    state().registryEnabled = true;
}

bool isRegistered(const QString& localeName)
{
    return state().catalogs.contains(localeName);
}

void registerCatalog(const QString& localeName, const MessageLookup* catalog)
{
    state().catalogs.insert(localeName, catalog);
}

} // namespace karvo::intl
