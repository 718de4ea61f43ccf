#pragma once

// The application's top-level pages: the single list of navigation items and the page each
// one shows. A feature registers its page builder here when it is built; until then its item
// shows a placeholder page that says what will be there.

#include <functional>
#include <map>

#include <QList>
#include <QString>

#include "controller/shell.h"
#include "enum/enum.h"
#include "models/common.h"

class QWidget;

namespace karvo {

class Navigation final : public NavigationShell
{
public:
    static Navigation& instance();

    // The eight items in their fixed order; logs only with `openLogs`, more only with `hasMore`.
    QList<NavigationItem> getItems(bool openLogs, bool hasMore) const override;

    // The page of a label, from now on.
    void setPageBuilder(PageLabel label, NavigationItem::Builder builder);
    // The tools hub that the sidebar's settings button opens; none shows a placeholder.
    void setToolsBuilder(NavigationItem::Builder builder) { _toolsBuilder = std::move(builder); }
    const NavigationItem::Builder& toolsBuilder() const { return _toolsBuilder; }

    // The item's title: the catalog text of the label's name, except the profile page, which
    // is titled by its description ("My Profile").
    static QString title(const NavigationItem& item);
    static QString title(PageLabel label);
    // The item's icon as a code point: its own when it names one, else its label's.
    static char32_t iconOf(const NavigationItem& item);
    // The one table of the pages' icons.
    static char32_t iconOf(PageLabel label);
    static QString iconText(char32_t codePoint);

private:
    std::map<PageLabel, NavigationItem::Builder> _builders;
    NavigationItem::Builder _toolsBuilder;
};

inline Navigation& navigation()
{
    return Navigation::instance();
}

// A page not built yet: its icon, title and description, centred.
QWidget* buildPlaceholderPage(const NavigationItem& item, QWidget* parent);

} // namespace karvo
