#include "ui/theme/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

#include "ui/theme/fonts.h"

namespace karvo {

namespace {

// Sorted by code point. Meanings are what the screens use the icon for.
constexpr std::array table {
    IconEntry { Icons::schedule, "time of an entry", "schedule" },
    IconEntry { Icons::accountBalanceWallet, "wallet balance", "account_balance_wallet" },
    IconEntry { Icons::accountBalance, "total commission", "account_balance" },
    IconEntry { Icons::add, "add", "add" },
    IconEntry { Icons::analytics, "statistics", "analytics" },
    IconEntry { Icons::inbox, "no content", "inbox" },
    IconEntry { Icons::arrowBack, "back", "arrow_back", true },
    IconEntry { Icons::arrowDownward, "download speed", "arrow_downward" },
    IconEntry { Icons::arrowForwardIos, "forward chevron", "arrow_forward_ios", true },
    IconEntry { Icons::arrowUpward, "upload speed", "arrow_upward" },
    IconEntry { Icons::article, "article", "article" },
    IconEntry { Icons::autoMode, "rule mode", "auto_mode" },
    IconEntry { Icons::autorenew, "renew", "autorenew" },
    IconEntry { Icons::lan, "connections", "lan" },
    IconEntry { Icons::block, "block", "block" },
    IconEntry { Icons::bolt, "connected", "bolt" },
    IconEntry { Icons::styleVariant, "scheme variant", "style" },
    IconEntry { Icons::brightnessAuto, "automatic brightness", "brightness_auto" },
    IconEntry { Icons::brightnessMedium, "theme mode", "brightness_medium" },
    IconEntry { Icons::brokenImage, "image failed", "broken_image" },
    IconEntry { Icons::bugReport, "logs", "bug_report" },
    IconEntry { Icons::build, "advanced settings", "build" },
    IconEntry { Icons::cardGiftcard, "gift card", "card_giftcard" },
    IconEntry { Icons::check, "check", "check" },
    IconEntry { Icons::checkCircle, "done", "check_circle" },
    IconEntry { Icons::checkCircleCompleted, "completed", "check_circle" },
    IconEntry { Icons::chevronRight, "chevron", "chevron_right", true },
    IconEntry { Icons::clear, "clear text", "cancel" },
    IconEntry { Icons::close, "close", "close" },
    IconEntry { Icons::cloudOff, "service unreachable", "cloud_off" },
    IconEntry { Icons::confirmationNumber, "invite codes", "confirmation_number" },
    IconEntry { Icons::confirmationNumberNone, "no invite code", "confirmation_number" },
    IconEntry { Icons::colorize, "automatic colour", "colorize" },
    IconEntry { Icons::contentCopy, "copy", "content_copy" },
    IconEntry { Icons::darkMode, "dark", "dark_mode" },
    IconEntry { Icons::dataUsage, "traffic usage", "data_usage" },
    IconEntry { Icons::dataUsageDetail, "traffic detail", "data_usage" },
    IconEntry { Icons::delete_, "delete", "delete" },
    IconEntry { Icons::developerMode, "developer", "developer_mode" },
    IconEntry { Icons::devicesLocal, "local network", "devices" },
    IconEntry { Icons::devices, "devices", "devices" },
    IconEntry { Icons::dns, "DNS", "dns" },
    IconEntry { Icons::download, "download", "download" },
    IconEntry { Icons::syncRenew, "renew subscription", "sync" },
    IconEntry { Icons::edit, "edit", "edit" },
    IconEntry { Icons::error, "error", "error" },
    IconEntry { Icons::errorOutline, "error outline", "error" },
    IconEntry { Icons::event, "expiry date", "event" },
    IconEntry { Icons::expandLess, "collapse", "expand_less" },
    IconEntry { Icons::expandMore, "expand", "expand_more" },
    IconEntry { Icons::explore, "more pages", "explore" },
    IconEntry { Icons::help, "forgot password", "help", true },
    IconEntry { Icons::brokenImageLarge, "broken image", "broken_image" },
    IconEntry { Icons::info, "information", "info" },
    IconEntry { Icons::openInNew, "open link", "open_in_new" },
    IconEntry { Icons::language, "website", "language" },
    IconEntry { Icons::playlistAdd, "added rules", "playlist_add" },
    IconEntry { Icons::lightMode, "light", "light_mode" },
    IconEntry { Icons::link, "link", "link" },
    IconEntry { Icons::localOffer, "offer", "local_offer" },
    IconEntry { Icons::lock, "password", "lock" },
    IconEntry { Icons::login, "sign in", "login" },
    IconEntry { Icons::logout, "sign out", "logout" },
    IconEntry { Icons::memory, "low memory", "memory" },
    IconEntry { Icons::menuBook, "knowledge centre", "menu_book" },
    IconEntry { Icons::apps, "features", "apps" },
    IconEntry { Icons::monetizationOn, "commission balance", "monetization_on" },
    IconEntry { Icons::moreVert, "more actions", "more_vert" },
    IconEntry { Icons::notifications, "notice", "notifications" },
    IconEntry { Icons::palette, "colour", "palette" },
    IconEntry { Icons::payment, "payment method", "payment" },
    IconEntry { Icons::pending, "pending commission", "pending" },
    IconEntry { Icons::group, "invitees", "group" },
    IconEntry { Icons::person, "person", "person" },
    IconEntry { Icons::personAdd, "register", "person_add" },
    IconEntry { Icons::personAddAccount, "create account", "person_add" },
    IconEntry { Icons::powerSettingsNew, "quick connect", "power_settings_new" },
    IconEntry { Icons::public_, "global mode", "public" },
    IconEntry { Icons::infoAbout, "about", "info" },
    IconEntry { Icons::qrCode, "QR code", "qr_code" },
    IconEntry { Icons::qrCode2, "QR code large", "qr_code_2" },
    IconEntry { Icons::receipt, "commission records", "receipt" },
    IconEntry { Icons::receiptLong, "orders", "receipt_long" },
    IconEntry { Icons::redeem, "gift", "redeem" },
    IconEntry { Icons::redo, "redo", "redo", true },
    IconEntry { Icons::refresh, "refresh", "refresh" },
    IconEntry { Icons::replay, "reset", "replay" },
    IconEntry { Icons::report, "critical error", "report" },
    IconEntry { Icons::save, "save", "save" },
    IconEntry { Icons::update, "traffic reset date", "update" },
    IconEntry { Icons::school, "campus network", "school" },
    IconEntry { Icons::search, "search", "search" },
    IconEntry { Icons::security, "security", "security" },
    IconEntry { Icons::settings, "settings", "settings" },
    IconEntry { Icons::signalWifiOff, "network unavailable", "signal_wifi_off" },
    IconEntry { Icons::shoppingCart, "buy", "shopping_cart" },
    IconEntry { Icons::settingsEthernet, "system proxy", "settings_ethernet" },
    IconEntry { Icons::arrowDropDown, "drop-down menu", "arrow_drop_down" },
    IconEntry { Icons::vpnKey, "tunnel", "vpn_key" },
    IconEntry { Icons::storage, "resources", "storage" },
    IconEntry { Icons::storefront, "plans", "storefront" },
    IconEntry { Icons::style, "theme", "style" },
    IconEntry { Icons::supportAgent, "tickets", "support_agent" },
    IconEntry { Icons::support, "help", "support" },
    IconEntry { Icons::swapHoriz, "transfer", "swap_horiz" },
    IconEntry { Icons::sync, "sync", "sync" },
    IconEntry { Icons::systemUpdate, "new version", "system_update" },
    IconEntry { Icons::taskAlt, "selected option", "task_alt" },
    IconEntry { Icons::formatSize, "text scale", "format_size" },
    IconEntry { Icons::timer, "test address", "timer" },
    IconEntry { Icons::tipsAndUpdates, "hint", "tips_and_updates" },
    IconEntry { Icons::translate, "language", "translate" },
    IconEntry { Icons::hub, "node selection title", "hub" },
    IconEntry { Icons::undo, "undo", "undo", true },
    IconEntry { Icons::verified, "plan", "verified" },
    IconEntry { Icons::verticalAlignTop, "follow newest (shown at the top)", "vertical_align_top" },
    IconEntry { Icons::visibilityShown, "shown", "visibility" },
    IconEntry { Icons::visibilityOffMasked, "masked", "visibility_off" },
    IconEntry { Icons::wifi, "network", "wifi" },
    IconEntry { Icons::altRoute, "outbound mode", "alt_route" },
    IconEntry { Icons::powerOff, "disconnected", "power_off" },
    IconEntry { Icons::scheduleCreated, "creation time", "schedule" },
    IconEntry { Icons::settingsInputComponent, "port", "settings_input_component" },
    IconEntry { Icons::api, "external controller", "api" },
    IconEntry { Icons::arrowBackIosNew, "back small", "arrow_back_ios_new", true },
    IconEntry { Icons::menuBookEmpty, "no articles", "menu_book" },
    IconEntry { Icons::brokenImageSmall, "broken image small", "broken_image" },
    IconEntry { Icons::schedulePeriod, "period", "schedule" },
    IconEntry { Icons::campaign, "notice", "campaign" },
    IconEntry { Icons::cancel, "not applied", "cancel" },
    IconEntry { Icons::redeemCode, "invitation code", "redeem" },
    IconEntry { Icons::speed, "unified delay", "speed" },
    IconEntry { Icons::badge, "user agent", "badge" },
    IconEntry { Icons::contentCopySmall, "copy small", "content_copy" },
    IconEntry { Icons::dataUsageTotal, "total traffic", "data_usage" },
    IconEntry { Icons::deleteSweep, "close all", "delete_sweep" },
    IconEntry { Icons::dnsSystem, "system DNS", "dns" },
    IconEntry { Icons::callSplit, "concurrent", "call_split" },
    IconEntry { Icons::downloadTraffic, "download", "download" },
    IconEntry { Icons::editNote, "edit note", "edit_note" },
    IconEntry { Icons::mail, "e-mail", "mail" },
    IconEntry { Icons::category, "category", "category" },
    IconEntry { Icons::supportAgentChat, "customer service", "support_agent" },
    IconEntry { Icons::hideImage, "image failed large", "hide_image" },
    IconEntry { Icons::languageSetting, "language setting", "language" },
    IconEntry { Icons::lockCurrent, "current password", "lock" },
    IconEntry { Icons::notificationsEmpty, "no notices", "notifications" },
    IconEntry { Icons::notificationsCentre, "notice centre", "notifications" },
    IconEntry { Icons::contrast, "theme mode menu", "contrast" },
    IconEntry { Icons::payments, "paid time", "payments" },
    IconEntry { Icons::hourglassEmpty, "waiting payment", "hourglass_empty" },
    IconEntry { Icons::personAddRegister, "register account", "person_add" },
    IconEntry { Icons::manageSearch, "find process", "manage_search" },
    IconEntry { Icons::tag, "trade number", "tag" },
    IconEntry { Icons::pin, "verification code", "pin" },
    IconEntry { Icons::timerKeepAlive, "keep-alive", "timer" },
    IconEntry { Icons::upload, "upload", "upload" },
    IconEntry { Icons::lanHosts, "hosts", "lan", true },
    IconEntry { Icons::visibility, "show text", "visibility" },
    IconEntry { Icons::visibilityOff, "hide text", "visibility_off" },
    IconEntry { Icons::looks6, "IPv6", "looks_6" },
    IconEntry { Icons::appsAll, "all", "apps" },
    IconEntry { Icons::chevronRightTrailing, "trailing chevron", "chevron_right", true },
    IconEntry { Icons::closeRound, "close round", "close" },
    IconEntry { Icons::dataUsageUsed, "used traffic", "data_usage" },
    IconEntry { Icons::devicesOnline, "online devices", "devices" },
    IconEntry { Icons::sell, "one-time price", "sell" },
    IconEntry { Icons::infoNotice, "notice box", "info" },
    IconEntry { Icons::warning, "warning", "warning" },
    IconEntry { Icons::taskAltConfirm, "confirmation", "task_alt" },
    IconEntry { Icons::calendarMonth, "periodic", "calendar_month" },
    IconEntry { Icons::inventory2, "empty", "inventory_2" },
    IconEntry { Icons::workspacePremium, "badge", "workspace_premium" },
    IconEntry { Icons::newReleases, "version", "new_releases" },
    IconEntry { Icons::warningTitle, "warning title", "warning" },
    IconEntry { Icons::contrastPureBlack, "pure black", "contrast" },
    IconEntry { Icons::password, "change password", "password" },
    IconEntry { Icons::percent, "rate", "percent" },
    IconEntry { Icons::code, "script", "code" },
    IconEntry { Icons::playlistAddCheck, "apply", "playlist_add_check" },
    IconEntry { Icons::groups, "join group", "groups" },
    IconEntry { Icons::swapVert, "requests", "swap_vert" },
    IconEntry { Icons::saveConfirm, "confirm change", "save" },
    IconEntry { Icons::iosShare, "export", "ios_share" },
    IconEntry { Icons::networkPing, "latency test", "network_ping" },
    IconEntry { Icons::lockReset, "confirm password", "lock_reset" },
    IconEntry { Icons::brightnessAutoTheme, "automatic theme", "brightness_auto" },
    IconEntry { Icons::spaceDashboard, "dashboard", "space_dashboard" },
};

constexpr bool sortedByCodePoint()
{
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i - 1].codePoint >= table[i].codePoint)
            return false;
    }
    return true;
}
static_assert(sortedByCodePoint(), "the icon table must stay sorted and unique");

