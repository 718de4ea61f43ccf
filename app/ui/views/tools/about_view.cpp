#include "ui/views/tools/about_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/setting_row.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

using ColorExtension::hex;

// ---- DeveloperModeDetector ---------------------------------------------------------------------

DeveloperModeDetector::DeveloperModeDetector(std::function<void()> onEnable, Clock& clock, QObject* parent)
    : QObject(parent)
    , _onEnable(std::move(onEnable))
    , _clock(clock)
{ }

DeveloperModeDetector::~DeveloperModeDetector()
{
    if (_timer)
        _clock.cancel(*_timer);
}

void DeveloperModeDetector::handleTap()
{
    ++_counter;
    if (_counter >= tapsNeeded) {
        resetCounter();
        if (_onEnable)
            _onEnable();
        return;
    }
    if (_timer)
        _clock.cancel(*_timer);
    _timer = _clock.callLater(resetMs, this, [this] { resetCounter(); });
}

void DeveloperModeDetector::resetCounter()
{
    _counter = 0;
    if (_timer)
        _clock.cancel(*_timer);
    _timer.reset();
}

namespace {

// The header card: the primary container with two soft circles and a fine grid behind the
// version chip and the description. Taps on it feed the developer-mode detector.
class AboutHeader : public QWidget
{
public:
    AboutHeader(DeveloperModeDetector* detector, QWidget* parent = nullptr)
        : QWidget(parent)
        , _detector(detector)
        , _version(new QLabel)
        , _description(new QLabel)
    {
        setMinimumHeight(200 + 32); // the card, inside its 16 of margin
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20 + 16, 20 + 16, 20 + 16, 20 + 16);
        column->setSpacing(30);
        column->addStretch(1);
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("versionChip"));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(16, 10, 16, 10);
        chipRow->setSpacing(3);
        _icon = new IconView(Icons::newReleases, 24);
        chipRow->addWidget(_icon);
        chipRow->addWidget(_version);
        column->addWidget(chip, 0, Qt::AlignHCenter);
        _chip = chip;
        _description->setWordWrap(true);
        _description->setAlignment(Qt::AlignCenter);
        _description->setContentsMargins(16, 12, 16, 12);
        column->addWidget(_description);
        column->addStretch(1);
        // Rich text only for the line height of one and a half lines.
        _description->setTextFormat(Qt::RichText);
        onLocaleChanged(this, [this] {
            _description->setText(QStringLiteral("<p align=\"center\" style=\"line-height:150%\">%1</p>")
                                      .arg(l10n().desc().toHtmlEscaped()));
            _description->setAccessibleName(l10n().desc());
        });
        connect(&theme(), &Theme::changed, this, [this] { restyle(); });
        restyle();
    }

    void setVersion(const QString& text) { _version->setText(text); }

protected:
    // Only the block of the version chip and the description is the gesture's target, not the
    // card around it.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QRect block = _chip->geometry().united(_description->geometry());
        if (event->button() == Qt::LeftButton && block.contains(event->position().toPoint()))
            _detector->handleTap();
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(16, 16, -16, -16);
        // The shadow: a few widening, fading outlines below the card.
        const QColor shadow = shadowColor(s);
        for (int i = 0; i < 6; ++i) {
            const QColor c = withOpacity(shadow, opacityOf(tints::dialogShadow) / 6.0);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(card.translated(0, 4).adjusted(-i, -i + 2, i, i), 24 + i, 24 + i);
        }
        QPainterPath clip;
        clip.addRoundedRect(card, 24, 24);
        p.fillPath(clip, s.primaryContainer);
        p.setClipPath(clip);
        const QColor soft = withOpacity(s.onPrimaryContainer, 0.1);
        p.setBrush(soft);
        p.drawEllipse(QRectF(card.right() - 150 + 50, card.top() - 50, 150, 150));
        p.drawEllipse(QRectF(card.left() - 30, card.bottom() - 120 + 30, 120, 120));
        p.setPen(QPen(soft, 1));
        for (double y = 0; y < card.height(); y += 20)
            p.drawLine(QPointF(card.left(), card.top() + y), QPointF(card.right(), card.top() + y));
        for (double x = 0; x < card.width(); x += 20)
            p.drawLine(QPointF(card.left() + x, card.top()), QPointF(card.left() + x, card.bottom()));
        p.setClipping(false);

        // The version chip's pill and the description's box, behind their labels.
        const QRectF chip = QRectF(_chip->geometry());
        const QColor chipShadow = withOpacity(shadow, 0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(chipShadow);
        p.drawRoundedRect(chip.translated(0, 4).adjusted(2, 2, -2, 0), 30, 30);
        const QColor surface = withOpacity(s.surface, 0.85);
        p.setBrush(surface);
        p.drawRoundedRect(chip, 30, 30);
        const QRectF box = QRectF(_description->geometry());
        const QColor fill = withOpacity(s.onPrimaryContainer, 0.15);
        const QColor outline = withOpacity(s.onPrimaryContainer, 0.2);
        p.setBrush(fill);
        p.setPen(QPen(outline, 1));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    void restyle()
    {
        const ColorScheme& s = colorScheme();
        QFont version = textTheme().titleLarge;
        version.setPixelSize(int(std::lround(18 * theme().textScale())));
        version.setWeight(QFont::DemiBold);
        _version->setFont(version);
        setTextColor(_version, s.primary);
        _icon->setColor(s.primary);
        QFont body = textTheme().bodyLarge;
        body.setWeight(QFont::Medium);
        _description->setFont(body);
        setTextColor(_description, s.onPrimaryContainer);
        update();
    }

    DeveloperModeDetector* _detector;
    QLabel* _version;
    QLabel* _description;
    IconView* _icon = nullptr;
    QWidget* _chip = nullptr;
};

