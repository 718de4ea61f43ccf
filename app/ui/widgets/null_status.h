#pragma once

// The empty-state display: a picture on a star-shaped backdrop and a label under it.

#include <QByteArray>
#include <QPainterPath>
#include <QWidget>

#include "ui/theme/color_scheme.h"

class QLabel;
class QSvgRenderer;

namespace karvo {

// The picture's placeholders replaced by the scheme's colours: "#E8DEF8" by secondaryContainer,
// "#6750A4" by primary, "#FDF7FF" by surface, "#C4C7C5" by outlineVariant, in that order.
QByteArray tintSvg(QByteArray svg, const ColorScheme& scheme);

struct StarShape
{
    int points = 5;
    double innerRadiusRatio = 0.4;
    double pointRounding = 0;
    double valleyRounding = 0;
    double rotationDegrees = 0;
    double squash = 0;
};

// A star with rounded points and valleys filling `box`.
QPainterPath starPath(const StarShape& shape, const QRectF& box);

enum class EmptyIllustration
{
    log,
    proxy,
    data,
    script,
    rule,
    connection
};

// A tinted picture on its star; shows the error icon when the picture cannot be read.
class IllustrationView : public QWidget
{
    Q_OBJECT

public:
    explicit IllustrationView(EmptyIllustration kind, QWidget* parent = nullptr);
    // Any picture path (tests point it at a missing one).
    IllustrationView(QString assetPath, StarShape shape, QColor ColorScheme::*fill, QWidget* parent = nullptr);
    ~IllustrationView() override;

    bool failed() const { return _failed; }
    QSize sizeHint() const override { return { 200, 200 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    QString _assetPath;
    StarShape _shape;
    QColor ColorScheme::*_fill;
    QByteArray _source;
    std::unique_ptr<QSvgRenderer> _renderer;
    bool _failed = false;
};

class NullStatus : public QWidget
{
    Q_OBJECT

public:
    NullStatus(const QString& label, QWidget* illustration, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;

private:
    void restyle();

    QLabel* _label;
};

} // namespace karvo
