#include "ui/pages/knowledge/knowledge_format.h"

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "platform/utils.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/notice_text.h"

using namespace Qt::StringLiterals;

namespace karvo {

QString knowledgeLanguage(const std::optional<QString>& localeSetting)
{
    const std::optional<Locale> locale = getLocaleForString(localeSetting);
    if (!locale || locale->languageCode.isEmpty())
        return u"zh-CN"_s;
    if (locale->languageCode == u"zh")
        return locale->countryCode == u"TW"_s ? u"zh-TW"_s : u"zh-CN"_s;
    return locale->languageCode;
}

QString currentKnowledgeLanguage()
{
    AppController& controller = appController();
    if (!controller.isBound())
        return knowledgeLanguage(std::nullopt);
    return knowledgeLanguage(controller.ref().settings().appSetting.value().locale);
}

QString knowledgeTimeText(qint64 updatedAt, qint64 nowMs)
{
    const qint64 elapsed = nowMs - updatedAt * 1000;
    // A clock behind the service's never shows a negative age.
    if (elapsed < 0)
        return l10n().justNow();
    const qint64 days = elapsed / 86'400'000;
    const qint64 hours = elapsed / 3'600'000;
    const qint64 minutes = elapsed / 60'000;
    if (days == 0 && hours == 0)
        return l10n().minutesAgo(int(minutes));
    if (days == 0)
        return l10n().hoursAgo(int(hours));
    if (days < 7)
        return l10n().daysAgo(int(days));
    return noticeDateText(updatedAt).value_or(QString());
}

bool isArticleMarkdown(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    const QString normalized = normalizedLineEnds(text);
    if (hasMarkdownSign(normalized, false))
        return true;
    return normalized.split(u'\n').size() > 3 && !normalized.contains(u'<');
}

} // namespace karvo
