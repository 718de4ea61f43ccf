#include "ui/pages/profile/support_card.h"
#include "ui/pages/kit/action_runner.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/profile/profile_style.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/text_field.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

char32_t entryIcon(SupportEntry entry)
{
    switch (entry) {
    case SupportEntry::orders:
        return Icons::receiptLong;
    case SupportEntry::trafficDetail:
        return Icons::dataUsageDetail;
    case SupportEntry::tickets:
        return Icons::supportAgent;
    case SupportEntry::customerService:
        return Icons::supportAgentChat;
    case SupportEntry::website:
        return Icons::language;
    case SupportEntry::group:
        return Icons::groups;
    case SupportEntry::invite:
        return Icons::group;
    case SupportEntry::knowledgeCenter:
        return Icons::menuBook;
    case SupportEntry::changePassword:
        return Icons::password;
    case SupportEntry::tools:
        return Icons::settings;
    case SupportEntry::giftCards:
        break;
    }
    return Icons::redeem;
}

QString entryTitle(SupportEntry entry)
{
    switch (entry) {
    case SupportEntry::orders:
        return l10n().orders();
    case SupportEntry::trafficDetail:
        return l10n().trafficDetail();
    case SupportEntry::tickets:
        return l10n().myTickets();
    case SupportEntry::customerService:
        return l10n().onlineCustomerService();
    case SupportEntry::website:
        return l10n().officialWebsite();
    case SupportEntry::group:
        return l10n().joinGroup();
    case SupportEntry::invite:
        return l10n().inviteCodeManagement();
    case SupportEntry::knowledgeCenter:
        return l10n().knowledgeCenter();
    case SupportEntry::changePassword:
        return l10n().changePassword();
    case SupportEntry::tools: {
        // The two texts run together as in "工具设置"; languages that space their words get a space.
        const QString tools = l10n().tools();
        const QChar::Script script = tools.isEmpty() ? QChar::Script_Unknown : tools.back().script();
        const bool unspaced
            = script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
        return unspaced ? tools + l10n().settings() : tools + u' ' + l10n().settings();
    }
    case SupportEntry::giftCards:
        break;
    }
    return l10n().redeemGiftCard();
}

// The header of the gift-card box: activates on click, Enter and Space.
class TileButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus() && !underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        paintStateLayer(painter, box, 11, colorScheme().onSurface, widgetState(this));
        if (hasFocus()) {
            painter.setPen(QPen(colorScheme().primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 11, 11);
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

} // namespace

// ---- SupportRow ----------------------------------------------------------------------------

SupportRow::SupportRow(char32_t icon, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SupportRow::setTrailingText(const QString& text)
{
    _trailing = text;
    updateGeometry();
    update();
}

QSize SupportRow::sizeHint() const
{
    const QFontMetrics metrics(profileFont(14, QFont::Medium));
    return { 16 + 20 + 12 + metrics.horizontalAdvance(text()) + 8 + 16 + 16, std::max(metrics.height(), 20) + 28 };
}

QSize SupportRow::minimumSizeHint() const
{
    return { 16 + 20 + 12 + 40 + 16 + 16, sizeHint().height() };
}

void SupportRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SupportRow::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void SupportRow::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void SupportRow::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    const QColor background = scheme.surfaceContainer;
    const QColor foreground = scheme.onSurfaceVariant;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withOpacity(scheme.outline, 0.10), 1));
    painter.setBrush(background);
    painter.drawRoundedRect(box, 12, 12);
    paintStateLayer(painter, box, 12, scheme.onSurface, widgetState(this));
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(16, 14, -16, -14);
    auto place = [&](double x, double width) {
        return rtl ? QRectF(inner.right() - (x - inner.left()) - width, inner.top(), width, inner.height())
                   : QRectF(x, inner.top(), width, inner.height());
    };
    double x = inner.left();
    const QRectF iconRect = place(x, 20);
    paintIcon(
        painter, QRectF(iconRect.left(), iconRect.center().y() - 10, 20, 20), _icon, foreground, layoutDirection());
    x += 20 + 12;

    const QRectF chevron = rtl ? QRectF(inner.left(), inner.center().y() - 8, 16, 16)
                               : QRectF(inner.right() - 16, inner.center().y() - 8, 16, 16);
    paintIcon(painter, chevron, Icons::arrowForwardIos, withOpacity(foreground, 0.6), layoutDirection());
    double end = inner.right() - 16;

    const QFont font = profileFont(14, QFont::Medium);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    if (!_trailing.isEmpty()) {
        const double room = std::max(0.0, (end - x) * 0.55);
        const QString trailing = metrics.elidedText(_trailing, Qt::ElideRight, int(room));
        const double width = metrics.horizontalAdvance(trailing) + 1;
        end -= 8;
        painter.setPen(withOpacity(foreground, 0.8));
        painter.drawText(
            place(end - width, width), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), trailing);
        end -= width + 8;
    }
    painter.setPen(foreground);
    const double titleWidth = std::max(0.0, end - x);
    painter.drawText(place(x, titleWidth), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
        metrics.elidedText(text(), Qt::ElideRight, int(titleWidth)));
}

