#include "controller/app_messages.h"

#include "common/print.h"

namespace karvo {

void HeadlessAppMessages::showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action>)
{
    commonPrint().log(QStringLiteral("message: ") + text);
}

QCoro::Task<std::optional<bool>> HeadlessAppMessages::showMessage(QString title, QString message)
{
    commonPrint().log(title + QStringLiteral(": ") + message, LogLevel::warning);
    co_return std::nullopt;
}

QCoro::Task<QVariant> HeadlessAppMessages::showCommonDialog(ChildBuilder, bool, bool)
{
    co_return QVariant {};
}

} // namespace karvo
