#include "ui/pages/login/login_header.h"

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/task.h"
#include "controller/app_controller.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/window_metrics.h"
#include "ui/pages/login/auth_button.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/switch.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int rowHeight = 48;
using fixedColors::amber, fixedColors::indigo;

ThemeProps currentTheme()
{
    ProviderContainer* c = authSettings();
    return c ? c->settings().themeSetting.value() : ThemeProps {};
}

void updateTheme(const std::function<void(ThemeProps&)>& change)
{
    if (ProviderContainer* c = authSettings())
        c->settings().themeSetting.update([&](const ThemeProps& props) {
            ThemeProps next = props;
            change(next);
            return next;
        });
}

std::optional<QString> currentLocale()
{
    ProviderContainer* c = authSettings();
    return c ? c->settings().appSetting.value().locale : std::nullopt;
}

QString schemeText(DynamicSchemeVariant variant)
{
    return l10n().byName(
        QString::fromUtf8(enumValueName(variant).data(), qsizetype(enumValueName(variant).size())) + u"Scheme"_s);
}

// The white glyph (with an optional text and a mode dot) that opens a corner menu.
class HeaderButton : public QAbstractButton
{
public:
    HeaderButton(char32_t icon, QWidget* parent)
        : QAbstractButton(parent)
        , _icon(icon)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    void setCaption(const QString& caption)
    {
        _caption = caption;
        updateGeometry();
        update();
    }
    void setDot(std::optional<QColor> dot)
    {
        _dot = dot;
        update();
    }

    QSize sizeHint() const override
    {
        int width = 8 + 24 + 8;
        if (!_caption.isEmpty())
            width += 5 + QFontMetrics(captionFont()).horizontalAdvance(_caption);
        return { width, 40 };
    }

protected:
    static QFont captionFont()
    {
        QFont font = textTheme().labelMedium;
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        return font;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintStateLayer(painter, QRectF(rect()), 12, fixedColors::white, widgetState(this));
        const QRectF glyph(8, (height() - 24) / 2.0, 24, 24);
        paintIcon(painter, glyph, _icon, fixedColors::white);
        if (_dot) {
            const QRectF dot(glyph.right() - 8, glyph.bottom() - 8, 10, 10);
            painter.setPen(QPen(fixedColors::white, 1));
            painter.setBrush(*_dot);
            painter.drawEllipse(dot);
        }
        if (!_caption.isEmpty()) {
            painter.setFont(captionFont());
            painter.setPen(fixedColors::white);
            painter.drawText(QRectF(glyph.right() + 5, 0, width() - glyph.right() - 5, height()),
                Qt::AlignVCenter | Qt::AlignLeft, _caption);
        }
    }

private:
    char32_t _icon;
    QString _caption;
    std::optional<QColor> _dot;
};

// A rounded card of menu rows (16 corners), the popup of a corner control.
class MenuCard : public QWidget
{
public:
    explicit MenuCard(int width, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedWidth(width);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(0);
        column->setSizeConstraint(QLayout::SetFixedSize);
    }

    void add(QWidget* row) { layout()->addWidget(row); }
    void addDivider()
    {
        auto* line = new QWidget(this);
        // Spans the card, which widens to its longest row.
        line->setFixedHeight(1);
        line->setMinimumWidth(width());
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, colorScheme().outlineVariant);
        line->setPalette(p);
        add(line);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(shape, colorScheme().surfaceContainer);
        painter.setPen(QPen(colorScheme().outlineVariant, 1));
        painter.drawPath(shape);
    }
};

// One 48-high menu row: a leading icon (or room for it), the label (and a line under it), and
// an optional trailing widget.
class MenuRow : public QAbstractButton
{
public:
    struct Look
    {
        std::optional<char32_t> icon;
        std::optional<QColor> iconColor;
        int iconSize = 20;
        bool selected = false;
        bool mediumWeight = false;
        QString subtitle;
        bool checkMark = false;
    };

    MenuRow(const QString& label, Look look, std::function<void()> onChosen, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , _look(std::move(look))
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(_look.subtitle.isEmpty() ? rowHeight : rowHeight + 10);
        setCheckable(false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16 + _look.iconSize + 12, 0, 12, 0);
        row->addStretch(1);
        _trailing = row;
        connect(this, &QAbstractButton::clicked, this, [this, onChosen = std::move(onChosen)] {
            popRoute(this);
            if (onChosen)
                onChosen();
        });
    }

    void setTrailing(QWidget* widget) { _trailing->addWidget(widget, 0, Qt::AlignVCenter); }

