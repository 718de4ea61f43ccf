#pragma once

#include <functional>

#include <QString>

#include "enum/enum.h"

namespace karvo {

// The one logging entry point of the application. Lines are "[APP] " + text, with URLs
// masked; once the controller has attached, they also go to the in-app log list.
class CommonPrint
{
public:
    using AppLogSink = std::function<void(const QString& line, LogLevel level)>;

    static CommonPrint& instance();

    void log(const QString& text, LogLevel logLevel = LogLevel::info);

    // Installed by the controller when it has attached; until then lines are only printed.
    void setAppLogSink(AppLogSink sink);

    // Every URL replaced by "****", when the text holds a lower-case "http".
    static QString filterUrls(const QString& text);

private:
    AppLogSink _sink;
};

inline CommonPrint& commonPrint()
{
    return CommonPrint::instance();
}

} // namespace karvo