// A neutral ring in the box, when the glyph is missing.
void paintFallback(QPainter& painter, const QRectF& box, const QColor& color)
{
    const double side = std::min(box.width(), box.height());
    QPen pen(color, std::max(1.0, side / 12));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double r = side * 0.32;
    painter.drawEllipse(box.center(), r, r);
}

QFont iconFont(double pixelSize)
{
    QFont font(fonts::iconFamily());
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The glyph run that the font's ligature makes of `name`; none when the font has no such
// ligature (shaping leaves several glyphs).
std::optional<QGlyphRun> shapeGlyphRun(std::string_view name, double pixelSize)
{
    if (!fonts::registerFonts() || name.empty())
        return std::nullopt;
    QTextLayout layout(QString::fromLatin1(name.data(), qsizetype(name.size())), iconFont(pixelSize));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1 || runs.first().glyphIndexes().first() == 0)
        return std::nullopt;
    return runs.first();
}

// Shaped once for each name and size: icons are painted on every frame of whatever moves
// beside them, and shaping a ligature costs far more than drawing its glyph.
std::optional<QGlyphRun> glyphRunFor(std::string_view name, double pixelSize)
{
    static std::map<std::pair<std::string, int>, std::optional<QGlyphRun>, std::less<>> shaped;
    std::pair<std::string, int> key { std::string(name), int(std::lround(pixelSize)) };
    const auto it = shaped.find(key);
    if (it != shaped.end())
        return it->second;
    std::optional<QGlyphRun> run = shapeGlyphRun(name, pixelSize);
    shaped.emplace(std::move(key), run);
    return run;
}

} // namespace