// One action card: a round badge with an icon, the title and a chevron.
class FeatureCard : public QWidget
{
public:
    FeatureCard(std::function<QString()> title, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent)
        , _onTap(std::move(onTap))
        , _title(new QLabel)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(16);
        _badge = new IconView(Icons::workspacePremium, 20);
        _badge->setFixedSize(40, 40);
        row->addWidget(_badge);
        _title->setWordWrap(true);
        row->addWidget(_title, 1);
        _chevron = new IconView(Icons::chevronRightTrailing, 16);
        row->addWidget(_chevron);
        setProperty("focusRingRadius", 12);
        onLocaleChanged(this, [this, title] {
            _title->setText(title());
            setAccessibleName(title());
        });
        connect(&theme(), &Theme::changed, this, [this] { restyle(); });
        restyle();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = tinted(s.surfaceContainer, tints::veil);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(hasFocus() ? s.primary : s.outlineVariant, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 12, 12);
        WidgetState state = widgetState(this);
        state.pressed = _pressed;
        paintStateLayer(p, r, 12, s.onSurface, state);
        p.setPen(Qt::NoPen);
        p.setBrush(s.primaryContainer);
        p.drawEllipse(QRectF(_badge->geometry()));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            _pressed = true;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool inside = rect().contains(event->position().toPoint());
        const bool was = _pressed;
        _pressed = false;
        update();
        if (was && inside && _onTap)
            _onTap();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            && _onTap) {
            _onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void restyle()
    {
        const ColorScheme& s = colorScheme();
        _badge->setColor(s.onPrimaryContainer);
        _chevron->setColor(s.onSurfaceVariant);
        QFont font = textTheme().titleMedium;
        font.setPixelSize(int(std::lround(16 * theme().textScale())));
        font.setWeight(QFont::DemiBold);
        _title->setFont(font);
        setTextColor(_title, s.onSurface);
        update();
    }

    std::function<void()> _onTap;
    QLabel* _title;
    IconView* _badge;
    IconView* _chevron;
    bool _pressed = false;
};

// The faint divider below the header.
class SoftDivider : public QWidget
{
public:
    SoftDivider() { setFixedHeight(1 + 24 + 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor c = withOpacity(colorScheme().outlineVariant, 0.5);
        p.fillRect(QRect(16, 24, width() - 32, 1), c);
    }
};

} // namespace

// ---- AboutView ---------------------------------------------------------------------------------

AboutView::AboutView(AppController& controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _detector(new DeveloperModeDetector([this] { enableDeveloperMode(); }, controller.clock(), this))
{
    auto* header = new AboutHeader(_detector);
    const std::optional<PackageInfo>& info = controller.state().packageInfo();
    header->setVersion(u'V' + (info ? info->version : QCoreApplication::applicationVersion()));
    _header = header;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(new SoftDivider);
    auto* actions = new QWidget;
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(16, 0, 16, 16);
    _checkUpdate = new FeatureCard(
        [] { return l10n().checkUpdate(); }, [this] { runDetached(checkUpdate(), QStringLiteral("check update")); });
    actionColumn->addWidget(_checkUpdate);
    column->addWidget(actions);
    column->addStretch(1);

    mountScrollingPage(this, content, [] { return l10n().about(); });
}

void AboutView::enableDeveloperMode()
{
    writeField(_controller.ref().settings().appSetting, lens(&AppSettingProps::developerMode), true);
    _controller.state().showNotifier(l10n().developerModeEnableTip());
}

QCoro::Task<> AboutView::checkUpdate()
{
    auto alive = guard(this);
    AppController& controller = _controller;
    const auto check = controller.hooks().checkForUpdate;
    try {
        SafeRunOptions options;
        options.title = l10n().checkUpdate();
        std::function<QCoro::Task<std::optional<QVariantMap>>()> body
            = [check]() -> QCoro::Task<std::optional<QVariantMap>> { co_return co_await check(); };
        auto running = controller.safeRun<std::optional<QVariantMap>>(std::move(body), std::move(options));
        const std::optional<std::optional<QVariantMap>> outcome = co_await std::move(running);
        if (!alive)
            co_return;
        // A failed check has been reported as such; it never claims the version is the latest.
        if (!outcome)
            co_return;
        auto handling = controller.checkUpdateResultHandle(*outcome, true);
        co_await std::move(handling);
    } catch (...) {
        // Not the action runner: it drops the failure of a page that has gone, and this one is
        // told through the global notifier even then (the update dialog outlives the page).
        const QString text = l10n().checkError() + QStringLiteral(": ") + errorText(std::current_exception());
        controller.state().showNotifier(text);
    }
}

} // namespace karvo

#include "moc_about_view.cpp"
