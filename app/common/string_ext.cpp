#include "common/string_ext.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include "common/json.h"

namespace karvo {

QCoro::Task<json::Json> commonToJSON(QString text)
{
    if (text.size() < backgroundJsonThreshold)
        co_return json::parse(text);
    co_return co_await QtConcurrent::run([text = std::move(text)] { return json::parse(text); });
}

QString toMd5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool isUrl(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(http|https|ftp)://"));
    return pattern.match(text).hasMatch();
}

QString takeFirstValid(const std::optional<QString>& text, const QList<std::optional<QString>>& others)
{
    if (text && !text->trimmed().isEmpty())
        return text->trimmed();
    for (const auto& other : others) {
        if (other && !other->trimmed().isEmpty())
            return other->trimmed();
    }
    return QString();
}

} // namespace karvo
