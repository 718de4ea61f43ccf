#pragma once

// Pictures from the service (payment-method icons, notice and article images, banners):
// fetched once, kept in memory, and remembered as failed when they cannot be had, so a view
// shows the picture, a placeholder while it comes, or its fallback icon.

#include <functional>
#include <optional>

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class NetworkImageLoader : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        unknown, // never asked for
        loading,
        loaded,
        failed,
    };

    // Told the bytes received so far and the total when the reply names one (else -1).
    using Progress = std::function<void(qint64 received, qint64 total)>;
    // Bytes of one address, telling its progress on the way; throws on failure. Tests swap it
    // for a fake.
    using Fetcher = std::function<QCoro::Task<QByteArray>(QUrl, Progress)>;

    static NetworkImageLoader& instance();
    explicit NetworkImageLoader(QObject* parent = nullptr);

    Status status(const QUrl& url) const;
    // How much of a picture on its way has come (0 to 1), when its size is known.
    std::optional<double> progress(const QUrl& url) const;
    // The picture when it is in the cache.
    std::optional<QImage> cached(const QUrl& url) const;
    // Starts fetching unless the picture is cached, failed or on its way. Only http(s)
    // addresses are fetched; any other fails at once.
    void request(const QUrl& url);
    // The picture, fetched when needed; none when it cannot be had.
    QCoro::Task<std::optional<QImage>> load(QUrl url);

    // Forgets failures and pictures (a later request fetches again).
    void clear();
    void setFetcherForTests(Fetcher fetcher);

    // Decodes raster formats and SVG (drawn at its own size times the screens' pixel ratio, at
    // least `svgSize` on its long side).
    static std::optional<QImage> decode(const QByteArray& bytes, int svgSize = 256);

Q_SIGNALS:
    void finished(const QUrl& url, bool ok);

private:
    QCoro::Task<> fetch(QUrl url);

    QCache<QUrl, QImage> _cache;
    QSet<QUrl> _loading;
    QHash<QUrl, double> _progress;
    QSet<QUrl> _failed;
    Fetcher _fetcher;
};

inline NetworkImageLoader& networkImages()
{
    return NetworkImageLoader::instance();
}

// A picture from the network at a fixed size: a soft placeholder while it loads, the
// picture (scaled to fit, corners rounded) when it has come, the fallback icon when the
// address is empty or the picture cannot be had.
class NetworkImageView : public QWidget
{
    Q_OBJECT

public:
    NetworkImageView(const QString& url, QSize size, char32_t fallbackIcon, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    void setRadius(double radius);
    void setFallbackColor(std::optional<QColor> color);
    NetworkImageLoader::Status status() const;
    QSize sizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl _url;
    QSize _size;
    char32_t _fallbackIcon;
    double _radius = 6;
    std::optional<QColor> _fallbackColor;
};

} // namespace karvo
