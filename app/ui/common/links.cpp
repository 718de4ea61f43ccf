#include "ui/common/links.h"

#include <QLoggingCategory>

#include "controller/shell.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"

Q_LOGGING_CATEGORY(lcLinks, "karvo.links")

namespace karvo {

bool openExternalLink(const QWidget* context, const QString& text, LinkPolicy policy)
{
    const QUrl url = allowedLink(text, policy);
    bool opened = false;
    if (url.isValid())
        opened = shell().urlLauncher().launch(url);
    else
        qCWarning(lcLinks) << "refused to open a link with scheme" << QUrl(text).scheme();
    if (!opened) {
        const QString message = url.isValid() ? l10n().unableToOpenLink() : l10n().linkNotOpened();
        // Without a context, the main window says it.
        showSnackBar(context, message);
    }
    return opened;
}

} // namespace karvo
