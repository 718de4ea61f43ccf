#pragma once

#include <memory>

#include <QObject>

#include "karvo/app.h"
#include "login_items.h"

namespace karvo::host {

// The host's answers to the system: closing the last window never quits, a quit request is
// always cancelled and handed to the library as "shouldTerminate", and a reopen with no
// visible window brings every window back.
class AppDelegate final : public QObject, public HostDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(std::shared_ptr<LoginItems> loginItems);

    void applicationStarted(QApplication& application) override;

    // Always true; shows, raises and activates every application window when none is visible.
    static bool applicationShouldHandleReopen(bool hasVisibleWindows);
    static bool hasVisibleWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<LoginItems> _loginItems;
};

} // namespace karvo::host
