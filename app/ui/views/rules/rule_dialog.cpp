#include "ui/views/rules/rule_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "common/task.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/text_field.h"

namespace karvo {

namespace {

constexpr char32_t arrowDropDown = 0xE5C5;

QString wireText(RuleAction action)
{
    return enumText(action);
}

// A plain card that shows a flag as its selected state; a tap flips it.
CommonCard* flagCard(QLabel*& label, std::function<void()> onTap)
{
    auto* card = new CommonCard;
    card->setType(CommonCardType::plain);
    label = new QLabel;
    label->setContentsMargins(8, 8, 8, 8);
    label->setFont(textTheme().bodyMedium);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setChild(label);
    card->setOnPressed(std::move(onTap));
    card->setRadius(metrics::radiusSmall);
    return card;
}

} // namespace

AddOrEditRuleDialog::AddOrEditRuleDialog(std::optional<Rule> rule, QWidget* parent)
    : CommonDialog(QString(), new QWidget, {}, std::nullopt, parent)
    , _rule(std::move(rule))
{
    QWidget* body = child();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _typeButton = makeButton(QString(), QStringLiteral("tonal"), [this] {
        auto task = chooseType();
        runDetached(std::move(task), QStringLiteral("AddOrEditRuleDialog.chooseType"));
    });
    column->addWidget(_typeButton, 0, Qt::AlignLeft);
    column->addSpacing(24);

    _content = new TextField;
    _content->setValidator([](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return l10n().emptyTip(l10n().content());
        return std::nullopt;
    });
    connect(_content, &TextField::submitted, this, &AddOrEditRuleDialog::handleSubmit);
    column->addWidget(_content);
    column->addSpacing(24);

    // The target takes typed text (a proxy group's name) as well as one of the fixed targets.
    auto* targetRow = new QHBoxLayout;
    targetRow->setContentsMargins(0, 0, 0, 0);
    targetRow->setSpacing(4);
    _target = new TextField;
    _target->setFixedWidth(200);
    _target->setValidator([](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return l10n().emptyTip(l10n().ruleTarget());
        return std::nullopt;
    });
    targetRow->addWidget(_target, 0, Qt::AlignTop);
    _targetMenuButton = nullptr;
    auto* menuBox = new CommonPopupBox(
        [this](CommonPopupBox::Open open) {
            auto* button = new IconButton(arrowDropDown, QString(), [open] { open(QPointF(0, 0)); });
            // Inside the field: no taller than its text line, so the field keeps its height.
            button->setGlyphSize(24);
            button->setFixedSize(24, 24);
            button->setStyleSheet(QStringLiteral("padding: 0px; border-radius: 12px;"));
            onLocaleChanged(button, [button] { button->setAccessibleName(l10n().ruleTarget()); });
            _targetMenuButton = button;
            return button;
        },
        [this] {
            QList<PopupMenuItemData> items;
            for (const auto& entry : EnumTable<RuleTarget>::entries) {
                const QString name = enumText(entry.value);
                PopupMenuItemData item;
                item.label = name;
                item.onPressed = [this, name] { _target->setText(name); };
                items.append(item);
            }
            return new CommonPopupMenu(items);
        });
    // The menu's arrow sits inside the 200-wide field, as a drop-down menu's does.
    _target->setTrailing(menuBox);
    targetRow->addStretch(1);
    column->addLayout(targetRow);

    _flags = new QWidget;
    auto* flagsColumn = new QVBoxLayout(_flags);
    flagsColumn->setContentsMargins(0, 20, 0, 0);
    auto* flagsBox = new QWidget;
    auto* flow = new FlowLayout(flagsBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    QLabel* srcLabel = nullptr;
    QLabel* noResolveLabel = nullptr;
    _srcCard = flagCard(srcLabel, [this] {
        _src = !_src;
        refresh();
    });
    _noResolveCard = flagCard(noResolveLabel, [this] {
        _noResolve = !_noResolve;
        refresh();
    });
    flow->addWidget(_srcCard);
    flow->addWidget(_noResolveCard);
    flagsColumn->addWidget(flagsBox);
    column->addWidget(_flags);
    column->addSpacing(20);

    _confirm = makeButton(QString(), QStringLiteral("text"), [this] { handleSubmit(); });
    setActions({ _confirm });

    onLocaleChanged(this, [this, srcLabel, noResolveLabel] {
        srcLabel->setText(l10n().sourceIp());
        noResolveLabel->setText(l10n().noResolve());
        retranslate();
    });
    initState();
}

void AddOrEditRuleDialog::retranslate()
{
    setTitle(_rule ? l10n().editRule() : l10n().addRule());
    _content->setLabel(l10n().content());
    _target->setLabel(l10n().ruleTarget());
    _confirm->setText(l10n().confirm());
}

void AddOrEditRuleDialog::setRule(std::optional<Rule> rule)
{
    if (rule == _rule)
        return;
    _rule = std::move(rule);
    retranslate();
    initState();
}

void AddOrEditRuleDialog::initState()
{
    if (_rule) {
        ParsedRule parsed;
        try {
            parsed = ParsedRule::parseString(_rule->value);
        } catch (const KarvoError&) {
            // A stored line too short to be a rule opens with empty fields to be filled in.
            parsed = ParsedRule {};
            parsed.content = QString();
            parsed.ruleTarget = QString();
        }
        _ruleAction = parsed.ruleAction;
        // The types this dialog does not offer keep their own middle and last parts.
        _content->setText(parsed.content.value_or(parsed.ruleProvider.value_or(QString())));
        _target->setText(parsed.ruleTarget.value_or(parsed.subRule.value_or(QString())));
        _noResolve = parsed.noResolve;
        _src = parsed.src;
    } else {
        _ruleAction = addedRuleActions().first();
        _content->setText(QString());
        _target->setText(enumText(RuleTarget::DIRECT));
        _noResolve = false;
        _src = false;
    }
    refresh();
}

bool AddOrEditRuleDialog::showsFlags() const
{
    return hasParams(_ruleAction);
}

void AddOrEditRuleDialog::setRuleAction(RuleAction action)
{
    _ruleAction = action;
    refresh();
}

void AddOrEditRuleDialog::refresh()
{
    _typeButton->setText(wireText(_ruleAction));
    _flags->setVisible(showsFlags());
    _srcCard->setSelected(_src);
    _noResolveCard->setSelected(_noResolve);
    adjustSize();
}

QCoro::Task<> AddOrEditRuleDialog::chooseType()
{
    const auto alive = guard(this);
    auto task = showOptionsDialog<RuleAction>(
        this, l10n().ruleName(), addedRuleActions(), _ruleAction, [](const RuleAction& a) { return wireText(a); });
    const std::optional<RuleAction> chosen = co_await std::move(task);
    if (!alive || !chosen)
        co_return;
    setRuleAction(*chosen);
}

std::optional<Rule> AddOrEditRuleDialog::result()
{
    // Both fields show their errors at once.
    const bool contentValid = _content->validate();
    const bool targetValid = _target->validate();
    if (!contentValid || !targetValid)
        return std::nullopt;
    ParsedRule parsed;
    parsed.ruleAction = _ruleAction;
    if (_ruleAction == RuleAction::RULE_SET)
        parsed.ruleProvider = _content->text();
    else
        parsed.content = _content->text();
    if (_ruleAction == RuleAction::SUB_RULE)
        parsed.subRule = _target->text();
    else
        parsed.ruleTarget = _target->text();
    parsed.noResolve = _noResolve;
    parsed.src = _src;
    const QString line = parsed.value();
    if (_rule) {
        Rule edited = *_rule;
        edited.value = line;
        return edited;
    }
    return Rule::create(line);
}

void AddOrEditRuleDialog::handleSubmit()
{
    if (const std::optional<Rule> rule = result())
        popRoute(this, QVariant::fromValue(*rule));
}

QCoro::Task<std::optional<Rule>> showRuleDialog(const QWidget* context, std::optional<Rule> rule)
{
    auto task = showDialog(context, new AddOrEditRuleDialog(std::move(rule)));
    const QVariant answer = co_await std::move(task);
    if (!answer.canConvert<Rule>())
        co_return std::nullopt;
    co_return answer.value<Rule>();
}

} // namespace karvo

#include "moc_rule_dialog.cpp"
