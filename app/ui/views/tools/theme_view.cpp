#include "ui/views/tools/theme_view.h"

#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/tools/theme_edits.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/setting_row.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/transitions.h"

namespace karvo {

using ColorExtension::hex;

namespace {

constexpr int cellMinWidth = 96;
constexpr int cellSpacing = 16;
constexpr int inset = 16;

QString variantText(DynamicSchemeVariant variant)
{
    return l10n().byName(enumText(variant) + QStringLiteral("Scheme"));
}

std::optional<QColor> toColor(std::optional<qint64> argb)
{
    if (!argb)
        return std::nullopt;
    return QColor::fromRgba(QRgb(quint32(*argb)));
}

// Material's icon buttons are round at any size: a corner radius of half the side (a larger
// one would square the corners).
void makeRound(IconButton* button, int side)
{
    button->setFixedSize(side, side);
    button->setStyleSheet(QStringLiteral("border-radius: %1px;").arg(side / 2));
}

// A round icon button on the secondary container, as Material's tonal icon button.
IconButton* tonalIconButton(char32_t codePoint, const QString& tooltip, std::function<void()> onPressed)
{
    auto* button = new IconButton(codePoint, tooltip);
    button->setCheckable(true);
    button->setChecked(true);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, onPressed] {
        button->setChecked(true);
        if (onPressed)
            onPressed();
    });
    return button;
}

// A section of the page: a header with an icon and optional actions, 16 above its content.
class ItemCard : public QWidget
{
public:
    ItemCard(std::function<QString()> label, char32_t icon, QWidget* child, QWidget* parent = nullptr)
        : QWidget(parent)
        , _label(std::move(label))
        , _icon(icon)
        , _column(new QVBoxLayout(this))
    {
        _column->setContentsMargins(0, 0, 0, 0);
        _column->setSpacing(inset);
        _column->addWidget(new QWidget);
        _column->addWidget(child);
        onLocaleChanged(this, [this] { setActions(_actions); });
    }

    void setActions(QList<QWidget*> actions)
    {
        _actions = actions;
        auto* header = new InfoHeader(Info { _label(), _icon }, actions);
        QLayoutItem* old = _column->takeAt(0);
        if (old->widget()) {
            // The actions are handed over to the new header before the old one goes.
            old->widget()->hide();
            old->widget()->deleteLater();
        }
        delete old;
        _column->insertWidget(0, header);
    }

private:
    std::function<QString()> _label;
    char32_t _icon;
    QVBoxLayout* _column;
    QList<QWidget*> _actions;
};

// Theme mode: three cards in a row that scrolls sideways when the labels need more room.
QWidget* themeModeItem(Holder<ThemeProps>& holder)
{
    struct ModeItem
    {
        ThemeMode mode;
        char32_t icon;
        std::function<QString()> label;
    };
    const QList<ModeItem> items { { ThemeMode::system, Icons::brightnessAutoTheme, [] { return l10n().auto_(); } },
        { ThemeMode::light, Icons::lightMode, [] { return l10n().light(); } },
        { ThemeMode::dark, Icons::darkMode, [] { return l10n().dark(); } } };

    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(inset);
    QList<CommonCard*> cards;
    for (const ModeItem& item : items) {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(inset, 0, inset, 0);
        line->setSpacing(8);
        line->addWidget(new IconView(item.icon, 24));
        auto* label = new QLabel;
        line->addWidget(label);
        onLocaleChanged(label, [label, text = item.label] { label->setText(text()); });
        auto* card = new CommonCard(content);
        card->setRadius(14);
        card->setFixedHeight(56);
        card->setObjectName(enumText(item.mode));
        card->setOnPressed([&holder, mode = item.mode] { writeField(holder, lens(&ThemeProps::themeMode), mode); });
        row->addWidget(card);
        cards << card;
    }
    row->addStretch(1);
    auto* area = new QScrollArea;
    area->setWidget(strip);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFixedHeight(56);
    area->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    auto sync = [&holder, cards, items] {
        for (int i = 0; i < cards.size(); ++i)
            cards[i]->setSelected(holder.value().themeMode == items[i].mode);
    };
    QObject::connect(&holder, &HolderBase::changed, area, sync);
    sync();
    return new ItemCard([] { return l10n().themeMode(); }, Icons::brightnessMedium, area);
}

