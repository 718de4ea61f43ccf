#pragma once

// Notice and article bodies and plan descriptions from the service as a rich-text document with
// one of three style tables (notices and help articles differ in paragraph and heading spacing;
// plan descriptions are short HTML with a small table of their own). Pictures come
// through the shared network image loader: a placeholder while they load, a box that names the
// picture when they fail, and never anything but a web address. The document draws in a text
// view or straight into a list's cards.

#include <array>

#include <QHash>
#include <QMarginsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "ui/pages/kit/notice_text.h"
#include "ui/theme/theme.h"

class QPainter;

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
    // The plan descriptions' small table: text in on-surface-variant at `fontPixelSize`, line
    // height 1.2, tight paragraphs and lists, and none of the bodies' extras (no heading sizes,
    // table frames, quotation bars, or placeholder and failure boxes for pictures).
    bool compact = false;
    double fontPixelSize = 14;
};

NoticeHtmlStyle noticeHtmlStyle();
NoticeHtmlStyle articleHtmlStyle();
NoticeHtmlStyle planHtmlStyle(double fontPixelSize);

// The text of a picture's failure box: "Image failed to load", and ": alt" when there is an alt
// text.
QString imageFailureText(const QString& alt);

class NoticeDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit NoticeDocument(NoticeHtmlStyle style = noticeHtmlStyle(), QObject* parent = nullptr);

    void setBody(const NoticeBody& body);
    const NoticeBody& body() const { return _body; }
    // Space around the text inside the document.
    void setPadding(QMarginsF padding);
    QMarginsF padding() const { return _padding; }
    // The width pictures may take; they are scaled down to it (and to a height limit).
    void setImageWidth(int width);

    // The style sheet HTML bodies are read with (for tests).
    QString htmlStyleSheet() const;
    // The colour of text the body does not colour itself.
    QColor textColor() const;
    // The pictures of the body by address, with their alternative text.
    const QHash<QUrl, QString>& images() const { return _images; }

    // Draws what rich text cannot draw itself (the bar along quotations), in document
    // coordinates.
    void paintDecorations(QPainter& painter) const;

    // Whether a picture is still on its way (its placeholder shows a spinner).
    bool hasLoadingImages() const;
    // Turns the placeholders' spinners to `phase` (0 to 1); the view showing the document calls
    // it as it paints, with its ticker's phase, while pictures load.
    void setSpinnerPhase(double phase);

Q_SIGNALS:
    // A picture arrived or failed: the layout has changed.
    void imagesChanged();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void render();
    // A body beyond what rich text draws at once: its plain text under a word that it was cut.
    void renderShortened(const QString& text);
    QString compactStyleSheet() const;
    void styleMarkdown();
    void styleTables();
    void styleBlocks();
    double compactLineHeightOf(const QTextBlock& block) const;
    void capImageSizes();
    void applyPadding();
    void imageFinished(const QUrl& url);
    QImage imageFor(const QUrl& url) const;
    QImage placeholderImage(const QUrl& url) const;
    QImage failureImage(const QString& alt) const;

    NoticeHtmlStyle _style;
    NoticeBody _body;
    QMarginsF _padding;
    int _imageWidth = 320;
    QHash<QUrl, QString> _images;
    double _spinnerPhase = 0;
};

} // namespace karvo
