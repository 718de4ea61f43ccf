#include "ui/pages/kit/notice_document.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "l10n/app_localizations.h"
#include "ui/common/links.h"
#include "ui/pages/kit/notice_bounds.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// Pictures are never drawn taller than this (logical pixels), however large they come.
constexpr double maxImageHeight = 480;
// The body's line height is 1.6 × the font size; Qt's proportional height is relative to the
// font's own line spacing (about 1.36 × the size for the interface fonts).
constexpr double lineHeightPercent = 118;
// Plan descriptions: lines 1.2 × the font size high, in pixels; a proportional height would
// follow the line spacing of whichever font draws the text (a CJK fallback's is much taller).
constexpr double compactLineHeight = 1.2;
// Qt's own list indent, which the plan descriptions' lists have always been drawn with.
constexpr double compactIndentWidth = 40;
constexpr double quoteBar = 4;
constexpr double quoteIndent = 12;

// An opaque colour for the style sheet: `color` at `opacity` over the surface.
QString over(const QColor& color, double opacity)
{
    return ColorExtension::hex(lerpColor(colorScheme().surface, color, opacity));
}

QString px(double value)
{
    return QString::number(value * theme().textScale(), 'f', 1) + u"px"_s;
}

double fontSize(QFont TextTheme::*role, double fallback)
{
    const QFont& font = textTheme().*role;
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return fallback * theme().textScale();
}

QString decodeEntities(QString text)
{
    text.replace(u"&quot;"_s, u"\""_s).replace(u"&#39;"_s, u"'"_s).replace(u"&lt;"_s, u"<"_s);
    text.replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    return text;
}

// The HTML as rendered: pictures without an address dropped (they leave no trace); the others
// recorded with their alternative text.
QString preparedHtml(const QString& html, QHash<QUrl, QString>& images)
{
    static const QRegularExpression imageTag(u"<img\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(
        u"\\b(src|alt)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s, QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto tags = imageTag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        QString src, alt;
        auto attributes = attribute.globalMatch(tag.captured());
        while (attributes.hasNext()) {
            const QRegularExpressionMatch a = attributes.next();
            const QString value = decodeEntities(a.captured(2) + a.captured(3) + a.captured(4));
            (a.captured(1).compare(u"src"_s, Qt::CaseInsensitive) == 0 ? src : alt) = value;
        }
        out += html.mid(last, tag.capturedStart() - last);
        if (!src.trimmed().isEmpty()) {
            out += tag.captured();
            images.insert(QUrl(src.trimmed()), alt);
        }
        last = tag.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

void collectMarkdownImages(const QString& markdown, QHash<QUrl, QString>& images)
{
    static const QRegularExpression image(u"!\\[([^\\]]*)\\]\\(\\s*<?([^)\\s>]+)"_s);
    auto matches = image.globalMatch(markdown);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        images.insert(QUrl(m.captured(2)), m.captured(1));
    }
}

// Qt's Markdown import waits for the end of an inline HTML element, so a void element left
// unclosed (<br>, <img ...>, <hr>) swallows the rest of its paragraph. Written self-closing it
// does not. Code (fenced blocks and backtick spans) keeps its text.
QString closedVoidElements(const QString& markdown)
{
    static const QRegularExpression token(
        u"(`+)[\\s\\S]*?\\1|<(br|img|hr)\\b([^<>]*?)\\s*/?>"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList lines = markdown.split(u'\n');
    bool fenced = false;
    for (QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"```"_s) || trimmed.startsWith(u"~~~"_s)) {
            fenced = !fenced;
            continue;
        }
        if (fenced || !line.contains(u'<'))
            continue;
        QString out;
        qsizetype last = 0;
        auto matches = token.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            out += line.mid(last, m.capturedStart() - last);
            out += m.captured(2).isEmpty() ? m.captured() : u'<' + m.captured(2) + m.captured(3) + u"/>"_s;
            last = m.capturedEnd();
        }
        line = out + line.mid(last);
    }
    return lines.join(u'\n');
}

