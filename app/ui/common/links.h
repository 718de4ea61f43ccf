#pragma once

// Opening links that came from outside (the service, the remote configuration, notices): only
// web addresses, and mail links where a page allows them, ever reach the desktop's handler.

#include <QString>

#include "platform/link_policy.h"

class QWidget;

namespace karvo {

// Opens `text` through the shell's URL launcher and answers whether it opened. A refused
// link says so, and a link the desktop could not open says that, near `context` or, without
// one, in the main window.
bool openExternalLink(const QWidget* context, const QString& text, LinkPolicy policy = LinkPolicy::web);

} // namespace karvo
