#pragma once

#include <functional>

#include <QStringList>

#include "controller/app_messages.h"

// Records what the application asked to show and answers dialogs as scripted.
class FakeMessages final : public karvo::AppMessages
{
public:
    bool context = true;
    std::optional<bool> answer;
    QStringList notifiers;
    QStringList messages; // "title: message"
    std::function<void()> onMessage; // runs while a message is shown

    bool hasContext() const override { return context; }
    void showNotifier(const QString& text, std::shared_ptr<const karvo::CommonMessage::Action>) override
    {
        notifiers << text;
    }
    QCoro::Task<std::optional<bool>> showMessage(QString title, QString message) override
    {
        messages << title + QStringLiteral(": ") + message;
        if (onMessage)
            onMessage();
        co_return answer;
    }
    QCoro::Task<QVariant> showCommonDialog(ChildBuilder, bool, bool) override
    {
        co_return QVariant(answer.value_or(false));
    }
};