// Markdown pictures without an address (![x]() or an inline <img src="">) leave no trace, as
// they do in HTML bodies.
void dropUnaddressedImages(QTextDocument& document)
{
    QList<std::pair<int, int>> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat()
                && fragment.charFormat().toImageFormat().name().trimmed().isEmpty())
                spans.append({ fragment.position(), fragment.length() });
        }
    }
    QTextCursor cursor(&document);
    for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
        cursor.setPosition(span->first);
        cursor.setPosition(span->first + span->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

bool isCodeBlock(const QTextBlockFormat& format)
{
    return format.hasProperty(QTextFormat::BlockCodeFence) || format.hasProperty(QTextFormat::BlockCodeLanguage)
        || format.nonBreakableLines();
}

int quoteLevel(const QTextBlockFormat& format)
{
    return format.property(QTextFormat::BlockQuoteLevel).toInt();
}

// One colour for two see-through layers, `top` painted over `bottom`.
QColor layered(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    if (a <= 0)
        return Qt::transparent;
    const auto mix
        = [&](double t, double b) { return (t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a; };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
        float(mix(top.blueF(), bottom.blueF())), float(a));
}

void collectTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        collectTables(child, tables);
    }
}

} // namespace

NoticeHtmlStyle noticeHtmlStyle()
{
    NoticeHtmlStyle style;
    style.paragraphBottom = 8;
    style.headings = { { { &TextTheme::headlineSmall, 16, 8 }, { &TextTheme::titleLarge, 12, 6 },
        { &TextTheme::titleMedium, 8, 4 }, { &TextTheme::titleSmall, 8, 4 }, { &TextTheme::titleSmall, 8, 4 },
        { &TextTheme::titleSmall, 8, 4 } } };
    return style;
}

NoticeHtmlStyle articleHtmlStyle()
{
    NoticeHtmlStyle style;
    style.paragraphBottom = 12;
    style.headings = { { { &TextTheme::headlineSmall, 24, 12 }, { &TextTheme::titleLarge, 20, 10 },
        { &TextTheme::titleMedium, 16, 8 }, { &TextTheme::titleSmall, 12, 6 }, { &TextTheme::bodyLarge, 10, 6 },
        { &TextTheme::bodyMedium, 8, 4 } } };
    style.namedImageFailures = false;
    return style;
}

NoticeHtmlStyle planHtmlStyle(double fontPixelSize)
{
    NoticeHtmlStyle style;
    style.compact = true;
    style.fontPixelSize = fontPixelSize;
    style.paragraphBottom = 2;
    return style;
}

QString imageFailureText(const QString& alt)
{
    return alt.isEmpty() ? l10n().imageLoadFailed() : l10n().imageLoadFailedAlt(alt);
}

NoticeDocument::NoticeDocument(NoticeHtmlStyle style, QObject* parent)
    : QTextDocument(parent)
    , _style(std::move(style))
{
    setUndoRedoEnabled(false);
    connect(&networkImages(), &NetworkImageLoader::finished, this, [this](const QUrl& url) { imageFinished(url); });
    connect(&theme(), &Theme::changed, this, [this] { render(); });
}

void NoticeDocument::setBody(const NoticeBody& body)
{
    _body = body;
    render();
}

void NoticeDocument::setPadding(QMarginsF padding)
{
    _padding = padding;
    applyPadding();
}

void NoticeDocument::setImageWidth(int width)
{
    width = std::max(48, width);
    if (width == _imageWidth)
        return;
    _imageWidth = width;
    if (_images.isEmpty())
        return;
    // Pictures follow the width they are given.
    for (auto it = _images.cbegin(); it != _images.cend(); ++it)
        addResource(QTextDocument::ImageResource, it.key(), imageFor(it.key()));
    capImageSizes();
    markContentsDirty(0, characterCount());
}

QColor NoticeDocument::textColor() const
{
    return _style.compact ? colorScheme().onSurfaceVariant : colorScheme().onSurface;
}

