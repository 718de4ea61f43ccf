#pragma once

// The sign-in page's corner controls: the language menu, the appearance menu (theme mode, pure
// black, primary colour, scheme variant) with its two dialogs, and the colour swatch of the
// colour dialog. They read and write the application's settings holders.

#include <functional>
#include <optional>

#include <QAbstractButton>

#include "controller/auth_forms.h"

namespace karvo {

class ProviderContainer;

// The settings the corner controls change; null while no container is bound (then the
// controls show the defaults and change nothing).
ProviderContainer* authSettings();

// The locales the language menu offers, in catalog order.
const QStringList& supportedLocaleNames();

QWidget* makeLanguageSelector(QWidget* parent = nullptr);
QWidget* makeThemeSelector(QWidget* parent = nullptr);

// Opens the colour dialog and the scheme-variant dialog of the appearance menu.
void showColorPicker(QWidget* context);
void showSchemeVariantPicker(QWidget* context);

// One swatch: a circle in its colour (the primary colour for the default entry), an outline
// and a check mark while selected.
class ColorPickerItem : public QAbstractButton
{
    Q_OBJECT

public:
    ColorPickerItem(std::optional<qint64> color, bool selected, QWidget* parent = nullptr);
    std::optional<qint64> color() const { return _color; }
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override { return { 44, 44 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> _color;
    bool _selected;
};

} // namespace karvo
