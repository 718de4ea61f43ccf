#pragma once

// The application's clickable card in its two styles, its header line, the selection badge,
// the chip and the text card. Cards paint themselves from the colour scheme: a rounded
// rectangle, a tone for elevation, an inside border for the plain style.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QMarginsF>
#include <QPainterPath>

#include "enum/enum.h"
#include "ui/theme/color_scheme.h"
#include "ui/widgets/state_layer.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace karvo {

class EmojiText;
class IconView;

struct CardColors
{
    QColor background;
    QColor foreground;
    // The border drawn inside the shape; none for the filled style.
    std::optional<QColor> side;

    bool operator==(const CardColors&) const = default;
};

// A rectangle with its top corners of radius `top` and its bottom corners of radius `bottom`.
QPainterPath roundedPath(const QRectF& box, double top, double bottom);

// The card's colours for its style and state; `interacting` is hovered, focused or pressed.
CardColors commonCardColors(const ColorScheme& scheme, CommonCardType type, bool selected, bool interacting);

struct Info
{
    QString label;
    char32_t iconData = 0;
};

// 16 on every side, shrinking with text scales below 1.
QMarginsF baseInfoEdgeInsets();

// A card's header: its icon and label, and actions at the end.
class InfoHeader : public QWidget
{
    Q_OBJECT

public:
    InfoHeader(Info info, QList<QWidget*> actions = {}, std::optional<QMarginsF> padding = std::nullopt,
        QWidget* parent = nullptr);

    void setInfo(Info info);
    // The padding in use: the given one, less 8 scaled units top and bottom with actions.
    QMarginsF effectivePadding() const;

private:
    void restyle();

    Info _info;
    QMarginsF _padding;
    bool _hasActions;
    IconView* _icon;
    QLabel* _label;
};

class CommonCard : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CommonCard(QWidget* child = nullptr, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return _child; }
    void setType(CommonCardType type);
    CommonCardType type() const { return _type; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    // None leaves the card inert: no hover, no press, no focus; its colours stay.
    void setOnPressed(std::function<void()> onPressed);
    bool hasOnPressed() const { return bool(_onPressed); }
    // The state layer's opacities, for a card whose look sets its own (none: all zero).
    void setStateOpacities(const StateOpacities& opacities) { _stateOpacities = opacities; }
    void setInfo(std::optional<Info> info);
    // Laid over the whole card while it is selected.
    void setSelectWidget(QWidget* widget);
    void setRadius(double radius);
    double radius() const { return _radius; }
    // Different radii for the top and the bottom corners (rows of a grouped block).
    void setCornerRadii(double top, double bottom);

    // The colours in the current state (for tests and for content that wants the foreground).
    CardColors colors() const;
    bool isInteracting() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void rebuild();
    void placeSelectWidget();
    void applyForeground();
    // What a screen reader says of the card: the texts it shows, and whether it is selected.
    void nameFromContent();

    QVBoxLayout* _layout;
    QWidget* _child = nullptr;
    InfoHeader* _header = nullptr;
    std::optional<Info> _info;
    QWidget* _selectWidget = nullptr;
    std::function<void()> _onPressed;
    StateOpacities _stateOpacities;
    CommonCardType _type = CommonCardType::plain;
    bool _selected = false;
    double _radius = 14;
    std::optional<std::pair<double, double>> _cornerRadii;
    QString _givenName;
    QString _givenDescription;
};

// The round check mark of selected cards: a 16-pixel check on inversePrimary, 24 across.
class SelectIcon : public QWidget
{
    Q_OBJECT

public:
    explicit SelectIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 24, 24 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A compact chip: `delete` chips carry a remove mark, `action` chips run on a press.
class CommonChip : public QAbstractButton
{
    Q_OBJECT

public:
    CommonChip(const QString& label, ChipType type, std::function<void()> onPressed = {}, char32_t avatar = 0,
        QWidget* parent = nullptr);

    ChipType chipType() const { return _type; }
    void setLabel(const QString& label);
    // The delete kind runs `onPressed` from its remove mark only.
    QRectF deleteMarkRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChipType _type;
    std::function<void()> _onPressed;
    char32_t _avatar;
};

// A plain card holding one text.
class SettingTextCard : public CommonCard
{
    Q_OBJECT

public:
    SettingTextCard(const QString& text, bool isSelected, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setText(const QString& text);

private:
    EmojiText* _label;
};

} // namespace karvo
