#include "ui/widgets/null_status.h"

#include <cmath>
#include <numbers>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {

struct IllustrationLook
{
    const char* asset;
    StarShape shape;
    QColor ColorScheme::*fill;
};

IllustrationLook lookOf(EmptyIllustration kind)
{
    switch (kind) {
    case EmptyIllustration::log:
        return { "log", { 5, 0.8, 0.7, 0.1, 0, 0.5 }, &ColorScheme::primaryContainer };
    case EmptyIllustration::proxy:
        return { "proxy", { 12, 0.8, 0.5, 0.4, 0, 0.6 }, &ColorScheme::secondaryContainer };
    case EmptyIllustration::data:
        return { "data", { 3, 1.0, 0.3, 0.5, 0, 0.2 }, &ColorScheme::secondaryContainer };
    case EmptyIllustration::script:
        return { "script", { 3, 0.6, 0.6, 0.2, 0, 0.1 }, &ColorScheme::secondaryContainer };
    case EmptyIllustration::rule:
        return { "rule", { 7, 0.3, 0.9, 0.1, 0, 0 }, &ColorScheme::secondaryContainer };
    case EmptyIllustration::connection:
        return { "connection", { 4, 0.1, 1.0, 0, 45, 1.0 }, &ColorScheme::secondaryContainer };
    }
    return { "data", {}, &ColorScheme::secondaryContainer };
}

QByteArray hexOf(const QColor& color)
{
    // Six digits always: an opaque colour reads the same as its ARGB form less the alpha, and
    // a translucent one still gives a valid colour.
    return color.name(QColor::HexRgb).toLatin1();
}

} // namespace

QByteArray tintSvg(QByteArray svg, const ColorScheme& scheme)
{
    svg.replace("#E8DEF8", hexOf(scheme.secondaryContainer));
    svg.replace("#6750A4", hexOf(scheme.primary));
    svg.replace("#FDF7FF", hexOf(scheme.surface));
    svg.replace("#C4C7C5", hexOf(scheme.outlineVariant));
    return svg;
}

QPainterPath starPath(const StarShape& shape, const QRectF& box)
{
    const int points = std::max(2, shape.points);
    const int count = points * 2;
    const double outer = std::min(box.width(), box.height()) / 2;
    const double inner = outer * std::clamp(shape.innerRadiusRatio, 0.0, 1.0);
    const QPointF centre = box.center();
    const double start = -std::numbers::pi / 2 + shape.rotationDegrees * std::numbers::pi / 180;
    QList<QPointF> vertices;
    for (int i = 0; i < count; ++i) {
        const double angle = start + i * std::numbers::pi / points;
        const double r = i % 2 == 0 ? outer : inner;
        vertices.append(centre + QPointF(std::cos(angle) * r, std::sin(angle) * r));
    }
    // Each corner is cut back along both edges by its rounding (of half the edge) and joined
    // by a curve through the corner.
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        const QPointF prev = vertices[(i + count - 1) % count];
        const QPointF v = vertices[i];
        const QPointF next = vertices[(i + 1) % count];
        const double rounding = std::clamp(i % 2 == 0 ? shape.pointRounding : shape.valleyRounding, 0.0, 1.0);
        const QPointF a = v + (prev - v) * (rounding / 2);
        const QPointF b = v + (next - v) * (rounding / 2);
        if (i == 0)
            path.moveTo(a);
        else
            path.lineTo(a);
        path.quadTo(v, b);
    }
    path.closeSubpath();
    // Scaled to fill the box again: rounding pulls the outline in.
    const QRectF bounds = path.boundingRect();
    if (bounds.width() > 0 && bounds.height() > 0) {
        QTransform fit;
        fit.translate(box.center().x(), box.center().y());
        const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
        fit.scale(scale, scale);
        fit.translate(-bounds.center().x(), -bounds.center().y());
        path = fit.map(path);
    }
    return path;
}

// ---- IllustrationView ----------------------------------------------------------------------

IllustrationView::IllustrationView(EmptyIllustration kind, QWidget* parent)
    : IllustrationView(QStringLiteral(":/karvo/images/empty/%1.svg").arg(QLatin1String(lookOf(kind).asset)),
        lookOf(kind).shape, lookOf(kind).fill, parent)
{ }

IllustrationView::IllustrationView(QString assetPath, StarShape shape, QColor ColorScheme::*fill, QWidget* parent)
    : QWidget(parent)
    , _assetPath(std::move(assetPath))
    , _shape(shape)
    , _fill(fill)
{
    setFixedSize(200, 200);
    QFile file(_assetPath);
    if (file.open(QIODevice::ReadOnly))
        _source = file.readAll();
    _failed = _source.isEmpty();
    load();
    connect(&theme(), &Theme::changed, this, [this] {
        load();
        update();
    });
}

IllustrationView::~IllustrationView() = default;

void IllustrationView::load()
{
    if (_failed)
        return;
    _renderer = std::make_unique<QSvgRenderer>(tintSvg(_source, colorScheme()));
    _failed = !_renderer->isValid();
}

void IllustrationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    if (_failed) {
        paintIcon(painter, QRectF(rect()).adjusted(76, 76, -76, -76), Icons::error, s.error);
        return;
    }
    const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
    painter.fillPath(starPath(_shape, box), s.*_fill);
    _renderer->render(&painter, QRectF(rect()).adjusted(40, 40, -40, -40));
}

// ---- NullStatus ----------------------------------------------------------------------------

NullStatus::NullStatus(const QString& label, QWidget* illustration, QWidget* parent)
    : QWidget(parent)
    , _label(new QLabel(label, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // A little above the middle: three parts of space over it, five under it.
    column->addStretch(3);
    if (illustration) {
        illustration->setParent(this);
        column->addWidget(illustration, 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    _label->setAlignment(Qt::AlignHCenter);
    _label->setWordWrap(true);
    column->addWidget(_label);
    column->addStretch(5);
    connect(&theme(), &Theme::changed, this, &NullStatus::restyle);
    restyle();
}

void NullStatus::setLabel(const QString& label)
{
    _label->setText(label);
}

QString NullStatus::label() const
{
    return _label->text();
}

void NullStatus::restyle()
{
    QFont font = textTheme().titleMedium;
    font.setWeight(QFont::Bold);
    _label->setFont(font);
    setTextColor(_label, ColorExtension::opacity80(colorScheme().onSurface));
}

} // namespace karvo

#include "moc_null_status.cpp"
