#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

namespace karvo {

// One row of a compiled catalog: the key and its text, UTF-8. In a parametric text "{0}" and
// "{1}" stand for the arguments in the order the accessor takes them; texts hold no other braces.
struct CatalogRow
{
    const char* key;
    const char* text;
};

struct CompiledCatalog
{
    const char* localeName;
    const CatalogRow* rows;
    std::size_t count;
    // The forms of the count texts that the language writes beside their own text, keyed
    // "minutesAgo_one"; none for a language that writes every number alike.
    const CatalogRow* forms;
    std::size_t formCount;
};

// The catalogs compiled into the library, English first (generated from the catalog files).
std::span<const CompiledCatalog> compiledCatalogs();

// A catalog entry: fixed text, or literal pieces with argument slots between them.
class Message
{
public:
    static Message fromText(const QString& text);

    // The text with each argument inserted once, as given; none when too few arguments came.
    std::optional<QString> apply(const QStringList& args) const;
    int argumentCount() const { return _argumentCount; }

private:
    struct Piece
    {
        QString text;
        int argument = -1;
    };
    std::vector<Piece> _pieces;
    int _argumentCount = 0;
};

// The catalog of one locale, built once from its compiled rows and never changed.
class MessageLookup
{
public:
    explicit MessageLookup(const CompiledCatalog& compiled);

    const QString& localeName() const { return _localeName; }
    const QStringList& keys() const { return _keys; } // in catalog order, without the forms of count texts
    const Message* find(const QString& key) const;

    // The entry's text for these arguments; none when the key is absent.
    std::optional<QString> lookup(const QString& key, const QStringList& args = {}) const;

private:
    QString _localeName;
    QStringList _keys;
    QHash<QString, Message> _messages;
};

} // namespace karvo
