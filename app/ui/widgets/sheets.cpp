#include "ui/widgets/sheets.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accessible_names.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/motion.h"

namespace karvo {

namespace {

constexpr double defaultSideSheetWidth = 360;
// Bottom sheets keep a readable measure on wide windows.
constexpr int bottomSheetMaxWidth = 640;

// A sheet sliding in from a window edge over the scrim. The slide is driven by its own
// controller, so tests and screenshots can set the moment.
class SheetRoute : public ModalRoute
{
public:
    enum class Edge
    {
        right,
        bottom
    };

    SheetRoute(QWidget* window, QWidget* content, Edge edge, double maxWidth, bool blur, bool fullHeight)
        : ModalRoute(window, content, options(edge, blur))
        , _edge(edge)
        , _maxWidth(maxWidth)
        , _fullHeight(fullHeight)
        , _animation(new AnimationController(edge == Edge::right ? 300 : 250, this, 200))
    {
        setObjectName(edge == Edge::right ? QStringLiteral("sideSheet") : QStringLiteral("bottomSheet"));
        connect(_animation, &AnimationController::valueChanged, this, [this] {
            layoutContent();
            repaintBarrier();
        });
        connect(this, &RouteFrame::popped, this, [this] { _animation->reverse(); });
    }

    // The scrim follows the sheet's own clock through the ease curve, both ways.
    double barrierOpacity() const override { return Curves::ease.transform(_animation->value()); }

    void start()
    {
        open();
        _animation->forward();
        layoutContent();
    }

    AnimationController* animation() const { return _animation; }

protected:
    static Options options(Edge edge, bool blur)
    {
        Options o;
        o.dismissible = true;
        o.blur = blur;
        o.barrier = fixedColors::blackAt(0x8A);
        o.enterMs = int((edge == Edge::right ? 300 : 250) * AnimationController::timeDilation());
        o.exitMs = int(200 * AnimationController::timeDilation());
        return o;
    }

