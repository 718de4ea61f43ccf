#pragma once

// Icons by the Material code points the interface is described in, drawn with the bundled
// Material Symbols font. One table (icons.cpp) says what each code point means and which glyph
// of the font shows that meaning; a code point not in the table, or a font that lacks the
// glyph, draws a neutral ring instead, so a missing icon never breaks a layout.

#include <optional>
#include <span>
#include <string_view>

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

namespace karvo {

struct IconEntry
{
    char32_t codePoint;
    std::string_view meaning;
    // The font's own name for the glyph (its ligature).
    std::string_view glyph;
    // Arrows and similar shapes that point along the reading direction.
    bool mirrored = false;
};

// One name for each code point of the table (icons.cpp), after the glyph it shows; where several
// code points show one glyph, the others add what they are used for. Code outside theme/ names
// its icons through these (tests/layers rejects a raw code point there).
namespace Icons {
inline constexpr char32_t schedule = 0xE03A;
inline constexpr char32_t accountBalanceWallet = 0xE040;
inline constexpr char32_t accountBalance = 0xE041;
inline constexpr char32_t add = 0xE047;
inline constexpr char32_t analytics = 0xE083;
inline constexpr char32_t inbox = 0xE08F;
inline constexpr char32_t arrowBack = 0xE092;
inline constexpr char32_t arrowDownward = 0xE097;
inline constexpr char32_t arrowForwardIos = 0xE09C;
inline constexpr char32_t arrowUpward = 0xE0A0;
inline constexpr char32_t article = 0xE0A2;
inline constexpr char32_t autoMode = 0xE0B7;
inline constexpr char32_t autorenew = 0xE0C1;
inline constexpr char32_t lan = 0xE0CB;
inline constexpr char32_t block = 0xE0E1;
inline constexpr char32_t bolt = 0xE0EE;
inline constexpr char32_t styleVariant = 0xE0FA;
inline constexpr char32_t brightnessAuto = 0xE10C;
inline constexpr char32_t brightnessMedium = 0xE10D;
inline constexpr char32_t brokenImage = 0xE110;
inline constexpr char32_t bugReport = 0xE115;
inline constexpr char32_t build = 0xE116;
inline constexpr char32_t cardGiftcard = 0xE138;
inline constexpr char32_t check = 0xE156;
inline constexpr char32_t checkCircle = 0xE159;
inline constexpr char32_t checkCircleCompleted = 0xE15A;
inline constexpr char32_t chevronRight = 0xE15F;
inline constexpr char32_t clear = 0xE168;
inline constexpr char32_t close = 0xE16A;
inline constexpr char32_t cloudOff = 0xE173;
inline constexpr char32_t confirmationNumber = 0xE176;
inline constexpr char32_t confirmationNumberNone = 0xE177;
inline constexpr char32_t colorize = 0xE17D;
inline constexpr char32_t contentCopy = 0xE190;
inline constexpr char32_t darkMode = 0xE1B0;
inline constexpr char32_t dataUsage = 0xE1B3;
inline constexpr char32_t dataUsageDetail = 0xE1B5;
inline constexpr char32_t delete_ = 0xE1B9;
inline constexpr char32_t developerMode = 0xE1C5;
inline constexpr char32_t devicesLocal = 0xE1C8;
inline constexpr char32_t devices = 0xE1CB;
inline constexpr char32_t dns = 0xE1E5;
inline constexpr char32_t download = 0xE201;
inline constexpr char32_t syncRenew = 0xE204;
inline constexpr char32_t edit = 0xE21A;
inline constexpr char32_t error = 0xE237;
inline constexpr char32_t errorOutline = 0xE238;
inline constexpr char32_t event = 0xE23E;
inline constexpr char32_t expandLess = 0xE245;
inline constexpr char32_t expandMore = 0xE246;
inline constexpr char32_t explore = 0xE248;
inline constexpr char32_t help = 0xE30B;
inline constexpr char32_t brokenImageLarge = 0xE334;
inline constexpr char32_t info = 0xE33D;
inline constexpr char32_t openInNew = 0xE355;
inline constexpr char32_t language = 0xE366;
inline constexpr char32_t playlistAdd = 0xE377;
inline constexpr char32_t lightMode = 0xE37A;
inline constexpr char32_t link = 0xE380;
inline constexpr char32_t localOffer = 0xE39C;
inline constexpr char32_t lock = 0xE3B1;
inline constexpr char32_t login = 0xE3B2;
inline constexpr char32_t logout = 0xE3B3;
inline constexpr char32_t memory = 0xE3DB;
inline constexpr char32_t menuBook = 0xE3DD;
inline constexpr char32_t apps = 0xE3DE;
inline constexpr char32_t monetizationOn = 0xE3F7;
inline constexpr char32_t moreVert = 0xE404;
inline constexpr char32_t notifications = 0xE450;
inline constexpr char32_t palette = 0xE46B;
inline constexpr char32_t payment = 0xE481;
inline constexpr char32_t pending = 0xE485;
inline constexpr char32_t group = 0xE486;
inline constexpr char32_t person = 0xE491;
inline constexpr char32_t personAdd = 0xE492;
inline constexpr char32_t personAddAccount = 0xE494;
inline constexpr char32_t powerSettingsNew = 0xE4E3;
inline constexpr char32_t public_ = 0xE4F0;
inline constexpr char32_t infoAbout = 0xE4F3;
inline constexpr char32_t qrCode = 0xE4F5;
inline constexpr char32_t qrCode2 = 0xE4F6;
inline constexpr char32_t receipt = 0xE50C;
inline constexpr char32_t receiptLong = 0xE50D;
inline constexpr char32_t redeem = 0xE511;
inline constexpr char32_t redo = 0xE512;
inline constexpr char32_t refresh = 0xE514;
inline constexpr char32_t replay = 0xE523;
inline constexpr char32_t report = 0xE52D;
inline constexpr char32_t save = 0xE550;
inline constexpr char32_t update = 0xE556;
inline constexpr char32_t school = 0xE559;
inline constexpr char32_t search = 0xE567;
inline constexpr char32_t security = 0xE569;
inline constexpr char32_t settings = 0xE57F;
inline constexpr char32_t signalWifiOff = 0xE590;
inline constexpr char32_t shoppingCart = 0xE59C;
inline constexpr char32_t settingsEthernet = 0xE5A1;
inline constexpr char32_t arrowDropDown = 0xE5C5;
inline constexpr char32_t vpnKey = 0xE5F7;
inline constexpr char32_t storage = 0xE609;
inline constexpr char32_t storefront = 0xE60A;
inline constexpr char32_t style = 0xE613;
inline constexpr char32_t supportAgent = 0xE620;
inline constexpr char32_t support = 0xE621;
inline constexpr char32_t swapHoriz = 0xE625;
inline constexpr char32_t sync = 0xE62F;
inline constexpr char32_t systemUpdate = 0xE637;
inline constexpr char32_t taskAlt = 0xE646;
inline constexpr char32_t formatSize = 0xE649;
inline constexpr char32_t timer = 0xE661;
inline constexpr char32_t tipsAndUpdates = 0xE670;
inline constexpr char32_t translate = 0xE67B;
inline constexpr char32_t hub = 0xE67C;
inline constexpr char32_t undo = 0xE68C;
inline constexpr char32_t verified = 0xE699;
inline constexpr char32_t verticalAlignTop = 0xE69D;
inline constexpr char32_t visibilityShown = 0xE6BD;
inline constexpr char32_t visibilityOffMasked = 0xE6BE;
inline constexpr char32_t wifi = 0xE6C7;
inline constexpr char32_t altRoute = 0xE82A;
inline constexpr char32_t powerOff = 0xEC27;
inline constexpr char32_t scheduleCreated = 0xEE2D;
inline constexpr char32_t settingsInputComponent = 0xEE52;
inline constexpr char32_t api = 0xEE7B;
inline constexpr char32_t arrowBackIosNew = 0xEE85;
inline constexpr char32_t menuBookEmpty = 0xEE93;
inline constexpr char32_t brokenImageSmall = 0xEEFF;
inline constexpr char32_t schedulePeriod = 0xEF11;
inline constexpr char32_t campaign = 0xEF27;
inline constexpr char32_t cancel = 0xEF28;
inline constexpr char32_t redeemCode = 0xEF2D;
inline constexpr char32_t speed = 0xEF73;
inline constexpr char32_t badge = 0xEF74;
inline constexpr char32_t contentCopySmall = 0xEF7F;
inline constexpr char32_t dataUsageTotal = 0xEFA4;
inline constexpr char32_t deleteSweep = 0xEFAB;
inline constexpr char32_t dnsSystem = 0xEFD4;
inline constexpr char32_t callSplit = 0xEFEE;
inline constexpr char32_t downloadTraffic = 0xEFF2;
inline constexpr char32_t editNote = 0xF00D;
inline constexpr char32_t mail = 0xF018;
inline constexpr char32_t category = 0xF091;
inline constexpr char32_t supportAgentChat = 0xF0EE;
inline constexpr char32_t hideImage = 0xF11F;
inline constexpr char32_t languageSetting = 0xF14F;
inline constexpr char32_t lockCurrent = 0xF195;
inline constexpr char32_t notificationsEmpty = 0xF236;
inline constexpr char32_t notificationsCentre = 0xF237;
inline constexpr char32_t contrast = 0xF24F;
inline constexpr char32_t payments = 0xF265;
inline constexpr char32_t hourglassEmpty = 0xF269;
inline constexpr char32_t personAddRegister = 0xF278;
inline constexpr char32_t manageSearch = 0xF2BE;
inline constexpr char32_t tag = 0xF2EF;
inline constexpr char32_t pin = 0xF34C;
inline constexpr char32_t timerKeepAlive = 0xF44A;
inline constexpr char32_t upload = 0xF479;
inline constexpr char32_t lanHosts = 0xF498;
inline constexpr char32_t visibility = 0xF4A0;
inline constexpr char32_t visibilityOff = 0xF4A1;
inline constexpr char32_t looks6 = 0xF4B4;
inline constexpr char32_t appsAll = 0xF55C;
inline constexpr char32_t chevronRightTrailing = 0xF579;
inline constexpr char32_t closeRound = 0xF647;
inline constexpr char32_t dataUsageUsed = 0xF691;
inline constexpr char32_t devicesOnline = 0xF6A7;
inline constexpr char32_t sell = 0xF719;
inline constexpr char32_t infoNotice = 0xF815;
inline constexpr char32_t warning = 0xF816;
inline constexpr char32_t taskAltConfirm = 0xF0057;
inline constexpr char32_t calendarMonth = 0xF00F7;
inline constexpr char32_t inventory2 = 0xF013C;
inline constexpr char32_t workspacePremium = 0xF020C;
inline constexpr char32_t newReleases = 0xF026E;
inline constexpr char32_t warningTitle = 0xF02A1;
inline constexpr char32_t contrastPureBlack = 0xF04D8;
inline constexpr char32_t password = 0xF0536;
inline constexpr char32_t percent = 0xF0547;
inline constexpr char32_t code = 0xF055C;
inline constexpr char32_t playlistAddCheck = 0xF055D;
inline constexpr char32_t groups = 0xF0586;
inline constexpr char32_t swapVert = 0xF059D;
inline constexpr char32_t saveConfirm = 0xF062E;
inline constexpr char32_t iosShare = 0xF065A;
inline constexpr char32_t networkPing = 0xF06BF;
inline constexpr char32_t lockReset = 0xF06F8;
inline constexpr char32_t brightnessAutoTheme = 0xF0787;
inline constexpr char32_t spaceDashboard = 0xF079C;
} // namespace Icons

// Icon code points start at the private use area; text below it is no icon.
inline constexpr char32_t firstIconCodePoint = 0xE000;

std::span<const IconEntry> iconTable();
// The table's entry for a code point; none when the table lacks it.
std::optional<IconEntry> iconEntry(char32_t codePoint);

// Whether the bundled font has a glyph of that name.
bool hasIconGlyph(std::string_view glyph);

// Draws the icon centred in `rect`, as large as its shorter side; mirrored for right-to-left
// layouts when the icon points along the reading direction.
void paintIcon(QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color,
    Qt::LayoutDirection direction = Qt::LeftToRight);

// The icon as a QIcon for buttons and actions: normal in `color`, disabled at 38 %.
QIcon makeIcon(char32_t codePoint, const QColor& color, int size = 24);

// A fixed-size icon that follows the theme: its colour is a given one or, without one, the
// widget palette's text colour.
class IconView : public QWidget
{
    Q_OBJECT

public:
    explicit IconView(char32_t codePoint = 0, int size = 24, QWidget* parent = nullptr);

    char32_t codePoint() const { return _codePoint; }
    void setCodePoint(char32_t codePoint);
    void setIconSize(int size);
    int iconSize() const { return _size; }
    void setColor(std::optional<QColor> color);
    std::optional<QColor> color() const { return _color; }
    // Turns the glyph about its centre (the expand chevron).
    void setRotation(double degrees);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _codePoint;
    int _size;
    std::optional<QColor> _color;
    double _rotation = 0;
};

} // namespace karvo