    // Room for the label (and subtitle) beside the icon, the check mark and a trailing widget,
    // so long translations are not cut.
    QSize sizeHint() const override
    {
        QFont font = textTheme().bodyLarge;
        if (_look.selected)
            font.setWeight(QFont::Bold);
        else if (_look.mediumWeight)
            font.setWeight(QFont::Medium);
        int textWidth = QFontMetrics(font).horizontalAdvance(text());
        if (!_look.subtitle.isEmpty()) {
            QFont small = textTheme().bodySmall;
            small.setPixelSize(12);
            textWidth = std::max(textWidth, QFontMetrics(small).horizontalAdvance(_look.subtitle));
        }
        const int chrome
            = 16 + _look.iconSize + 12 + 12 + (_trailing->count() > 1 ? 64 : 0) + (_look.checkMark ? 26 : 0);
        return { std::max(240, chrome + textWidth + 4), height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = colorScheme();
        paintStateLayer(painter, QRectF(rect()), 0, s.onSurface, { .hovered = underMouse(), .focused = hasFocus() });
        int x = 16;
        if (_look.icon) {
            const QColor color = _look.iconColor.value_or(_look.selected ? s.primary : s.onSurfaceVariant);
            paintIcon(painter, QRectF(x, (height() - _look.iconSize) / 2.0, _look.iconSize, _look.iconSize),
                *_look.icon, color);
        }
        x += _look.iconSize + 12;
        QFont font = textTheme().bodyLarge;
        if (_look.selected)
            font.setWeight(QFont::Bold);
        else if (_look.mediumWeight)
            font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(_look.selected ? s.primary : s.onSurface);
        const int right = width() - 12 - (_trailing->count() > 1 ? 64 : 0) - (_look.checkMark ? 26 : 0);
        if (_look.subtitle.isEmpty()) {
            painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        } else {
            painter.drawText(QRect(x, 6, right - x, height() / 2 - 2), Qt::AlignBottom | Qt::AlignLeft, text());
            QFont small = textTheme().bodySmall;
            small.setPixelSize(12);
            painter.setFont(small);
            painter.setPen(s.onSurfaceVariant);
            painter.drawText(
                QRect(x, height() / 2 + 2, right - x, height() / 2 - 8), Qt::AlignTop | Qt::AlignLeft, _look.subtitle);
        }
        if (_look.checkMark && _look.selected)
            paintIcon(painter, QRectF(width() - 12 - 18, (height() - 18) / 2.0, 18, 18), Icons::check, s.primary);
    }

private:
    Look _look;
    QHBoxLayout* _trailing;
};

// The swatch at the end of the colour row.
class ColorDot : public QWidget
{
public:
    explicit ColorDot(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = colorScheme().primary;
        const QColor shadow = withOpacity(color, 0.4 / 4);
        painter.setPen(Qt::NoPen);
        for (int i = 4; i >= 1; --i) {
            painter.setBrush(shadow);
            painter.drawEllipse(QRectF(4 - i / 2.0, 4 + 2 - i / 2.0, 24 + i, 24 + i));
        }
        painter.setBrush(color);
        painter.drawEllipse(QRectF(4, 4, 24, 24));
    }
};

// A corner control: a header button inside a frosted box that opens `menu` under itself.
QWidget* cornerMenu(HeaderButton* button, int menuWidth, std::function<QWidget*()> menu, QWidget* parent)
{
    // A copy for measuring: the popup box takes `menu` itself.
    std::function<QWidget*()> measure = menu;
    auto* box = new CommonPopupBox(
        [button, menuWidth, measure](CommonPopupBox::Open open) {
            QObject::connect(button, &QAbstractButton::clicked, button, [button, menuWidth, measure, open] {
                // The card widens to its longest row (long translations): measure it first.
                const std::unique_ptr<QWidget> probe(measure());
                const int width = std::max(menuWidth, probe->sizeHint().width());
                // The popup's top-right corner aims 48 right of and 8 above the anchor (made for a
                // 48-wide target): put its left edge under the button's, 10 below it.
                open(QPointF(width - 48, button->height() + 10 + 8));
            });
            return button;
        },
        std::move(menu));
    auto* corner = new CornerBox(box, parent);
    return corner;
}

} // namespace

ProviderContainer* authSettings()
{
    AppController& controller = appController();
    return controller.isBound() ? &controller.ref() : nullptr;
}

const QStringList& supportedLocaleNames()
{
    static const QStringList names { u"en"_s, u"ja"_s, u"ko"_s, u"ru"_s, u"vi"_s, u"zh_CN"_s, u"zh_TW"_s };
    return names;
}