std::span<const IconEntry> iconTable()
{
    return table;
}

std::optional<IconEntry> iconEntry(char32_t codePoint)
{
    const auto it = std::lower_bound(table.begin(), table.end(), codePoint,
        [](const IconEntry& entry, char32_t value) { return entry.codePoint < value; });
    if (it == table.end() || it->codePoint != codePoint)
        return std::nullopt;
    return *it;
}

bool hasIconGlyph(std::string_view glyph)
{
    static std::map<std::string, bool, std::less<>> known;
    const auto it = known.find(glyph);
    if (it != known.end())
        return it->second;
    const bool has = glyphRunFor(glyph, 24).has_value();
    known.emplace(std::string(glyph), has);
    return has;
}

void paintIcon(
    QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color, Qt::LayoutDirection direction)
{
    const double side = std::min(rect.width(), rect.height());
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<IconEntry> entry = iconEntry(codePoint);
    std::optional<QGlyphRun> run = entry && hasIconGlyph(entry->glyph) ? glyphRunFor(entry->glyph, side) : std::nullopt;
    if (!run) {
        paintFallback(painter, box, color);
        painter.restore();
        return;
    }
    if (entry->mirrored && direction == Qt::RightToLeft) {
        painter.translate(box.center());
        painter.scale(-1, 1);
        painter.translate(-box.center());
    }
    // The glyph sits on the baseline of its em box: centre that box in ours.
    const QRawFont raw = run->rawFont();
    const double advance = raw.advancesForGlyphIndexes(run->glyphIndexes()).value(0).x();
    const QPointF origin(box.center().x() - advance / 2, box.center().y() + (raw.ascent() - raw.descent()) / 2);
    run->setPositions({ QPointF(0, 0) });
    painter.setPen(color);
    painter.drawGlyphRun(origin, *run);
    painter.restore();
}

