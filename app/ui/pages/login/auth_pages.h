#pragma once

// The account pages as routes: "/" and "/login" (sign-in), "/register", "/reset_password" and
// "/change_password", and the steps they share when a sign-in succeeds.

class QString;
class QWidget;

namespace karvo {

// Registers the routes of the account pages with the application's route table.
void registerLoginPages();

// After any successful sign-in: the tray menu is rebuilt and the dashboard becomes the page
// shown, when the navigation offers it.
void afterSignIn();

// Leaves the sign-in for the home page, with nothing left under it.
void goHome(QWidget* context);

// Pushes one of the account pages ("/register", "/reset_password", "/change_password") over
// `context`.
void pushAuthPage(QWidget* context, const QString& route);

// Back to the sign-in page as the only page (after the password changed).
void backToSignIn(QWidget* context);

} // namespace karvo