    void layoutContent() override
    {
        if (!_animation)
            return;
        QWidget* c = content();
        const double t = _edge == Edge::right ? Curves::sideSheet.transform(_animation->value())
                                              : Curves::fastOutSlowIn.transform(_animation->value());
        if (_edge == Edge::right) {
            const int w = int(std::min(_maxWidth, double(width())));
            // At 0 the sheet lies just outside the right edge; at 1 its right edge meets it.
            const int x = int(std::round(width() - w * t));
            c->setGeometry(x, 0, w, height());
            return;
        }
        const int w = std::min(width(), bottomSheetMaxWidth);
        const int limit = _fullHeight ? height() : int(height() * 9.0 / 16.0);
        int h = c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height();
        h = std::clamp(h, std::min(c->minimumSizeHint().height(), limit), limit);
        const int y = int(std::round(height() - h * t));
        c->setGeometry((width() - w) / 2, y, w, h);
    }

private:
    Edge _edge;
    double _maxWidth;
    bool _fullHeight;
    AnimationController* _animation = nullptr;
};

QCoro::Task<QVariant> runSheet(
    const QWidget* context, QWidget* content, SheetRoute::Edge edge, double maxWidth, bool blur, bool fullHeight)
{
    QWidget* window = overlayWindow(context);
    if (!window) {
        delete content;
        co_return QVariant();
    }
    auto* route = new SheetRoute(window, content, edge, maxWidth, blur, fullHeight);
    route->start();
    co_return co_await route->result();
}

QToolButton* iconButton(char32_t icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(makeIcon(icon, theme().colorScheme().onSurfaceVariant, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QCoro::Task<QVariant> showModalSideSheet(const QWidget* context, QWidget* content, double maxWidth, bool blur)
{
    return runSheet(context, content, SheetRoute::Edge::right, maxWidth, blur, true);
}

QCoro::Task<QVariant> showModalBottomSheet(const QWidget* context, QWidget* content, SheetProps props)
{
    return runSheet(context, content, SheetRoute::Edge::bottom, 0, false, props.isScrollControlled);
}

QCoro::Task<QVariant> showSheet(const QWidget* context, SheetBuilder builder, SheetProps props)
{
    if (windowMetrics().isMobile())
        return showModalBottomSheet(context, builder(SheetType::bottomSheet), props);
    // Short panels are always blurred behind.
    return showModalSideSheet(context, builder(SheetType::sideSheet), defaultSideSheetWidth, true);
}

void installSheetPresenter()
{
    destinations().provide<SideSheetDestination>([](QWidget* context, const SideSheetDestination& sheet) {
        return showModalSideSheet(context, sheet.builder(SheetType::sideSheet),
            sheet.props.maxWidth.value_or(defaultSideSheetWidth), sheet.props.blur);
    });
}

AnimationController* sheetAnimation(const QWidget* window)
{
    const QList<ModalRoute*> routes = openRoutes(window);
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if (auto* sheet = dynamic_cast<SheetRoute*>(*it))
            return sheet->animation();
    }
    return nullptr;
}

// ---- AdaptiveSheetScaffold ------------------------------------------------------------------

AdaptiveSheetScaffold::AdaptiveSheetScaffold(
    SheetType type, QString title, QWidget* body, QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent)
    , _type(type)
    , _body(body)
{
    const bool bottom = type == SheetType::bottomSheet;
    const bool side = type == SheetType::sideSheet;
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (bottom) {
        // The drag handle.
        column->addSpacing(16 + 4);
    }

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("sheetAppBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    // The actions end in the 8-wide gap of the shared action row.
    row->setContentsMargins(bottom ? 8 : 4, 0, bottom ? 8 : 0, 0);
    row->setSpacing(8);
    const bool closeInActions = actions.isEmpty() && side;
    if (!bottom && !closeInActions) {
        auto* back = iconButton(Icons::arrowBack, MaterialTexts::back(), bar);
        connect(back, &QToolButton::clicked, this, [this] {
            if (RouteFrame* route = RouteFrame::of(this))
                runDetached(route->maybePop(), QStringLiteral("back"));
        });
        _leading = back;
        row->addWidget(back);
    } else if (!bottom) {
        row->addSpacing(12);
    }
    _title = new QLabel(title, bar);
    _title->setFont(theme().textTheme().titleLarge);
    _titleCentred = bottom && actions.isEmpty();
    _title->setAlignment(_titleCentred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    _title->setMinimumWidth(0);
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (bottom && !_titleCentred)
        row->addSpacing(8);
    row->addWidget(_title, 1);
    if (closeInActions) {
        auto* close = iconButton(Icons::close, MaterialTexts::close(), bar);
        connect(close, &QToolButton::clicked, this, [this] { popRoute(this); });
        _close = close;
        actions << close;
    }
    QWidget* actionRow = genActions(actions);
    actionRow->setParent(bar);
    row->addWidget(actionRow);
    column->addWidget(bar);
    body->setParent(this);
    column->addWidget(body, 1);
    nameViewsAfter(this, title);
}

int AdaptiveSheetScaffold::heightForWidth(int width) const
{
    const int chrome = (_type == SheetType::bottomSheet ? 20 : 0) + 56;
    const auto ownHeight = [width](const QWidget* w) {
        const int wanted = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        return std::max(wanted, w->minimumSizeHint().height());
    };
    int body = ownHeight(_body);
    // A scrolling body would rather show all it holds than a scroll bar.
    if (const auto* area = qobject_cast<const QScrollArea*>(_body); area && area->widget())
        body = std::max(body, ownHeight(area->widget()) + 2 * area->frameWidth());
    return chrome + body;
}

void AdaptiveSheetScaffold::setTitle(const QString& title)
{
    _title->setText(title);
    nameViewsAfter(this, title);
}

void AdaptiveSheetScaffold::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = theme().colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_type != SheetType::bottomSheet) {
        painter.fillRect(rect(), scheme.surface);
        return;
    }
    // Rounded top corners, square bottom ones.
    QPainterPath shape;
    const QRectF r = rect();
    const double radius = 28;
    shape.moveTo(r.left(), r.bottom() + 1);
    shape.lineTo(r.left(), r.top() + radius);
    shape.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    shape.lineTo(r.right() - radius, r.top());
    shape.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    shape.lineTo(r.right() + 1, r.bottom() + 1);
    shape.closeSubpath();
    painter.fillPath(shape, scheme.surface);
    const QRectF handle((width() - 32) / 2.0, 16, 32, 4);
    QPainterPath handlePath;
    handlePath.addRoundedRect(handle, 2, 2);
    painter.fillPath(handlePath, scheme.onSurfaceVariant);
}

} // namespace karvo

#include "moc_sheets.cpp"
