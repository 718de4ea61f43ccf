#include "common/print.h"

#include <QLoggingCategory>
#include <QRegularExpression>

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
    static const QRegularExpression urlPattern(QStringLiteral(R"(https?://[^\s<>")]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(urlPattern, QStringLiteral("****"));
    return masked;
}

void CommonPrint::log(const QString& text, LogLevel logLevel)
{
    const QString line = QStringLiteral("[APP] ") + filterUrls(text);
    qCInfo(lcApp).noquote() << line;
    if (_sink)
        _sink(line, logLevel);
}

void CommonPrint::setAppLogSink(AppLogSink sink)
{
    _sink = std::move(sink);
}

} // namespace karvo
