#pragma once

// The small rules of the help pages: the language the articles are asked for in, the relative
// "updated" time of a list row, and the Markdown test of an article body.

#include <optional>

#include <QString>

namespace karvo {

// The language code sent for a locale setting such as "zh_TW" (none: the interface follows the
// system): Chinese as "zh-CN" or "zh-TW", any other language by its code alone, and "zh-CN"
// when there is no setting.
QString knowledgeLanguage(const std::optional<QString>& localeSetting);
// The code for the application's current locale setting.
QString currentKnowledgeLanguage();

// How long ago `updatedAt` (Unix seconds) was, seen at `nowMs`: whole minutes, hours or days
// under a week, else the date. A time in the future reads "Just now".
QString knowledgeTimeText(qint64 updatedAt, qint64 nowMs);

// Whether an article body is Markdown: a Markdown sign, or more than three lines and no "<".
bool isArticleMarkdown(const QString& text);

} // namespace karvo
