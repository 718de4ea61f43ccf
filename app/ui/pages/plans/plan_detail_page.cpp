#include "ui/pages/plans/plan_detail_page.h"

#include <cmath>

#include <QAbstractButton>
#include <QDateTime>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/plans/payment_page.h"
#include "ui/pages/plans/plan_card.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/text_field.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The detail's cards are raised (the theme's raised look, without its outline); their shadow
// falls in this room around the face: half the blur on each side, moved down by the offset.
CardLook detailCardLook()
{
    CardLook look = raisedCardLook(colorScheme());
    look.border = QColor();
    return look;
}

QMargins detailCardShadowRoom()
{
    const CardLook look = detailCardLook();
    const int spread = int(std::ceil(look.shadowBlur / 2));
    const int offset = int(std::ceil(look.shadowOffset));
    return { spread, std::max(0, spread - offset), spread, spread + offset };
}

// The summary card: a raised card holding its rows, its shadow in the room kept around it.
class RaisedCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintCard(painter, QRectF(rect()).marginsRemoved(QMarginsF(detailCardShadowRoom())), detailCardLook());
    }
};

// One billing period: label, trailing mark, and the price (with the struck original under a
// coupon). Painted by itself; Space and Enter choose it like a click.
class PriceCard : public QAbstractButton
{
public:
    PriceCard(const PriceOption& option, bool selected, std::optional<qint64> shownPrice, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , _option(option)
        , _selected(selected)
        , _shownPrice(shownPrice)
    {
        setObjectName(u"priceCard_"_s + option.type);
        setCursor(option.isLoading ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(option.isLoading ? Qt::NoFocus : Qt::StrongFocus);
        setEnabled(!option.isLoading);
        setCheckable(false);
        // Repainted as the pointer comes and goes: the hover tint.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(option.label);
        if (option.isLoading) {
            _spinner = new CircularProgressIndicator(16, 2, this);
            _spinner->setColor(colorScheme().secondary);
        }
    }

    const PriceOption& option() const { return _option; }
    QSize sizeHint() const override { return { 120, 72 }; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (_spinner) {
            const QMargins room = detailCardShadowRoom();
            _spinner->move(width() - room.right() - 12 - 16, room.top() + 6);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& scheme = colorScheme();
        const bool reset = _option.type == u"reset_price"_s;
        CardLook look = detailCardLook();
        if (_selected)
            look.fill = scheme.primaryContainer;
        else if (reset)
            look.fill = lerpColor(look.fill, scheme.secondaryContainer, 0.3);
        look.stateColor = _selected ? scheme.onPrimaryContainer : scheme.onSurface;
        look.state = widgetState(this);
        look.focused = hasFocus();
        const QRect face = rect().marginsRemoved(detailCardShadowRoom());
        paintCard(painter, face, look);

        const QRect inner = face.adjusted(12, 6, -12, -6);
        int y = inner.top();
        // Label and trailing mark.
        const QFont labelFont = scaledFont(textTheme().titleSmall, 13, QFont::Bold);
        const QFontMetrics labelMetrics(labelFont);
        const QColor labelColor = _selected ? scheme.onPrimaryContainer : reset ? scheme.secondary : scheme.onSurface;
        const int markSpace = 20;
        painter.setFont(labelFont);
        painter.setPen(labelColor);
        painter.drawText(QRect(inner.left(), y, inner.width() - markSpace, labelMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            labelMetrics.elidedText(_option.label, Qt::ElideRight, inner.width() - markSpace));
        const QRectF mark(inner.right() - 16, y + (labelMetrics.height() - 16) / 2.0, 16, 16);
        if (_selected)
            paintIcon(painter, mark, Icons::taskAlt, scheme.onPrimaryContainer);
        else if (!_option.isLoading && reset)
            paintIcon(painter, mark, Icons::refresh, scheme.secondary);
        y += labelMetrics.height();

        if (reset) {
            const QFont small = scaledFont(textTheme().bodySmall, 9, QFont::DemiBold);
            const QFontMetrics metrics(small);
            y += 1;
            painter.setFont(small);
            painter.setPen(_selected ? scheme.onPrimaryContainer : scheme.secondary);
            const QString text = _option.isLoading ? l10n().checkingEligibility() : l10n().resetTraffic();
            painter.drawText(QRect(inner.left(), y, inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(text, Qt::ElideRight, inner.width()));
            y += metrics.height();
        }

        if (_option.isLoading) {
            const QFont small = scaledFont(textTheme().bodySmall, 10, QFont::Normal);
            painter.setFont(small);
            painter.setPen(withOpacity(scheme.onSurface, 0.6));
            painter.drawText(QRect(inner.left(), y + 4, inner.width(), QFontMetrics(small).height()),
                Qt::AlignHCenter | Qt::AlignVCenter, l10n().verifying());
            return;
        }
        // The price, and the struck original under a coupon.
        y += 2;
        const qint64 shown = _shownPrice.value_or(_option.price);
        QFont priceFont = scaledFont(textTheme().bodyMedium, 12, QFont::Bold);
        const QFontMetrics priceMetrics(priceFont);
        painter.setFont(priceFont);
        // On the selected card's primary container (the seed colour itself in the content
        // scheme) primary ink is unreadable.
        painter.setPen(_selected ? scheme.onPrimaryContainer : scheme.primary);
        const QString priceText = formatPrice(shown);
        const int priceWidth = qMin(inner.width(), priceMetrics.horizontalAdvance(priceText));
        painter.drawText(QRect(inner.left(), y, inner.width(), priceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            priceMetrics.elidedText(priceText, Qt::ElideRight, inner.width()));
        if (shown != _option.price) {
            QFont struck = scaledFont(textTheme().bodySmall, 10, QFont::Normal);
            struck.setStrikeOut(true);
            const QFontMetrics struckMetrics(struck);
            painter.setFont(struck);
            painter.setPen(_selected ? withOpacity(scheme.onPrimaryContainer, 0.7) : scheme.error);
            const int left = inner.left() + priceWidth + 2;
            const int baseline = y + priceMetrics.ascent();
            painter.drawText(QPoint(left, baseline),
                struckMetrics.elidedText(formatPrice(_option.price), Qt::ElideRight, qMax(0, inner.right() - left)));
        }
    }

private:
    PriceOption _option;
    bool _selected;
    std::optional<qint64> _shownPrice;
    CircularProgressIndicator* _spinner = nullptr;
};

// The bar under the page: the page's own background, and a shadow 3 up over the content
// (black at 0.05, blur 5 in light mode; 0.3, blur 8 in dark mode).
class BuyBar : public QWidget
{
public:
    BuyBar() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF face = QRectF(rect()).adjusted(0, shadowRoom, 0, 0);
        paintSoftShadow(painter, face, 0, shadowOf(tints::buyBarShadow), theme().isDark() ? 8 : 5, -3);
        painter.fillRect(face, colorScheme().surface);
    }

public:
    // Above the bar's face, where its shadow falls.
    static constexpr int shadowRoom = 6;
};

ThemedLabel* sectionTitle(const QString& text)
{
    return new ThemedLabel(text, fontRole(&TextTheme::titleMedium, QFont::Bold), colorRole(&ColorScheme::onSurface));
}

// A label / value row of the summary; the label in `labelFont`, the value in `valueFont`.
QWidget* summaryRow(const QString& label, const QString& value, FontRole labelFont, FontRole valueFont,
    ColorRole labelColor, ColorRole valueColor, bool strike = false, const QString& name = {})
{
    auto* right = new ThemedLabel(value, std::move(valueFont), std::move(valueColor));
    right->setStrikeOut(strike);
    right->setObjectName(name);
    auto* left = new ThemedLabel(label, std::move(labelFont), std::move(labelColor));
    left->setObjectName(name.isEmpty() ? QString() : name + u"Label"_s);
    return amountRow(left, right);
}

} // namespace

// ---- PlanDetailPage --------------------------------------------------------------------------

PlanDetailPage::PlanDetailPage(const Plan& planDetail, std::optional<bool> selectResetOption, QWidget* parent)
    : QWidget(parent)
    , _plan(planDetail)
    , _selectResetOption(selectResetOption.value_or(false))
    , _couponCheck(new ActionRunner(this))
    , _order(new ActionRunner(this))
    , _reload(new ActionRunner(this))
{
    setObjectName(u"planDetailPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(0);

    // Header.
    auto* header = new SurfaceBox(colorRole(&ColorScheme::primaryContainer), 16);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 16, 20, 16);
    headerColumn->setSpacing(8);
    _headerName = new ThemedLabel(
        _plan.name, fontRole(&TextTheme::titleLarge, QFont::Bold), colorRole(&ColorScheme::onPrimaryContainer));
    _headerName->setWordWrap(true);
    _headerLine = new ThemedLabel(
        QString(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onPrimaryContainer, 0.9));
    _headerLine->setWordWrap(true);
    headerColumn->addWidget(_headerName);
    headerColumn->addWidget(_headerLine);
    _column->addWidget(header);

    _column->addSpacing(12);
    _periodTitle = sectionTitle(QString());
    _column->addWidget(_periodTitle);
    _column->addSpacing(12);
    _optionHolder = new QVBoxLayout;
    _optionHolder->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(_optionHolder);
    _noticeHolder = new QVBoxLayout;
    _noticeHolder->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(_noticeHolder);
    _column->addSpacing(12);
    _couponTitle = sectionTitle(QString());
    _column->addWidget(_couponTitle);
    _column->addSpacing(12);

    // Coupon row.
    _couponField = new TextField;
    _couponField->setObjectName(u"couponField"_s);
    _couponField->setValidator([this](const QString&) { return _couponError; });
    connect(_couponField, &TextField::submitted, this, [this] {
        if (!_couponCheck->isBusy())
            runDetached(checkCoupon(), u"coupon"_s);
    });
    _checkButton = new BusyButton(QString(), u"filled"_s, [this] { runDetached(checkCoupon(), u"coupon"_s); });
    _checkButton->setObjectName(u"checkCoupon"_s);
    _checkButton->setFixedHeight(48);
    _checkButton->setMinimumWidth(96);
    _checkButton->setStyleSheet(u"QPushButton { border-radius: 8px; }"_s);
    auto* couponRow = new QHBoxLayout;
    couponRow->setSpacing(12);
    couponRow->addWidget(_couponField, 1, Qt::AlignTop);
    couponRow->addLayout(besideFieldOutline(_checkButton));
    _column->addLayout(couponRow);
    _couponHolder = new QVBoxLayout;
    _couponHolder->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(_couponHolder);
    _column->addSpacing(12);
    _summaryHolder = new QVBoxLayout;
    _summaryHolder->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(_summaryHolder);
    _column->addSpacing(16);
    _column->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    // The buy bar, pinned below, casting its shadow up over the content.
    auto* bar = new BuyBar;
    bar->setObjectName(u"buyBar"_s);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, BuyBar::shadowRoom + 8, 16, 16);
    _buyButton = new BusyButton(QString(), u"filled"_s, [this] { runDetached(handleBuyNow(), u"order"_s); });
    _buyButton->setObjectName(u"buyNow"_s);
    _buyButton->setFixedHeight(50);
    _buyButton->setSpinnerSize(24);
    _buyButton->setStyleSheet(u"QPushButton { border-radius: 8px; font-size: %1px; font-weight: bold; }"_s.arg(
        qRound(16 * theme().textScale())));
    barLayout->addWidget(_buyButton);
    outer->addWidget(bar);

    onLocaleChanged(this, [this] {
        const AppLocalizations& l = l10n();
        _headerLine->setText(l.traffic() + u':' + QString::number(_plan.transferEnable.value_or(0)) + u"GB  |  "_s
            + l.device() + u':'
            + (_plan.deviceLimit ? QString::number(*_plan.deviceLimit) : l.subjectToPackageDescription()));
        _periodTitle->setText(l.selectPricePeriod());
        _couponTitle->setText(l.useCoupon());
        _couponField->setHint(l.couponCodeInput());
        _checkButton->setLabel(l.check());
        _buyButton->setLabel(l.buyNow());
        rebuild();
    });
    // The reset option depends on the subscription: show it as soon as it is known.
    connect(&accountState(), &AccountState::subscribeInfoChanged, this, [this] { rebuild(); });
    // Not the page's: the account state takes the answer even when the page has gone, and
    // a failure only goes to the log.
    if (!accountState().subscribeInfo())
        runDetached(reloadSubscribeInfo(), u"subscription reload"_s);
    refreshButtons();
}

QList<PriceOption> PlanDetailPage::options() const
{
    return priceOptions(_plan, accountState().subscribeInfo(), nowSeconds());
}

qint64 PlanDetailPage::discountedPrice(qint64 price) const
{
    return _appliedCoupon ? _appliedCoupon->calculateDiscountedPrice(price) : price;
}

void PlanDetailPage::selectOption(const QString& periodKey)
{
    for (const PriceOption& option : options()) {
        if (option.type == periodKey && !option.isLoading) {
            _selectedOption = option;
            rebuild();
            return;
        }
    }
}

void PlanDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = isNarrowWidth(event->size().width());
    if (narrow != _narrow) {
        _narrow = narrow;
        rebuildOptions();
    }
}

void PlanDetailPage::rebuild()
{
    if (!_selectedOption) {
        // The first look preselects an option (the reset one when the caller asked for it).
        _selectedOption = preselectedOption(options(), _selectResetOption);
    }
    rebuildOptions();
    rebuildSelection();
    refreshButtons();
}

void PlanDetailPage::rebuildOptions()
{
    clearLayout(_optionHolder);
    const QList<PriceOption> all = options();
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    // Six points between the card faces: the shadow room makes up the rest.
    const QMargins room = detailCardShadowRoom();
    layout->setHorizontalSpacing(std::max(0, 6 - room.left() - room.right()));
    layout->setVerticalSpacing(std::max(0, 6 - room.top() - room.bottom()));
    const int columns = _narrow ? 2 : 3;
    for (int i = 0; i < all.size(); ++i) {
        const PriceOption& option = all.at(i);
        const bool selected = _selectedOption && _selectedOption->type == option.type;
        auto* card = new PriceCard(option, selected, discountedPrice(option.price));
        card->setFixedHeight((_narrow ? 70 : 75) + room.top() + room.bottom());
        connect(card, &QAbstractButton::clicked, this, [this, option] {
            if (option.isLoading)
                return;
            _selectedOption = option;
            rebuildOptions();
            rebuildSelection();
            refreshButtons();
        });
        layout->addWidget(card, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    _optionHolder->addWidget(grid);
    _optionGrid = grid;
}

void PlanDetailPage::rebuildSelection()
{
    clearLayout(_noticeHolder);
    clearLayout(_couponHolder);
    clearLayout(_summaryHolder);
    if (_selectedOption) {
        if (QWidget* notice = buildNotice(_selectedOption->type)) {
            _noticeHolder->addSpacing(16);
            _noticeHolder->addWidget(notice);
        }
    }
    if (_appliedCoupon) {
        _couponHolder->addSpacing(16);
        _couponHolder->addWidget(buildAppliedCoupon(*_appliedCoupon));
    }
    if (_selectedOption)
        _summaryHolder->addWidget(buildSummary(*_selectedOption));
}

void PlanDetailPage::refreshButtons()
{
    _checkButton->setBusy(_couponCheck->isBusy());
    _buyButton->setBusy(isSubmitting());
    if (!isSubmitting())
        _buyButton->setEnabled(_selectedOption.has_value());
    _couponField->validate();
}

QWidget* PlanDetailPage::buildNotice(const QString& periodKey)
{
    const AppLocalizations& l = l10n();
    QString text;
    QColor ColorScheme::*accent = nullptr;
    if (periodKey == u"reset_price"_s) {
        text = l.resetPackageNotice();
        accent = &ColorScheme::primary;
    } else if (periodKey != u"onetime_price"_s && periodKey.endsWith(u"_price"_s)) {
        text = l.renewalTrafficNotice();
        accent = &ColorScheme::secondary;
    }
    if (!accent)
        return nullptr;
    auto* box
        = new SurfaceBox([accent](const ColorScheme& scheme) { return tinted(scheme.*accent, tints::lightWash); }, 12);
    box->setBorder([accent](const ColorScheme& scheme) { return tinted(scheme.*accent, tints::cardOutline); }, 1);
    box->setObjectName(u"planNotice"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = new IconView(Icons::info, 20);
    icon->setColor(colorScheme().*accent);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new ThemedLabel(text, fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurface, 0.85));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

QWidget* PlanDetailPage::buildAppliedCoupon(const Coupon& coupon)
{
    auto* box = new SurfaceBox(
        [](const ColorScheme& scheme) { return tinted(scheme.primaryContainer, tints::containerWash); }, 8);
    box->setBorder([](const ColorScheme& scheme) { return tinted(scheme.primary, tints::strongOutline); }, 1);
    box->setObjectName(u"appliedCoupon"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = new IconView(Icons::localOffer, 24);
    icon->setColor(colorScheme().primary);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* name = new ThemedLabel(
        coupon.name, fontRole(&TextTheme::titleSmall, QFont::Bold), colorRole(&ColorScheme::onSurfaceVariant));
    auto* sale = new ThemedLabel(l10n().sale() + u':' + coupon.getDiscountDescription(),
        fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::primary));
    row->addWidget(columnOf({ name, sale }, 4), 1);
    return box;
}

QWidget* PlanDetailPage::buildSummary(const PriceOption& option)
{
    const AppLocalizations& l = l10n();
    auto* card = new RaisedCard;
    card->setObjectName(u"summaryCard"_s);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(detailCardShadowRoom() + QMargins(16, 16, 16, 16));
    column->setSpacing(0);
    column->addWidget(sectionTitle(l.paymentTotal()));
    column->addSpacing(12);
    const FontRole body = fontRole(&TextTheme::bodyMedium);
    const FontRole bodyBold = fontRole(&TextTheme::bodyMedium, QFont::Bold);
    const ColorRole onSurface = colorRole(&ColorScheme::onSurface);
    column->addWidget(summaryRow(
        l.packagePeriod() + u':', option.label, body, bodyBold, onSurface, onSurface, false, u"summaryPeriod"_s));
    column->addSpacing(8);
    if (_appliedCoupon) {
        column->addWidget(summaryRow(l.originalPrice() + u':', formatPrice(option.price), body, body, onSurface,
            colorRole(&ColorScheme::onSurface, 0.7), true, u"summaryOriginal"_s));
        column->addSpacing(8);
        column->addWidget(summaryRow(l.sale() + u':', _appliedCoupon->getDiscountDescription(), body, bodyBold,
            onSurface, colorRole(&ColorScheme::error), false, u"summarySale"_s));
        column->addSpacing(8);
        column->addWidget(summaryRow(l.saleBack() + u':', formatPrice(discountedPrice(option.price)), body, bodyBold,
            onSurface, colorRole(&ColorScheme::primary), false, u"summarySaleBack"_s));
    } else {
        column->addWidget(summaryRow(l.originalPrice() + u':', formatPrice(option.price), body, bodyBold, onSurface,
            onSurface, false, u"summaryOriginal"_s));
    }
    auto* divider = new SurfaceBox(colorRole(&ColorScheme::outlineVariant), 0);
    divider->setFixedHeight(1);
    column->addSpacing(12);
    column->addWidget(divider);
    column->addSpacing(12);
    const FontRole title = fontRole(&TextTheme::titleMedium, QFont::Bold);
    column->addWidget(summaryRow(l.amountToPay() + u':', formatPrice(discountedPrice(option.price)), title, title,
        colorRole(&ColorScheme::primary), colorRole(&ColorScheme::primary), false, u"amountToPay"_s));
    return card;
}

QCoro::Task<> PlanDetailPage::checkCoupon()
{
    const QString code = _couponField->text().trimmed();
    if (code.isEmpty()) {
        _couponError = l10n().couponCodeInput();
        refreshButtons();
        co_return;
    }
    if (_couponCheck->isBusy())
        co_return;
    const auto alive = guard(this);
    // The user sees one text for every failure; the cause goes to the log.
    auto check = _couponCheck->run(
        apiService().checkCoupon(code, _plan.id), ActionFailure::silent(u"coupon check failed: "_s));
    _couponError.reset();
    _appliedCoupon.reset();
    rebuildOptions();
    rebuildSelection();
    refreshButtons();
    std::optional<Coupon> coupon = co_await std::move(check);
    if (!alive)
        co_return;
    if (coupon)
        _appliedCoupon = std::move(coupon);
    else
        _couponError = l10n().checkCouponFailed();
    rebuildOptions();
    rebuildSelection();
    refreshButtons();
}

QCoro::Task<> PlanDetailPage::handleBuyNow()
{
    if (!_selectedOption || isSubmitting())
        co_return;
    const auto alive = guard(this);
    const PriceOption option = *_selectedOption;
    const qint64 discounted = discountedPrice(option.price);
    const std::optional<QString> couponCode
        = _appliedCoupon ? std::optional<QString>(_appliedCoupon->code) : std::nullopt;
    auto create = _order->run(
        apiService().createOrder(_plan.id, option.type, couponCode), ActionFailure::worded([](const QString& message) {
            return message.isEmpty() ? l10n().createOrderFailed() : message;
        }).on(snackBarColors::red700));
    refreshButtons();
    const std::optional<QString> tradeNo = co_await std::move(create);
    if (!alive)
        co_return;
    refreshButtons();
    if (!tradeNo)
        co_return;
    if (tradeNo->isEmpty()) {
        showSnackBar(this, l10n().createOrderFailed(), snackBarColors::red700);
        co_return;
    }
    if (Navigator* navigator = Navigator::of(this)) {
        auto push = navigator->push(new PaymentPage(*tradeNo, couponCode, option.price, discounted));
        co_await std::move(push);
    }
}

bool PlanDetailPage::isSubmitting() const
{
    return _order->isBusy();
}

bool PlanDetailPage::isRefreshing() const
{
    return _reload->isBusy();
}

QCoro::Task<> PlanDetailPage::refreshData()
{
    if (isRefreshing() || isSubmitting() || _couponCheck->isBusy())
        co_return;
    if (const auto left = _refreshThrottle.remaining()) {
        showSnackBar(this, l10n().pleaseWaitSeconds(int(left->count() / 1000)), std::nullopt, 1000ms);
        co_return;
    }
    const auto alive = guard(this);
    // A reload that failed is reported as such, never as a success.
    auto reload = _reload->run(reloadSubscribeInfo(),
        ActionFailure::worded(
            [](const QString& message) { return l10n().refreshFailed(withoutExceptionPrefix(message)); })
            .on(snackBarColors::red700)
            .lasting(2000ms));
    _appliedCoupon.reset();
    _couponError.reset();
    _couponField->setText(QString());
    rebuild();
    const bool reloaded = co_await std::move(reload);
    if (!alive)
        co_return;
    rebuild();
    if (!reloaded)
        co_return;
    _refreshThrottle.markNow();
    showSnackBar(this, l10n().refreshSuccess(), snackBarColors::green700, 1000ms);
}

// ---- PlanDetailScaffold ----------------------------------------------------------------------

PlanDetailScaffold::PlanDetailScaffold(const Plan& planDetail, std::optional<bool> selectResetOption, QWidget* parent)
    : QWidget(parent)
    , _page(new PlanDetailPage(planDetail, selectResetOption))
    // Nothing loads here: the loader only holds the refresh action, and the page decides what a
    // refresh does.
    , _loader(new PageLoader(this))
{
    setObjectName(u"planDetailScaffold"_s);
    _refresh = new RefreshAction(_loader, [this] { handleRefresh(); });
    _refresh->button()->setObjectName(u"planDetailRefresh"_s);
    auto* scaffold = new CommonScaffold(QString(), _page, { _refresh });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    onLocaleChanged(this, [scaffold] { scaffold->setTitle(l10n().planDetail()); });
}

void PlanDetailScaffold::handleRefresh()
{
    // The action rests for 1.5 s after every press, whatever the refresh does.
    runDetached(_loader->refresh(
                    [page = QPointer<PlanDetailPage>(_page)]() -> QCoro::Task<> {
                        if (page)
                            runDetached(page->refreshData(), u"plan refresh"_s);
                        co_return;
                    },
                    1500ms),
        u"plan refresh action"_s);
}

bool PlanDetailScaffold::isRefreshing() const
{
    return _loader->isRefreshing();
}

QWidget* makePlanDetailScaffold(const Plan& planDetail, std::optional<bool> selectResetOption)
{
    return new PlanDetailScaffold(planDetail, selectResetOption);
}

QCoro::Task<> pushPlanDetail(QWidget* context, Plan plan, std::optional<bool> selectResetOption)
{
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    auto push = navigator->push(makePlanDetailScaffold(plan, selectResetOption));
    co_await std::move(push);
}

} // namespace karvo

#include "moc_plan_detail_page.cpp"
