#include "ui/pages/more/more_page.h"

#include <cmath>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/print.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/more_content.h"
#include "ui/common/links.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/more/carousel_banner.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

constexpr int tileGap = 10;
constexpr int tileIcon = 52;

QFont tileFont()
{
    QFont font = textTheme().bodySmall;
    font.setPixelSize(std::max(1, int(std::lround(12 * theme().textScale()))));
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return font;
}

int tileLineHeight()
{
    return int(std::ceil(tileFont().pixelSize() * 1.3));
}

int tileHeight()
{
    return 12 + tileIcon + 8 + 2 * tileLineHeight() + 12;
}

// One link: its icon (or a link mark without one) over its label, in a rounded tile.
class LinkTile : public QAbstractButton
{
public:
    explicit LinkTile(MoreLink link, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , _link(std::move(link))
    {
        setObjectName(u"moreLinkTile"_s);
        setText(_link.text);
        setToolTip(_link.text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(tileHeight());
        if (!_link.icon.trimmed().isEmpty())
            networkImages().request(QUrl(_link.icon.trimmed()));
        connect(&networkImages(), &NetworkImageLoader::finished, this, [this](const QUrl& url) {
            if (url == QUrl(_link.icon.trimmed()))
                update();
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Only web addresses leave the application; anything else says it cannot open.
            if (!openExternalLink(this, _link.link, LinkPolicy::web))
                commonPrint().log(l10n().unableToOpenLink() + u": "_s + _link.link);
        });
    }

    const MoreLink& link() const { return _link; }
    // The clock of the spinner shown while the icon loads (the grid's, shared by its tiles).
    void setSpinnerTicker(SpinnerTicker* ticker) { _spinnerTicker = ticker; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = colorScheme();
        const bool dark = theme().isDark();
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 16, 16);
        paintDropShadow(painter, box, 16, shadowOf(tints::cardShadow));
        painter.fillPath(shape, tints::tileFill(scheme));
        paintStateLayer(painter, shape, scheme.primary, widgetState(this));
        painter.setPen(QPen(hasFocus() ? scheme.primary : tinted(scheme.outlineVariant, tints::faintOutline, dark), 1));
        painter.drawPath(shape);

        const QRectF icon(box.center().x() - tileIcon / 2.0, box.top() + 12, tileIcon, tileIcon);
        QPainterPath iconShape;
        iconShape.addRoundedRect(icon, 12, 12);
        const QUrl url(_link.icon.trimmed());
        if (_link.icon.trimmed().isEmpty()) {
            painter.fillPath(iconShape, tinted(scheme.primaryContainer, tints::wellWash, dark));
            paintIcon(painter, QRectF(icon.center().x() - 13, icon.center().y() - 13, 26, 26), Icons::link,
                withOpacity(scheme.primary, 0.7));
        } else if (const auto image = networkImages().cached(url)) {
            // Cropped to cover the square.
            painter.save();
            painter.setClipPath(iconShape);
            QSizeF size = image->size();
            size.scale(icon.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(icon.center() - QPointF(size.width() / 2, size.height() / 2), size), *image);
            painter.restore();
        } else if (networkImages().status(url) == NetworkImageLoader::Status::failed) {
            painter.fillPath(iconShape, tinted(scheme.errorContainer, tints::errorWellWash, dark));
            paintIcon(painter, QRectF(icon.center().x() - 12, icon.center().y() - 12, 24, 24), Icons::brokenImageSmall,
                withOpacity(scheme.error, 0.7));
        } else {
            painter.fillPath(iconShape, tinted(scheme.surfaceContainerHighest, tints::wellWash, dark));
            const QRectF ring(icon.center().x() - 10, icon.center().y() - 10, 20, 20);
            paintCircularProgress(
                painter, ring, withOpacity(scheme.primary, 0.6), 2, _spinnerTicker ? _spinnerTicker->phase() : 0);
        }

        // The label: centred, two lines at most, the second one elided.
        const QFont font = tileFont();
        painter.setFont(font);
        painter.setPen(withOpacity(scheme.onSurface, 0.9));
        const QRectF textBox(box.left() + 12, icon.bottom() + 8, box.width() - 24, 2 * tileLineHeight());
        const QFontMetricsF metrics(font);
        QStringList lines;
        QString rest = _link.text;
        for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
            if (line == 1 || metrics.horizontalAdvance(rest) <= textBox.width()) {
                lines.append(metrics.elidedText(rest, Qt::ElideRight, textBox.width()));
                break;
            }
            // Break at the last blank that fits, or wherever the width ends.
            int cut = int(rest.size());
            while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > textBox.width())
                --cut;
            const int blank = int(rest.left(cut + 1).lastIndexOf(u' '));
            if (blank > 0)
                cut = blank;
            lines.append(rest.left(cut).trimmed());
            rest = rest.mid(cut).trimmed();
        }
        const double lineHeight = tileLineHeight();
        double y = textBox.top() + (textBox.height() - lines.size() * lineHeight) / 2;
        for (const QString& line : lines) {
            painter.drawText(QRectF(textBox.left(), y, textBox.width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
    }

private:
    MoreLink _link;
    SpinnerTicker* _spinnerTicker = nullptr;
};

// Tiles in rows of equal width, as many per row as the width allows.
class LinkGrid : public QWidget
{
public:
    explicit LinkGrid(QWidget* parent = nullptr)
        : QWidget(parent)
        , _spinnerTicker(new SpinnerTicker(this))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addTile(LinkTile* tile)
    {
        tile->setParent(this);
        // Repainting the grid repaints the tiles in it.
        tile->setSpinnerTicker(_spinnerTicker);
        _tiles.append(tile);
        updateGeometry();
    }
    const QList<LinkTile*>& tiles() const { return _tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int columns = moreLinkColumns(width);
        const int rows = (int(_tiles.size()) + columns - 1) / columns;
        return rows == 0 ? 0 : rows * tileHeight() + (rows - 1) * tileGap;
    }
    QSize sizeHint() const override { return { 400, heightForWidth(400) }; }
    QSize minimumSizeHint() const override { return { 120, heightForWidth(std::max(120, width())) }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int columns = moreLinkColumns(width());
        const double tileWidth = (width() - (columns - 1) * tileGap) / double(columns);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < _tiles.size(); ++i) {
            const int column = i % columns;
            const int row = i / columns;
            const int x = int(std::round(column * (tileWidth + tileGap)));
            const int w = int(std::round((column + 1) * (tileWidth + tileGap) - tileGap)) - x;
            const QRect geometry(rtl ? width() - x - w : x, row * (tileHeight() + tileGap), w, tileHeight());
            _tiles[i]->setGeometry(geometry);
        }
        if (height() != heightForWidth(width()))
            updateGeometry();
    }

private:
    SpinnerTicker* _spinnerTicker;
    QList<LinkTile*> _tiles;
};

// A section: a bar, the group's name and the number of its links, over the tiles.
QWidget* buildGroupSection(const MoreLinkGroup& group)
{
    const QList<MoreLink> links = visibleMoreLinks(group);
    if (links.isEmpty())
        return nullptr;
    auto* section = new QWidget;
    section->setObjectName(u"moreLinkSection"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    auto* bar = new SurfaceBox(colorRole(&ColorScheme::primary), 2);
    bar->setFixedSize(3, 18);
    QFont nameFont = textTheme().titleMedium;
    nameFont.setPixelSize(std::max(1, int(std::lround(16 * theme().textScale()))));
    nameFont.setWeight(QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    auto* name = new ThemedLabel(
        group.name, [nameFont](const TextTheme&) { return nameFont; }, colorRole(&ColorScheme::onSurface));
    name->setObjectName(u"moreLinkGroupName"_s);
    auto* count = new ThemedLabel(QString::number(links.size()), fontRole(&TextTheme::labelSmall, QFont::DemiBold, 11),
        colorRole(&ColorScheme::primary));
    count->setObjectName(u"moreLinkCount"_s);
    count->setContentsMargins(6, 2, 6, 2);
    auto* badge = new SurfaceBox([](const ColorScheme& s) { return tinted(s.primaryContainer, tints::countWash); }, 6);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(count);
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 0, 0, 12);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(bar);
    headerLayout->addSpacing(10);
    headerLayout->addWidget(name);
    headerLayout->addSpacing(8);
    headerLayout->addWidget(badge, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    column->addWidget(header);
    auto* grid = new LinkGrid;
    for (const MoreLink& link : links)
        grid->addTile(new LinkTile(link));
    column->addWidget(grid);
    return section;
}

QWidget* buildEmptyMoreLinksHint()
{
    auto* box
        = new SurfaceBox([](const ColorScheme& s) { return tinted(s.surfaceContainerHighest, tints::hintPanel); }, 16);
    box->setObjectName(u"emptyMoreLinks"_s);
    box->setBorder([](const ColorScheme& s) { return tinted(s.outlineVariant, tints::faintOutline); });
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* icon = new IconView(Icons::info, 48);
    icon->setColor(withOpacity(colorScheme().primary, 0.7));
    QObject::connect(
        &theme(), &Theme::changed, icon, [icon] { icon->setColor(withOpacity(colorScheme().primary, 0.7)); });
    auto* text = new ThemedLabel(l10n().noMoreLinksConfigured(), fontRole(&TextTheme::titleMedium, QFont::DemiBold, 16),
        colorRole(&ColorScheme::onSurface));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(text);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 24, 0, 0);
    holderLayout->addWidget(box);
    return holder;
}

// The scrolled column; its side margins follow its width.
class MoreContent : public QWidget
{
public:
    MoreContent()
    {
        _column = new QVBoxLayout(this);
        _column->setSpacing(0);
        applyMargins();
    }
    QVBoxLayout* column() const { return _column; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        applyMargins();
    }

private:
    void applyMargins()
    {
        const int side = width() > 800 ? 20 : 16;
        if (_column->contentsMargins().left() != side)
            _column->setContentsMargins(side, 12, side, 12);
    }
    QVBoxLayout* _column;
};

} // namespace

int moreLinkColumns(double width)
{
    if (width > 1200)
        return 8;
    if (width > 900)
        return 6;
    if (width > 600)
        return 4;
    if (width > 400)
        return 3;
    return 2;
}

QList<MoreLink> visibleMoreLinks(const MoreLinkGroup& group)
{
    QList<MoreLink> links;
    for (const MoreLink& link : group.list) {
        if (link.needConnected)
            links.append(link);
    }
    return links;
}

MorePage::MorePage(QWidget* parent)
    : QWidget(parent)
    , _links(new PageLoader(this))
    , _bannerLoads(new PageLoader(this))
    , _state(new LoadStateView)
    , _scroll(new QScrollArea)
{
    setObjectName(u"morePage"_s);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _state->setDataWidget(_scroll);
    // The refresh action and the retry button share one window of a second from each accepted
    // press; the action shows nothing while the loads run.
    _refresh = new RefreshAction([this] { return loadBoth(); });
    _refresh->setBusyFace(RefreshAction::BusyFace::none);
    _refresh->setThrottle(1000ms, RefreshAction::ThrottleFrom::press, [this](std::chrono::milliseconds elapsed) {
        showSnackBar(this, l10n().refreshTooFrequent(), std::nullopt, 1500ms);
        commonPrint().log(u"刷新操作被防抖限制，距离上次刷新仅 "_s + QString::number(elapsed.count()) + u"ms"_s);
    });
    _refresh->button()->setObjectName(u"moreRefresh"_s);
    _state->setOnRetry([this] { runDetached(refreshWithDebounce(), u"more"_s); });
    _state->setErrorTitleShown(false);
    _state->setErrorLook(64, fontRole(&TextTheme::bodyMedium));
    _state->setErrorTextColor(colorRole(&ColorScheme::onSurface));
    _state->setEmptyLook({ .iconSize = 64,
        .iconColor = colorRole(&ColorScheme::onSurface, 0.3),
        .titleFont = fontRole(&TextTheme::bodyMedium, std::nullopt, 18),
        .titleColor = colorRole(&ColorScheme::onSurface, 0.7),
        .detailColor = colorRole(&ColorScheme::onSurface, 0.5) });
    // A pull reloads at once: no throttle, and the window of the refresh action stays as it is.
    attachPullToRefresh(_scroll, [this] {
        return loadBoth();
    })->setColors(&ColorScheme::primary, &ColorScheme::surface);
    auto* scaffold = new CommonScaffold(QString(), _state, { _refresh });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    onLocaleChanged(this, [this, scaffold] {
        const AppLocalizations& l = l10n();
        scaffold->setTitle(l.more());
        _state->setEmpty(l.noContent(), Icons::inbox, l.pleaseCheckConfiguration());
        _state->setLoadingText(l.loading());
        if (_content)
            rebuildContent();
    });
    _links->setFailureLog(u"加载更多链接配置异常: "_s);
    // The page shows its spinner until both loads have ended.
    connect(_links, &PageLoader::changed, this, &MorePage::refreshView);
    connect(_bannerLoads, &PageLoader::changed, this, &MorePage::refreshView);
    refreshView();
    runDetached(loadMoreConfig(), u"more links"_s);
    runDetached(loadCarouselData(), u"carousel"_s);
}

QCoro::Task<> MorePage::loadMoreConfig()
{
    co_await _links->load(
        loadMoreLinks(apiService()), [this](std::optional<MoreLinkConfig> links) { _linkConfig = std::move(links); });
}

QCoro::Task<> MorePage::loadCarouselData()
{
    co_await _bannerLoads->load(
        loadBanners(configService()), [this](QList<Carousel> banners) { _banners = std::move(banners); });
}

bool MorePage::isLoading() const
{
    return _links->isLoading() || _bannerLoads->isLoading();
}

std::optional<QString> MorePage::errorText() const
{
    return _links->error();
}

QCoro::Task<> MorePage::refreshWithDebounce()
{
    return _refresh->trigger();
}

QCoro::Task<> MorePage::loadBoth()
{
    auto links = loadMoreConfig();
    auto carousel = loadCarouselData();
    co_await std::move(links);
    co_await std::move(carousel);
}

QList<QAbstractButton*> MorePage::tiles() const
{
    QList<QAbstractButton*> found;
    if (_content) {
        for (LinkTile* tile : _content->findChildren<LinkTile*>())
            found.append(tile);
    }
    return found;
}

bool MorePage::isEmpty() const
{
    const bool noGroups = !_linkConfig || _linkConfig->groups.isEmpty();
    return _banners.isEmpty() && noGroups;
}

void MorePage::refreshView()
{
    const bool loading = isLoading();
    if (!loading && !_links->error() && !isEmpty())
        rebuildContent();
    _state->select(loading, _links->error(), isEmpty());
}

void MorePage::rebuildContent()
{
    const int scrolled = _content ? _scroll->verticalScrollBar()->value() : 0;
    auto* content = new MoreContent;
    _carousel = nullptr;
    if (!_banners.isEmpty()) {
        _carousel = new CarouselBanner(_banners);
        content->column()->addWidget(_carousel);
        content->column()->addSpacing(16);
    }
    const bool noGroups = !_linkConfig || _linkConfig->groups.isEmpty();
    if (!noGroups) {
        for (const MoreLinkGroup& group : _linkConfig->groups) {
            if (QWidget* section = buildGroupSection(group))
                content->column()->addWidget(section);
        }
    } else if (!_banners.isEmpty()) {
        content->column()->addWidget(buildEmptyMoreLinksHint());
    }
    content->column()->addStretch(1);
    _scroll->setWidget(content); // deletes the previous content
    _content = content;
    _scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace karvo

#include "moc_more_page.cpp"
