#pragma once

// The interface's side of GlobalState's message helpers: transient notifications as snack
// bars, the message dialog and any modal dialog, all over the application's root window.

#include "controller/app_messages.h"

namespace karvo {

class UiAppMessages final : public AppMessages
{
public:
    bool hasContext() const override;
    void showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState) override;
    QCoro::Task<std::optional<bool>> showMessage(QString title, QString message) override;
    QCoro::Task<std::optional<bool>> showDataMessage(QString title, QString message) override;
    QCoro::Task<QVariant> showCommonDialog(ChildBuilder child, bool dismissible, bool filter) override;
};

// The message dialog's content: the text, selectable, 300 wide and at most 200 high, with
// cancel (false) and confirm (true).
QWidget* buildMessageDialog(const QString& title, const QString& message);

} // namespace karvo
