#include "ui/widgets/setting_row.h"

namespace karvo {

ListItem* openPageRow(OpenPageOptions rowDef, QWidget* parent)
{
    OpenDelegate open;
    open.widget = rowDef.build;
    open.maxWidth = rowDef.maxWidth;
    open.blur = rowDef.blur;
    auto* row = new ListItem(QString(), std::move(open), parent);
    if (rowDef.icon)
        row->setLeadingIcon(rowDef.icon);
    onLocaleChanged(row, [row, title = rowDef.title, subtitle = rowDef.subtitle] {
        row->setTitleText(title());
        if (subtitle)
            row->setSubtitleText(subtitle());
    });
    return row;
}

ListItem* actionRow(std::function<QString()> title, std::function<QString()> subtitle, char32_t icon,
    std::function<void()> onTap, QWidget* parent)
{
    auto* row = new ListItem(QString(), PlainDelegate {}, parent);
    row->setOnTap(std::move(onTap));
    if (icon)
        row->setLeadingIcon(icon);
    onLocaleChanged(row, [row, title = std::move(title), subtitle = std::move(subtitle)] {
        row->setTitleText(title());
        if (subtitle)
            row->setSubtitleText(subtitle());
    });
    return row;
}

QList<QWidget*> separated(const QList<QWidget*>& items)
{
    QList<QWidget*> out;
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out << new Divider;
        out << items[i];
    }
    return out;
}

} // namespace karvo
