// The colour-scheme swatches and the colour picker with its themed preview button.

#include <QPushButton>
#include <QVBoxLayout>

#include "gallery_registry.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/palette.h"

using namespace karvo;

namespace {

QWidget* swatches()
{
    const QList<std::optional<QColor>> seeds { std::nullopt, QColor::fromRgba(0xFF795548), QColor::fromRgba(0xFFD8C0C3),
        QColor::fromRgba(0xFFFFFF00), QColor::fromRgba(0xFFBBC9CC), QColor::fromRgba(0xFFABD397),
        QColor::fromRgba(0xFF1976D2), QColor::fromRgba(0xFF665390) };
    QList<QWidget*> first;
    QList<QWidget*> second;
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        auto* box = new ColorSchemeBox(seeds[i], i == 6);
        box->setFixedSize(96, 96);
        QObject::connect(box, &QAbstractButton::clicked, box, [box] { box->setSelected(!box->isSelected()); });
        (i < 4 ? first : second) << box;
    }
    return gallery::column({ gallery::row(first, 16), gallery::row(second, 16) }, 16);
}

QWidget* picker()
{
    auto* content = new QWidget;
    // Starts as the add-colour dialog does, with nothing picked.
    auto* holder = new Holder<QColor>(QColor::fromRgba(0), HolderLifetime::kept, content);
    auto* palette = new Palette(holder);
    palette->setFixedSize(250, 250);
    auto* button = makeButton(ColorExtension::hex(holder->value()), QStringLiteral("filled"));
    auto* themed = new PrimaryColorBox(holder->value(), button);
    QObject::connect(holder, &HolderBase::changed, button, [holder, button, themed] {
        button->setText(ColorExtension::hex(holder->value()));
        themed->setPrimaryColor(holder->value());
    });
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(palette, 0, Qt::AlignHCenter);
    layout->addWidget(themed, 0, Qt::AlignHCenter);
    return content;
}

const bool colorsRegistered
    = gallery::add(QStringLiteral("15-colors"), QStringLiteral("Colour schemes and palette"), [] {
          return gallery::scrollPage({
              gallery::section(QStringLiteral("Colour schemes"), swatches()),
              gallery::section(QStringLiteral("Palette"), picker()),
          });
      });

} // namespace
