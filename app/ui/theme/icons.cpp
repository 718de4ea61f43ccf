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
    IconEntry { 0xE03A, "time of an entry", "schedule" },
    IconEntry { 0xE040, "wallet balance", "account_balance_wallet" },
    IconEntry { 0xE041, "total commission", "account_balance" },
    IconEntry { 0xE047, "add", "add" },
    IconEntry { 0xE083, "statistics", "analytics" },
    IconEntry { 0xE08F, "no content", "inbox" },
    IconEntry { 0xE092, "back", "arrow_back", true },
    IconEntry { 0xE097, "download speed", "arrow_downward" },
    IconEntry { 0xE09C, "forward chevron", "arrow_forward_ios", true },
    IconEntry { 0xE0A0, "upload speed", "arrow_upward" },
    IconEntry { 0xE0A2, "article", "article" },
    IconEntry { 0xE0B7, "rule mode", "auto_mode" },
    IconEntry { 0xE0C1, "renew", "autorenew" },
    IconEntry { 0xE0CB, "connections", "lan" },
    IconEntry { 0xE0E1, "block", "block" },
    IconEntry { 0xE0EE, "connected", "bolt" },
    IconEntry { 0xE0FA, "scheme variant", "style" },
    IconEntry { 0xE10C, "automatic brightness", "brightness_auto" },
    IconEntry { 0xE10D, "theme mode", "brightness_medium" },
    IconEntry { 0xE110, "image failed", "broken_image" },
    IconEntry { 0xE115, "logs", "bug_report" },
    IconEntry { 0xE116, "advanced settings", "build" },
    IconEntry { 0xE138, "gift card", "card_giftcard" },
    IconEntry { 0xE156, "check", "check" },
    IconEntry { 0xE159, "done", "check_circle" },
    IconEntry { 0xE15A, "completed", "check_circle" },
    IconEntry { 0xE15F, "chevron", "chevron_right", true },
    IconEntry { 0xE168, "clear text", "cancel" },
    IconEntry { 0xE16A, "close", "close" },
    IconEntry { 0xE173, "service unreachable", "cloud_off" },
    IconEntry { 0xE176, "invite codes", "confirmation_number" },
    IconEntry { 0xE177, "no invite code", "confirmation_number" },
    IconEntry { 0xE17D, "automatic colour", "colorize" },
    IconEntry { 0xE190, "copy", "content_copy" },
    IconEntry { 0xE1B0, "dark", "dark_mode" },
    IconEntry { 0xE1B3, "traffic usage", "data_usage" },
    IconEntry { 0xE1B5, "traffic detail", "data_usage" },
    IconEntry { 0xE1B9, "delete", "delete" },
    IconEntry { 0xE1C5, "developer", "developer_mode" },
    IconEntry { 0xE1C8, "local network", "devices" },
    IconEntry { 0xE1CB, "devices", "devices" },
    IconEntry { 0xE1E5, "DNS", "dns" },
    IconEntry { 0xE201, "download", "download" },
    IconEntry { 0xE204, "renew subscription", "sync" },
    IconEntry { 0xE21A, "edit", "edit" },
    IconEntry { 0xE237, "error", "error" },
    IconEntry { 0xE238, "error outline", "error" },
    IconEntry { 0xE23E, "expiry date", "event" },
    IconEntry { 0xE245, "collapse", "expand_less" },
    IconEntry { 0xE246, "expand", "expand_more" },
    IconEntry { 0xE248, "more pages", "explore" },
    IconEntry { 0xE30B, "forgot password", "help", true },
    IconEntry { 0xE334, "broken image", "broken_image" },
    IconEntry { 0xE33D, "information", "info" },
    IconEntry { 0xE355, "open link", "open_in_new" },
    IconEntry { 0xE366, "website", "language" },
    IconEntry { 0xE377, "added rules", "playlist_add" },
    IconEntry { 0xE37A, "light", "light_mode" },
    IconEntry { 0xE380, "link", "link" },
    IconEntry { 0xE39C, "offer", "local_offer" },
    IconEntry { 0xE3B1, "password", "lock" },
    IconEntry { 0xE3B2, "sign in", "login" },
    IconEntry { 0xE3B3, "sign out", "logout" },
    IconEntry { 0xE3DB, "low memory", "memory" },
    IconEntry { 0xE3DD, "knowledge centre", "menu_book" },
    IconEntry { 0xE3DE, "features", "apps" },
    IconEntry { 0xE3F7, "commission balance", "monetization_on" },
    IconEntry { 0xE404, "more actions", "more_vert" },
    IconEntry { 0xE450, "notice", "notifications" },
    IconEntry { 0xE46B, "colour", "palette" },
    IconEntry { 0xE481, "payment method", "payment" },
    IconEntry { 0xE485, "pending commission", "pending" },
    IconEntry { 0xE486, "invitees", "group" },
    IconEntry { 0xE491, "person", "person" },
    IconEntry { 0xE492, "register", "person_add" },
    IconEntry { 0xE494, "create account", "person_add" },
    IconEntry { 0xE4E3, "quick connect", "power_settings_new" },
    IconEntry { 0xE4F0, "global mode", "public" },
    IconEntry { 0xE4F3, "about", "info" },
    IconEntry { 0xE4F5, "QR code", "qr_code" },
    IconEntry { 0xE4F6, "QR code large", "qr_code_2" },
    IconEntry { 0xE50C, "commission records", "receipt" },
    IconEntry { 0xE50D, "orders", "receipt_long" },
    IconEntry { 0xE511, "gift", "redeem" },
    IconEntry { 0xE512, "redo", "redo", true },
    IconEntry { 0xE514, "refresh", "refresh" },
    IconEntry { 0xE523, "reset", "replay" },
    IconEntry { 0xE52D, "critical error", "report" },
    IconEntry { 0xE550, "save", "save" },
    IconEntry { 0xE556, "traffic reset date", "update" },
    IconEntry { 0xE559, "campus network", "school" },
    IconEntry { 0xE567, "search", "search" },
    IconEntry { 0xE569, "security", "security" },
    IconEntry { 0xE57F, "settings", "settings" },
    IconEntry { 0xE590, "network unavailable", "signal_wifi_off" },
    IconEntry { 0xE59C, "buy", "shopping_cart" },
    IconEntry { 0xE5A1, "system proxy", "settings_ethernet" },
    IconEntry { 0xE5C5, "drop-down menu", "arrow_drop_down" },
    IconEntry { 0xE5F7, "tunnel", "vpn_key" },
    IconEntry { 0xE609, "resources", "storage" },
    IconEntry { 0xE60A, "plans", "storefront" },
    IconEntry { 0xE613, "theme", "style" },
    IconEntry { 0xE620, "tickets", "support_agent" },
    IconEntry { 0xE621, "help", "support" },
    IconEntry { 0xE625, "transfer", "swap_horiz" },
    IconEntry { 0xE62F, "sync", "sync" },
    IconEntry { 0xE637, "new version", "system_update" },
    IconEntry { 0xE646, "selected option", "task_alt" },
    IconEntry { 0xE649, "text scale", "format_size" },
    IconEntry { 0xE661, "test address", "timer" },
    IconEntry { 0xE670, "hint", "tips_and_updates" },
    IconEntry { 0xE67B, "language", "translate" },
    IconEntry { 0xE67C, "node selection title", "hub" },
    IconEntry { 0xE68C, "undo", "undo", true },
    IconEntry { 0xE699, "plan", "verified" },
    IconEntry { 0xE69D, "follow newest (shown at the top)", "vertical_align_top" },
    IconEntry { 0xE6BD, "shown", "visibility" },
    IconEntry { 0xE6BE, "masked", "visibility_off" },
    IconEntry { 0xE6C7, "network", "wifi" },
    IconEntry { 0xE82A, "outbound mode", "alt_route" },
    IconEntry { 0xEC27, "disconnected", "power_off" },
    IconEntry { 0xEE2D, "creation time", "schedule" },
    IconEntry { 0xEE52, "port", "settings_input_component" },
    IconEntry { 0xEE7B, "external controller", "api" },
    IconEntry { 0xEE85, "back small", "arrow_back_ios_new", true },
    IconEntry { 0xEE93, "no articles", "menu_book" },
    IconEntry { 0xEEFF, "broken image small", "broken_image" },
    IconEntry { 0xEF11, "period", "schedule" },
    IconEntry { 0xEF27, "notice", "campaign" },
    IconEntry { 0xEF28, "not applied", "cancel" },
    IconEntry { 0xEF2D, "invitation code", "redeem" },
    IconEntry { 0xEF73, "unified delay", "speed" },
    IconEntry { 0xEF74, "user agent", "badge" },
    IconEntry { 0xEF7F, "copy small", "content_copy" },
    IconEntry { 0xEFA4, "total traffic", "data_usage" },
    IconEntry { 0xEFAB, "close all", "delete_sweep" },
    IconEntry { 0xEFD4, "system DNS", "dns" },
    IconEntry { 0xEFEE, "concurrent", "call_split" },
    IconEntry { 0xEFF2, "download", "download" },
    IconEntry { 0xF00D, "edit note", "edit_note" },
    IconEntry { 0xF018, "e-mail", "mail" },
    IconEntry { 0xF091, "category", "category" },
    IconEntry { 0xF0EE, "customer service", "support_agent" },
    IconEntry { 0xF11F, "image failed large", "hide_image" },
    IconEntry { 0xF14F, "language setting", "language" },
    IconEntry { 0xF195, "current password", "lock" },
    IconEntry { 0xF236, "no notices", "notifications" },
    IconEntry { 0xF237, "notice centre", "notifications" },
    IconEntry { 0xF24F, "theme mode menu", "contrast" },
    IconEntry { 0xF265, "paid time", "payments" },
    IconEntry { 0xF269, "waiting payment", "hourglass_empty" },
    IconEntry { 0xF278, "register account", "person_add" },
    IconEntry { 0xF2BE, "find process", "manage_search" },
    IconEntry { 0xF2EF, "trade number", "tag" },
    IconEntry { 0xF34C, "verification code", "pin" },
    IconEntry { 0xF44A, "keep-alive", "timer" },
    IconEntry { 0xF479, "upload", "upload" },
    IconEntry { 0xF498, "hosts", "lan", true },
    IconEntry { 0xF4A0, "show text", "visibility" },
    IconEntry { 0xF4A1, "hide text", "visibility_off" },
    IconEntry { 0xF4B4, "IPv6", "looks_6" },
    IconEntry { 0xF55C, "all", "apps" },
    IconEntry { 0xF579, "trailing chevron", "chevron_right", true },
    IconEntry { 0xF647, "close round", "close" },
    IconEntry { 0xF691, "used traffic", "data_usage" },
    IconEntry { 0xF6A7, "online devices", "devices" },
    IconEntry { 0xF719, "one-time price", "sell" },
    IconEntry { 0xF815, "notice box", "info" },
    IconEntry { 0xF816, "warning", "warning" },
    IconEntry { 0xF0057, "confirmation", "task_alt" },
    IconEntry { 0xF00F7, "periodic", "calendar_month" },
    IconEntry { 0xF013C, "empty", "inventory_2" },
    IconEntry { 0xF020C, "badge", "workspace_premium" },
    IconEntry { 0xF026E, "version", "new_releases" },
    IconEntry { 0xF02A1, "warning title", "warning" },
    IconEntry { 0xF04D8, "pure black", "contrast" },
    IconEntry { 0xF0536, "change password", "password" },
    IconEntry { 0xF0547, "rate", "percent" },
    IconEntry { 0xF055C, "script", "code" },
    IconEntry { 0xF055D, "apply", "playlist_add_check" },
    IconEntry { 0xF0586, "join group", "groups" },
    IconEntry { 0xF059D, "requests", "swap_vert" },
    IconEntry { 0xF062E, "confirm change", "save" },
    IconEntry { 0xF065A, "export", "ios_share" },
    IconEntry { 0xF06BF, "latency test", "network_ping" },
    IconEntry { 0xF06F8, "confirm password", "lock_reset" },
    IconEntry { 0xF0787, "automatic theme", "brightness_auto" },
    IconEntry { 0xF079C, "dashboard", "space_dashboard" },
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
