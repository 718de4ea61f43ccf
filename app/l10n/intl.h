#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace karvo {

class MessageLookup;

// The process-wide message lookup: the default locale and the catalogs registered so far.
// Until the first catalog is registered every lookup answers its default text. Used from the
// interface thread only.
namespace intl {

// The text of `key` in the catalog of the default locale, with `args` inserted; `text` when
// there is no such catalog or entry. With no key (or an empty one) `text` itself is the key,
// which is how names formed at run time are looked up.
QString message(const QString& text, const QString& key = {}, const QStringList& args = {});

// A count text: as message, in the form that `count` takes in the catalog's language (the
// entry "key_one" or "key_few" where the catalog has it, else the key's own text).
QString countMessage(int count, const QString& text, const QString& key, const QStringList& args);

// The form a number takes in a language: "one" or "other" in English; "one", "few" or "many"
// in Russian (1, 21 минуту; 2, 22 минуты; 5, 11 минут); "other" in the languages that write
// every number alike.
QString pluralForm(const QString& localeName, int count);

std::optional<QString> defaultLocale();
void setDefaultLocale(const QString& localeName);

// "zh-tw" -> "zh_TW", "en_us" -> "en_US"; short names and names without a separator at
// position 2 or 3 stay as they are.
QString canonicalizedLocale(const QString& localeName);

// The language part: what stands before a "-" or "_" at position 2 or 3, lower-cased; a name
// without such a separator is its own language part.
QString shortLocale(const QString& localeName);

// The first of the name, its canonical form and its language part that passes `exists`.
std::optional<QString> verifiedLocale(const QString& localeName, const std::function<bool(const QString&)>& exists);

// Registration, used by the catalog registry.
bool hasRegisteredCatalogs();
void enableRegistry();
bool isRegistered(const QString& localeName);
void registerCatalog(const QString& localeName, const MessageLookup* catalog);

} // namespace intl
} // namespace karvo
