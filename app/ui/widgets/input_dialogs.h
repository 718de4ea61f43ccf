#pragma once

// The small modal dialogs of list rows and input pages. Each is a CommonDialog that closes with
// its value; the awaited helpers give none when the dialog was dismissed, so a dismissed dialog
// never writes anything.

#include <functional>
#include <optional>
#include <utility>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/common.h"
#include "ui/widgets/common_dialog.h"

namespace karvo {

class TextField;

struct InputDialogProps
{
    QString title;
    QString value;
    std::optional<QString> suffixText;
    std::optional<QString> labelText;
    // The value the reset button closes with; no reset button without it.
    std::optional<QString> resetValue;
    std::optional<QString> hintText;
    Field::Validator validator;
};

// Edits one text: closes with the field's text (untrimmed) on submit, or with the reset value.
class InputDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit InputDialog(InputDialogProps props, QWidget* parent = nullptr);

    TextField* field() const { return _field; }
    bool hasResetButton() const { return _hasReset; }
    void handleUpdate();
    void handleReset();

private:
    InputDialogProps _props;
    TextField* _field;
    bool _hasReset = false;
};

QCoro::Task<std::optional<QString>> showInputDialog(const QWidget* context, InputDialogProps props);

// Enters a value, or a key and a value: closes with the text, or with the pair as a
// two-element QStringList.
class AddDialog : public CommonDialog
{
    Q_OBJECT

public:
    AddDialog(const QString& title, std::optional<Field> keyField, Field valueField, QWidget* parent = nullptr);

    TextField* keyInput() const { return _key; }
    TextField* valueInput() const { return _value; }
    void submit();

private:
    std::optional<Field> _keyField;
    Field _valueField;
    TextField* _key = nullptr;
    TextField* _value;
};

// The caller's validator first, then the empty check naming `what` (the "key" or "value" text).
std::optional<QString> validateAddField(const Field& field, const QString& text, const QString& what);

QCoro::Task<std::optional<QString>> showAddDialog(const QWidget* context, const QString& title, Field valueField);
QCoro::Task<std::optional<std::pair<QString, QString>>> showAddKeyValueDialog(
    const QWidget* context, const QString& title, Field keyField, Field valueField);

// Picks one of the options, shown as radio rows; closes with the chosen row's index.
class OptionsDialog : public CommonDialog
{
    Q_OBJECT

public:
    OptionsDialog(const QString& title, QStringList texts, std::optional<int> current, QWidget* parent = nullptr);

    QList<QWidget*> rows() const { return _rows; }
    std::optional<int> current() const { return _current; }
    // The row of the current option (none when it is not among the options).
    QWidget* currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QWidget*> _rows;
    std::optional<int> _current;
    bool _scrolled = false;
};

// The index chosen; none when dismissed.
QCoro::Task<std::optional<int>> showOptionsIndexDialog(
    const QWidget* context, const QString& title, QStringList texts, std::optional<int> current);

// Picks one of `options`; none when dismissed (unlike an option that itself stands for "none").
template <typename T>
QCoro::Task<std::optional<T>> showOptionsDialog(const QWidget* context, QString title, QList<T> options,
    std::optional<T> value, std::function<QString(const T&)> textBuilder)
{
    QStringList texts;
    std::optional<int> current;
    for (int i = 0; i < int(options.size()); ++i) {
        texts << textBuilder(options[i]);
        if (!current && value && options[i] == *value)
            current = i;
    }
    const std::optional<int> chosen = co_await showOptionsIndexDialog(context, title, texts, current);
    if (!chosen || *chosen < 0 || *chosen >= int(options.size()))
        co_return std::nullopt;
    co_return options[*chosen];
}

} // namespace karvo