QWidget* pureBlackItem(Holder<ThemeProps>& holder)
{
    ListItem* row = switchRow(
        holder, lens(&ThemeProps::pureBlack), { [] { return l10n().pureBlackMode(); }, {}, Icons::contrastPureBlack });
    row->setHorizontalTitleGap(12);
    return row;
}

QWidget* textScaleItem(Holder<ThemeProps>& holder)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    ListItem* enable = switchRow(holder, lens(&ThemeProps::textScale) / &TextScale::enable,
        { [] { return l10n().textScale(); }, {}, Icons::formatSize });
    enable->setHorizontalTitleGap(12);
    column->addWidget(enable);

    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(32);
    auto* slider = new ScaleSlider;
    slider->setObjectName(QStringLiteral("textScaleSlider"));
    auto* percent = new QLabel;
    percent->setObjectName(QStringLiteral("textScalePercent"));
    percent->setContentsMargins(0, 0, 4, 0);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(slider, 1);
    row->addWidget(percent);
    column->addWidget(line);

    QObject::connect(slider, &ScaleSlider::moved, slider,
        [&holder](double value) { writeField(holder, lens(&ThemeProps::textScale) / &TextScale::scale, value); });
    auto sync = [&holder, slider, percent] {
        const TextScale scale = holder.value().textScale;
        const QSignalBlocker blocker(slider);
        slider->setValue(scale.scale);
        // Dimmed and deaf while scaling is off; the stored scale stays as it is.
        slider->setEnabled(scale.enable);
        percent->setText(QString::number(std::lround(scale.scale * 100)) + u'%');
        percent->setFont(textTheme().titleMedium);
        // Room for the widest value, so the slider does not jump while dragging.
        percent->setMinimumWidth(QFontMetrics(textTheme().titleMedium).horizontalAdvance(QStringLiteral("140%")) + 4);
    };
    QObject::connect(&holder, &HolderBase::changed, slider, sync);
    QObject::connect(&theme(), &Theme::changed, slider, sync);
    sync();
    return box;
}

} // namespace

// ---- ThemeView ---------------------------------------------------------------------------------

ThemeView::ThemeView(AppController& controller, QWidget* parent)
    : QWidget(parent)
{
    Holder<ThemeProps>& holder = controller.ref().settings().themeSetting;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(themeModeItem(holder));
    column->addSpacing(16);
    auto* primary = new PrimaryColorItem(controller);
    // Back in delete mode only leaves delete mode.
    column->addWidget(
        new CommonPopScope(primary, [primary = QPointer<PrimaryColorItem>(primary)](QWidget*) -> QCoro::Task<bool> {
            if (primary && primary->isDeleteMode()) {
                primary->leaveDeleteMode();
                co_return false;
            }
            co_return true;
        }));
    column->addSpacing(16);
    column->addWidget(pureBlackItem(holder));
    column->addSpacing(16);
    column->addWidget(textScaleItem(holder));
    column->addSpacing(32);
    column->addStretch(1);

    mountScrollingPage(this, content, [] { return l10n().theme(); });
}

// ---- PrimaryColorItem --------------------------------------------------------------------------

