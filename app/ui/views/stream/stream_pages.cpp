#include "ui/views/stream/stream_pages.h"

#include <QWidget>

#include "ui/navigation/navigation.h"
#include "ui/views/connections/connections_view.h"
#include "ui/views/logs/logs_view.h"
#include "ui/views/requests/requests_view.h"

namespace karvo {

void registerStreamPages()
{
    navigation().setPageBuilder(
        PageLabel::connections, [](QWidget* parent) -> QWidget* { return new ConnectionsView(parent); });
    navigation().setPageBuilder(
        PageLabel::requests, [](QWidget* parent) -> QWidget* { return new RequestsView(parent); });
    navigation().setPageBuilder(PageLabel::logs, [](QWidget* parent) -> QWidget* { return new LogsView(parent); });
}

} // namespace karvo
