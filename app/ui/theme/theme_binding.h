#pragma once

// Keeps the theme in step with the theme settings, the language and the system's light or
// dark appearance, and applies it to the application.

#include <QObject>

#include "models/view_state.h"

namespace karvo {

class ProviderContainer;

// The system's appearance, read from the platform's own palette (not the one the theme
// applied), followed through the platform's theme-change events.
class SystemAppearance : public QObject
{
    Q_OBJECT

public:
    static SystemAppearance& instance();

    Brightness brightness() const { return _brightness; }

Q_SIGNALS:
    void brightnessChanged(Brightness brightness);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SystemAppearance();
    void reread();

    Brightness _brightness = Brightness::light;
};

class ThemeBinding : public QObject
{
    Q_OBJECT

public:
    // Applies the theme now and whenever the theme settings or the system's appearance change.
    explicit ThemeBinding(ProviderContainer& container, QObject* parent = nullptr);

private:
    void update();

    ProviderContainer& _container;
};

} // namespace karvo
