#pragma once

// Which links from outside (the service, the remote configuration, notices, the update
// manifest) may reach the desktop's handler: web addresses, and mail links where a page
// allows them. Anything else (a file, a script, an application's own scheme) never leaves.

#include <QString>
#include <QUrl>

namespace karvo {

enum class LinkPolicy
{
    web, // http and https
    webOrMail, // http, https and mailto
};

// The address as a URL when `policy` lets it be opened; an invalid URL otherwise.
QUrl allowedLink(const QString& text, LinkPolicy policy = LinkPolicy::web);

} // namespace karvo
