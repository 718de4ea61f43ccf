#pragma once

// The invite code tab: the codes in the order received, each copied by a tap or its copy
// button and shown as a QR code by its QR button; a create button while there are fewer than
// ten, and its own pull-to-refresh.

#include <functional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/invite_records.h"

class QPushButton;

namespace karvo {

class InviteCodesTab : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> create;
        std::function<void(const QString& code)> copy;
        std::function<void(const QString& code)> showQrCode;
        // What a pull on the list runs.
        std::function<QCoro::Task<>()> refresh;
    };

    InviteCodesTab(const QList<InviteCode>& codes, Actions actions, QWidget* parent = nullptr);

    // The create button rests while the page loads.
    void setLoading(bool loading);

private:
    QPushButton* _create = nullptr;
};

} // namespace karvo
