#include "platform/link_policy.h"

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

} // namespace karvo
