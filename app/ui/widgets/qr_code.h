#pragma once

// QR codes of the payment and invite pages: the text is encoded by libqrencode (automatic
// version, level M) and painted with square modules; a text that cannot be encoded shows
// an error face instead.

#include <optional>

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

#include "ui/theme/fixed_colors.h"

namespace karvo {

class IconView;
class ThemedLabel;

// The modules of one symbol, row by row; true is a dark module.
struct QrMatrix
{
    int size = 0;
    QList<bool> modules;
    bool dark(int x, int y) const { return modules.at(y * size + x); }
};

// None when the text is empty or too long for any symbol.
std::optional<QrMatrix> encodeQr(const QString& text);

// The symbol on `background`, `quietModules` modules of margin around it, scaled to the
// whole pixels that fit `side` (the image is exactly side × side).
QImage renderQr(const QrMatrix& matrix, int side, QColor foreground, QColor background, int quietModules = 2);

class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    explicit QrCodeView(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    // Module and background colours (the background also fills the widget).
    void setColors(QColor foreground, QColor background);
    bool isValid() const { return _matrix.has_value(); }
    // What is painted, at `side` pixels (for saving).
    QImage toImage(int side) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshFace();

    QString _text;
    std::optional<QrMatrix> _matrix;
    QColor _foreground = fixedColors::black;
    QColor _background = fixedColors::white;
    QWidget* _errorFace;
    IconView* _errorIcon;
    ThemedLabel* _errorLabel;
};

} // namespace karvo
