#pragma once

// The rules of the account forms (sign-in, registration, password reset and change) that need
// no widget: field checks, the invitation code found in a copied link, the composed e-mail
// address, the retry back-off and the customer-service choice.

#include <optional>

#include <QString>
#include <QStringList>

namespace karvo::auth {

// A failure text as the user should read it: every "Exception: " taken out.
QString userText(QString text);

// ---- sign-in --------------------------------------------------------------------------------

std::optional<QString> validateLoginEmail(const QString& text);
std::optional<QString> validateLoginPassword(const QString& text);

// The wait before automatic configuration retry number `retryCount` + 1: 2, 4, 8, 16, 32 s.
int retryDelaySeconds(int retryCount);

// ---- registration ---------------------------------------------------------------------------

// The address the registration sends. With endings offered and one chosen, the user types the
// local part only: anything after an "@" they type is dropped.
struct ComposedEmail
{
    QString prefix;
    QString email;
    bool operator==(const ComposedEmail&) const = default;
};
ComposedEmail composeEmail(
    const QString& fieldText, const QStringList& suffixes, const std::optional<QString>& selectedSuffix);

std::optional<QString> validateRegisterEmail(const QString& fieldText, bool hasSuffixes);
std::optional<QString> validateRegisterPassword(const QString& text);
std::optional<QString> validateInviteCode(const QString& text, bool isInviteForce);
std::optional<QString> validateEmailCode(const QString& text);

// The "code" of an invitation link: from a query inside the fragment ("…/#/register?code=X")
// first, else from the link's own query. None for text that is not such a link.
std::optional<QString> extractInviteCode(const QString& text);

// ---- password reset and change --------------------------------------------------------------

std::optional<QString> validateResetEmail(const QString& text);
std::optional<QString> validateResetCode(const QString& text);
std::optional<QString> validateResetPassword(const QString& text);

std::optional<QString> validateCurrentPassword(const QString& text);
std::optional<QString> validateNewPassword(const QString& text);
std::optional<QString> validateConfirmPassword(const QString& text, const QString& newPassword);

// ---- customer service -----------------------------------------------------------------------

// What the customer-service entry opens for the chat setting of the remote configuration.
struct CustomerServiceChoice
{
    enum class Kind
    {
        configLoading, // the configuration is not there yet
        notFound, // no chat setting
        chatwootFormatError,
        salesmartlyFormatError,
        chatwoot, // `host` and `token`
        salesmartly, // `address`
        crisp, // the chat page reads its own settings
    };
    Kind kind = Kind::notFound;
    QString host;
    QString token;
    QString address;

    bool operator==(const CustomerServiceChoice&) const = default;
    // The snack-bar text of the kinds that open nothing; empty for the others.
    QString notice() const;
};

CustomerServiceChoice chooseCustomerService(bool configLoaded, const std::optional<QString>& crisp);

} // namespace karvo::auth
