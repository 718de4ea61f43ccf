#include "controller/auth_forms.h"

#include <algorithm>

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "l10n/app_localizations.h"

using namespace Qt::StringLiterals;

namespace karvo::auth {

namespace {

const AppLocalizations& texts()
{
    return l10n();
}

std::optional<QString> emptyGives(const QString& text, QString message)
{
    if (text.isEmpty())
        return message;
    return std::nullopt;
}

std::optional<QString> codeFromQuery(const QString& query)
{
    const QString code = QUrlQuery(query).queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace

QString userText(QString text)
{
    return text.remove(u"Exception: "_s);
}

std::optional<QString> validateLoginEmail(const QString& text)
{
    return emptyGives(text, texts().pleaseInputEmail());
}

std::optional<QString> validateLoginPassword(const QString& text)
{
    return emptyGives(text, texts().pleaseInputPassword());
}

int retryDelaySeconds(int retryCount)
{
    const int shift = std::clamp(retryCount, 0, 4);
    return std::clamp(2 << shift, 2, 32);
}

ComposedEmail composeEmail(
    const QString& fieldText, const QStringList& suffixes, const std::optional<QString>& selectedSuffix)
{
    if (!suffixes.isEmpty() && selectedSuffix) {
        const qsizetype at = fieldText.indexOf(u'@');
        const QString prefix = (at < 0 ? fieldText : fieldText.left(at)).trimmed();
        return { prefix, prefix + *selectedSuffix };
    }
    const QString trimmed = fieldText.trimmed();
    return { trimmed, trimmed };
}

std::optional<QString> validateRegisterEmail(const QString& fieldText, bool hasSuffixes)
{
    if (fieldText.isEmpty())
        return texts().emailInput();
    if (hasSuffixes) {
        const qsizetype at = fieldText.indexOf(u'@');
        if ((at < 0 ? fieldText : fieldText.left(at)).isEmpty())
            return texts().emailInput();
        if (fieldText.count(u'@') > 1)
            return texts().emailInputError();
        return std::nullopt;
    }
    static const QRegularExpression pattern(u"^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"_s);
    if (!pattern.match(fieldText).hasMatch())
        return texts().pleaseInputEmail();
    return std::nullopt;
}

std::optional<QString> validateRegisterPassword(const QString& text)
{
    if (text.isEmpty())
        return texts().pleaseInputPassword();
    if (text.size() < 8)
        return texts().passwordInputMustBeAtLeast8Characters();
    return std::nullopt;
}

std::optional<QString> validateInviteCode(const QString& text, bool isInviteForce)
{
    if (isInviteForce && text.isEmpty())
        return texts().inviteCodeInputRequiredDesc();
    return std::nullopt;
}

std::optional<QString> validateEmailCode(const QString& text)
{
    return emptyGives(text, texts().pleaseInputEmailCode());
}

std::optional<QString> extractInviteCode(const QString& text)
{
    if (text.contains(u'#')) {
        const QStringList parts = text.split(u'#');
        if (parts.size() >= 2 && parts[1].contains(u'?')) {
            const QString& second = parts[1];
            const qsizetype first = second.indexOf(u'?');
            const qsizetype next = second.indexOf(u'?', first + 1);
            const QString query = next < 0 ? second.mid(first + 1) : second.mid(first + 1, next - first - 1);
            if (auto code = codeFromQuery(query))
                return code;
        }
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return codeFromQuery(url.query(QUrl::FullyEncoded));
}

std::optional<QString> validateResetEmail(const QString& text)
{
    return emptyGives(text, texts().pleaseInputEmail());
}

std::optional<QString> validateResetCode(const QString& text)
{
    return emptyGives(text, texts().pleaseInputEmailCode());
}

std::optional<QString> validateResetPassword(const QString& text)
{
    // The field's own label: this page has no "please input" text for it.
    return emptyGives(text, texts().newPassword());
}

std::optional<QString> validateCurrentPassword(const QString& text)
{
    return emptyGives(text, texts().pleaseInputCurrentPassword());
}

std::optional<QString> validateNewPassword(const QString& text)
{
    if (text.isEmpty())
        return texts().pleaseInputNewPassword();
    if (text.size() < 6)
        return texts().passwordLengthCannotBeLessThan6();
    return std::nullopt;
}

std::optional<QString> validateConfirmPassword(const QString& text, const QString& newPassword)
{
    if (text.isEmpty())
        return texts().confirmNewPassword();
    if (text != newPassword)
        return texts().inputNewPasswordAgainError();
    return std::nullopt;
}

QString CustomerServiceChoice::notice() const
{
    switch (kind) {
    case Kind::configLoading:
        return texts().configLoading();
    case Kind::notFound:
        return texts().noFoundSubscription();
    case Kind::chatwootFormatError:
        return texts().chatwootConfigFormatError();
    case Kind::salesmartlyFormatError:
        return texts().salesmartlyConfigFormatError();
    default:
        return {};
    }
}

CustomerServiceChoice chooseCustomerService(bool configLoaded, const std::optional<QString>& crisp)
{
    using Kind = CustomerServiceChoice::Kind;
    if (!configLoaded)
        return { Kind::configLoading, {}, {}, {} };
    if (!crisp || crisp->isEmpty())
        return { Kind::notFound, {}, {}, {} };
    const QString lower = crisp->toLower();
    static const QString chatwoot = u"chatwoot://"_s;
    static const QString salesmartly = u"salesmartly://"_s;
    if (lower.startsWith(chatwoot)) {
        // "<server>/<token>", the server with or without its scheme (https when it has none);
        // the token is the rest and may hold "/" of its own.
        QString rest = crisp->mid(chatwoot.size());
        QString scheme = u"https"_s;
        for (const QString& candidate : { u"https"_s, u"http"_s }) {
            const QString marker = candidate + u"://"_s;
            if (rest.startsWith(marker, Qt::CaseInsensitive)) {
                scheme = candidate;
                rest = rest.mid(marker.size());
                break;
            }
        }
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0)
            return { Kind::chatwootFormatError, {}, {}, {} };
        const QString host = scheme + u"://"_s + rest.left(slash);
        const QString token = rest.mid(slash + 1);
        // An address that is no server, or no token, would open a chat that never loads.
        const QUrl server(host, QUrl::StrictMode);
        if (!server.isValid() || server.host().isEmpty() || !server.path().isEmpty() || token.isEmpty())
            return { Kind::chatwootFormatError, {}, {}, {} };
        return { Kind::chatwoot, host, token, {} };
    }
    if (lower.startsWith(salesmartly)) {
        const QString address = crisp->mid(salesmartly.size());
        if (address.isEmpty())
            return { Kind::salesmartlyFormatError, {}, {}, {} };
        return { Kind::salesmartly, {}, {}, address };
    }
    return { Kind::crisp, {}, {}, {} };
}

} // namespace karvo::auth
