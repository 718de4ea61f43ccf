#pragma once

// `Palette`: a colour picker drawn by hand, a ring of hues around a square of shades. Dragging on
// the ring picks the hue; dragging or clicking in the square picks saturation (left to right) and
// value (bottom to top). Every pick is written into the colour holder the caller owns.

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "providers/holder.h"

namespace karvo {

// The fixed geometry of the picker in a box of a given size.
struct PaletteGeometry
{
    static constexpr double ringWidth = 20.0;
    static constexpr double gap = 8.0;
    static constexpr double cornerRadius = 4.0;

    QPointF centre;
    double outerRadius = 0; // the box's inscribed circle
    double innerRadius = 0; // R: where the ring starts
    double half = 0; // s: half the side of the shade square, inscribed in R - gap

    static PaletteGeometry of(QSizeF size);

    // Degrees in [0, 360), growing clockwise on screen from the positive x axis.
    static double vectorToHue(QPointF p);
    static QPointF hueToVector(QPointF centre, double radians, double radius);
};

class Palette : public QWidget
{
    Q_OBJECT

public:
    // The palette reads the holder's colour once; it does not follow changes others make to it.
    explicit Palette(Holder<QColor>* controller, QWidget* parent = nullptr);

    double colorHue() const { return _colorHue; }
    double colorSaturation() const { return _colorSaturation; }
    double colorValue() const { return _colorValue; }

    QSize sizeHint() const override { return { 250, 250 }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onStart(QPointF position);
    void onUpdate(QPointF position);
    void onEnd();
    void setShade(QPointF p, const PaletteGeometry& geometry);
    void handleChange();
    QPixmap& ring();

    QPointer<Holder<QColor>> _controller;
    double _colorHue = 0;
    double _colorSaturation = 0;
    double _colorValue = 0;
    bool _shadeDrag = false;
    bool _ringDrag = false;
    QPixmap _ring; // the hue ring never changes with the values: drawn once per size
};

} // namespace karvo
