// The widget gallery. Interactive by default; with --screenshot DIR it writes one PNG per page,
// brightness and language and quits:
//
//   karvo_gallery --screenshot shots [--locale en,zh_CN,ru] [--width 1280] [--height 800]
//                 [--theme light,dark] [--page cards]

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/task.h"
#include "activity_watch.h"
#include "gallery_registry.h"
#include "l10n/locale.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/config/config_pages.h"
#include "ui/views/dashboard/map/tile_map_background.h"
#include "ui/views/editor/editor_pages.h"
#include "ui/views/proxies/proxies_pages.h"
#include "ui/views/rules/rules_pages.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/keyboard_activation.h"

using namespace karvo;
using namespace std::chrono_literals;

namespace {

void setBrightness(Brightness brightness)
{
    ThemeInputs inputs = theme().inputs();
    inputs.brightness = brightness;
    theme().setInputs(inputs);
}

void switchLocale(const QString& name)
{
    LocaleNotifier::instance().load(Locale::fromTag(name));
}

// The window of one page: the page in a navigator, so pages can push and show dialogs.
class PageWindow : public QWidget
{
public:
    PageWindow()
        : _navigator(new Navigator(nullptr, this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window keeps the size it is given: a page's minimum passed on to the window would
        // ask the platform for size hints on every page (which offscreen cannot take).
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(_navigator);
        setRootWindow(this);
        windowMetrics().attach(this);
    }

    void showPage(QWidget* page) { _navigator->setRootPage(page); }
    Navigator* navigator() const { return _navigator; }

private:
    Navigator* _navigator;
};

using gallery::ActivityWatch;

// Waits until the window has stopped changing (layouts done, dialogs open), at most `limit`:
// a shot taken after fixed pauses was either early or slow.
QCoro::Task<> settle(ActivityWatch& watch, QWidget* window, std::chrono::milliseconds limit)
{
    const auto alive = guard(window);
    QElapsedTimer clock;
    clock.start();
    co_await QCoro::sleepFor(0ms);
    while (alive && clock.elapsed() < limit.count() && (watch.quietMs() < 20 || gallery::pendingSteps() > 0 || watch.requestsInFlight() > 0))
        co_await QCoro::sleepFor(5ms);
}

// A page that loads something gets up to 20 s; what it loaded is laid out before going on.
QCoro::Task<> awaitReady(const gallery::Page& page, QWidget* widget, ActivityWatch& watch, QWidget* window)
{
    if (!page.ready)
        co_return;
    for (int wait = 0; !page.ready(widget) && wait < 400; ++wait)
        co_await QCoro::sleepFor(50ms);
    co_await settle(watch, window, 1500ms);
}

// A map asks for its tiles when it paints and draws them on worker threads: the window is painted
// until every visible map has all of its tiles, at most 5 s.
QCoro::Task<> awaitMapTiles(ActivityWatch& watch, QWidget* window)
{
    const auto maps = window->findChildren<TileMapBackground*>();
    if (maps.isEmpty())
        co_return;
    const auto drawn = [&maps] {
        return std::all_of(maps.begin(), maps.end(), [](TileMapBackground* map) {
            return !map->isVisible() || map->hasAllTiles();
        });
    };
    for (int wait = 0; wait < 100; ++wait) {
        (void)window->grab();
        if (drawn())
            break;
        co_await QCoro::sleepFor(50ms);
    }
    co_await settle(watch, window, 1500ms);
}

QCoro::Task<> takeScreenshots(QString dir, QStringList locales, QStringList themes, QSize size, QString only)
{
    QDir().mkpath(dir);
    // Every animation ends at once, so a shot shows where it ends, not a frame on the way.
    AnimationController::setTimeDilation(0);
    ActivityWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    PageWindow window;
    window.resize(size);
    window.show();
    for (const QString& locale : locales) {
        switchLocale(locale);
        for (const QString& mode : themes) {
            setBrightness(mode == u"dark" ? Brightness::dark : Brightness::light);
            for (const gallery::Page& page : gallery::pages()) {
                if (!only.isEmpty() && page.id != only)
                    continue;
                QWidget* widget = page.build();
                window.showPage(widget);
                if (qEnvironmentVariableIsSet("KARVO_GALLERY_TRACE"))
                    qInfo("page %s", qPrintable(page.id));
                co_await settle(watch, &window, 1500ms);
                // A page that loads something is ready before its stage (a dialog's backdrop is a
                // picture of the page as it opens) and again before the shot.
                co_await awaitReady(page, widget, watch, &window);
                if (page.stage) {
                    page.stage(widget);
                    co_await settle(watch, &window, 1500ms);
                    co_await awaitReady(page, widget, watch, &window);
                }
                co_await awaitMapTiles(watch, &window);
                const QString file = QStringLiteral("%1/%2-%3-%4-%5.png")
                                         .arg(dir, page.id, mode, QString::number(size.width()), locale);
                // Encoding a PNG takes longer than drawing the page: it runs beside the next pages.
                QThreadPool::globalInstance()->start([shot = window.grab().toImage(), file] { shot.save(file); });
                // Routes a shot opened (on the window or inside a page's navigator) must not cover
                // the next page's shot.
                for (ModalRoute* route : window.findChildren<ModalRoute*>())
                    route->pop();
                for (Navigator* navigator : window.findChildren<Navigator*>())
                    while (navigator->depth() > 1)
                        navigator->pop();
                clearSnackBars(&window);
                co_await QCoro::sleepFor(0ms);
                // A route whose page refused the pop would cover every later shot.
                for (ModalRoute* route : window.findChildren<ModalRoute*>())
                    delete route;
            }
        }
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::exit(0);
}

// The interactive gallery: the page list, the page, and switches for theme and language.
class GalleryWindow : public QWidget
{
public:
    GalleryWindow()
    {
        setWindowTitle(QStringLiteral("Karvo gallery"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* side = new QWidget;
        side->setFixedWidth(220);
        auto* sideColumn = new QVBoxLayout(side);
        auto* list = new QListWidget;
        sideColumn->addWidget(list, 1);
        auto* dark = makeButton(QStringLiteral("Light / dark"), QStringLiteral("tonal"),
            [] { setBrightness(theme().isDark() ? Brightness::light : Brightness::dark); });
        sideColumn->addWidget(dark);
        for (const QString& locale : { QStringLiteral("en"), QStringLiteral("zh_CN"), QStringLiteral("ru") })
            sideColumn->addWidget(makeButton(locale, QStringLiteral("text"), [locale] { switchLocale(locale); }));
        layout->addWidget(side);
        _pages = new PageWindow;
        layout->addWidget(_pages, 1);
        setRootWindow(this);
        windowMetrics().attach(this);
        const QList<gallery::Page> pages = gallery::pages();
        for (const gallery::Page& page : pages)
            list->addItem(page.title);
        connect(list, &QListWidget::currentRowChanged, this, [this, pages](int row) {
            if (row >= 0 && row < int(pages.size())) {
                QWidget* widget = pages[row].build();
                _pages->showPage(widget);
                if (pages[row].stage)
                    pages[row].stage(widget);
            }
        });
        list->setCurrentRow(0);
        resize(1280, 800);
    }

private:
    PageWindow* _pages;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("karvo_gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(
        QStringLiteral("screenshot"), QStringLiteral("Write PNGs to DIR and quit."), QStringLiteral("DIR"));
    QCommandLineOption locales(QStringLiteral("locale"), QStringLiteral("Languages, comma separated."),
        QStringLiteral("LIST"), QStringLiteral("en"));
    QCommandLineOption themes(QStringLiteral("theme"), QStringLiteral("light, dark or both."), QStringLiteral("LIST"),
        QStringLiteral("light,dark"));
    QCommandLineOption width(
        QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("PX"), QStringLiteral("1280"));
    QCommandLineOption height(
        QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("PX"), QStringLiteral("800"));
    QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Only this page."), QStringLiteral("ID"));
    parser.addOptions({ screenshot, locales, themes, width, height, page });
    parser.process(app);

    fonts::registerFonts();
    theme().setApplyToApplication(true);
    installFocusRing();
    installKeyboardActivation();
    switchLocale(parser.value(locales).split(u',').value(0));
    // The pages one view opens from another feature, as the application provides them.
    registerConfigPages();
    registerEditorPages();
    registerProxiesPages();
    registerRulesPages();

    if (parser.isSet(screenshot)) {
        const QString only = parser.value(page);
        const QList<gallery::Page> all = gallery::pages();
        if (!only.isEmpty()
            && std::none_of(all.begin(), all.end(), [&only](const gallery::Page& p) { return p.id == only; })) {
            // The shots would end before the event loop starts, and the loop would wait for ever.
            qCritical("no page \"%s\" (ids carry their number, such as 54-dialog-update)", qPrintable(only));
            return 2;
        }
        runDetached(takeScreenshots(parser.value(screenshot), parser.value(locales).split(u','),
                        parser.value(themes).split(u','),
                        QSize(parser.value(width).toInt(), parser.value(height).toInt()), parser.value(page)),
            QStringLiteral("screenshots"));
        return QApplication::exec();
    }
    GalleryWindow window;
    window.show();
    return QApplication::exec();
}
