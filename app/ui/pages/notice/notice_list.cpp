#include "ui/pages/notice/notice_list.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/notice_document.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/notice/notice_rendering.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int cardGap = 12;
constexpr int listTop = 8;
constexpr int noticeRadius = 12;
constexpr int pictureHeight = 180;

QFont titleFont()
{
    return fontRole(&TextTheme::bodyMedium, QFont::DemiBold)(textTheme());
}

QFont dateFont()
{
    return fontRole(&TextTheme::bodySmall, QFont::Medium)(textTheme());
}

int titleBarHeight()
{
    return 10 + std::max(20, int(std::ceil(QFontMetricsF(titleFont()).height()))) + 10;
}

int hintHeight()
{
    return 12 + std::max(14, int(std::ceil(QFontMetricsF(textTheme().bodySmall).height()))) + 12;
}

} // namespace

// ---- model ---------------------------------------------------------------------------------

NoticeListModel::NoticeListModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

NoticeListModel::~NoticeListModel()
{
    qDeleteAll(_bodies);
}

void NoticeListModel::setNotices(QList<Notice> notices)
{
    beginResetModel();
    qDeleteAll(_bodies);
    _bodies.clear();
    _notices = std::move(notices);
    _expanded = QList<bool>(_notices.size(), false);
    endResetModel();
}

const QList<Notice>& NoticeListModel::notices() const
{
    return _notices;
}

bool NoticeListModel::isExpanded(int row) const
{
    return row >= 0 && row < _expanded.size() && _expanded[row];
}

void NoticeListModel::toggleExpanded(int row)
{
    if (row < 0 || row >= _expanded.size())
        return;
    _expanded[row] = !_expanded[row];
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, { ExpandedRole });
    Q_EMIT cardResized(row);
}

NoticeDocument* NoticeListModel::body(int row) const
{
    if (row < 0 || row >= _notices.size())
        return nullptr;
    if (NoticeDocument* document = _bodies.value(row))
        return document;
    // The cards' failed pictures sit in a lighter, roomier box than the notice window's.
    NoticeHtmlStyle style = noticeHtmlStyle();
    style.failurePadding = 16;
    style.failureFillOpacity = 0.3;
    auto* document = new NoticeDocument(style);
    const QString& content = _notices[row].content;
    document->setBody(noticeBody(content, NoticeDialog::isMarkdownContent(content)));
    auto* self = const_cast<NoticeListModel*>(this);
    connect(document, &NoticeDocument::imagesChanged, self, [self, row] { Q_EMIT self->cardResized(row); });
    _bodies.insert(row, document);
    return document;
}

int NoticeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_notices.size());
}

QVariant NoticeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _notices.size())
        return {};
    const Notice& notice = _notices[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        // An absent title reads as the centre's name; an empty one stays empty.
        return notice.title.value_or(l10n().noticeCenter());
    case ContentRole:
        return notice.content;
    case ImageRole:
        return notice.imgUrl;
    case CreatedAtRole:
        if (notice.createdAt.seconds)
            return *notice.createdAt.seconds;
        return {};
    case ExpandedRole:
        return isExpanded(index.row());
    default:
        return {};
    }
}

// ---- delegate ------------------------------------------------------------------------------

NoticeCardDelegate::NoticeCardDelegate(QListView* view)
    : CardRowDelegate(view)
    , _view(view)
{ }

int NoticeCardDelegate::horizontalInset() const
{
    return _view->window()->width() < 600 ? 12 : 16;
}

NoticeCardDelegate::Layout NoticeCardDelegate::layoutFor(const QModelIndex& index, const QRect& rect) const
{
    Layout layout;
    const int inset = horizontalInset();
    const int top = rect.top() + (index.row() == 0 ? listTop : 0);
    const int width = std::max(120, rect.width() - 2 * inset);
    int y = top;
    layout.titleBar = QRect(rect.left() + inset, y, width, titleBarHeight());
    y = layout.titleBar.bottom() + 1;
    if (!index.data(NoticeListModel::ImageRole).toString().isEmpty()) {
        layout.picture = QRect(layout.titleBar.left(), y, width, pictureHeight);
        y = layout.picture.bottom() + 1;
    }
    const bool expanded = index.data(NoticeListModel::ExpandedRole).toBool();
    const bool hasBody = !index.data(NoticeListModel::ContentRole).toString().isEmpty();
    if (expanded) {
        const auto* model = static_cast<const NoticeListModel*>(index.model());
        NoticeDocument* document = model->body(index.row());
        const int textWidth = width - 32;
        document->setTextWidth(textWidth);
        document->setImageWidth(textWidth - 2);
        const int textHeight = int(std::ceil(document->size().height()));
        layout.text = QRect(layout.titleBar.left() + 16, y + 16, textWidth, textHeight);
        layout.body = QRect(layout.titleBar.left(), y, width, textHeight + 32);
        y = layout.body.bottom() + 1;
    } else if (hasBody) {
        layout.hint = QRect(layout.titleBar.left(), y, width, hintHeight());
        y = layout.hint.bottom() + 1;
    }
    layout.card = QRect(layout.titleBar.left(), top, width, y - top);
    return layout;
}

