#include "ui/shell/feature_pages.h"

#include "ui/pages/invite/invite_pages.h"
#include "ui/pages/knowledge/knowledge_pages.h"
#include "ui/pages/login/auth_pages.h"
#include "ui/pages/more/content_pages.h"
#include "ui/pages/notice/notice_pages.h"
#include "ui/pages/orders/orders_pages.h"
#include "ui/pages/plans/plans_pages.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/pages/tickets/tickets_pages.h"
#include "ui/views/config/config_pages.h"
#include "ui/views/connections/connections_pages.h"
#include "ui/views/dashboard/dashboard_pages.h"
#include "ui/views/editor/editor_pages.h"
#include "ui/views/logs/logs_pages.h"
#include "ui/views/proxies/proxies_pages.h"
#include "ui/views/requests/requests_pages.h"
#include "ui/views/rules/rules_pages.h"
#include "ui/views/scripts/scripts_pages.h"
#include "ui/views/tools/settings_pages.h"

// One include and one call per feature, each from the feature's own folder.

namespace karvo {

void registerFeaturePages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerLoginPages();
    registerProfilePages();
    registerPlansPages();
    registerOrdersPages();
    registerInvitePages();
    registerTicketsPages();
    registerConnectionsPages();
    registerRequestsPages();
    registerLogsPages();
    registerConfigPages();
    registerRulesPages();
    registerEditorPages();
    registerScriptsPages();
    registerSettingsPages();
    registerContentPages();
    registerNoticePages();
    registerKnowledgePages();
    registerDashboardPages();
    registerProxiesPages();
}

} // namespace karvo
