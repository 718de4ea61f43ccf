#include "l10n/message_lookup.h"

namespace karvo {

Message Message::fromText(const QString& text)
{
    Message message;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The generator lets braces through only as "{digit}" slots.
        if (text.at(i) == u'{' && i + 2 < text.size() && text.at(i + 1).isDigit() && text.at(i + 2) == u'}') {
            if (!literal.isEmpty())
                message._pieces.push_back({ literal, -1 });
            literal.clear();
            const int argument = text.at(i + 1).digitValue();
            message._pieces.push_back({ {}, argument });
            message._argumentCount = std::max(message._argumentCount, argument + 1);
            i += 2;
            continue;
        }
        literal += text.at(i);
    }
    if (!literal.isEmpty() || message._pieces.empty())
        message._pieces.push_back({ literal, -1 });
    return message;
}

std::optional<QString> Message::apply(const QStringList& args) const
{
    if (args.size() < _argumentCount)
        return std::nullopt;
    QString out;
    for (const Piece& piece : _pieces)
        out += piece.argument < 0 ? piece.text : args.at(piece.argument);
    return out;
}

MessageLookup::MessageLookup(const CompiledCatalog& compiled)
    : _localeName(QString::fromUtf8(compiled.localeName))
{
    _keys.reserve(qsizetype(compiled.count));
    _messages.reserve(qsizetype(compiled.count));
    for (std::size_t i = 0; i < compiled.count; ++i) {
        const QString key = QString::fromLatin1(compiled.rows[i].key);
        _keys << key;
        _messages.insert(key, Message::fromText(QString::fromUtf8(compiled.rows[i].text)));
    }
    for (std::size_t i = 0; i < compiled.formCount; ++i)
        _messages.insert(QString::fromLatin1(compiled.forms[i].key),
            Message::fromText(QString::fromUtf8(compiled.forms[i].text)));
}

const Message* MessageLookup::find(const QString& key) const
{
    const auto it = _messages.constFind(key);
    return it == _messages.cend() ? nullptr : &it.value();
}

std::optional<QString> MessageLookup::lookup(const QString& key, const QStringList& args) const
{
    const Message* message = find(key);
    if (!message)
        return std::nullopt;
    return message->apply(args);
}

} // namespace karvo
