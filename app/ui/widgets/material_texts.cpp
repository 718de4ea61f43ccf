#include "ui/widgets/material_texts.h"

#include "l10n/intl.h"

namespace karvo::MaterialTexts {

namespace {

struct Pair
{
    const char* language;
    const char16_t* back;
    const char16_t* close;
};

// Traditional Chinese is told apart by its script or country; everything else by language.
constexpr Pair table[] = {
    { "zh_TW", u"返回", u"關閉" },
    { "zh", u"返回", u"关闭" },
    { "ja", u"戻る", u"閉じる" },
    { "ko", u"뒤로", u"닫기" },
    { "ru", u"Назад", u"Закрыть" },
    { "vi", u"Quay lại", u"Đóng" },
};

const Pair* current()
{
    const QString locale = intl::defaultLocale().value_or(QString());
    const bool traditional = locale.contains(QStringLiteral("Hant")) || locale.endsWith(QStringLiteral("TW"))
        || locale.endsWith(QStringLiteral("HK"));
    for (const Pair& pair : table) {
        const QString language = QString::fromLatin1(pair.language);
        if (language == QStringLiteral("zh_TW") ? traditional && locale.startsWith(QStringLiteral("zh"))
                                                : locale.startsWith(language))
            return &pair;
    }
    return nullptr;
}

} // namespace

QString back()
{
    const Pair* pair = current();
    return pair ? QString::fromUtf16(pair->back) : QStringLiteral("Back");
}

QString close()
{
    const Pair* pair = current();
    return pair ? QString::fromUtf16(pair->close) : QStringLiteral("Close");
}

} // namespace karvo::MaterialTexts
