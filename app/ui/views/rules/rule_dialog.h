#pragma once

// The dialog that builds one rule line from its parts: the rule type, the content, the target
// and, for the types that take them, the "src" and "no-resolve" flags. It stores nothing: it
// closes with the resulting Rule, or with nothing when dismissed.

#include <optional>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"
#include "models/rule.h"
#include "ui/widgets/common_dialog.h"

class QAbstractButton;
class QPushButton;

namespace karvo {

class CommonCard;
class TextField;

class AddOrEditRuleDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit AddOrEditRuleDialog(std::optional<Rule> rule = std::nullopt, QWidget* parent = nullptr);

    // Takes a new rule to show (a rule that differs from the current one re-initialises).
    void setRule(std::optional<Rule> rule);

    RuleAction ruleAction() const { return _ruleAction; }
    void setRuleAction(RuleAction action);
    TextField* contentField() const { return _content; }
    TextField* targetField() const { return _target; }
    QPushButton* typeButton() const { return _typeButton; }
    QAbstractButton* targetMenuButton() const { return _targetMenuButton; }
    CommonCard* srcCard() const { return _srcCard; }
    CommonCard* noResolveCard() const { return _noResolveCard; }
    bool src() const { return _src; }
    bool noResolve() const { return _noResolve; }
    // Whether the flag cards are shown (types with parameters).
    bool showsFlags() const;

    // The result of Submit for the current inputs, or none while a field is invalid (the
    // fields then show their errors).
    std::optional<Rule> result();
    void handleSubmit();
    QCoro::Task<> chooseType();

private:
    void initState();
    void refresh();
    void retranslate();

    std::optional<Rule> _rule;
    RuleAction _ruleAction = RuleAction::DOMAIN;
    bool _src = false;
    bool _noResolve = false;
    QPushButton* _typeButton;
    TextField* _content;
    TextField* _target;
    QAbstractButton* _targetMenuButton;
    QWidget* _flags;
    CommonCard* _srcCard;
    CommonCard* _noResolveCard;
    QPushButton* _confirm;
};

// Shows the dialog over the window of `context`; the rule it closes with, none when dismissed.
QCoro::Task<std::optional<Rule>> showRuleDialog(const QWidget* context, std::optional<Rule> rule);

} // namespace karvo
