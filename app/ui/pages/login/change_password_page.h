#pragma once

// Changing the password of the signed-in account. A success signs out on this device (the
// subscription profile, the token and the remembered sign-in go) and returns to sign-in.

#include <QWidget>

#include "controller/login_controller.h"

class QLabel;

namespace karvo {

class ActionRunner;
class AuthButton;
class AuthField;
class IconButton;

class ChangePasswordPage : public QWidget
{
    Q_OBJECT

public:
    explicit ChangePasswordPage(QWidget* parent = nullptr);
    explicit ChangePasswordPage(LoginController::Services services, QWidget* parent = nullptr);
    ~ChangePasswordPage() override;

    QCoro::Task<> handleSubmit();
    bool isLoading() const;

    AuthField& currentField() const { return *_current; }
    AuthField& newField() const { return *_new; }
    AuthField& confirmField() const { return *_confirm; }
    AuthButton& submitButton() const { return *_submit; }

    // The sign-out after a change: runs to its end even when the page is gone.
    static QCoro::Task<> signOutAfterChange(ApiService* api);

private:
    void build();
    void retranslate();
    void restyle();

    LoginController::Services _s;
    ActionRunner* _change;
    QLabel* _appBarTitle = nullptr;
    IconButton* _back = nullptr;
    QWidget* _badge = nullptr;
    QLabel* _title = nullptr;
    QLabel* _hint = nullptr;
    AuthField* _current = nullptr;
    AuthField* _new = nullptr;
    AuthField* _confirm = nullptr;
    AuthButton* _submit = nullptr;
};

} // namespace karvo