QString NoticeDocument::compactStyleSheet() const
{
    const ColorScheme& s = colorScheme();
    const QString text = ColorExtension::hex(s.onSurfaceVariant);
    const QString primary = ColorExtension::hex(s.primary);
    return u"body { margin: 0; padding: 0; color: %1; font-family: '%2'; font-size: %3; }"
           u"p { margin-top: 0; margin-bottom: %4; }"
           u"ul, ol { margin-left: %5; margin-top: %6; margin-bottom: %6; -qt-list-indent: 1; }"
           u"li { margin-bottom: %7; font-size: %3; }"
           u"strong, b { color: %8; font-weight: bold; }"
           u"a { color: %8; text-decoration: underline; }"
           u"h1, h2, h3, h4, h5, h6 { margin-top: %9; margin-bottom: %10; color: %1; }"_s
               .arg(text, textTheme().bodyMedium.family(), px(_style.fontPixelSize), px(_style.paragraphBottom), px(6),
                   px(2), px(1), primary, px(8))
               .arg(px(4));
}

QString NoticeDocument::htmlStyleSheet() const
{
    if (_style.compact)
        return compactStyleSheet();
    const ColorScheme& s = colorScheme();
    const QString onSurface = ColorExtension::hex(s.onSurface);
    const QString primary = ColorExtension::hex(s.primary);
    QString css
        = u"body { color: %1; font-size: %2; }"
          u"a { color: %3; text-decoration: underline; font-weight: 500; }"
          u"p { margin-top: 0px; margin-bottom: %4; }"
          u"strong { color: %3; font-weight: 700; }"
          u"b { font-weight: 700; }"
          u"ul, ol { margin-top: %5; margin-bottom: %5; margin-left: 0px; }"
          u"li { margin-bottom: %6; }"_s.arg(onSurface, px(14), primary, px(_style.paragraphBottom), px(8), px(4));
    for (int level = 1; level <= 6; ++level) {
        const NoticeHtmlStyle::Heading& h = _style.headings[level - 1];
        css += u"h%1 { color: %2; font-weight: 700; font-size: %3px; margin-top: %4; margin-bottom: %5; }"_s.arg(
            QString::number(level), onSurface, QString::number(fontSize(h.font, 14)), px(h.top), px(h.bottom));
    }
    css += u"code { font-family: '%1'; font-size: %2; background-color: %3; }"
           u"pre { font-family: '%1'; margin-top: %4; margin-bottom: %4; background-color: %5; }"
           u"blockquote { margin-left: %6; margin-right: 0px; margin-top: %7; margin-bottom: %7; color: %8;"
           u" font-style: italic; }"
           u"hr { margin-top: %9; margin-bottom: %9; }"
           u"img { margin-top: %7; margin-bottom: %7; }"_s.arg(fonts::code, px(13),
               over(s.surfaceContainerHighest, 0.5), px(12), over(s.surfaceContainerHighest, 0.3), px(quoteIndent * 2),
               px(8), ColorExtension::hex(s.onSurfaceVariant), px(16));
    return css;
}

void NoticeDocument::render()
{
    _images.clear();
    QFont font = textTheme().bodyMedium;
    font.setPixelSize(std::max(1, int(std::lround(_style.fontPixelSize * theme().textScale()))));
    if (!_style.compact)
        font.setWeight(QFont::Normal);
    setDefaultFont(font);
    setIndentWidth(_style.compact ? compactIndentWidth : 16 * theme().textScale());
    setDocumentMargin(0);
    setDefaultStyleSheet(htmlStyleSheet());
    const BoundedNoticeBody bounded = boundedNoticeBody(_body);
    if (bounded.shortened) {
        renderShortened(bounded.body.text);
        return;
    }
    if (_body.markdown) {
        const QString markdown = closedVoidElements(normalizedLineEnds(_body.text));
        collectMarkdownImages(markdown, _images);
        setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
        dropUnaddressedImages(*this);
        styleMarkdown();
    } else {
        setHtml(preparedHtml(_body.text, _images));
    }
    if (!_style.compact)
        styleTables();
    styleBlocks();
    capImageSizes();
    applyPadding();
}

void NoticeDocument::renderShortened(const QString& text)
{
    // The word that it was shortened, then the text as it is: no markup, no pictures.
    clear();
    QTextCursor cursor(this);
    QTextCharFormat note;
    note.setForeground(colorScheme().onSurfaceVariant);
    note.setFontItalic(true);
    cursor.insertText(l10n().contentShortened(), note);
    QTextBlockFormat paragraph;
    paragraph.setBottomMargin(_style.paragraphBottom * theme().textScale());
    cursor.setBlockFormat(paragraph);
    QTextCharFormat plain;
    plain.setForeground(textColor());
    cursor.insertBlock(paragraph, plain);
    cursor.insertText(text, plain);
    styleBlocks();
    applyPadding();
}

