#pragma once

// Settings-style rows. A `ListItem`'s tap comes from its delegate: a switch, a page or side sheet
// to open, a text to edit in a dialog, an option to pick in a dialog, a radio choice, or the
// row's own action. Around them stand the section helpers and the rows of selectable lists.

#include <functional>
#include <optional>
#include <variant>

#include <QMargins>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/common.h"
#include "ui/widgets/state_layer.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class QScrollArea;

namespace karvo {

class CommonCard;
class CommonCheckBox;
class RadioMark;
class Switch;

struct PlainDelegate
{
};

struct SwitchDelegate
{
    bool value = false;
    std::function<void(bool)> onChanged;
};

struct OpenDelegate
{
    // Builds the page to open, each time the row is tapped.
    std::function<QWidget*()> widget;
    std::optional<double> maxWidth;
    bool blur = true;
    bool forceFull = false;
    // The value the page closed with.
    std::function<void(const QVariant&)> onChanged;
};

struct InputDelegate
{
    QString title;
    QString value;
    std::optional<QString> suffixText;
    std::optional<QString> resetValue;
    Field::Validator validator;
    // The dialog's text; none when it was dismissed (keep the value then).
    std::function<void(const std::optional<QString>&)> onChanged;
};

struct OptionsDelegate
{
    QString title;
    QStringList texts;
    std::optional<int> index;
    // Called only with a chosen option: dismissing the dialog changes nothing.
    std::function<void(int index)> onChanged;

    template <typename T>
    static OptionsDelegate of(QString title, QList<T> options, std::optional<T> value,
        std::function<QString(const T&)> textBuilder, std::function<void(const T&)> onChanged)
    {
        OptionsDelegate d;
        d.title = std::move(title);
        for (int i = 0; i < int(options.size()); ++i) {
            d.texts << textBuilder(options[i]);
            if (!d.index && value && options[i] == *value)
                d.index = i;
        }
        d.onChanged = [options, onChanged = std::move(onChanged)](int i) {
            if (i >= 0 && i < int(options.size()) && onChanged)
                onChanged(options[i]);
        };
        return d;
    }
};

struct RadioDelegate
{
    bool selected = false;
    std::function<void()> onTap;
};

using Delegate
    = std::variant<PlainDelegate, SwitchDelegate, OpenDelegate, InputDelegate, OptionsDelegate, RadioDelegate>;

// A Material list tile: leading, title over subtitle, trailing; a state layer when it can be
// tapped.
class ListTile : public QWidget
{
    Q_OBJECT

public:
    explicit ListTile(QWidget* parent = nullptr);

    void setLeading(QWidget* leading);
    void setTitle(QWidget* title);
    void setSubtitle(QWidget* subtitle);
    void setTrailing(QWidget* trailing);
    QWidget* leading() const { return _leading; }
    QWidget* title() const { return _title; }
    QWidget* subtitle() const { return _subtitle; }
    QWidget* trailing() const { return _trailing; }

    void setPadding(QMargins padding);
    QMargins padding() const { return _padding; }
    void setHorizontalTitleGap(int gap);
    void setMinVerticalPadding(int padding);
    void setMinTileHeight(std::optional<int> height);
    // A tile with an action shows hover and press, takes focus and runs it on a click, Enter
    // or Space.
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(_onTap); }
    void tap();
    // The state layer's opacities, for a row whose look sets its own (none: all zero).
    void setStateOpacities(const StateOpacities& opacities) { _stateOpacities = opacities; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

    // The row's title and subtitle read out as the name and description of the row and of the
    // control at its end (a switch is named by its row).
    void nameControls();

private:
    void relayout();

    QHBoxLayout* _row;
    QVBoxLayout* _texts;
    QWidget* _leading = nullptr;
    QWidget* _title = nullptr;
    QWidget* _subtitle = nullptr;
    QWidget* _trailing = nullptr;
    QMargins _padding { 16, 0, 16, 0 };
    int _gap = 16;
    int _minVerticalPadding = 12;
    std::optional<int> _minTileHeight;
    std::function<void()> _onTap;
    StateOpacities _stateOpacities;
    bool _pressed = false;
    QString _givenName;
    QString _givenDescription;
};

// A title or subtitle text in the tile's styles.
QLabel* tileTitle(const QString& text);
QLabel* tileSubtitle(const QString& text);

class ListItem : public ListTile
{
    Q_OBJECT

public:
    ListItem(QWidget* title, Delegate delegate = PlainDelegate {}, QWidget* parent = nullptr);
    ListItem(const QString& title, Delegate delegate = PlainDelegate {}, QWidget* parent = nullptr);

