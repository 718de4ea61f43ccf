#include "service/outside_text.h"

#include <QStringList>

#include "common/json.h"

using namespace Qt::StringLiterals;

namespace karvo::service {

QString boundedText(QString text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype keep = std::max<qsizetype>(0, max - 1);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    text.append(u'…');
    return text;
}

bool isSuccessWording(const QString& text)
{
    static const QStringList words { u"ok"_s, u"okay"_s, u"success"_s, u"successful"_s, u"successfully"_s,
        u"succeeded"_s, u"succeed"_s, u"done"_s, u"true"_s, u"成功"_s, u"操作成功"_s, u"请求成功"_s, u"請求成功"_s,
        u"获取成功"_s, u"獲取成功"_s, u"登录成功"_s, u"登錄成功"_s, u"登入成功"_s };
    QString word = text.trimmed().toLower();
    while (!word.isEmpty() && QStringView(u".!。！").contains(word.back()))
        word.chop(1);
    return words.contains(word);
}

std::optional<QString> failureMessage(const json::Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find("message");
    if (it == body.end() || it->is_null())
        return std::nullopt;
    // Bounded before anything else looks at it: a text of many megabytes stops here. Four
    // bytes a character is the most UTF-8 takes, so the cut bytes still fill the bound.
    const QString message = it->is_string()
        ? boundedText(json::qstr(it->get_ref<const std::string&>().substr(0, size_t(maxLineCharacters) * 4)))
        : boundedText(QString::fromUtf8(json::dump(*it)));
    if (isSuccessWording(message))
        return std::nullopt;
    return message;
}

} // namespace karvo::service
