#include "karvo/app.h"

#include "common/allocator.h"
#include "ui/shell/chat_module.h"
#include "ui/shell/entry_point.h"

int karvo::runApp(int argc, char** argv, HostDelegate* host)
{
    tuneAllocator();
    installChatModule();
    return runEntryPoint(argc, argv, host);
}
