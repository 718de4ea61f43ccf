#pragma once

// Settings rows bound to one field of one settings section. A row is declared by the holder of
// its section, a `FieldLens` that reaches the field, and its texts; it shows the field's value,
// repaints only when that value changes, and writes a change as a copy of the section in which
// only that field differs. While a row syncs to a change made elsewhere its signals are blocked,
// so the change is never written back.
//
//     switchRow(settings.appSetting, lens(&AppSettingProps::autoRun),
//         { .title = [] { return l10n().autoRun(); }, .subtitle = [] { return l10n().autoRunDesc(); } });

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QSignalBlocker>
#include <QString>
#include <QVariant>

#include "providers/holder.h"
#include "ui/common/locale_notifier.h"
#include "ui/widgets/list_item.h"

namespace karvo {

// How to read and replace one field of a section `S`.
template <typename S, typename V> struct FieldLens
{
    std::function<V(const S&)> get;
    std::function<void(S&, V)> set;
};

// The lens of a member: `lens(&ClashConfig::ipv6)`.
template <typename S, typename V> FieldLens<S, V> lens(V S::*member)
{
    return { [member](const S& s) { return s.*member; }, [member](S& s, V v) { s.*member = std::move(v); } };
}

// A member of a member: `lens(&ClashConfig::tun) / &Tun::enable`.
template <typename S, typename M, typename V> FieldLens<S, V> operator/(FieldLens<S, M> outer, V M::*member)
{
    return { [get = outer.get, member](const S& s) { return get(s).*member; },
        [outer, member](S& s, V v) {
            M inner = outer.get(s);
            inner.*member = std::move(v);
            outer.set(s, std::move(inner));
        } };
}

// The field seen as another type: a switch over "mode is always", say.
template <typename S, typename V, typename W>
FieldLens<S, W> mapped(FieldLens<S, V> field, std::function<W(const V&)> to, std::function<V(const W&)> from)
{
    return { [get = field.get, to](const S& s) { return to(get(s)); },
        [set = field.set, from](S& s, W w) { set(s, from(w)); } };
}

// Stores `value` in the field: a copy of the section with only that field replaced.
template <typename S, typename V> void writeField(Holder<S>& holder, const FieldLens<S, V>& field, V value)
{
    holder.update([&](const S& section) {
        S next = section;
        field.set(next, std::move(value));
        return next;
    });
}

// The texts of a row, built again on every language change. The subtitle may show the value.
template <typename V> struct RowTexts
{
    std::function<QString()> title = {};
    std::function<QString(const V&)> subtitle = {};
    char32_t icon = 0;
};

namespace detail {

// Keeps `row` in step with the field: `render` runs now, after each change of the field's value
// (not of the rest of the section) and after each language change, with the row's signals held.
template <typename S, typename V>
void bindRow(ListItem* row, Holder<S>& holder, FieldLens<S, V> field, RowTexts<V> texts,
    std::function<void(ListItem*, const V&)> render)
{
    auto shown = std::make_shared<std::optional<V>>();
    auto paint = [row, &holder, field, texts, render, shown](bool force) {
        V value = field.get(holder.value());
        if (!force && *shown && **shown == value)
            return;
        *shown = value;
        const QSignalBlocker blocker(row);
        if (texts.title)
            row->setTitleText(texts.title());
        if (texts.subtitle)
            row->setSubtitleText(texts.subtitle(value));
        render(row, value);
    };
    if (texts.icon)
        row->setLeadingIcon(texts.icon);
    QObject::connect(&holder, &HolderBase::changed, row, [paint] { paint(false); });
    onLocaleChanged(row, [paint] { paint(true); });
}

} // namespace detail

// A switch over a boolean field; the switch or a tap on the row writes the new value.
template <typename S>
ListItem* switchRow(Holder<S>& holder, FieldLens<S, bool> field, RowTexts<bool> texts, QWidget* parent = nullptr)
{
    auto* row = new ListItem(QString(), SwitchDelegate {}, parent);
    detail::bindRow<S, bool>(row, holder, field, std::move(texts), [&holder, field](ListItem* item, const bool& value) {
        // The write repaints this row, which replaces the delegate holding this callback: work on
        // copies only.
        item->setDelegate(SwitchDelegate { value, [&holder, field](bool next) {
                                              const FieldLens<S, bool> target = field;
                                              writeField(holder, target, next);
                                          } });
    });
    return row;
}

// A value edited as text in the input dialog. `parse` turns the submitted text into the value
// (none: nothing is written); the validator runs as the user types.
template <typename V> struct InputRowOptions
{
    RowTexts<V> texts;
    std::function<QString()> dialogTitle;
    std::function<QString(const V&)> toText;
    std::function<std::optional<V>(const QString&)> parse;
    std::function<std::optional<QString>()> suffix;
    std::optional<QString> resetValue;
    // Built on each opening, so that its messages are in the current language.
    std::function<Field::Validator()> validator;
};

template <typename S, typename V>
ListItem* inputRow(Holder<S>& holder, FieldLens<S, V> field, InputRowOptions<V> rowDef, QWidget* parent = nullptr)
{
    auto* row = new ListItem(QString(), PlainDelegate {}, parent);
    detail::bindRow<S, V>(row, holder, field, rowDef.texts, [&holder, field, rowDef](ListItem* item, const V& value) {
        InputDelegate input;
        input.title = rowDef.dialogTitle ? rowDef.dialogTitle() : rowDef.texts.title();
        input.value = rowDef.toText(value);
        input.suffixText = rowDef.suffix ? rowDef.suffix() : std::nullopt;
        input.resetValue = rowDef.resetValue;
        input.validator = rowDef.validator ? rowDef.validator() : Field::Validator {};
        input.onChanged = [&holder, field, parse = rowDef.parse](const std::optional<QString>& text) {
            if (!text)
                return; // dismissed
            if (std::optional<V> next = parse(*text))
                writeField(holder, field, std::move(*next));
        };
        item->setDelegate(std::move(input));
    });
    return row;
}

// One of a fixed list of values, picked in the options dialog; dismissing it writes nothing.
template <typename V> struct OptionsRowOptions
{
    RowTexts<V> texts;
    std::function<QString()> dialogTitle;
    QList<V> options;
    std::function<QString(const V&)> textOf;
};

template <typename S, typename V>
ListItem* optionsRow(Holder<S>& holder, FieldLens<S, V> field, OptionsRowOptions<V> rowDef, QWidget* parent = nullptr)
{
    auto* row = new ListItem(QString(), PlainDelegate {}, parent);
    detail::bindRow<S, V>(row, holder, field, rowDef.texts, [&holder, field, rowDef](ListItem* item, const V& value) {
        item->setDelegate(
            OptionsDelegate::of<V>(rowDef.dialogTitle ? rowDef.dialogTitle() : rowDef.texts.title(), rowDef.options,
                value, rowDef.textOf, [&holder, field](const V& chosen) { writeField(holder, field, chosen); }));
    });
    return row;
}

// A page or side sheet that edits the value and closes with the new one. `fromResult` reads the
// value the page closed with; none (a page closed without one) writes nothing.
template <typename V> struct OpenRowOptions
{
    RowTexts<V> texts;
    std::function<QWidget*(const V&)> build;
    std::function<std::optional<V>(const QVariant&)> fromResult;
    std::optional<double> maxWidth = 400;
    bool blur = true;
    bool forceFull = false;
};

template <typename S, typename V>
ListItem* openRow(Holder<S>& holder, FieldLens<S, V> field, OpenRowOptions<V> rowDef, QWidget* parent = nullptr)
{
    auto* row = new ListItem(QString(), PlainDelegate {}, parent);
    detail::bindRow<S, V>(row, holder, field, rowDef.texts, [&holder, field, rowDef](ListItem* item, const V& value) {
        OpenDelegate open;
        open.widget = [build = rowDef.build, value] { return build(value); };
        open.maxWidth = rowDef.maxWidth;
        open.blur = rowDef.blur;
        open.forceFull = rowDef.forceFull;
        open.onChanged = [&holder, field, fromResult = rowDef.fromResult](const QVariant& result) {
            if (!result.isValid() || !fromResult)
                return;
            if (std::optional<V> next = fromResult(result))
                writeField(holder, field, std::move(*next));
        };
        item->setDelegate(std::move(open));
    });
    return row;
}

// A row that shows the field and runs its own action on a tap (a dialog that writes by itself).
template <typename S, typename V>
ListItem* plainRow(
    Holder<S>& holder, FieldLens<S, V> field, RowTexts<V> texts, std::function<void()> onTap, QWidget* parent = nullptr)
{
    auto* row = new ListItem(QString(), PlainDelegate {}, parent);
    row->setOnTap(std::move(onTap));
    detail::bindRow<S, V>(row, holder, field, std::move(texts), [](ListItem*, const V&) {});
    return row;
}

// A row that opens a page and writes nothing itself (a sub-page with rows of its own).
struct OpenPageOptions
{
    std::function<QString()> title = {};
    std::function<QString()> subtitle = {};
    char32_t icon = 0;
    std::function<QWidget*()> build = {};
    std::optional<double> maxWidth = 400;
    bool blur = true;
};

ListItem* openPageRow(OpenPageOptions rowDef, QWidget* parent = nullptr);

// A row with its own action (a test, a maintenance task, a dialog that writes by itself).
ListItem* actionRow(std::function<QString()> title, std::function<QString()> subtitle, char32_t icon,
    std::function<void()> onTap, QWidget* parent = nullptr);

// `items` with a zero-height divider between each two.
QList<QWidget*> separated(const QList<QWidget*>& items);

} // namespace karvo
