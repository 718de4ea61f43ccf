#include "karvo/app.h"

#include "ui/pages/chat/chat_pages.h"
#include "ui/shell/entry_point.h"

int karvo::runApp(int argc, char** argv, HostDelegate* host)
{
    // Before the application object: the web engine reads its environment when it starts.
    prepareChatEngine();
    registerChatPages();
    return runEntryPoint(argc, argv, host);
}
