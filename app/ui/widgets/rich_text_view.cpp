#include "ui/widgets/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "ui/widgets/color_ext.h"
#include "ui/widgets/network_image.h"

using namespace Qt::StringLiterals;

namespace karvo {

QString markdownToHtml(const QString& markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    return document.toHtml();
}

RichTextView::RichTextView(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(u"QTextBrowser { background: transparent; border: none; }"_s);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const bool opened = openExternalLink(this, url.toString(), _style.linkPolicy);
        Q_EMIT linkOpened(url, opened);
    });
    connect(&networkImages(), &NetworkImageLoader::finished, this, [this](const QUrl& url, bool ok) {
        if (!_waitingImages.remove(url) || !ok)
            return;
        if (const auto image = networkImages().cached(url))
            document()->addResource(QTextDocument::ImageResource, url, imageForDocument(*image));
        document()->markContentsDirty(0, document()->characterCount());
        fitHeight();
    });
    connect(
        document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitHeight(); });
    connect(&theme(), &Theme::changed, this, [this] { render(); });
}

void RichTextView::setRichTextStyle(RichTextStyle style)
{
    _style = std::move(style);
    render();
}

void RichTextView::setHtmlContent(const QString& html)
{
    _source = Source::html;
    _text = html;
    render();
}

void RichTextView::setMarkdownContent(const QString& markdown)
{
    _source = Source::markdown;
    _text = markdown;
    render();
}

void RichTextView::setFitContentHeight(bool fit)
{
    _fit = fit;
    setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, fit ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fitHeight();
}

QString RichTextView::styleSheet() const
{
    const ColorScheme& scheme = colorScheme();
    const double scale = theme().textScale();
    const QFont font = _style.font(textTheme());
    const auto px = [scale](double value) { return QString::number(value * scale, 'f', 1) + u"px"_s; };
    const QString text = ColorExtension::hex(_style.color(scheme));
    const QString strong = ColorExtension::hex(_style.strongColor ? _style.strongColor(scheme) : _style.color(scheme));
    const QString link = ColorExtension::hex(_style.linkColor(scheme));
    return u"body { margin: 0; padding: 0; color: %1; font-family: '%2'; font-size: %3; }"
           u"p { margin-top: 0; margin-bottom: %4; }"
           u"ul, ol { margin-left: %5; margin-top: %6; margin-bottom: %7; -qt-list-indent: 1; }"
           u"li { margin-bottom: %8; font-size: %3; }"
           u"strong, b { color: %9; font-weight: bold; }"
           u"a { color: %10; text-decoration: underline; }"
           u"h1, h2, h3, h4, h5, h6 { margin-top: %11; margin-bottom: %12; color: %1; }"_s
               .arg(text, font.family(), px(_style.fontPixelSize), px(_style.paragraphBottom), px(_style.listLeft),
                   px(_style.listTop), px(_style.listBottom), px(_style.listItemBottom), strong)
               .arg(link, px(_style.headingTop), px(_style.headingBottom));
}

void RichTextView::render()
{
    _waitingImages.clear();
    QFont font = _style.font(textTheme());
    font.setPixelSize(qMax(1, qRound(_style.fontPixelSize * theme().textScale())));
    document()->setDefaultFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, _style.color(colorScheme()));
    palette.setColor(QPalette::Link, _style.linkColor(colorScheme()));
    setPalette(palette);
    document()->setDefaultStyleSheet(styleSheet());
    if (_source == Source::html) {
        setHtml(_text);
    } else {
        document()->setMarkdown(_text, QTextDocument::MarkdownDialectGitHub);
        applyMarkdownStyle();
    }
    // Every block gets the line height of the table (HTML has no CSS for it in Qt).
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(_style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    fitHeight();
}

void RichTextView::applyMarkdownStyle()
{
    // Markdown arrives without style sheet; give its blocks and runs the table's margins
    // and colours by hand.
    const ColorScheme& scheme = colorScheme();
    const double scale = theme().textScale();
    const QColor text = _style.color(scheme);
    const QColor strong = _style.strongColor ? _style.strongColor(scheme) : text;
    const QColor link = _style.linkColor(scheme);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (block.textList()) {
            format.setBottomMargin(_style.listItemBottom * scale);
            format.setTopMargin(0);
        } else if (format.headingLevel() > 0) {
            format.setTopMargin(_style.headingTop * scale);
            format.setBottomMargin(_style.headingBottom * scale);
        } else {
            format.setTopMargin(0);
            format.setBottomMargin(_style.paragraphBottom * scale);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat chars = fragment.charFormat();
            if (chars.isAnchor()) {
                chars.setForeground(link);
                chars.setFontUnderline(true);
            } else if (chars.fontWeight() >= QFont::DemiBold && format.headingLevel() == 0) {
                chars.setForeground(strong);
            } else if (!chars.isImageFormat()) {
                chars.setForeground(text);
            }
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(chars);
        }
    }
    cursor.endEditBlock();
}

QVariant RichTextView::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return QTextBrowser::loadResource(type, name);
    if (!allowedLink(name.toString()).isValid())
        return QVariant(); // no local files, no odd schemes
    if (const auto image = networkImages().cached(name))
        return imageForDocument(*image);
    if (networkImages().status(name) != NetworkImageLoader::Status::failed) {
        _waitingImages.insert(name);
        networkImages().request(name);
    }
    return QVariant();
}

QImage RichTextView::imageForDocument(const QImage& image) const
{
    const int limit = qMax(32, viewport()->width() - 4);
    if (!_style.fitImagesToWidth || image.width() <= limit)
        return image;
    return image.scaledToWidth(limit, Qt::SmoothTransformation);
}

void RichTextView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

QSize RichTextView::sizeHint() const
{
    if (!_fit)
        return QTextBrowser::sizeHint();
    return { QTextBrowser::sizeHint().width(), qCeil(document()->size().height()) + 2 * frameWidth() };
}

QSize RichTextView::minimumSizeHint() const
{
    return _fit ? QSize(0, sizeHint().height()) : QTextBrowser::minimumSizeHint();
}

void RichTextView::fitHeight()
{
    if (!_fit)
        return;
    document()->setTextWidth(viewport()->width());
    const int height = qCeil(document()->size().height()) + 2 * frameWidth();
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
}

} // namespace karvo

#include "moc_rich_text_view.cpp"
