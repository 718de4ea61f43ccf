#pragma once

// Text from the service (plan descriptions, notices, articles) as rich text: HTML, or
// Markdown turned into rich text, drawn with a style table in the theme's colours. Pictures
// come through the network image loader; a link goes only to openExternalLink, so only
// web addresses (and mail where allowed) ever leave the application.

#include <optional>

#include <QTextBrowser>

#include "ui/common/links.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

// How the text is drawn. Sizes are logical pixels (scaled by the text scale); colours are
// roles of the scheme.
struct RichTextStyle
{
    FontRole font = fontRole(&TextTheme::bodyMedium);
    double fontPixelSize = 14;
    double lineHeight = 1.2; // a multiple of the font's line height
    ColorRole color = colorRole(&ColorScheme::onSurfaceVariant);
    ColorRole strongColor = colorRole(&ColorScheme::primary); // none: the text colour
    ColorRole linkColor = colorRole(&ColorScheme::primary);
    double paragraphBottom = 2;
    double listLeft = 6, listTop = 2, listBottom = 2;
    double listItemBottom = 1;
    double headingTop = 8, headingBottom = 4;
    // Pictures wider than the view are shown at the view's width.
    bool fitImagesToWidth = true;
    LinkPolicy linkPolicy = LinkPolicy::web;
};

// Markdown (GitHub dialect, inline HTML kept) as HTML.
QString markdownToHtml(const QString& markdown);

class RichTextView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit RichTextView(QWidget* parent = nullptr);

    void setRichTextStyle(RichTextStyle style);
    const RichTextStyle& richTextStyle() const { return _style; }
    void setHtmlContent(const QString& html);
    void setMarkdownContent(const QString& markdown);
    // The view grows to the height of its text and never scrolls by itself.
    void setFitContentHeight(bool fit);
    bool fitsContentHeight() const { return _fit; }

    // The style sheet the HTML is read with (for tests).
    QString styleSheet() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After a link was handed on (or refused).
    void linkOpened(const QUrl& url, bool opened);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Source
    {
        html,
        markdown,
    };
    void render();
    void applyMarkdownStyle();
    void fitHeight();
    QImage imageForDocument(const QImage& image) const;

    RichTextStyle _style;
    Source _source = Source::html;
    QString _text;
    bool _fit = false;
    QSet<QUrl> _waitingImages;
};

} // namespace karvo
