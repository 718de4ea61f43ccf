#include "l10n/locale.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace karvo {

QString Locale::toString() const
{
    QStringList parts { languageCode };
    if (scriptCode && !scriptCode->isEmpty())
        parts << *scriptCode;
    if (countryCode && !countryCode->isEmpty())
        parts << *countryCode;
    return parts.join(u'_');
}

Locale Locale::fromTag(const QString& tag)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList parts = tag.split(separators, Qt::SkipEmptyParts);
    Locale locale;
    if (parts.isEmpty())
        return locale;
    locale.languageCode = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const bool letters = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); });
        const bool digits = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        if (part.size() == 4 && letters && !locale.scriptCode && !locale.countryCode)
            locale.scriptCode = part;
        else if (((part.size() == 2 && letters) || (part.size() == 3 && digits)) && !locale.countryCode)
            locale.countryCode = part;
    }
    return locale;
}

Locale Locale::system()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    return fromTag(languages.isEmpty() ? system.name() : languages.first());
}

} // namespace karvo
