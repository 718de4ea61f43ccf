#include "ui/shell/chat_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include "common/print.h"
#include "platform/app_path.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/profile/profile_pages.h"

namespace karvo {

namespace {

ChatModule* loadChatModule()
{
    const QString path = QDir(appPath().libraryDirPath()).filePath(chatModuleFileName());
    // Never unloaded: the web engine cannot be shut down and started again in one process.
    auto* loader = new QPluginLoader(path, QCoreApplication::instance());
    QObject* instance = loader->instance();
    auto* module = qobject_cast<ChatModule*>(instance);
    if (module == nullptr) {
        commonPrint().log(QStringLiteral("the chat pages are not available: %1").arg(loader->errorString()),
            LogLevel::error);
        return nullptr;
    }
    return module;
}

} // namespace

QString chatModuleFileName()
{
    return QStringLiteral("libKarvoChat.so");
}

ChatModule* chatModule()
{
    // A failed load is not tried again: the file does not appear while the application runs.
    static ChatModule* const module = loadChatModule();
    return module;
}

void installChatModule()
{
    destinations().provide<ChatPageDestination>([](QWidget*, const ChatPageDestination& destination) -> QWidget* {
        ChatModule* module = chatModule();
        return module != nullptr ? module->createChatPage(destination.choice, destination.user, destination.subscription)
                                 : nullptr;
    });
    destinations().provide<CustomerServiceDestination>(
        [](QWidget* context, const CustomerServiceDestination& destination) {
            if (ChatModule* module = chatModule()) {
                module->openCustomerService(context, destination.choice);
                return;
            }
            CustomerServiceDestination::fallback(context, destination);
        });
}

} // namespace karvo
