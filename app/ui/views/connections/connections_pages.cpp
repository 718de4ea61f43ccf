#include "ui/views/connections/connections_pages.h"

#include <QWidget>

#include "ui/navigation/navigation.h"
#include "ui/views/connections/connections_view.h"

namespace karvo {

void registerConnectionsPages()
{
    navigation().setPageBuilder(PageLabel::connections, [](QWidget* parent) -> QWidget* { return new ConnectionsView(parent); });
}

} // namespace karvo