// ---- language ---------------------------------------------------------------------------------

QWidget* makeLanguageSelector(QWidget* parent)
{
    auto* button = new HeaderButton(Icons::translate, nullptr);
    auto refresh = [button] {
        const std::optional<QString> locale = currentLocale();
        button->setCaption(locale ? l10n().byName(*locale) : QString());
        button->setToolTip(l10n().language());
        button->setAccessibleName(l10n().language());
    };
    onLocaleChanged(button, refresh);
    if (ProviderContainer* c = authSettings())
        QObject::connect(&c->settings().appSetting, &HolderBase::changed, button, refresh);

    auto menu = [] {
        auto* card = new MenuCard(220);
        const std::optional<QString> current = currentLocale();
        auto choose = [](std::optional<QString> locale) {
            if (ProviderContainer* c = authSettings())
                c->settings().appSetting.update([locale](const AppSettingProps& props) {
                    AppSettingProps next = props;
                    next.locale = locale;
                    return next;
                });
        };
        auto entry = [&](const QString& label, std::optional<QString> value) {
            MenuRow::Look look;
            look.selected = current == value;
            look.icon = look.selected ? std::optional<char32_t>(Icons::check) : std::nullopt;
            look.iconSize = 18;
            card->add(new MenuRow(
                label, look, [choose, value] { choose(value); }, card));
        };
        entry(l10n().defaultText(), std::nullopt);
        for (const QString& name : supportedLocaleNames())
            entry(l10n().byName(name), name);
        return card;
    };
    return cornerMenu(button, 220, menu, parent);
}

// ---- appearance -------------------------------------------------------------------------------

QWidget* makeThemeSelector(QWidget* parent)
{
    auto* button = new HeaderButton(Icons::contrast, nullptr);
    auto refresh = [button] {
        const ThemeMode mode = currentTheme().themeMode;
        button->setDot(mode == ThemeMode::light ? std::optional<QColor>(amber)
                : mode == ThemeMode::dark       ? std::optional<QColor>(indigo)
                                                : std::nullopt);
        button->setToolTip(l10n().themeMode());
        button->setAccessibleName(l10n().themeMode());
    };
    onLocaleChanged(button, refresh);
    if (ProviderContainer* c = authSettings())
        QObject::connect(&c->settings().themeSetting, &HolderBase::changed, button, refresh);

    auto menu = [button] {
        auto* card = new MenuCard(280);
        const ThemeProps props = currentTheme();
        const ColorScheme& s = colorScheme();
        auto mode = [&](ThemeMode value, char32_t icon, const QString& label) {
            MenuRow::Look look;
            look.icon = icon;
            look.selected = props.themeMode == value;
            look.checkMark = true;
            card->add(new MenuRow(
                label, look, [value] { updateTheme([value](ThemeProps& p) { p.themeMode = value; }); }, card));
        };
        mode(ThemeMode::system, Icons::brightnessAuto, l10n().auto_());
        mode(ThemeMode::light, Icons::lightMode, l10n().light());
        mode(ThemeMode::dark, Icons::darkMode, l10n().dark());
        card->addDivider();

        MenuRow::Look black;
        black.icon = Icons::contrastPureBlack;
        if (props.pureBlack)
            black.iconColor = s.primary;
        auto* pureBlack = new MenuRow(
            l10n().pureBlackMode(), black, [] { updateTheme([](ThemeProps& p) { p.pureBlack = !p.pureBlack; }); },
            card);
        auto* toggle = new Switch(pureBlack);
        toggle->setAccessibleName(l10n().pureBlackMode());
        toggle->setChecked(props.pureBlack);
        QObject::connect(toggle, &QAbstractButton::toggled, toggle, [toggle](bool on) {
            updateTheme([on](ThemeProps& p) { p.pureBlack = on; });
            popRoute(toggle);
        });
        pureBlack->setTrailing(toggle);
        card->add(pureBlack);
        card->addDivider();

        MenuRow::Look color;
        color.icon = Icons::palette;
        color.iconColor = withOpacity(s.primary, 0.8);
        color.mediumWeight = true;
        QPointer<QWidget> context(button);
        auto* colorRow = new MenuRow(
            l10n().themeColor(), color,
            [context] {
                if (context)
                    showColorPicker(context);
            },
            card);
        colorRow->setTrailing(new ColorDot(colorRow));
        card->add(colorRow);
        card->addDivider();

        MenuRow::Look variant;
        variant.icon = Icons::styleVariant;
        variant.iconColor = withOpacity(s.primary, 0.8);
        variant.mediumWeight = true;
        variant.subtitle = schemeText(props.schemeVariant);
        card->add(new MenuRow(
            l10n().colorSchemes(), variant,
            [context] {
                if (context)
                    showSchemeVariantPicker(context);
            },
            card));
        return card;
    };
    return cornerMenu(button, 280, menu, parent);
}