QSize NoticeCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : _view->viewport()->width();
    const Layout layout = layoutFor(index, QRect(0, 0, width, 0));
    const bool last = index.row() == index.model()->rowCount() - 1;
    return { width, layout.card.bottom() + 1 + cardGap + (last ? listTop : 0) };
}

void NoticeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = colorScheme();
    const Layout layout = layoutFor(index, option.rect);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // The card: an elevated surface with a soft primary-tinted shadow.
    QPainterPath card;
    card.addRoundedRect(QRectF(layout.card), noticeRadius, noticeRadius);
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(
            QRectF(layout.card).translated(0, i * 0.7).adjusted(-i * 0.4, 0, i * 0.4, i * 0.4), noticeRadius + i, noticeRadius + i);
        painter->fillPath(shadow, withOpacity(scheme.primary, 0.2 / (i * 2.5)));
    }
    painter->fillPath(card, scheme.surfaceContainerLow);
    painter->setClipPath(card);

    // Title bar.
    painter->fillRect(layout.titleBar, withOpacity(scheme.primaryContainer, 0.5));
    // Only the title bar answers the pointer.
    const RowState row = rowState(option, index);
    paintStateLayer(*painter, QRectF(layout.titleBar), 0, scheme.onPrimaryContainer,
        { .hovered = row.hovered && layout.titleBar.contains(row.pointer), .focused = row.focused });
    const QColor onContainer = scheme.onPrimaryContainer;
    const bool expanded = index.data(NoticeListModel::ExpandedRole).toBool();
    const QRect bar = layout.titleBar.adjusted(16, 10, -16, -10);
    const Qt::LayoutDirection direction = _view->layoutDirection();
    QRect arrow(bar.right() - 19, bar.center().y() - 10, 20, 20);
    paintIcon(*painter, QRect(bar.left(), bar.center().y() - 10, 20, 20), Icons::cardGiftcard, onContainer, direction);
    paintIcon(*painter, arrow, expanded ? Icons::expandLess : Icons::expandMore, onContainer, direction);
    int titleRight = arrow.left() - 8;
    if (const QVariant at = index.data(NoticeListModel::CreatedAtRole); at.isValid()) {
        if (const auto date = noticeDateText(at.toLongLong())) {
            painter->setFont(dateFont());
            const int textWidth = int(std::ceil(QFontMetricsF(dateFont()).horizontalAdvance(*date)));
            const QRect dateRect(titleRight - textWidth, bar.top(), textWidth, bar.height());
            painter->setPen(withOpacity(onContainer, 0.8));
            painter->drawText(dateRect, Qt::AlignVCenter | Qt::AlignRight, *date);
            const QRect clock(dateRect.left() - 4 - 14, bar.center().y() - 7, 14, 14);
            paintIcon(*painter, clock, Icons::schedulePeriod, withOpacity(onContainer, 0.8), direction);
            titleRight = clock.left() - 8;
        }
    }
    const QRect titleRect(bar.left() + 28, bar.top(), std::max(0, titleRight - bar.left() - 28), bar.height());
    painter->setFont(titleFont());
    painter->setPen(onContainer);
    const QString title = index.data(NoticeListModel::TitleRole).toString();
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(titleFont()).elidedText(title, Qt::ElideRight, titleRect.width()));

    // Picture: cropped to cover; a broken-picture box when it cannot be had.
    if (!layout.picture.isEmpty()) {
        const QUrl url(index.data(NoticeListModel::ImageRole).toString().trimmed());
        networkImages().request(url);
        const auto image = networkImages().cached(url);
        if (image) {
            QSizeF size = image->size();
            size.scale(layout.picture.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF source((image->width() - layout.picture.width() * image->width() / size.width()) / 2,
                (image->height() - layout.picture.height() * image->height() / size.height()) / 2,
                layout.picture.width() * image->width() / size.width(),
                layout.picture.height() * image->height() / size.height());
            painter->drawImage(QRectF(layout.picture), *image, source);
        } else if (networkImages().status(url) == NetworkImageLoader::Status::failed) {
            painter->fillRect(layout.picture, scheme.surfaceContainer);
            paintIcon(*painter, QRect(layout.picture.center() - QPoint(24, 24), QSize(48, 48)), Icons::brokenImageLarge,
                scheme.onSurfaceVariant, direction);
        } else {
            painter->fillRect(layout.picture, withOpacity(scheme.surfaceContainerHighest, 0.5));
        }
    }

    // Collapsed: the hint. Expanded: the body.
    if (!layout.hint.isEmpty()) {
        const QRect hint = layout.hint.adjusted(16, 12, -16, -12);
        const QColor muted = withOpacity(scheme.onSurfaceVariant, 0.7);
        paintIcon(*painter, QRect(hint.left(), hint.center().y() - 7, 14, 14), Icons::info, muted, direction);
        painter->setFont(textTheme().bodySmall);
        painter->setPen(muted);
        painter->drawText(hint.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, l10n().clickToViewDetails());
    }
    if (!layout.body.isEmpty()) {
        painter->fillRect(layout.body, withOpacity(scheme.surfaceContainerHighest, 0.3));
        const auto* model = static_cast<const NoticeListModel*>(index.model());
        NoticeDocument* document = model->body(index.row());
        if (document->hasLoadingImages())
            document->setSpinnerPhase(spinnerPhase());
        painter->translate(layout.text.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, scheme.onSurface);
        context.palette.setColor(QPalette::Link, scheme.primary);
        context.clip = QRectF(0, 0, layout.text.width(), layout.text.height());
        document->documentLayout()->draw(painter, context);
        document->paintDecorations(*painter);
    }
    painter->restore();
}