PrimaryColorItem::PrimaryColorItem(AppController& controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _headerSlot(new QWidget)
    , _grid(new QWidget)
{
    auto* headerLayout = new QVBoxLayout(_headerSlot);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(inset);
    column->addWidget(_headerSlot);
    column->addWidget(_grid);
    auto shown = std::make_shared<std::tuple<std::optional<qint64>, QList<qint64>, DynamicSchemeVariant>>();
    connect(&holder(), &HolderBase::changed, this, [this, shown] {
        const ThemeProps& t = holder().value();
        auto now = std::make_tuple(t.primaryColor, t.primaryColors, t.schemeVariant);
        if (now == *shown)
            return;
        *shown = now;
        rebuild();
    });
    const ThemeProps& t = holder().value();
    *shown = std::make_tuple(t.primaryColor, t.primaryColors, t.schemeVariant);
    onLocaleChanged(this, [this] { rebuild(); });
}

Holder<ThemeProps>& PrimaryColorItem::holder() const
{
    return _controller.ref().settings().themeSetting;
}

void PrimaryColorItem::enterDeleteMode(qint64 color)
{
    _deleteTarget = color;
    rebuild();
}

void PrimaryColorItem::leaveDeleteMode()
{
    if (!_deleteTarget)
        return;
    _deleteTarget.reset();
    rebuild();
}

void PrimaryColorItem::select(std::optional<qint64> color)
{
    if (_suppressTap) {
        // The release that ends a long press is not a tap.
        _suppressTap = false;
        return;
    }
    _deleteTarget.reset();
    holder().update([color](const ThemeProps& t) { return themeEdits::selectColor(t, color); });
    rebuild();
}

void PrimaryColorItem::rebuild()
{
    const ThemeProps theme = holder().value();

    // Header actions.
    QList<QWidget*> actions;
    _variant = nullptr;
    _reset = nullptr;
    if (!_deleteTarget) {
        auto* variant = makeButton(variantText(theme.schemeVariant), QStringLiteral("filled"),
            [this] { runDetached(handleChangeSchemeVariant(), QStringLiteral("scheme variant")); });
        variant->setProperty("compact", true);
        _variant = variant;
        actions << variant;
        if (!themeEdits::isDefaultTheme(theme)) {
            auto* reset = tonalIconButton(
                Icons::replay, l10n().reset(), [this] { runDetached(handleReset(), QStringLiteral("reset theme")); });
            // Compact: 20 glyph with 4 around, at least 32 across (40 less the compact density).
            reset->setGlyphSize(20);
            reset->setProperty("compact", true);
            makeRound(reset, 32);
            reset->setObjectName(QStringLiteral("resetTheme"));
            _reset = reset;
            actions << reset;
        }
    } else {
        auto* cancel = makeButton(l10n().cancel(), QStringLiteral("filled"), [this] { leaveDeleteMode(); });
        cancel->setProperty("compact", true);
        actions << cancel;
    }
    auto* header = new InfoHeader(Info { l10n().themeColor(), Icons::palette }, { genActions(actions, 8) });
    auto* headerLayout = static_cast<QVBoxLayout*>(_headerSlot->layout());
    clearLayout(headerLayout);
    headerLayout->addWidget(header);

    // Cells.
    for (QWidget* cell : std::as_const(_cells)) {
        cell->hide();
        cell->deleteLater();
    }
    _cells.clear();
    _swatches.clear();
    _add = nullptr;
    QList<std::optional<qint64>> colors { std::nullopt };
    for (qint64 c : theme.primaryColors)
        colors << c;
    for (const std::optional<qint64>& color : colors) {
        auto* cell = new QWidget(_grid);
        auto* swatch
            = new ColorSchemeBox(toColor(color), theme.primaryColor == color, [this, color] { select(color); });
        swatch->setAccessibleName(color ? hex(*toColor(color)) : l10n().defaultText());
        if (color) {
            swatch->setProperty("argb", QVariant::fromValue(*color));
            swatch->installEventFilter(this);
        }
        auto* detector = new EffectGestureDetector(
            swatch,
            [this, color] {
                _suppressTap = true;
                if (color)
                    enterDeleteMode(*color);
            },
            cell);
        auto* fill = new QHBoxLayout(cell);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(detector);
        if (color && _deleteTarget == color) {
            auto* remove = tonalIconButton(Icons::delete_, l10n().delete_(),
                [this] { runDetached(handleDel(), QStringLiteral("delete colour")); });
            remove->setParent(cell);
            remove->setObjectName(QStringLiteral("deleteColor"));
            remove->setColor(swatch->scheme().primary);
            remove->setGlyphSize(30);
            makeRound(remove, 30 + 24);
            remove->raise();
        }
        _swatches << swatch;
        _cells << cell;
        cell->show();
    }
    if (!_deleteTarget) {
        auto* cell = new QWidget(_grid);
        auto* add = tonalIconButton(
            Icons::add, l10n().add(), [this] { runDetached(handleAdd(), QStringLiteral("add colour")); });
        add->setParent(cell);
        add->setObjectName(QStringLiteral("addColor"));
        add->setColor(colorScheme().primary);
        add->setGlyphSize(32);
        _add = add;
        _cells << cell;
        cell->show();
    }
    placeCells();
}

namespace {
struct GridGeometry
{
    int columns;
    double cell;
    int rows;
    int height;
};

GridGeometry gridGeometry(int width, int count)
{
    const double w = std::max(1, width - 2 * inset);
    const int columns = std::max(3, int(std::ceil(w / cellMinWidth)));
    const double cell = (w - (columns - 1) * cellSpacing) / columns;
    const int rows = (count + columns - 1) / columns;
    const int height = rows == 0 ? 0 : int(std::ceil(rows * cell + (rows - 1) * cellSpacing));
    return { columns, cell, rows, height };
}
} // namespace

void PrimaryColorItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCells();
}