    void setDelegate(Delegate delegate);
    const Delegate& delegate() const { return _delegate; }
    // The tap action of a plain row.
    void setOnTap(std::function<void()> onTap);
    void setTitleText(const QString& text);
    void setSubtitleText(const QString& text);
    void setLeadingIcon(char32_t codePoint);

    // What a tap does, as a task (the dialogs and pages are awaited).
    QCoro::Task<> handleTap();

private:
    void applyDelegate();

    Delegate _delegate;
    std::function<void()> _plainTap;
    Switch* _switch = nullptr;
    RadioMark* _radio = nullptr;
};

// ---- sections ------------------------------------------------------------------------------

// Left 16, top 24, right 8, bottom 8, shrinking with text scales below 1.
QMargins listHeaderPadding();

class ListHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ListHeader(
        const QString& title, std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    QMargins padding() const;

private:
    void restyle();

    QLabel* _title;
};

// A 1-pixel line in the outline-variant colour, indented at both ends.
class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(int indent = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _indent;
};

// The rows separated by dividers, under a header when there are rows and a title.
QList<QWidget*> generateSection(
    QList<QWidget*> items, std::optional<QString> title = std::nullopt, bool isFirst = false);
// The rows as one rounded block of cards under a header.
QWidget* generateSectionV2(QList<QWidget*> items, const QString& title);
// A scrolling column of the rows with 16 of room at the bottom.
QScrollArea* generateListView(QList<QWidget*> items);
// The rows of `generateListView`'s area, for adding more.
QVBoxLayout* listViewColumn(QScrollArea* area);

// ---- rows of selectable lists --------------------------------------------------------------

class CommonSelectedListItem : public QWidget
{
    Q_OBJECT

public:
    CommonSelectedListItem(bool isSelected, QWidget* title, std::function<void()> onSelected,
        std::function<void()> onPressed, QWidget* parent = nullptr);

    void setSelected(bool selected);
    CommonCard* card() const { return _card; }
    CommonCheckBox* checkBox() const { return _check; }

private:
    CommonCard* _card;
    CommonCheckBox* _check;
};

class CommonInputListItem : public QWidget
{
    Q_OBJECT

public:
    struct Props
    {
        bool isDecorator = false;
        bool isFirst = false;
        bool isLast = false;
        QWidget* title = nullptr;
        QWidget* subtitle = nullptr;
        QWidget* trailing = nullptr;
        bool isSelected = false;
        std::function<void()> onPressed;
    };

    explicit CommonInputListItem(Props props, QWidget* parent = nullptr);

    CommonCard* card() const { return _card; }
    bool hasDivider() const { return _divider != nullptr; }
    // Top and bottom corner radii of the row's shape.
    std::pair<double, double> cornerRadii() const;

private:
    Props _props;
    CommonCard* _card;
    Divider* _divider = nullptr;
};

class CommonSelectedInputListItem : public CommonInputListItem
{
    Q_OBJECT

public:
    struct Props
    {
        bool isSelected = false;
        bool isSelecting = false;
        QWidget* title = nullptr;
        QWidget* subtitle = nullptr;
        std::function<void()> onSelected;
        std::function<void()> onPressed;
        bool isFirst = false;
        bool isLast = false;
        bool isDecorator = false;
    };

    explicit CommonSelectedInputListItem(Props props, QWidget* parent = nullptr);

    // What a press does: nothing for the drag copy, select while selecting, else the action.
    static std::function<void()> pressAction(const Props& props);
};

} // namespace karvo
