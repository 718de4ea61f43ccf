#include "ui/widgets/network_image.h"

#include <algorithm>

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include "common/error.h"
#include "common/print.h"
#include "common/task.h"
#include "platform/request.h"
#include "ui/common/links.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

namespace karvo {

namespace {

constexpr qint64 maxImageBytes = 8 * 1024 * 1024;

QCoro::Task<QByteArray> fetchOverNetwork(QUrl url, NetworkImageLoader::Progress progress)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(20000);
    std::unique_ptr<QNetworkReply> reply(karvo::request().network().get(request));
    if (progress)
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), std::move(progress));
    const std::shared_ptr<const CappedBody> capped = capDownload(reply.get(), maxImageBytes);
    co_await qCoro(reply.get()).waitForFinished();
    if (capped->tooLarge)
        throw KarvoError(QStringLiteral("image too large"));
    if (reply->error() != QNetworkReply::NoError)
        throw KarvoError(reply->errorString());
    QByteArray bytes = capped->body + reply->read(std::min(reply->bytesAvailable(), maxImageBytes + 1));
    if (bytes.size() > maxImageBytes)
        throw KarvoError(QStringLiteral("image too large"));
    co_return bytes;
}

} // namespace

NetworkImageLoader& NetworkImageLoader::instance()
{
    static NetworkImageLoader loader;
    return loader;
}

NetworkImageLoader::NetworkImageLoader(QObject* parent)
    : QObject(parent)
    , _cache(16 * 1024 * 1024 / 4) // in pixels' worth of bytes / 4: about 16 MB of pictures
    , _fetcher(fetchOverNetwork)
{ }

NetworkImageLoader::Status NetworkImageLoader::status(const QUrl& url) const
{
    if (_cache.contains(url))
        return Status::loaded;
    if (_failed.contains(url))
        return Status::failed;
    if (_loading.contains(url))
        return Status::loading;
    return Status::unknown;
}

std::optional<double> NetworkImageLoader::progress(const QUrl& url) const
{
    const auto found = _progress.constFind(url);
    if (found == _progress.cend() || !_loading.contains(url))
        return std::nullopt;
    return *found;
}

std::optional<QImage> NetworkImageLoader::cached(const QUrl& url) const
{
    if (const QImage* image = _cache.object(url))
        return *image;
    return std::nullopt;
}

void NetworkImageLoader::request(const QUrl& url)
{
    if (status(url) != Status::unknown)
        return;
    if (!allowedLink(url.toString()).isValid()) {
        _failed.insert(url);
        Q_EMIT finished(url, false);
        return;
    }
    _loading.insert(url);
    runDetached(fetch(url), QStringLiteral("image"));
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QUrl url)
{
    request(url);
    while (status(url) == Status::loading)
        co_await qCoro(this, &NetworkImageLoader::finished);
    co_return cached(url);
}

QCoro::Task<> NetworkImageLoader::fetch(QUrl url)
{
    std::optional<QImage> image;
    try {
        const QPointer<NetworkImageLoader> self(this);
        auto task = _fetcher(url, [self, url](qint64 received, qint64 total) {
            if (self && total > 0 && self->_loading.contains(url))
                self->_progress.insert(url, std::clamp(double(received) / double(total), 0.0, 1.0));
        });
        const QByteArray bytes = co_await std::move(task);
        image = decode(bytes);
    } catch (...) {
        // Not an action: a failed image shows its failure box, and the cause goes to the log.
        commonPrint().log(
            QStringLiteral("image not loaded: ") + errorText(std::current_exception()), LogLevel::warning);
        image.reset();
    }
    _loading.remove(url);
    _progress.remove(url);
    if (image) {
        const qint64 cost = qMax<qint64>(1, qint64(image->width()) * image->height());
        _cache.insert(url, new QImage(std::move(*image)), cost);
    }
    if (!_cache.contains(url))
        _failed.insert(url);
    Q_EMIT finished(url, _cache.contains(url));
}

void NetworkImageLoader::clear()
{
    _cache.clear();
    _failed.clear();
}

void NetworkImageLoader::setFetcherForTests(Fetcher fetcher)
{
    _fetcher = fetcher ? std::move(fetcher) : Fetcher(fetchOverNetwork);
}

std::optional<QImage> NetworkImageLoader::decode(const QByteArray& bytes, int svgSize)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Vector pictures are drawn large enough to stay sharp wherever they are shown.
    if (bytes.contains("<svg")) {
        QSvgRenderer renderer(bytes);
        if (renderer.isValid()) {
            QSizeF size = renderer.defaultSize();
            if (size.isEmpty())
                size = QSizeF(svgSize, svgSize);
            // Its own size times the screens' pixel ratio (sharp on high-density screens, no more
            // pixels than shown on others), but never below `svgSize` on its long side (small
            // icons drawn large) nor above 2048 (a huge one would waste memory).
            const double ratio = qGuiApp ? std::max(1.0, qGuiApp->devicePixelRatio()) : 1.0;
            const double longSide = std::clamp(ratio * std::max(size.width(), size.height()), double(svgSize), 2048.0);
            size.scale(longSide, longSide, Qt::KeepAspectRatio);
            QImage drawn(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            renderer.render(&painter);
            painter.end();
            // Without the engine that drew it, which the image would otherwise keep.
            return drawn.copy();
        }
    }
    QImage image;
    if (image.loadFromData(bytes) && !image.isNull())
        return image;
    return std::nullopt;
}

// ---- NetworkImageView ----------------------------------------------------------------------

NetworkImageView::NetworkImageView(const QString& url, QSize size, char32_t fallbackIcon, QWidget* parent)
    : QWidget(parent)
    , _size(size)
    , _fallbackIcon(fallbackIcon)
{
    setFixedSize(size);
    connect(&networkImages(), &NetworkImageLoader::finished, this, [this](const QUrl& finishedUrl) {
        if (finishedUrl == _url)
            update();
    });
    setUrl(url);
}

void NetworkImageView::setUrl(const QString& url)
{
    _url = url.trimmed().isEmpty() ? QUrl() : QUrl(url.trimmed());
    if (_url.isValid())
        networkImages().request(_url);
    update();
}

void NetworkImageView::setRadius(double radius)
{
    _radius = radius;
    update();
}

void NetworkImageView::setFallbackColor(std::optional<QColor> color)
{
    _fallbackColor = color;
    update();
}

NetworkImageLoader::Status NetworkImageView::status() const
{
    return _url.isValid() ? networkImages().status(_url) : NetworkImageLoader::Status::failed;
}

void NetworkImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const ColorScheme& scheme = colorScheme();
    switch (status()) {
    case NetworkImageLoader::Status::loaded: {
        const QImage image = *networkImages().cached(_url);
        QSizeF fitted = image.size();
        fitted.scale(size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, _radius, _radius);
        painter.setClipPath(clip);
        painter.drawImage(target, image);
        break;
    }
    case NetworkImageLoader::Status::loading:
    case NetworkImageLoader::Status::unknown: {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), _radius, _radius);
        painter.fillPath(box, scheme.surfaceContainerHighest);
        break;
    }
    case NetworkImageLoader::Status::failed:
        paintIcon(painter, rect(), _fallbackIcon, _fallbackColor.value_or(scheme.primary));
        break;
    }
}

} // namespace karvo

#include "moc_network_image.cpp"
