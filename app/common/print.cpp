#include "common/print.h"

#include <QLoggingCategory>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcApp, "karvo.app")

namespace karvo {

CommonPrint& CommonPrint::instance()
{
    static CommonPrint print;
    return print;
}

QString CommonPrint::filterUrls(const QString& text)
{
    if (!text.contains(QLatin1StringView("http")))
        return text;
    static const QRegularExpression urlPattern(
        QStringLiteral(R"(https?://[^\s<>")]+)"), QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(urlPattern, QStringLiteral("****"));
    return masked;
}

void CommonPrint::addSecret(const QString& secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&_mutex);
    if (!_secrets.contains(secret))
        _secrets.append(secret);
}

void CommonPrint::removeSecret(const QString& secret)
{
    QMutexLocker lock(&_mutex);
    _secrets.removeAll(secret);
}

QString CommonPrint::filterSecrets(const QString& text) const
{
    QString masked = text;
    {
        QMutexLocker lock(&_mutex);
        for (const QString& secret : _secrets)
            masked.replace(secret, u"****"_s);
    }
    // A key that names a secret, its separator (JSON, header or query style) and the value.
    static const QRegularExpression keyValue(
        uR"(\b((?:auth_?)?token|password|passwd|secret|authorization)("?\s*[:=]\s*"?)(?:Bearer\s+)?[^\s",&;)}\]]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    masked.replace(keyValue, u"\\1\\2****"_s);
    return masked;
}

void CommonPrint::log(const QString& text, LogLevel logLevel)
{
    const QString line = u"[APP] "_s + filterSecrets(filterUrls(text));
    qCInfo(lcApp).noquote() << line;
    AppLogSink sink;
    {
        QMutexLocker lock(&_mutex);
        sink = _sink;
    }
    if (sink)
        sink(line, logLevel);
}

void CommonPrint::setAppLogSink(AppLogSink sink)
{
    QMutexLocker lock(&_mutex);
    _sink = std::move(sink);
}

} // namespace karvo
