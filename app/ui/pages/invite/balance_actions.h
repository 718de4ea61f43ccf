#pragma once

// The balance card's two actions, each with its dialog: withdraw (the commission paid out to a
// collection account of a method the service offers) and transfer (commission into the account
// balance). A press is taken at most once per 2 seconds and not while its dialog is open; the
// dialog checks its input, sends one request and, on success, closes and has the page reload.

#include <chrono>
#include <functional>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "ui/pages/kit/page_format.h"

class QWidget;

namespace karvo {

class ActionRunner;

class BalanceActions : public QObject
{
    Q_OBJECT

public:
    // Dialogs and snack bars show over `page`; `reload` runs after a successful submit.
    BalanceActions(QWidget* page, std::function<void()> reload);

    QCoro::Task<> handleWithdrawButtonClick();
    QCoro::Task<> handleTransferButtonClick();

    // From a press until its dialog has closed.
    bool withdrawBusy() const;
    bool transferBusy() const;

Q_SIGNALS:
    void busyChanged();

private:
    // A press: at most one per 2 seconds (said so when refused), none while its dialog is open;
    // `busy` holds from the press until the dialog has closed.
    QCoro::Task<> handlePress(PressThrottle& throttle, ActionRunner* busy, std::function<QCoro::Task<>()> showDialog);
    QCoro::Task<> showWithdrawDialog();
    QCoro::Task<> showTransferDialog();

    QPointer<QWidget> _page;
    std::function<void()> _reload;
    PressThrottle _withdrawThrottle { std::chrono::milliseconds(2000) };
    PressThrottle _transferThrottle { std::chrono::milliseconds(2000) };
    // The withdraw settings load; each dialog submits through a runner of its own.
    ActionRunner* _withdrawConfig;
    // Busy from a balance button's press until its dialog closes (the button's busy form).
    ActionRunner* _withdrawing;
    ActionRunner* _transferring;
};

} // namespace karvo