void showSchemeVariantPicker(QWidget* context)
{
    QPointer<QWidget> alive(context);
    auto task = [](QPointer<QWidget> context) -> QCoro::Task<> {
        QList<DynamicSchemeVariant> options;
        for (const DynamicSchemeVariant v : enumValues<DynamicSchemeVariant>())
            options << v;
        auto pick = showOptionsDialog<DynamicSchemeVariant>(context, l10n().colorSchemes(), options,
            currentTheme().schemeVariant, [](const DynamicSchemeVariant& v) { return schemeText(v); });
        const std::optional<DynamicSchemeVariant> chosen = co_await std::move(pick);
        if (chosen)
            updateTheme([v = *chosen](ThemeProps& p) { p.schemeVariant = v; });
    };
    runDetached(task(alive), u"showSchemeVariantPicker"_s);
}

void showColorPicker(QWidget* context)
{
    if (!context)
        return;
    const bool wide = windowMetrics().size().width() > 600 || context->window()->width() > 600;
    const ThemeProps props = currentTheme();
    QList<std::optional<qint64>> offered { std::nullopt };
    for (const qint64 c : props.primaryColors)
        offered << c;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* desc = new QLabel(l10n().themeDesc(), content);
    desc->setWordWrap(true);
    QFont descFont = textTheme().bodyMedium;
    descFont.setPixelSize(14);
    desc->setFont(descFont);
    setTextColor(desc, theme().isDark() ? colorScheme().onSurfaceVariant : fixedColors::grey600);
    column->addWidget(desc);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const int perRow = wide ? 8 : 4;
    for (int i = 0; i < int(offered.size()); ++i) {
        const bool selected = offered[i] == props.primaryColor;
        auto* item = new ColorPickerItem(offered[i], selected, content);
        QObject::connect(item, &QAbstractButton::clicked, item, [item, value = offered[i]] {
            updateTheme([value](ThemeProps& p) { p.primaryColor = value; });
            popRoute(item);
        });
        grid->addWidget(item, i / perRow, i % perRow);
    }
    grid->setColumnStretch(perRow, 1);
    column->addLayout(grid);
    column->addStretch(1);
    content->setFixedSize(wide ? 440 : 280, wide ? 200 : 280);

    auto* cancel = makeButton(l10n().cancel(), u"text"_s);
    auto* dialog = new CommonDialog(l10n().themeColor(), content, { cancel }, QMargins(20, 20, 20, 20));
    dialog->setContentMaxWidth(content->width());
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { popRoute(cancel); });
    runDetached(showDialog(context, dialog), u"showColorPicker"_s);
}

// ---- colour swatch ----------------------------------------------------------------------------

ColorPickerItem::ColorPickerItem(std::optional<qint64> color, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , _color(color)
    , _selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(color ? QColor::fromRgba(QRgb(*color)).name() : l10n().defaultText());
}

void ColorPickerItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QColor fill = _color ? QColor::fromRgba(QRgb(quint32(*_color))) : s.primary;
    const double side = std::min(width(), height()) - 10;
    const QRectF circle((width() - side) / 2, (height() - side) / 2 - 1, side, side);
    const QColor shadow = withOpacity(fill, 0.4 / 4);
    painter.setPen(Qt::NoPen);
    const double blur = _selected ? 8 : 4;
    for (int i = 4; i >= 1; --i) {
        painter.setBrush(shadow);
        const double grow = blur * i / 8 + (_selected ? 1 : 0);
        painter.drawEllipse(circle.translated(0, 2).adjusted(-grow, -grow, grow, grow));
    }
    painter.setBrush(fill);
    painter.setPen(_selected ? QPen(s.onSurface, 3) : Qt::NoPen);
    painter.drawEllipse(_selected ? circle.adjusted(1.5, 1.5, -1.5, -1.5) : circle);
    if (_selected)
        paintIcon(painter, QRectF(circle.center() - QPointF(10, 10), QSizeF(20, 20)), Icons::check, s.onPrimary);
    if (hasFocus()) {
        painter.setPen(QPen(s.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(-4, -4, 4, 4));
    }
}

} // namespace karvo

#include "moc_login_header.cpp"
