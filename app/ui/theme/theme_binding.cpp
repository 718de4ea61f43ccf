#include "ui/theme/theme_binding.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "providers/app_providers.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/theme.h"

namespace karvo {

SystemAppearance& SystemAppearance::instance()
{
    static SystemAppearance* appearance = new SystemAppearance();
    return *appearance;
}

SystemAppearance::SystemAppearance()
{
    // Before the theme's palette replaces it, the application palette is the platform's.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        _brightness = platformBrightness();
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // The platform tells every window; one reading is enough.
    if (event->type() == QEvent::ThemeChange && watched->isWindowType())
        reread();
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::reread()
{
    // A palette with no role of its own resolves to the platform's palette entirely; the
    // theme's palette goes back on right after.
    QPalette none;
    none.setResolveMask(0);
    QGuiApplication::setPalette(none);
    const Brightness now = platformBrightness();
    theme().apply();
    if (now != _brightness) {
        _brightness = now;
        Q_EMIT brightnessChanged(now);
    }
}

ThemeBinding::ThemeBinding(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , _container(container)
{
    SystemAppearance& appearance = SystemAppearance::instance();
    container.app().systemBrightness.setValue(appearance.brightness());
    connect(&appearance, &SystemAppearance::brightnessChanged, this,
        [this](Brightness brightness) { _container.app().systemBrightness.setValue(brightness); });
    connect(&container.settings().themeSetting, &HolderBase::changed, this, &ThemeBinding::update);
    connect(&container.app().systemBrightness, &HolderBase::changed, this, &ThemeBinding::update);
    theme().setApplyToApplication(true);
    update();
}

void ThemeBinding::update()
{
    const ThemeProps props = _container.settings().themeSetting.value();
    const Brightness system = _container.app().systemBrightness.value();
    const Brightness brightness = brightnessOf(props.themeMode, system);
    const QColor seed = _container.derived().genColorScheme(brightness).value().seed;
    theme().setInputs(themeInputsOf(props, system, seed, LocaleNotifier::instance().locale().toString()));
}

} // namespace karvo

#include "moc_theme_binding.cpp"