bool PrimaryColorItem::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QVariant argb = watched->property("argb");
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && argb.isValid()) {
            enterDeleteMode(argb.toLongLong());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PrimaryColorItem::placeCells()
{
    const GridGeometry g = gridGeometry(width(), int(_cells.size()));
    _grid->setFixedHeight(g.height);
    for (int i = 0; i < _cells.size(); ++i) {
        const int r = i / g.columns;
        const int c = i % g.columns;
        const QRectF rect(inset + c * (g.cell + cellSpacing), r * (g.cell + cellSpacing), g.cell, g.cell);
        QWidget* cell = _cells[i];
        cell->setGeometry(rect.toAlignedRect());
        if (auto* remove = cell->findChild<IconButton*>(QStringLiteral("deleteColor"))) {
            remove->move((cell->width() - remove->width()) / 2, (cell->height() - remove->height()) / 2);
        }
        if (auto* add = cell->findChild<IconButton*>(QStringLiteral("addColor"))) {
            makeRound(add, std::max(24, cell->width() - 8));
            add->move(4, 4);
        }
    }
    updateGeometry();
}

QCoro::Task<> PrimaryColorItem::handleAdd()
{
    auto alive = guard(this);
    auto dialog = showPaletteDialog(this);
    const std::optional<qint64> picked = co_await std::move(dialog);
    if (!alive || !picked)
        co_return;
    const std::optional<ThemeProps> next = themeEdits::addColor(holder().value(), *picked);
    if (!next) {
        _controller.state().showNotifier(l10n().existsTip(l10n().colorSchemes()));
        co_return;
    }
    holder().setValue(*next);
}

QCoro::Task<> PrimaryColorItem::handleDel()
{
    if (!_deleteTarget)
        co_return;
    auto alive = guard(this);
    const qint64 target = *_deleteTarget;
    auto asking = _controller.state().showMessage(l10n().tip(), l10n().deleteTip(l10n().colorSchemes()));
    const std::optional<bool> answer = co_await std::move(asking);
    if (answer != true || !alive)
        co_return;
    holder().update([target](const ThemeProps& t) { return themeEdits::deleteColor(t, target); });
    leaveDeleteMode();
}

QCoro::Task<> PrimaryColorItem::handleReset()
{
    auto alive = guard(this);
    auto asking = _controller.state().showMessage(l10n().tip(), l10n().resetTip());
    const std::optional<bool> answer = co_await std::move(asking);
    if (answer != true || !alive)
        co_return;
    holder().update([](const ThemeProps& t) { return themeEdits::resetTheme(t); });
}

QCoro::Task<> PrimaryColorItem::handleChangeSchemeVariant()
{
    auto alive = guard(this);
    QList<DynamicSchemeVariant> variants;
    for (const auto& entry : EnumTable<DynamicSchemeVariant>::entries)
        variants << entry.value;
    auto choosing = showOptionsDialog<DynamicSchemeVariant>(this, l10n().colorSchemes(), variants,
        holder().value().schemeVariant, [](const DynamicSchemeVariant& v) { return variantText(v); });
    const std::optional<DynamicSchemeVariant> chosen = co_await std::move(choosing);
    if (!alive || !chosen)
        co_return;
    writeField(holder(), lens(&ThemeProps::schemeVariant), *chosen);
}

// ---- palette dialog ----------------------------------------------------------------------------

QCoro::Task<std::optional<qint64>> showPaletteDialog(const QWidget* context)
{
    auto* content = new QWidget;
    // Transparent black until the user picks; the wheel keeps this alpha, so the answer is made
    // opaque: the palette holds only opaque colours.
    auto* color = new Holder<QColor>(QColor::fromRgba(0), HolderLifetime::kept, content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(24);
    auto* palette = new Palette(color);
    palette->setFixedSize(250, 250);
    column->addWidget(palette, 0, Qt::AlignHCenter);
    auto* preview = makeButton(hex(color->value()), QStringLiteral("filled"));
    preview->setFocusPolicy(Qt::NoFocus);
    auto* box = new PrimaryColorBox(color->value(), preview);
    column->addWidget(box, 0, Qt::AlignHCenter);
    QObject::connect(color, &HolderBase::changed, box, [color, box, preview] {
        box->setPrimaryColor(color->value());
        preview->setText(hex(color->value()));
    });

    auto* cancel = makeButton(l10n().cancel(), QStringLiteral("text"), [content] { popRoute(content); });
    auto* confirm = makeButton(l10n().confirm(), QStringLiteral("text"), [content, color] {
        popRoute(content, QVariant::fromValue(themeEdits::opaque(qint64(color->value().rgba()))));
    });
    auto* dialog = new CommonDialog(l10n().palette(), content, { cancel, confirm });
    const QVariant result = co_await showDialog(context, dialog);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toLongLong();
}

// ---- ScaleSlider -------------------------------------------------------------------------------

ScaleSlider::ScaleSlider(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setOwnsDrag(this);
}

void ScaleSlider::setValue(double value)
{
    const double next = std::clamp(value, minimum, maximum);
    if (next == _value)
        return;
    _value = next;
    update();
}

double ScaleSlider::trackLeft() const
{
    return 2;
}

double ScaleSlider::trackWidth() const
{
    return std::max(1.0, width() - 4.0);
}

void ScaleSlider::moveTo(double x)
{
    const double t = std::clamp((x - trackLeft()) / trackWidth(), 0.0, 1.0);
    const double next = minimum + t * (maximum - minimum);
    if (next == _value)
        return;
    _value = next;
    update();
    Q_EMIT moved(_value);
}

void ScaleSlider::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = colorScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double trackHeight = 16;
    const double cy = height() / 2.0;
    const double t = (_value - minimum) / (maximum - minimum);
    const double thumbX = trackLeft() + t * trackWidth();
    const double gap = 6; // the gap on each side of the bar thumb
    const bool enabled = isEnabled();
    const QColor active = enabled ? s.primary : withOpacity(s.onSurface, 0.38);
    const QColor inactive = enabled ? s.secondaryContainer : withOpacity(s.onSurface, 0.12);

    auto pill = [&](double left, double right, const QColor& color, bool roundLeft, bool roundRight) {
        if (right - left <= 0)
            return;
        const QRectF r(left, cy - trackHeight / 2, right - left, trackHeight);
        QPainterPath path;
        const double outer = trackHeight / 2;
        const double innerR = 2;
        const double rl = roundLeft ? outer : innerR;
        const double rr = roundRight ? outer : innerR;
        path.moveTo(r.left() + rl, r.top());
        path.lineTo(r.right() - rr, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + rr);
        path.lineTo(r.right(), r.bottom() - rr);
        path.quadTo(r.right(), r.bottom(), r.right() - rr, r.bottom());
        path.lineTo(r.left() + rl, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - rl);
        path.lineTo(r.left(), r.top() + rl);
        path.quadTo(r.left(), r.top(), r.left() + rl, r.top());
        p.fillPath(path, color);
    };
    pill(trackLeft(), thumbX - gap, active, true, false);
    pill(thumbX + gap, trackLeft() + trackWidth(), inactive, false, true);

    WidgetState state = widgetState(this);
    state.dragged = _dragging;
    paintStateLayer(p, QRectF(thumbX - 10, cy - 22, 20, 44), 10, s.primary, state, { .dragged = 0.10 });
    const double thumbWidth = _dragging ? 2 : 4;
    p.setPen(Qt::NoPen);
    p.setBrush(active);
    p.drawRoundedRect(QRectF(thumbX - thumbWidth / 2, cy - 22, thumbWidth, 44), thumbWidth / 2, thumbWidth / 2);
}

void ScaleSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _dragging = true;
    moveTo(event->position().x());
    update();
}

void ScaleSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (_dragging)
        moveTo(event->position().x());
}

void ScaleSlider::mouseReleaseEvent(QMouseEvent*)
{
    _dragging = false;
    update();
}

void ScaleSlider::keyPressEvent(QKeyEvent* event)
{
    const double step = 0.01;
    double next = _value;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        next -= step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        next += step;
        break;
    case Qt::Key_Home:
        next = minimum;
        break;
    case Qt::Key_End:
        next = maximum;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    next = std::clamp(next, minimum, maximum);
    if (next != _value) {
        _value = next;
        update();
        Q_EMIT moved(_value);
    }
}

void ScaleSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace karvo

#include "moc_theme_view.cpp"
