#include "ui/views/logs/logs_pages.h"

#include <QWidget>

#include "ui/navigation/navigation.h"
#include "ui/views/logs/logs_view.h"

namespace karvo {

void registerLogsPages()
{
    navigation().setPageBuilder(PageLabel::logs, [](QWidget* parent) -> QWidget* { return new LogsView(parent); });
}

} // namespace karvo
