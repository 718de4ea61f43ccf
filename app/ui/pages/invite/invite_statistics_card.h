#pragma once

// The invite page's statistics card: invitees and commission rate, then the total and the
// pending commission, each read from its position of the service's statistics.

#include <QList>

#include "ui/pages/invite/invite_look.h"

namespace karvo {

class InviteStatisticsCard : public InviteCard
{
    Q_OBJECT

public:
    explicit InviteStatisticsCard(const QList<qint64>& stat, QWidget* parent = nullptr);
};

} // namespace karvo
