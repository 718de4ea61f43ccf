// The campus network card off and on, its confirmation, and the message that follows a change.
// Over a demo controller of its own (no core, no service).

#include <QTimer>
#include <QVBoxLayout>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/campus_network.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/views/dashboard/campus_network_widget.h"

using namespace karvo;

namespace {

struct CampusDemo : gallery::DemoApp<gallery::AbsentCore>
{
    CampusNetwork campus { controller };

    void setOn(bool on)
    {
        ClashConfig patch = container.settings().patchClashConfig.value();
        patch.dns.useHosts = on;
        container.settings().patchClashConfig.setValue(patch);
        container.settings().overrideDns.setValue(on);
    }
};

CampusDemo& campusDemo()
{
    static CampusDemo* instance = new CampusDemo;
    return *instance;
}

QWidget* cards()
{
    // As wide as one of the two cards a row of the features sheet holds.
    auto* card = new CampusNetworkWidget(nullptr, &campusDemo().campus);
    card->setFixedWidth(260);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

const bool campusNetworkRegistered
    = gallery::add(QStringLiteral("62-campus-network"), QStringLiteral("Campus network card"),
          [] {
              campusDemo().setOn(false);
              return cards();
          })
    && gallery::add(QStringLiteral("62-campus-network-on"), QStringLiteral("Campus network card, on"),
        [] {
            campusDemo().setOn(true);
            return cards();
        })
    && gallery::add(
        QStringLiteral("62-campus-network-confirm"), QStringLiteral("Campus network confirmation"),
        [] {
            campusDemo().setOn(false);
            return cards();
        },
        [](QWidget* page) {
            if (auto* card = page->findChild<CampusNetworkWidget*>())
                runDetached(card->_confirmEnableCampusNetwork(), QStringLiteral("gallery"));
        })
    && gallery::add(
        QStringLiteral("62-campus-network-message"), QStringLiteral("Campus network message"),
        [] {
            campusDemo().setOn(true);
            return cards();
        },
        [](QWidget* page) { showCampusMessage(page, l10n().campusNetworkEnabled()); });

} // namespace
