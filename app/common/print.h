#pragma once

#include <functional>

#include <QMutex>
#include <QString>
#include <QStringList>

#include "enum/enum.h"

namespace karvo {

// The one logging entry point of the application. Lines are "[APP] " + text, with URLs and
// secrets masked; once the controller has attached, they also go to the in-app log list.
class CommonPrint
{
public:
    using AppLogSink = std::function<void(const QString& line, LogLevel level)>;

    static CommonPrint& instance();

    void log(const QString& text, LogLevel logLevel = LogLevel::info);

    // Installed by the controller when it has attached; until then lines are only printed.
    // An empty sink detaches.
    void setAppLogSink(AppLogSink sink);

    // Every URL replaced by "****", when the text holds a lower-case "http".
    static QString filterUrls(const QString& text);

    // Values that must never appear in a log line (the service token, a remembered password).
    // Whoever holds such a value registers it for as long as it exists.
    void addSecret(const QString& secret);
    void removeSecret(const QString& secret);

    // The registered secrets and the value after any "token", "password", "secret" or
    // "authorization" key replaced by "****".
    QString filterSecrets(const QString& text) const;

private:
    CommonPrint() = default;

    mutable QMutex _mutex;
    AppLogSink _sink;
    QStringList _secrets;
};

inline CommonPrint& commonPrint()
{
    return CommonPrint::instance();
}

} // namespace karvo
