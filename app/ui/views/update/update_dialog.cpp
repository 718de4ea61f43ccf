#include "ui/views/update/update_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accessible_names.h"
#include "ui/widgets/color_ext.h"

namespace karvo {

namespace {
constexpr int radius = 16;
constexpr int maxWidth = 500;
constexpr int minHeight = 200;
constexpr int maxHeight = 400;
constexpr int maxBodyHeight = 200;

// A box of one colour with rounded corners, around its layout.
class RoundedBox final : public QWidget
{
public:
    RoundedBox(int radius, bool topOnly, QWidget* parent = nullptr)
        : QWidget(parent)
        , _radius(radius)
        , _topOnly(topOnly)
    { }

    void setColor(const QColor& color)
    {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = rect();
        path.addRoundedRect(box, _radius, _radius);
        if (_topOnly) {
            // Square at the bottom: the body follows right below.
            QPainterPath bottom;
            bottom.addRect(box.adjusted(0, box.height() / 2, 0, 0));
            path = path.united(bottom);
        }
        painter.fillPath(path, _color);
    }

private:
    int _radius;
    bool _topOnly;
    QColor _color;
};
} // namespace

UpdateDialog::UpdateDialog(const QString& body, const QString& platform, const QString& version, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("updateDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new RoundedBox(radius, true);
    _header = header;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 20, 20, 20);
    headerRow->setSpacing(12);
    auto* iconBox = new RoundedBox(8, false);
    _iconBox = iconBox;
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(8, 8, 8, 8);
    _icon = new IconView(Icons::systemUpdate, 24);
    iconLayout->addWidget(_icon);
    headerRow->addWidget(iconBox, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    _title = new QLabel(l10n().discoverNewVersion());
    _title->setWordWrap(true);
    _subtitle = new QLabel(version + QStringLiteral(" (") + platform + u')');
    _subtitle->setWordWrap(true);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    headerRow->addLayout(titles, 1);
    column->addWidget(header);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(maxBodyHeight); // padding included
    auto* bodyBox = new QWidget;
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(20, 20, 20, 20);
    // Release notes are outside text: shown as written, never as markup.
    _body = new QLabel(QStringLiteral("<div style=\"line-height:150%\">")
        + body.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</div>"));
    _body->setTextFormat(Qt::RichText);
    _body->setWordWrap(true);
    _body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _body->setOpenExternalLinks(false);
    bodyLayout->addWidget(_body);
    scroll->setWidget(bodyBox);
    scroll->viewport()->setAutoFillBackground(false);
    bodyBox->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 16, 20, 20);
    actions->setSpacing(12);
    actions->addStretch(1);
    _cancel = new QPushButton(l10n().cancel());
    _cancel->setObjectName(QStringLiteral("updateCancel"));
    _download = new QPushButton(l10n().goDownload());
    _download->setObjectName(QStringLiteral("updateDownload"));
    _download->setDefault(true);
    actions->addWidget(_cancel);
    actions->addWidget(_download);
    column->addLayout(actions);
    connect(_cancel, &QPushButton::clicked, this, [this] { popRoute(this, false); });
    connect(_download, &QPushButton::clicked, this, [this] { popRoute(this, true); });

    connect(&theme(), &Theme::changed, this, &UpdateDialog::restyle);
    restyle();
    nameViewsAfter(this, _title->text());
    setMaximumWidth(maxWidth);
    setMinimumHeight(minHeight);
    setMaximumHeight(maxHeight);
}

void UpdateDialog::restyle()
{
    const ColorScheme& s = colorScheme();
    const TextTheme& text = textTheme();
    static_cast<RoundedBox*>(_header)->setColor(s.primaryContainer);
    static_cast<RoundedBox*>(_iconBox)->setColor(s.primary);
    _icon->setColor(s.onPrimary);
    QFont titleFont = text.headlineSmall;
    titleFont.setWeight(QFont::Bold);
    _title->setFont(titleFont);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(s.onPrimaryContainer)));
    const QColor faded = withOpacity(s.onPrimaryContainer, 0.8);
    _subtitle->setFont(text.bodyMedium);
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(faded)));
    _body->setFont(text.bodyMedium);
    _body->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(s.onSurface)));
    _cancel->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0 12px; }")
            .arg(cssColor(s.onSurfaceVariant)));
    _download->setIcon(makeIcon(Icons::download, s.onPrimary, 18));
    _download->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: "
                                            "20px; padding: 0 20px; min-height: 42px; }")
                                 .arg(cssColor(s.onPrimary), cssColor(s.primary)));
    update();
}

QSize UpdateDialog::sizeHint() const
{
    // 500 wide, never wider than the window it is shown in leaves room for.
    const QWidget* view = overlayWindow(parentWidget() ? this : nullptr);
    const QSize viewSize = view ? view->size() : windowMetrics().size();
    const int width = std::clamp(viewSize.width() - 40, 0, maxWidth);
    const int height
        = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    return { width, std::clamp(height, minHeight, maxHeight) };
}

void UpdateDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorScheme().surfaceContainerHigh);
    painter.drawRoundedRect(rect(), radius, radius);
}

} // namespace karvo

#include "moc_update_dialog.cpp"
