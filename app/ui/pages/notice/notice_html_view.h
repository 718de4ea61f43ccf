#pragma once

// Notice and article bodies from the service, drawn as rich text with one of two style tables
// (notices and help articles differ in paragraph and heading spacing). Pictures come through the
// shared network image loader: a placeholder while they load, a box that names the picture
// when they fail, and never anything but a web address. Links open only over http, https or
// mail; any other link is shown but does nothing when pressed.

#include <array>

#include <QHash>
#include <QTextBrowser>

#include "ui/pages/notice/notice_rendering.h"
#include "ui/theme/theme.h"

namespace karvo {

struct NoticeHtmlStyle
{
    struct Heading
    {
        QFont TextTheme::*font;
        double top = 0, bottom = 0;
    };
    double paragraphBottom = 8;
    // h1 to h6 (h5 and h6 like h4 where a table names only four).
    std::array<Heading, 6> headings {};
    // Whether a picture that fails is replaced by a box naming it (the notice bodies), or only
    // by a small broken-picture mark (the articles).
    bool namedImageFailures = true;
    // Padding of a failure box and the opacity of its error-container fill.
    double failurePadding = 8;
    double failureFillOpacity = 1.0;
};

NoticeHtmlStyle noticeHtmlStyle();
NoticeHtmlStyle articleHtmlStyle();

// The text of a picture's failure box: "图片加载失败", and ": alt" when there is an alt text.
QString imageFailureText(const QString& alt);

class NoticeHtmlView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit NoticeHtmlView(NoticeHtmlStyle style = noticeHtmlStyle(), QWidget* parent = nullptr);

    void setBody(const NoticeBody& body);
    const NoticeBody& body() const { return _body; }
    // Inner padding around the text (the text scrolls under it).
    void setPadding(QMarginsF padding);
    // The view grows to the height of its text and never scrolls by itself.
    void setFitContentHeight(bool fit);

    // The style sheet HTML bodies are read with (for tests).
    QString htmlStyleSheet() const;
    // The pictures of the body by address, with their alternative text.
    const QHash<QUrl, QString>& images() const { return _images; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A link was pressed; `opened` says whether it was handed to the system.
    void linkPressed(const QUrl& url, bool opened);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void styleMarkdown();
    void styleTables();
    void styleBlocks();
    void applyPadding();
    void fitHeight();
    void handleUrlTap(const QUrl& url);
    void imageFinished(const QUrl& url);
    int imageWidth() const;
    QImage imageFor(const QUrl& url) const;
    QImage placeholderImage() const;
    QImage failureImage(const QString& alt) const;

    NoticeHtmlStyle _style;
    NoticeBody _body;
    QMarginsF _padding;
    bool _fit = false;
    int _laidOutWidth = -1;
    QHash<QUrl, QString> _images;
};

} // namespace karvo
