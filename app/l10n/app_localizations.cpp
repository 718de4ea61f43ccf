#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "l10n/intl.h"
#include "l10n/messages_all.h"

namespace karvo {

namespace {

std::shared_ptr<const AppLocalizations>& currentInstance()
{
    static std::shared_ptr<const AppLocalizations> instance;
    return instance;
}

// Qt's own texts that reach the user (a transfer's failure that we do not word ourselves, a
// standard dialog's buttons) follow the language too, where Qt has a translation for it.
void loadQtTranslations(const QString& localeName)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (intl::shortLocale(localeName) == u"en")
        return;
    auto* translator = new QTranslator(app);
    // Falls back from "qtbase_zh_CN" to "qtbase_zh" by itself.
    if (translator->load(QStringLiteral("qtbase_") + localeName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

} // namespace

std::shared_ptr<const AppLocalizations> AppLocalizations::load(const Locale& locale)
{
    const QString name = locale.countryCode && locale.countryCode->isEmpty() ? locale.languageCode : locale.toString();
    const QString localeName = intl::canonicalizedLocale(name);
    initializeMessages(localeName);
    // Set whether or not a catalog was found: lookups then fall back to English.
    intl::setDefaultLocale(localeName);
    loadQtTranslations(localeName);
    currentInstance() = std::make_shared<const AppLocalizations>();
    return currentInstance();
}

std::shared_ptr<const AppLocalizations> AppLocalizations::current()
{
    return currentInstance();
}

QString AppLocalizations::byName(const QString& name) const
{
    return intl::message(name);
}

const AppLocalizations& l10n()
{
    if (!AppLocalizations::current())
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
    static const AppLocalizations instance;
    return instance;
}

} // namespace karvo
