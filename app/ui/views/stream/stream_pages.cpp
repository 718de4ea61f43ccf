#include "ui/views/stream/stream_pages.h"

#include <QWidget>

#include "ui/views/connections/connections_view.h"
#include "ui/views/logs/logs_view.h"
#include "ui/views/requests/requests_view.h"
// The shell's page registry lands separately; until it is there the pages are shown by tests
// and the gallery only.
#if __has_include("ui/shell/navigation.h")
#include "ui/shell/navigation.h"
#define KARVO_STREAMS_HAVE_SHELL 1
#endif

namespace karvo {

void registerStreamPages()
{
#ifdef KARVO_STREAMS_HAVE_SHELL
    navigation().setPageBuilder(
        PageLabel::connections, [](QWidget* parent) -> QWidget* { return new ConnectionsView(parent); });
    navigation().setPageBuilder(
        PageLabel::requests, [](QWidget* parent) -> QWidget* { return new RequestsView(parent); });
    navigation().setPageBuilder(PageLabel::logs, [](QWidget* parent) -> QWidget* { return new LogsView(parent); });
#endif
}

} // namespace karvo
