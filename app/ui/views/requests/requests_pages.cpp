#include "ui/views/requests/requests_pages.h"

#include <QWidget>

#include "ui/navigation/navigation.h"
#include "ui/views/requests/requests_view.h"

namespace karvo {

void registerRequestsPages()
{
    navigation().setPageBuilder(PageLabel::requests, [](QWidget* parent) -> QWidget* { return new RequestsView(parent); });
}

} // namespace karvo
