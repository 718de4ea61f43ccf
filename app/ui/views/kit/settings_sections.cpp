#include "ui/views/kit/settings_sections.h"

#include <QLayoutItem>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/common/locale_notifier.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/list_item.h"

namespace karvo {

QList<QWidget*> titledSection(QList<QWidget*> rows, std::function<QString()> title, bool isFirst)
{
    QList<QWidget*> section = generateSection(std::move(rows), title(), isFirst);
    if (!section.isEmpty()) {
        if (auto* header = qobject_cast<ListHeader*>(section.first()))
            onLocaleChanged(header, [header, title] { header->setTitle(title()); });
    }
    return section;
}

void replaceChildren(QVBoxLayout* layout, const QList<QWidget*>& widgets)
{
    clearLayout(layout);
    for (QWidget* w : widgets)
        layout->addWidget(w);
}

} // namespace karvo
