#pragma once

// Icons by the Material code points the interface is described in, drawn with the bundled
// Material Symbols font. One table (icons.cpp) says what each code point means and which glyph
// of the font shows that meaning; a code point not in the table, or a font that lacks the
// glyph, draws a neutral ring instead, so a missing icon never breaks a layout.

#include <optional>
#include <span>
#include <string_view>

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

namespace karvo {

struct IconEntry
{
    char32_t codePoint;
    std::string_view meaning;
    // The font's own name for the glyph (its ligature).
    std::string_view glyph;
    // Arrows and similar shapes that point along the reading direction.
    bool mirrored = false;
};

// The names of the code points the shared widgets use.
namespace Icons {
inline constexpr char32_t add = 0xE047;
inline constexpr char32_t arrowBack = 0xE092;
inline constexpr char32_t check = 0xE156;
inline constexpr char32_t checkCircle = 0xE159;
inline constexpr char32_t chevronRight = 0xE15F;
inline constexpr char32_t clear = 0xE168;
inline constexpr char32_t close = 0xE16A;
inline constexpr char32_t colorize = 0xE17D;
inline constexpr char32_t delete_ = 0xE1B9;
inline constexpr char32_t edit = 0xE21A;
inline constexpr char32_t error = 0xE237;
inline constexpr char32_t errorOutline = 0xE238;
inline constexpr char32_t expandLess = 0xE245;
inline constexpr char32_t expandMore = 0xE246;
inline constexpr char32_t info = 0xE33D;
inline constexpr char32_t moreVert = 0xE404;
inline constexpr char32_t refresh = 0xE514;
inline constexpr char32_t replay = 0xE523;
inline constexpr char32_t search = 0xE567;
inline constexpr char32_t settings = 0xE57F;
inline constexpr char32_t visibility = 0xF4A0;
inline constexpr char32_t visibilityOff = 0xF4A1;
} // namespace Icons

std::span<const IconEntry> iconTable();
// The table's entry for a code point; none when the table lacks it.
std::optional<IconEntry> iconEntry(char32_t codePoint);

// Whether the bundled font has a glyph of that name.
bool hasIconGlyph(std::string_view glyph);

// Draws the icon centred in `rect`, as large as its shorter side; mirrored for right-to-left
// layouts when the icon points along the reading direction.
void paintIcon(QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color,
    Qt::LayoutDirection direction = Qt::LeftToRight);

// The icon as a QIcon for buttons and actions: normal in `color`, disabled at 38 %.
QIcon makeIcon(char32_t codePoint, const QColor& color, int size = 24);

// A fixed-size icon that follows the theme: its colour is a given one or, without one, the
// widget palette's text colour.
class IconView : public QWidget
{
    Q_OBJECT

public:
    explicit IconView(char32_t codePoint = 0, int size = 24, QWidget* parent = nullptr);

    char32_t codePoint() const { return _codePoint; }
    void setCodePoint(char32_t codePoint);
    void setIconSize(int size);
    int iconSize() const { return _size; }
    void setColor(std::optional<QColor> color);
    std::optional<QColor> color() const { return _color; }
    // Turns the glyph about its centre (the expand chevron).
    void setRotation(double degrees);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _codePoint;
    int _size;
    std::optional<QColor> _color;
    double _rotation = 0;
};

} // namespace karvo