// ---- ProfileCard ---------------------------------------------------------------------------

ProfileCard::ProfileCard(QWidget* parent)
    : QWidget(parent)
{ }

void ProfileCard::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    const bool dark = theme().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CardLook cardLook = raisedCardLook(scheme);
    cardLook.radius = 12;
    cardLook.fill = dark ? scheme.surfaceContainerLow : scheme.surface;
    cardLook.shadow = shadowOf(tints::supportCardShadow);
    paintCard(painter, QRectF(rect()).adjusted(4, 2, -4, -6), cardLook);
}

// ---- GiftCardBox ---------------------------------------------------------------------------

GiftCardBox::GiftCardBox(QWidget* parent)
    : QWidget(parent)
    , _config([] { return std::optional<RemoteConfig>(); })
    , _actions(new ActionRunner(this))
{
    connect(_actions, &ActionRunner::busyChanged, this, &GiftCardBox::showRedeeming);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new TileButton(this);
    _header->setCursor(Qt::PointingHandCursor);
    _header->setFocusPolicy(Qt::StrongFocus);
    auto* headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(12);
    _giftIcon = new IconView(Icons::redeem, 20, _header);
    _title = new QLabel(_header);
    _chevron = new IconView(Icons::expandMore, 24, _header);
    headerRow->addWidget(_giftIcon);
    headerRow->addWidget(_title, 1);
    headerRow->addWidget(_chevron);
    connect(_header, &QAbstractButton::clicked, this, [this] { setExpanded(!_expanded); });
    column->addWidget(_header);

    _content = new QWidget(this);
    auto* content = new QVBoxLayout(_content);
    content->setContentsMargins(16, 8, 16, 12);
    content->setSpacing(12);
    _field = new TextField({}, 1, 1, _content);
    _field->setObjectName(u"giftCardCode"_s);
    FieldLook look;
    look.padding = QMargins(12, 12, 12, 12);
    look.radius = 8;
    look.fill = colorRole(&ColorScheme::surface);
    look.idleBorder = colorRole(&ColorScheme::outline, 0.3);
    _field->setLook(look);
    if (auto* line = qobject_cast<QLineEdit*>(_field->editor())) {
        _clear = line->addAction(QIcon(), QLineEdit::TrailingPosition);
        _clear->setVisible(false);
        connect(_clear, &QAction::triggered, this, [this] { _field->setText({}); });
        connect(
            line, &QLineEdit::textChanged, this, [this](const QString& text) { _clear->setVisible(!text.isEmpty()); });
    } else {
        _clear = new QAction(this);
    }
    connect(_field, &TextField::submitted, this, [this] {
        if (!isRedeeming())
            runDetached(redeemGiftCard(), u"redeemGiftCard"_s);
    });
    content->addWidget(_field);

    _button = new QPushButton(_content);
    _button->setObjectName(u"giftCardRedeem"_s);
    _button->setProperty("variant", u"filled"_s);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setMinimumHeight(44);
    auto* buttonRow = new QHBoxLayout(_button);
    buttonRow->setContentsMargins(16, 0, 16, 0);
    buttonRow->setSpacing(8);
    _buttonIcon = new IconView(Icons::redeem, 18, _button);
    _spinner = new CircularProgressIndicator(16, 2, _button);
    _spinner->hide();
    _buttonLabel = new QLabel(_button);
    for (QWidget* w : std::initializer_list<QWidget*> { _buttonIcon, _spinner, _buttonLabel })
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addStretch(1);
    buttonRow->addWidget(_buttonIcon);
    buttonRow->addWidget(_spinner);
    buttonRow->addWidget(_buttonLabel);
    buttonRow->addStretch(1);
    connect(_button, &QPushButton::clicked, this, [this] { runDetached(redeemGiftCard(), u"redeemGiftCard"_s); });
    content->addWidget(_button);
    _content->hide();
    column->addWidget(_content);

    connect(&theme(), &Theme::changed, this, &GiftCardBox::restyle);
    onLocaleChanged(this, [this] {
        _title->setText(l10n().redeemGiftCard());
        _field->setHint(l10n().pleaseInputGiftCardCode());
        _buttonLabel->setText(l10n().redeem());
        _button->setAccessibleName(l10n().redeem());
        _header->setAccessibleName(l10n().redeemGiftCard());
    });
    restyle();
}

