#include "ui/common/links.h"

#include <QLoggingCategory>

#include "controller/shell.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"

Q_LOGGING_CATEGORY(lcLinks, "karvo.links")

namespace karvo {

QUrl allowedLink(const QString& text, LinkPolicy policy)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    const bool mail = policy == LinkPolicy::webOrMail && scheme == u"mailto" && !url.path().isEmpty();
    return web || mail ? url : QUrl();
}

bool openExternalLink(const QWidget* context, const QString& text, LinkPolicy policy)
{
    const QUrl url = allowedLink(text, policy);
    bool opened = false;
    if (url.isValid())
        opened = shell().urlLauncher().launch(url);
    else
        qCWarning(lcLinks) << "refused to open a link with scheme" << QUrl(text).scheme();
    if (!opened && context)
        showSnackBar(context, l10n().unableToOpenLink());
    return opened;
}

} // namespace karvo
