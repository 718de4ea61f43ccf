#include "ui/navigation/routes.h"

#include <map>

#include "common/task.h"
#include "ui/navigation/navigator.h"

namespace karvo::AppRoutes {

namespace {
std::map<QString, Builder>& table()
{
    static std::map<QString, Builder> routes;
    return routes;
}
} // namespace

void registerRoute(const QString& name, Builder builder)
{
    table()[name] = std::move(builder);
}

bool hasRoute(const QString& name)
{
    const auto found = table().find(name);
    return found != table().end() && found->second;
}

QWidget* build(const QString& name)
{
    return hasRoute(name) ? table()[name]() : nullptr;
}

bool pushNamed(const QWidget* context, const QString& name)
{
    Navigator* navigator = Navigator::of(context);
    QWidget* page = build(name);
    if (!navigator || !page) {
        delete page;
        return false;
    }
    runDetached(navigator->push(page), QStringLiteral("push ") + name);
    return true;
}

bool replaceAllWithNamed(const QString& name)
{
    Navigator* navigator = Navigator::root();
    QWidget* page = build(name);
    if (!navigator || !page) {
        delete page;
        return false;
    }
    while (navigator->canPop())
        navigator->pop();
    navigator->setRootPage(page);
    return true;
}

QString initialRoute()
{
    return hasRoute(QStringLiteral("/")) ? QStringLiteral("/") : QStringLiteral("/home");
}

} // namespace karvo::AppRoutes