void GiftCardBox::restyle()
{
    const ColorScheme& scheme = colorScheme();
    _giftIcon->setColor(scheme.primary);
    _chevron->setColor(withOpacity(scheme.onSurface, 0.5));
    _title->setFont(profileFont(14, QFont::Medium));
    setTextColor(_title, scheme.onSurfaceVariant);
    _clear->setIcon(makeIcon(Icons::clear, scheme.onSurfaceVariant, 18));
    const QColor onButton = isRedeeming() ? withOpacity(scheme.onSurface, 0.38) : scheme.onPrimary;
    _buttonIcon->setColor(onButton);
    // The wait is white on the disabled button, as on the enabled one.
    _spinner->setColor(fixedColors::white);
    _buttonLabel->setFont(profileFont(14, QFont::DemiBold));
    setTextColor(_buttonLabel, onButton);
    update();
}

void GiftCardBox::setExpanded(bool expanded)
{
    _expanded = expanded;
    _chevron->setCodePoint(expanded ? Icons::expandLess : Icons::expandMore);
    _content->setVisible(expanded);
    if (expanded)
        _field->editor()->setFocus();
}

bool GiftCardBox::isRedeeming() const
{
    return _actions->isBusy();
}

void GiftCardBox::showRedeeming()
{
    const bool redeeming = isRedeeming();
    _button->setEnabled(!redeeming);
    _buttonIcon->setVisible(!redeeming);
    _spinner->setVisible(redeeming);
    restyle();
}

void GiftCardBox::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(scheme.outline, 0.10), 1));
    painter.setBrush(withOpacity(scheme.surfaceContainerHighest, 0.3));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QCoro::Task<> GiftCardBox::redeemGiftCard()
{
    if (isRedeeming())
        co_return;
    const QString code = _field->text().trimmed();
    if (code.isEmpty()) {
        showSnackBar(this, l10n().pleaseInputGiftCardCode());
        co_return;
    }
    // Busy from here until the page's reload and the success callback have run.
    ActionRunner::Hold redeeming = _actions->hold();
    const auto alive = guard(this);
    const bool xboard = usesXboardGiftCards(_config());
    auto request = _actions->run(
        xboard ? apiService().redeemXboardGiftCard(code) : apiService().redeemGiftCard(code), ActionFailure::message());
    const std::optional<bool> redeemed = co_await std::move(request);
    if (!alive)
        co_return;
    if (redeemed.value_or(false)) {
        showSnackBar(this, l10n().redeemGiftCardSuccess());
        _field->setText({});
        if (_refreshPage)
            _refreshPage();
        if (_onRedeemed)
            _onRedeemed();
    }
}

