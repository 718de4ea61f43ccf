#pragma once

// The named routes of the root navigator: "/" and "/login" (sign-in), "/register",
// "/reset_password", "/change_password" and "/home". Each feature registers the page it
// builds; the shell registers "/home".

#include <functional>

#include <QString>

class QWidget;

namespace karvo {

namespace AppRoutes {

using Builder = std::function<QWidget*()>;

void registerRoute(const QString& name, Builder builder);
bool hasRoute(const QString& name);
// A new page for the route; null when nothing is registered under the name.
QWidget* build(const QString& name);
// Pushes the route's page on the navigator around `context`; false when the name is unknown.
bool pushNamed(const QWidget* context, const QString& name);
// Makes the route's page the root navigator's only page (sign-in leaving for "/home").
bool replaceAllWithNamed(const QString& name);
// The page the application opens with: "/" when registered, otherwise "/home".
QString initialRoute();

} // namespace AppRoutes

} // namespace karvo
