#include "karvo/app.h"

#include "ui/shell/chat_module.h"
#include "ui/shell/entry_point.h"

int karvo::runApp(int argc, char** argv, HostDelegate* host)
{
    installChatModule();
    return runEntryPoint(argc, argv, host);
}