int NoticeCardDelegate::hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const
{
    const Layout layout = layoutFor(index, option.rect);
    if (layout.titleBar.contains(point) || layout.hint.contains(point))
        return toggleZone;
    return linkAt(option, index, point).isEmpty() ? noZone : linkZone;
}

QString NoticeCardDelegate::linkAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const
{
    const Layout layout = layoutFor(index, option.rect);
    if (!layout.text.contains(point))
        return {};
    NoticeDocument* document = static_cast<const NoticeListModel*>(index.model())->body(index.row());
    return document->documentLayout()->anchorAt(point - layout.text.topLeft());
}

bool NoticeCardDelegate::zoneClicked(
    const QStyleOptionViewItem& option, const QModelIndex& index, int zone, QPoint point)
{
    if (zone == toggleZone) {
        Q_EMIT toggleRequested(index.row());
        return true;
    }
    const QUrl url(linkAt(option, index, point));
    Q_EMIT linkPressed(url, openNoticeLink(url));
    return true;
}

// ---- view ----------------------------------------------------------------------------------

NoticeListView::NoticeListView(QWidget* parent)
    : CardListView(parent)
    , _delegate(new NoticeCardDelegate(this))
{
    setObjectName(u"noticeList"_s);
    setItemDelegate(_delegate);
    _delegate->setSpinnerTicker(new SpinnerTicker(viewport()));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setStyleSheet(u"QListView::item:selected, QListView::item:hover { background: transparent; }"_s);
    connect(this, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
        if (_model)
            _model->toggleExpanded(index.row());
    });
    connect(&networkImages(), &NetworkImageLoader::finished, viewport(), qOverload<>(&QWidget::update));
    connect(_delegate, &NoticeCardDelegate::toggleRequested, this, [this](int row) {
        if (_model)
            _model->toggleExpanded(row);
    });
}

void NoticeListView::setNoticeModel(NoticeListModel* model)
{
    _model = model;
    setModel(model);
    connect(model, &NoticeListModel::cardResized, this, [this] { doItemsLayout(); });
}

Qt::CursorShape NoticeListView::cursorAt(const QModelIndex& index, QPoint point) const
{
    if (!index.isValid() || !_model)
        return Qt::ArrowCursor;
    const NoticeCardDelegate::Layout layout = _delegate->layoutFor(index, visualRect(index));
    if (layout.titleBar.contains(point) || layout.hint.contains(point))
        return Qt::PointingHandCursor;
    const bool onLink = layout.text.contains(point)
        && !_model->body(index.row())->documentLayout()->anchorAt(point - layout.text.topLeft()).isEmpty();
    return onLink ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

} // namespace karvo

#include "moc_notice_list.cpp"