QIcon makeIcon(char32_t codePoint, const QColor& color, int size)
{
    QIcon icon;
    for (const qreal dpr : { 1.0, 2.0 }) {
        for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled }) {
            QPixmap pixmap(QSize(size, size) * dpr);
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            QColor c = color;
            if (mode == QIcon::Disabled)
                c.setAlphaF(c.alphaF() * 0.38);
            paintIcon(painter, QRectF(0, 0, size, size), codePoint, c);
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

// ---- IconView ------------------------------------------------------------------------------

IconView::IconView(char32_t codePoint, int size, QWidget* parent)
    : QWidget(parent)
    , _codePoint(codePoint)
    , _size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setCodePoint(char32_t codePoint)
{
    if (_codePoint == codePoint)
        return;
    _codePoint = codePoint;
    update();
}

void IconView::setIconSize(int size)
{
    _size = size;
    setFixedSize(size, size);
    update();
}

void IconView::setColor(std::optional<QColor> color)
{
    _color = color;
    update();
}

void IconView::setRotation(double degrees)
{
    _rotation = degrees;
    update();
}

QSize IconView::sizeHint() const
{
    return { _size, _size };
}

void IconView::paintEvent(QPaintEvent*)
{
    if (!_codePoint)
        return;
    QPainter painter(this);
    const QColor color
        = _color.value_or(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    if (_rotation != 0) {
        painter.translate(rect().center() + QPointF(0.5, 0.5));
        painter.rotate(_rotation);
        painter.translate(-(rect().center() + QPointF(0.5, 0.5)));
    }
    paintIcon(painter, rect(), _codePoint, color, layoutDirection());
}

} // namespace karvo

#include "moc_icons.cpp"
