#include "ui/views/proxies/proxies_pages.h"

#include "ui/navigation/navigation.h"
#include "ui/views/proxies/proxies_tab_view.h"

namespace karvo {

void registerProxiesPages()
{
    navigation().setPageBuilder(
        PageLabel::proxies, [](QWidget* parent) -> QWidget* { return new ProxiesTabView(parent); });
}

} // namespace karvo
