#include "launch_at_startup.h"

namespace karvo::host {

MethodReply handleLaunchAtStartup(const MethodCall& call, LoginItems& items)
{
    if (call.method == QLatin1StringView("launchAtStartupIsEnabled"))
        return MethodReply::success(items.isEnabled());
    if (call.method == QLatin1StringView("launchAtStartupSetEnabled")) {
        const QVariant value = call.arguments.toMap().value(QStringLiteral("setEnabledValue"));
        if (call.arguments.typeId() == QMetaType::QVariantMap && value.typeId() == QMetaType::Bool)
            items.setEnabled(value.toBool()); // the caller learns the outcome from the next query
        else if (call.arguments.typeId() == QMetaType::QVariantMap && call.arguments.toMap().contains(QStringLiteral("setEnabledValue")))
            return MethodReply::error(QStringLiteral("INVALID_ARGUMENTS"), QStringLiteral("setEnabledValue must be a boolean"));
        return MethodReply::success();
    }
    return MethodReply::notImplemented();
}

void serveLaunchAtStartup(MethodChannels& channels, std::shared_ptr<LoginItems> items)
{
    channels.setHandler(QStringLiteral("launch_at_startup"), [items](MethodCall call) -> QCoro::Task<MethodReply> {
        co_return handleLaunchAtStartup(call, *items);
    });
}

} // namespace karvo::host