void NoticeDocument::styleMarkdown()
{
    // Markdown comes without a style sheet: its blocks and runs get the table by hand.
    const ColorScheme& scheme = colorScheme();
    const double scale = theme().textScale();
    const QFont code = theme().codeFont(13);
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const int heading = format.headingLevel();
        const int quote = quoteLevel(format);
        const bool codeBlock = isCodeBlock(format);
        // A table's header row comes bold from the import; that is the header's weight, not
        // emphasis.
        const QTextTable* table = QTextCursor(block).currentTable();
        const bool headerRow = table && table->cellAt(block.position()).row() == 0;
        QColor color = scheme.onSurface;
        std::optional<double> headingSize;
        if (heading > 0) {
            const NoticeHtmlStyle::Heading& h = _style.headings[std::clamp(heading, 1, 6) - 1];
            format.setTopMargin(h.top * scale);
            format.setBottomMargin(h.bottom * scale);
            headingSize = fontSize(h.font, 14);
        } else if (codeBlock) {
            format.setTopMargin(12 * scale);
            format.setBottomMargin(12 * scale);
            format.setBackground(withOpacity(scheme.surfaceContainerHighest, 0.3));
        } else if (block.textList()) {
            format.setTopMargin(0);
            format.setBottomMargin(4 * scale);
        } else if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            format.setTopMargin(16 * scale);
            format.setBottomMargin(16 * scale);
        } else {
            format.setTopMargin(0);
            format.setBottomMargin(_style.paragraphBottom * scale);
        }
        if (quote > 0) {
            format.setLeftMargin(quote * quoteIndent * 2 * scale);
            format.setTopMargin(std::max(format.topMargin(), 8 * scale));
            color = scheme.onSurfaceVariant;
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat chars = fragment.charFormat();
            if (chars.isImageFormat())
                continue;
            chars.setForeground(color);
            if (headingSize) {
                chars.clearProperty(QTextFormat::FontSizeAdjustment);
                QFont heading = chars.font();
                heading.setPixelSize(qRound(*headingSize));
                heading.setWeight(QFont::Bold);
                chars.setFont(heading);
            } else if (codeBlock || chars.fontFixedPitch()) {
                chars.clearProperty(QTextFormat::FontSizeAdjustment);
                QFont mono = code;
                mono.setWeight(chars.font().weight());
                chars.setFont(mono);
                if (!codeBlock)
                    chars.setBackground(withOpacity(scheme.surfaceContainerHighest, 0.5));
            }
            if (quote > 0)
                chars.setFontItalic(true);
            if (chars.isAnchor()) {
                chars.setForeground(scheme.primary);
                chars.setFontUnderline(true);
                chars.setFontWeight(QFont::Medium);
            } else if (chars.fontWeight() >= QFont::DemiBold && !headingSize && !headerRow) {
                chars.setForeground(scheme.primary);
                chars.setFontWeight(QFont::Bold);
            }
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(chars);
        }
    }
    cursor.endEditBlock();
}

