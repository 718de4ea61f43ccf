#pragma once

// The advanced configuration page: network, DNS (with its reset), the global added rules and
// the override scripts, each a page of its own.

#include <functional>

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class AppController;

class AdvancedConfigView : public QWidget
{
    Q_OBJECT

public:
    explicit AdvancedConfigView(AppController& controller, QWidget* parent = nullptr);
};

// The DNS page: the DNS list under the fixed title "DNS", with the reset action.
QWidget* buildDnsPage(AppController& controller);
// The network page.
QWidget* buildNetworkPage(AppController& controller);
// Asks, then puts the DNS section of the patch back to its defaults; the rest stays.
QCoro::Task<> resetDns(AppController& controller);

} // namespace karvo
