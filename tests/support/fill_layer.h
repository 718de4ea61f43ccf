#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace karvo::test {

// A layer that fills itself with one colour.
class Fill : public QWidget
{
public:
    Fill(QColor color, QWidget* parent)
        : QWidget(parent)
        , _color(color)
    { }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _color); }

private:
    QColor _color;
};

} // namespace karvo::test
