#pragma once

// What the service asks of a new account: whether an e-mail code and an invitation code are
// required, and which address endings it accepts.

#include <QStringList>

#include "service/record_base.h"

namespace karvo {

struct RegistrationSettings
{
    bool isEmailVerify = false;
    bool isInviteForce = false;
    // Allowed address endings, each beginning with "@".
    QStringList emailSuffixes;

    KARVO_RECORD_MEMBERS(RegistrationSettings)
};

size_t qHash(const RegistrationSettings& value, size_t seed = 0);

} // namespace karvo
