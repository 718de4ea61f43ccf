#include "karvo/app.h"

#include "common/allocator.h"
#include "ui/shell/chat_module.h"
#include "ui/shell/entry_point.h"

#ifdef KARVO_RELR_TAG
// The library's relocations are packed: this reference records that it needs a C library that
// reads them (see relr_tag/relr_tag.cpp).
extern "C" [[gnu::weak]] void karvo_relr_tag();
[[gnu::used]] static void (*const relrTag)() = karvo_relr_tag;
#endif

int karvo::runApp(int argc, char** argv, HostDelegate* host)
{
    tuneAllocator();
    installChatModule();
    return runEntryPoint(argc, argv, host);
}