// ---- SupportCard ---------------------------------------------------------------------------

SupportCard::SupportCard(QWidget* parent)
    : ProfileCard(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12 + 4, 12 + 2, 12 + 4, 12 + 6);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    _titleIcon = new IconView(Icons::support, 20, this);
    _title = new QLabel(this);
    header->addWidget(_titleIcon);
    header->addWidget(_title, 1);
    column->addLayout(header);
    column->addSpacing(8);

    const SupportEntry all[] = { SupportEntry::orders, SupportEntry::trafficDetail, SupportEntry::tickets,
        SupportEntry::customerService, SupportEntry::website, SupportEntry::group, SupportEntry::invite,
        SupportEntry::knowledgeCenter, SupportEntry::giftCards, SupportEntry::changePassword, SupportEntry::tools };
    for (const SupportEntry entry : all) {
        if (entry == SupportEntry::giftCards) {
            _giftCards = new GiftCardBox(this);
            _giftCards->hide();
            column->addWidget(_giftCards);
            continue;
        }
        auto* row = new SupportRow(entryIcon(entry), this);
        row->hide();
        connect(row, &QAbstractButton::clicked, this, [this, entry] {
            if (_onEntry)
                _onEntry(entry);
        });
        _rows[entry] = row;
        column->addWidget(row);
    }

    auto restyle = [this] {
        _titleIcon->setColor(colorScheme().primary);
        _title->setFont(profileFont(16, QFont::Bold));
        setTextColor(_title, colorScheme().onSurface);
    };
    connect(&theme(), &Theme::changed, this, restyle);
    restyle();
    onLocaleChanged(this, [this] { retranslate(); });
}

void SupportCard::setEntries(const QList<SupportEntry>& entries, std::optional<qint64> commissionBalance)
{
    _entries = entries;
    _commission = commissionBalance;
    for (auto& [entry, row] : _rows)
        row->setVisible(entries.contains(entry));
    _giftCards->setVisible(entries.contains(SupportEntry::giftCards));
    retranslate();
}

SupportRow* SupportCard::row(SupportEntry entry) const
{
    const auto found = _rows.find(entry);
    return found == _rows.end() ? nullptr : found->second;
}

void SupportCard::retranslate()
{
    _title->setText(l10n().helpAndSupport());
    for (auto& [entry, row] : _rows) {
        row->setText(entryTitle(entry));
        row->setAccessibleName(row->text());
    }
    SupportRow* invite = row(SupportEntry::invite);
    invite->setTrailingText(
        _commission ? l10n().commissionBalance() + u": "_s + ApiService::formatCents(*_commission) : QString());
}

// ---- LogoutCard ----------------------------------------------------------------------------

LogoutCard::LogoutCard(std::function<void()> onLogout, QWidget* parent)
    : ProfileCard(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12 + 4, 12 + 2, 12 + 4, 12 + 6);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    _icon = new IconView(Icons::logout, 18, this);
    _title = new QLabel(this);
    header->addWidget(_icon);
    header->addWidget(_title, 1);
    column->addLayout(header);
    column->addSpacing(4);
    _button = makeButton({}, u"error"_s, std::move(onLogout), Icons::logout);
    _button->setObjectName(u"profileLogout"_s);
    _button->setParent(this);
    _button->setMinimumHeight(44);
    _button->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(_button);

    auto restyle = [this] {
        _icon->setColor(colorScheme().error);
        _title->setFont(profileFont(16, QFont::Bold));
        setTextColor(_title, colorScheme().onSurface);
        _button->setIcon(makeIcon(Icons::logout, colorScheme().onError, 18));
    };
    connect(&theme(), &Theme::changed, this, restyle);
    restyle();
    onLocaleChanged(this, [this] {
        _title->setText(l10n().accountManagement());
        _button->setText(l10n().logout());
    });
}

} // namespace karvo

#include "moc_support_card.cpp"
