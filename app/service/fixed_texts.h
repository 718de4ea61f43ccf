#pragma once

// The service client's fixed texts: these reach users and logs exactly as written here, in
// every language, because the service's own users know them so.

#include <QString>

namespace karvo::service::fixed {

// Registration refused without a message of the service's own.
inline QString registerFailedRetry()
{
    return QStringLiteral("注册失败，请稍后重试");
}

// Password reset refused without a message of the service's own.
inline QString resetPasswordFailedRetry()
{
    return QStringLiteral("重置密码失败，请稍后重试");
}

// Log line prefix of a refused password reset.
inline QString resetPasswordFailedLog()
{
    return QStringLiteral("重置密码失败: ");
}

// An error status without a message of the service's own.
inline QString serverErrorStatus(int status)
{
    return QStringLiteral("服务器错误 (") + QString::number(status) + u')';
}

// Log line of a commission transfer the service accepted.
inline QString transferCommissionSucceeded()
{
    return QStringLiteral("划转佣金成功");
}

// No remote-configuration source delivered a readable document.
inline QString allConfigSourcesFailed()
{
    return QStringLiteral("所有配置源都失败");
}

// Log line prefix of a link document that could not be read.
inline QString moreLinkConfigFailedLog()
{
    return QStringLiteral("获取更多链接配置失败: ");
}

// Sign-in answered with something other than a JSON object: the status in full-width
// parentheses after the catalog text.
inline QString inFullWidthParentheses(int status)
{
    return QStringLiteral("（") + QString::number(status) + QStringLiteral("）");
}

} // namespace karvo::service::fixed
