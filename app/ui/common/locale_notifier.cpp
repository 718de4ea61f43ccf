#include "ui/common/locale_notifier.h"

#include "l10n/app_localizations.h"
#include "ui/theme/theme.h"

namespace karvo {

LocaleNotifier& LocaleNotifier::instance()
{
    static LocaleNotifier* notifier = new LocaleNotifier();
    return *notifier;
}

void LocaleNotifier::load(const Locale& locale)
{
    AppLocalizations::load(locale);
    _locale = locale;
    // Chinese, Japanese and Korean text each want their own CJK face.
    ThemeInputs inputs = theme().inputs();
    inputs.localeName = locale.toString();
    theme().setInputs(inputs);
    Q_EMIT changed();
}

void onLocaleChanged(QObject* owner, std::function<void()> retranslate)
{
    retranslate();
    QObject::connect(&LocaleNotifier::instance(), &LocaleNotifier::changed, owner, std::move(retranslate));
}

} // namespace karvo

#include "moc_locale_notifier.cpp"
