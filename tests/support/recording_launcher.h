#pragma once

#include <QList>
#include <QUrl>

#include "controller/shell.h"

namespace karvo::test {

// Opens no link: records each one and answers as told (false: the desktop could not open it).
class RecordingLauncher final : public UrlLauncher
{
public:
    bool canLaunch(const QUrl&) const override { return true; }
    bool launch(const QUrl& url) override
    {
        launched.append(url);
        return answer;
    }
    QList<QUrl> launched;
    bool answer = true;
};

} // namespace karvo::test