void NoticeDocument::styleTables()
{
    const ColorScheme& scheme = colorScheme();
    const double scale = theme().textScale();
    QList<QTextTable*> tables;
    collectTables(rootFrame(), tables);
    for (QTextTable* table : tables) {
        QTextTableFormat format = table->format();
        format.setBorder(1);
        format.setBorderBrush(withOpacity(scheme.outline, 0.3));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setTopMargin(12 * scale);
        format.setBottomMargin(12 * scale);
        format.setLeftMargin(0);
        format.setRightMargin(0);
        // The head: a Markdown table's first row, an HTML table's thead rows. Header cells (th,
        // and a Markdown table's first row) come in bold.
        const int headRows = _body.markdown ? 1 : format.headerRowCount();
        const QColor head = withOpacity(scheme.surfaceContainerHighest, 0.5);
        const QColor headerCell = withOpacity(scheme.primaryContainer, 0.3);
        table->setFormat(format);
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                if (!cell.isValid() || cell.row() != row || cell.column() != column)
                    continue;
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                const bool isHeader
                    = cellFormat.hasProperty(QTextFormat::FontWeight) && cellFormat.fontWeight() >= QFont::Bold;
                const bool inHead = row < headRows;
                cellFormat.setLeftPadding(12 * scale);
                cellFormat.setRightPadding(12 * scale);
                cellFormat.setTopPadding(8 * scale);
                cellFormat.setBottomPadding(8 * scale);
                if (isHeader)
                    cellFormat.setBackground(inHead ? layered(headerCell, head) : headerCell);
                else if (inHead)
                    cellFormat.setBackground(head);
                cell.setFormat(cellFormat);
                // Cell paragraphs carry no spacing of their own; the padding does it.
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    QTextBlock block = it.currentBlock();
                    if (!block.isValid())
                        continue;
                    QTextCursor cursor(block);
                    QTextBlockFormat blockFormat = block.blockFormat();
                    blockFormat.setTopMargin(0);
                    blockFormat.setBottomMargin(0);
                    cursor.setBlockFormat(blockFormat);
                    if (isHeader) {
                        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                        QTextCharFormat bold;
                        bold.setFontWeight(QFont::Bold);
                        cursor.mergeCharFormat(bold);
                    }
                }
            }
        }
    }
}

void NoticeDocument::capImageSizes()
{
    // A size written into the body (width="5000") would override the scaled picture: keep it
    // within the same limits, with its proportions.
    const double maxWidth = _imageWidth;
    const double maxHeight = maxImageHeight * theme().textScale();
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            double width = image.width();
            double height = image.height();
            if (width <= 0 && height <= 0)
                continue;
            const double scale
                = std::min({ 1.0, width > 0 ? maxWidth / width : 1.0, height > 0 ? maxHeight / height : 1.0 });
            if (scale >= 1.0)
                continue;
            if (width > 0)
                image.setWidth(width * scale);
            if (height > 0)
                image.setHeight(height * scale);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    cursor.endEditBlock();
}

double NoticeDocument::compactLineHeightOf(const QTextBlock& block) const
{
    // The largest text of the block sets its lines (a heading in a description keeps its size).
    int size = defaultFont().pixelSize();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QFont font = it.fragment().charFormat().font();
        if (font.pixelSize() > 0)
            size = std::max(size, font.pixelSize());
        else if (font.pointSizeF() > 0)
            size = std::max(size, QFontInfo(font).pixelSize());
    }
    return std::round(compactLineHeight * size);
}

