#include "ui/widgets/input_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/text_field.h"

namespace karvo {

// ---- InputDialog ---------------------------------------------------------------------------

InputDialog::InputDialog(InputDialogProps props, QWidget* parent)
    : CommonDialog(props.title, nullptr, {}, std::nullopt, parent)
    , _props(std::move(props))
    , _field(new TextField(_props.value, 1, 5))
{
    if (_props.labelText)
        _field->setLabel(*_props.labelText);
    if (_props.hintText)
        _field->setHint(*_props.hintText);
    if (_props.suffixText)
        _field->setSuffix(*_props.suffixText);
    _field->setValidator(_props.validator);
    _field->setAutovalidate(true);
    connect(_field, &TextField::submitted, this, &InputDialog::handleUpdate);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(_field);
    scrollArea()->widget()->layout()->addWidget(body);

    QList<QWidget*> actions;
    // Offered only when it would change something.
    _hasReset = _props.resetValue && _field->text() != *_props.resetValue;
    if (_hasReset)
        actions << makeButton(l10n().reset(), QStringLiteral("text"), [this] { handleReset(); }) << actionGap(4);
    actions << makeButton(l10n().submit(), QStringLiteral("text"), [this] { handleUpdate(); });
    setActions(actions);
}

void InputDialog::handleUpdate()
{
    if (!_field->validate())
        return;
    popRoute(this, _field->text());
}

void InputDialog::handleReset()
{
    if (!_props.resetValue)
        return;
    popRoute(this, *_props.resetValue);
}

QCoro::Task<std::optional<QString>> showInputDialog(const QWidget* context, InputDialogProps props)
{
    const QVariant result = co_await showDialog(context, new InputDialog(std::move(props)));
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

// ---- AddDialog -----------------------------------------------------------------------------

std::optional<QString> validateAddField(const Field& field, const QString& text, const QString& what)
{
    if (field.validator && *field.validator) {
        if (auto error = (*field.validator)(text))
            return error;
    }
    if (text.isEmpty())
        return l10n().emptyTip(what);
    return std::nullopt;
}

AddDialog::AddDialog(const QString& title, std::optional<Field> keyField, Field valueField, QWidget* parent)
    : CommonDialog(title, nullptr, {}, std::nullopt, parent)
    , _keyField(std::move(keyField))
    , _valueField(std::move(valueField))
    , _value(new TextField(_valueField.value, 1, 3))
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(16);
    if (_keyField) {
        _key = new TextField(_keyField->value, 1, 3);
        _key->setLabel(_keyField->label);
        _key->setAutovalidate(true);
        _key->setValidator(
            [field = *_keyField](const QString& text) { return validateAddField(field, text, l10n().key()); });
        column->addWidget(_key);
    }
    _value->setLabel(_valueField.label);
    _value->setAutovalidate(true);
    _value->setValidator(
        [field = _valueField](const QString& text) { return validateAddField(field, text, l10n().value()); });
    connect(_value, &TextField::submitted, this, &AddDialog::submit);
    column->addWidget(_value);
    scrollArea()->widget()->layout()->addWidget(body);
    setActions({ makeButton(l10n().confirm(), QStringLiteral("text"), [this] { submit(); }) });
}

void AddDialog::submit()
{
    // Both fields show their messages, not only the first one that fails.
    const bool keyValid = !_key || _key->validate();
    const bool valueValid = _value->validate();
    if (!keyValid || !valueValid)
        return;
    if (_key)
        popRoute(this, QStringList { _key->text(), _value->text() });
    else
        popRoute(this, _value->text());
}

QCoro::Task<std::optional<QString>> showAddDialog(const QWidget* context, const QString& title, Field valueField)
{
    const QVariant result = co_await showDialog(context, new AddDialog(title, std::nullopt, std::move(valueField)));
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

QCoro::Task<std::optional<std::pair<QString, QString>>> showAddKeyValueDialog(
    const QWidget* context, const QString& title, Field keyField, Field valueField)
{
    const QVariant result
        = co_await showDialog(context, new AddDialog(title, std::move(keyField), std::move(valueField)));
    const QStringList pair = result.toStringList();
    if (!result.isValid() || pair.size() != 2)
        co_return std::nullopt;
    co_return std::pair(pair[0], pair[1]);
}

// ---- OptionsDialog -------------------------------------------------------------------------

OptionsDialog::OptionsDialog(const QString& title, QStringList texts, std::optional<int> current, QWidget* parent)
    : CommonDialog(title, nullptr, {}, QMargins(8, 0, 8, 0), parent)
    , _current(current && *current >= 0 && *current < int(texts.size()) ? current : std::nullopt)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < int(texts.size()); ++i) {
        auto* row = new ListItem(texts[i], RadioDelegate { _current == i, [this, i] { popRoute(this, i); } });
        row->setPadding(QMargins(12, 0, 16, 0));
        row->setHorizontalTitleGap(8);
        column->addWidget(row);
        _rows.append(row);
    }
    scrollArea()->widget()->layout()->addWidget(body);
}

QWidget* OptionsDialog::currentRow() const
{
    return _current ? _rows.value(*_current) : nullptr;
}

void OptionsDialog::showEvent(QShowEvent* event)
{
    CommonDialog::showEvent(event);
    if (_scrolled)
        return;
    _scrolled = true;
    // Once laid out, the current option is brought into view.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* row = currentRow())
            scrollArea()->ensureWidgetVisible(row, 0, 0);
    });
}

QCoro::Task<std::optional<int>> showOptionsIndexDialog(
    const QWidget* context, const QString& title, QStringList texts, std::optional<int> current)
{
    const QVariant result = co_await showDialog(context, new OptionsDialog(title, std::move(texts), current));
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

} // namespace karvo

#include "moc_input_dialogs.cpp"
