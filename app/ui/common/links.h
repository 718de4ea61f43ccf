#pragma once

// Opening links that came from outside (the service, the remote configuration, notices): only
// web addresses, and mail links where a page allows them, ever reach the desktop's handler.

#include <QString>
#include <QUrl>

class QWidget;

namespace karvo {

enum class LinkPolicy
{
    web, // http and https
    webOrMail, // http, https and mailto
};

// The address as a URL when `policy` lets it be opened; an invalid URL otherwise.
QUrl allowedLink(const QString& text, LinkPolicy policy = LinkPolicy::web);

// Opens `text` through the shell's URL launcher. A refused or failed link shows "Unable to
// open link" near `context` (when given) and answers false.
bool openExternalLink(const QWidget* context, const QString& text, LinkPolicy policy = LinkPolicy::web);

} // namespace karvo
