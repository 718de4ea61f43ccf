#include "ui/widgets/qr_code.h"

#include <QPainter>
#include <QVBoxLayout>

#include <qrencode.h>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

std::optional<QrMatrix> encodeQr(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.modules.reserve(code->width * code->width);
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.modules.append((code->data[i] & 1) != 0);
    QRcode_free(code);
    return matrix;
}

QImage renderQr(const QrMatrix& matrix, int side, QColor foreground, QColor background, int quietModules)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(background);
    const int modules = matrix.size + 2 * quietModules;
    const int scale = qMax(1, side / modules);
    const int origin = (side - matrix.size * scale) / 2;
    QPainter painter(&image);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.dark(x, y))
                painter.fillRect(origin + x * scale, origin + y * scale, scale, scale, foreground);
        }
    }
    return image;
}

QrCodeView::QrCodeView(const QString& text, QWidget* parent)
    : QWidget(parent)
    , _errorFace(new SurfaceBox(colorRole(&ColorScheme::errorContainer), 0, this))
    , _errorIcon(new IconView(Icons::errorOutline, 48))
    , _errorLabel(new ThemedLabel(QString(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::error)))
{
    auto* layout = new QVBoxLayout(_errorFace);
    layout->addStretch(1);
    layout->addWidget(_errorIcon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(_errorLabel);
    layout->addStretch(1);
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    _errorLabel->setObjectName(QStringLiteral("qrError"));
    const auto recolour = [this] { _errorIcon->setColor(colorScheme().error); };
    connect(&theme(), &Theme::changed, this, recolour);
    recolour();
    onLocaleChanged(this, [this] { _errorLabel->setText(l10n().qrCodeGenerationFailed()); });
    setMinimumSize(64, 64);
    setText(text);
}

void QrCodeView::setText(const QString& text)
{
    _text = text;
    _matrix = encodeQr(text);
    refreshFace();
    update();
}

void QrCodeView::setColors(QColor foreground, QColor background)
{
    _foreground = foreground;
    _background = background;
    update();
}

QImage QrCodeView::toImage(int side) const
{
    if (!_matrix)
        return {};
    return renderQr(*_matrix, side, _foreground, _background);
}

void QrCodeView::refreshFace()
{
    _errorFace->setVisible(!_matrix);
    _errorFace->setGeometry(rect());
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    _errorFace->setGeometry(rect());
    if (!_matrix)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), _background);
    const int side = qMin(width(), height());
    // Whole pixels per module keep the edges crisp for cameras.
    const int scale = qMax(1, side / _matrix->size);
    const int extent = _matrix->size * scale;
    const QPoint origin((width() - extent) / 2, (height() - extent) / 2);
    for (int y = 0; y < _matrix->size; ++y) {
        for (int x = 0; x < _matrix->size; ++x) {
            if (_matrix->dark(x, y))
                painter.fillRect(origin.x() + x * scale, origin.y() + y * scale, scale, scale, _foreground);
        }
    }
}

} // namespace karvo

#include "moc_qr_code.cpp"