void NoticeDocument::styleBlocks()
{
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (_style.compact) {
            format.setLineHeight(compactLineHeightOf(block), QTextBlockFormat::FixedHeight);
        } else if (isCodeBlock(format)) {
            continue;
        } else {
            format.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
            // A rule is drawn in its block's background colour.
            if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                format.setBackground(withOpacity(colorScheme().outline, 0.5));
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void NoticeDocument::applyPadding()
{
    QTextFrameFormat format = rootFrame()->frameFormat();
    format.setLeftMargin(_padding.left());
    format.setTopMargin(_padding.top());
    format.setRightMargin(_padding.right());
    format.setBottomMargin(_padding.bottom());
    rootFrame()->setFrameFormat(format);
}

QVariant NoticeDocument::loadResource(int type, const QUrl& name)
{
    // Nothing but pictures is fetched; style sheets and other resources named by a body never
    // reach the disk or the network.
    if (type != QTextDocument::ImageResource)
        return {};
    // A picture without an address is dropped from the body; none is ever fetched or drawn.
    if (name.toString().trimmed().isEmpty())
        return {};
    if (!_images.contains(name))
        _images.insert(name, QString());
    return imageFor(name);
}

QImage NoticeDocument::imageFor(const QUrl& url) const
{
    const QString alt = _images.value(url);
    // The compact table draws a picture only once it has arrived (Qt's small mark until then).
    if (!allowedLink(url.toString()).isValid())
        return _style.compact ? QImage() : failureImage(alt);
    if (const auto image = networkImages().cached(url)) {
        QSizeF size = image->size();
        const QSizeF limit(_imageWidth, maxImageHeight * theme().textScale());
        if (size.width() > limit.width() || size.height() > limit.height())
            size.scale(limit, Qt::KeepAspectRatio);
        if (size.toSize() == image->size())
            return *image;
        return image->scaled(size.toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (networkImages().status(url) == NetworkImageLoader::Status::failed)
        return _style.compact ? QImage() : failureImage(alt);
    networkImages().request(url);
    if (_style.compact)
        return QImage();
    if (networkImages().status(url) == NetworkImageLoader::Status::failed)
        return failureImage(alt);
    return placeholderImage(url);
}

QImage NoticeDocument::placeholderImage(const QUrl& url) const
{
    const ColorScheme& scheme = colorScheme();
    QImage image(QSize(_imageWidth, 72), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(image.width() / 2.0 - 14, image.height() / 2.0 - 14, 28, 28);
    painter.setPen(QPen(withOpacity(scheme.primary, 0.2), 3));
    painter.drawEllipse(ring);
    // The share of the bytes that has come when the picture's size is known; a turning arc
    // otherwise.
    if (const std::optional<double> progress = networkImages().progress(url)) {
        painter.setPen(QPen(scheme.primary, 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, 90 * 16, -int(std::lround(*progress * 360 * 16)));
    } else {
        paintCircularProgress(painter, ring, scheme.primary, 3, _spinnerPhase);
    }
    return image;
}

bool NoticeDocument::hasLoadingImages() const
{
    for (auto it = _images.cbegin(); it != _images.cend(); ++it) {
        if (networkImages().status(it.key()) == NetworkImageLoader::Status::loading)
            return true;
    }
    return false;
}

void NoticeDocument::setSpinnerPhase(double phase)
{
    if (phase == _spinnerPhase)
        return;
    _spinnerPhase = phase;
    // A placeholder keeps its size, so the new frame needs no new layout, only a repaint.
    for (auto it = _images.cbegin(); it != _images.cend(); ++it) {
        if (networkImages().status(it.key()) == NetworkImageLoader::Status::loading)
            addResource(QTextDocument::ImageResource, it.key(), placeholderImage(it.key()));
    }
}

QImage NoticeDocument::failureImage(const QString& alt) const
{
    const ColorScheme& scheme = colorScheme();
    const double pad = _style.failurePadding;
    QFont font = textTheme().bodySmall;
    font.setPixelSize(std::max(1, int(std::lround(12 * theme().textScale()))));
    const QString text = _style.namedImageFailures ? imageFailureText(alt) : QString();
    const QFontMetricsF metrics(font);
    const double icon = 24;
    const int width = _style.namedImageFailures ? _imageWidth : int(icon + 2 * pad);
    const int height = int(std::ceil(std::max(icon, metrics.height()) + 2 * pad));
    QImage image(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, width, height), 4, 4);
    painter.fillPath(box, withOpacity(scheme.errorContainer, _style.failureFillOpacity));
    const QRectF iconRect(pad, (height - icon) / 2, icon, icon);
    paintIcon(painter, iconRect, Icons::brokenImage, scheme.error);
    if (!text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(scheme.onErrorContainer);
        const QRectF textRect(iconRect.right() + 8, 0, width - iconRect.right() - 8 - pad, height);
        painter.drawText(
            textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
    return image;
}

void NoticeDocument::imageFinished(const QUrl& url)
{
    if (!_images.contains(url))
        return;
    addResource(QTextDocument::ImageResource, url, imageFor(url));
    markContentsDirty(0, characterCount());
    Q_EMIT imagesChanged();
}

void NoticeDocument::paintDecorations(QPainter& painter) const
{
    // Quotations carry a bar along their left edge, which rich text cannot draw by itself.
    if (_style.compact)
        return;
    const QColor bar = withOpacity(colorScheme().primary, 0.5);
    const double scale = theme().textScale();
    QAbstractTextDocumentLayout* layout = documentLayout();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        const int level = quoteLevel(block.blockFormat());
        if (level <= 0)
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        for (int i = 0; i < level; ++i) {
            const double x = rect.left() + (i * 2 + 1) * quoteIndent * scale;
            painter.fillRect(QRectF(x, rect.top(), quoteBar * scale, rect.height()), bar);
        }
    }
}

} // namespace karvo

#include "moc_notice_document.cpp"
