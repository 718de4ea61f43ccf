#include "ui/pages/kit/notice_html_view.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>

#include "common/print.h"
#include "l10n/app_localizations.h"
#include "ui/common/links.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

bool openNoticeLink(const QUrl& url)
{
    const QString address = url.toString();
    if (address.trimmed().isEmpty())
        return false;
    // A link of another kind (a file, a script, an application's own scheme) stays text.
    const bool opened = openExternalLink(nullptr, address, LinkPolicy::webOrMail);
    if (!opened)
        commonPrint().log(l10n().unableToOpenLink() + u": "_s + address);
    return opened;
}

NoticeHtmlView::NoticeHtmlView(NoticeHtmlStyle style, QWidget* parent)
    : QTextBrowser(parent)
    , _document(new NoticeDocument(std::move(style), this))
{
    setDocument(_document);
    _spinnerTicker = new SpinnerTicker(viewport());
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(u"QTextBrowser { background: transparent; border: none; padding: 0; }"_s);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.toString().trimmed().isEmpty())
            return;
        Q_EMIT linkPressed(url, openNoticeLink(url));
    });
    connect(_document, &NoticeDocument::imagesChanged, this, [this] {
        fitHeight();
        viewport()->update();
    });
    connect(_document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { fitHeight(); });
    const auto recolor = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, _document->textColor());
        palette.setColor(QPalette::Link, colorScheme().primary);
        setPalette(palette);
    };
    recolor();
    connect(&theme(), &Theme::changed, this, recolor);
}

void NoticeHtmlView::setPadding(QMarginsF padding)
{
    _document->setPadding(padding);
    updateImageWidth();
    fitHeight();
}

void NoticeHtmlView::setFitContentHeight(bool fit)
{
    _fit = fit;
    setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, fit ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fitHeight();
}

void NoticeHtmlView::updateImageWidth()
{
    const QMarginsF padding = _document->padding();
    _document->setImageWidth(int(viewport()->width() - padding.left() - padding.right() - 2));
}

void NoticeHtmlView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    updateImageWidth();
    fitHeight();
}

void NoticeHtmlView::paintEvent(QPaintEvent* event)
{
    if (_document->hasLoadingImages())
        _document->setSpinnerPhase(_spinnerTicker->phase());
    QTextBrowser::paintEvent(event);
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    _document->paintDecorations(painter);
}

QSize NoticeHtmlView::sizeHint() const
{
    if (!_fit)
        return QTextBrowser::sizeHint();
    return { QTextBrowser::sizeHint().width(), int(std::ceil(_document->size().height())) + 2 * frameWidth() };
}

QSize NoticeHtmlView::minimumSizeHint() const
{
    return _fit ? QSize(0, sizeHint().height()) : QTextBrowser::minimumSizeHint();
}

void NoticeHtmlView::fitHeight()
{
    if (!_fit)
        return;
    _document->setTextWidth(viewport()->width());
    const int height = int(std::ceil(_document->size().height())) + 2 * frameWidth();
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
}

} // namespace karvo

#include "moc_notice_html_view.cpp"
