// The screen shown when start-up fails, with a long error and stack trace.

#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/views/startup_error/init_error_screen.h"

using namespace karvo;

namespace {

QWidget* errorScreen()
{
    QString trace;
    for (int frame = 0; frame < 24; ++frame)
        trace += QStringLiteral("#%1 0x00007f3a%2 in karvo::Application::start() at app/ui/shell/application.cpp:%3\n")
                     .arg(frame)
                     .arg(frame * 4099, 8, 16, QLatin1Char('0'))
                     .arg(100 + frame * 7);
    return new InitErrorScreen(
        QStringLiteral("Could not open the database at /home/user/.local/share/karvo/database.sqlite: "
                       "the file is locked by another process"),
        trace);
}

// The data folder cannot be written: the catalog's text, in the language of the screenshot.
QWidget* unusableFolderScreen()
{
    return new InitErrorScreen(
        l10n().dataFolderNotWritable(QStringLiteral("/home/user/.local/share/Karvo/Karvo")),
        QStringLiteral("SingleInstanceLock.acquire"));
}

const bool unusableFolderRegistered = gallery::add(
    QStringLiteral("99-startup-error-folder"), QStringLiteral("Start-up error: data folder"), unusableFolderScreen);

const bool startupErrorRegistered
    = gallery::add(QStringLiteral("99-startup-error"), QStringLiteral("Start-up error"), errorScreen);

} // namespace
