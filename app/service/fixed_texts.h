#pragma once

// The service client's fixed log lines: they reach the log only, exactly as written here.

#include <QString>

namespace karvo::service::fixed {

// Log line prefix of a refused password reset.
inline QString resetPasswordFailedLog()
{
    return QStringLiteral("重置密码失败: ");
}

// Log line of a commission transfer the service accepted.
inline QString transferCommissionSucceeded()
{
    return QStringLiteral("划转佣金成功");
}

// Log line prefix of a link document that could not be read.
inline QString moreLinkConfigFailedLog()
{
    return QStringLiteral("获取更多链接配置失败: ");
}

} // namespace karvo::service::fixed
