// The campus network card: the switch shows the settings, turning it on asks first (a
// dismissed or cancelled question changes nothing), and the switch is disabled while a change
// runs.

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/future_ext.h"
#include "controller/campus_network.h"
#include "controller_rig.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/views/dashboard/campus_network_widget.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/switch.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestCampusNetworkWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    ControllerRig _rig;
    QWidget _window;
    std::optional<Completer<QStringList>> _remote;
    int _fetches = 0;

    CampusNetworkHooks hooks()
    {
        CampusNetworkHooks hooks;
        hooks.fetchCampusHosts = [this]() -> QCoro::Task<QStringList> {
            ++_fetches;
            if (_remote)
                co_return co_await _remote->future();
            co_return QStringList { u"10.0.0.1 a.example"_s };
        };
        return hooks;
    }

    ModalRoute* topRoute() const
    {
        const QList<ModalRoute*> routes = openRoutes(&_window);
        return routes.isEmpty() ? nullptr : routes.last();
    }

    void press(const QString& text)
    {
        ModalRoute* route = topRoute();
        QVERIFY(route);
        for (QPushButton* button : route->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        QFAIL("no such button");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        _window.resize(800, 600);
        _window.show();
        setRootWindow(&_window);
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
        _remote.reset();
        _fetches = 0;
    }

    void cleanup()
    {
        for (ModalRoute* route : openRoutes(&_window))
            delete route;
        _rig.reset();
    }

    void cleanupTestCase() { setRootWindow(nullptr); }

    void confirmationDecides_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("on");
        QTest::newRow("cancel") << u"Cancel"_s << false;
        QTest::newRow("confirm") << u"Confirm"_s << true;
    }
    void confirmationDecides()
    {
        QFETCH(QString, answer);
        QFETCH(bool, on);
        CampusNetwork campus(*_rig.controller, hooks());
        auto* card = new CampusNetworkWidget(&_window, &campus);
        card->show();
        QVERIFY(!card->toggle()->isChecked());

        // A tap just above the track turns the switch too (its padded tap target).
        QVERIFY(QTest::qWaitForWindowExposed(&_window));
        const QRect track = card->toggle()->trackRect();
        const QPoint above = card->toggle()->mapTo(card, QPoint(track.center().x(), track.top() - 4));
        QWidget* hit = card->childAt(above);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(card, above));
        // The switch waits for the answer.
        QVERIFY(!card->toggle()->isChecked());
        QTRY_VERIFY(topRoute());
        auto* dialog = qobject_cast<CommonDialog*>(topRoute()->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Campus Network Mode"_s);
        auto* note = qobject_cast<QLabel*>(dialog->child());
        QVERIFY(note && note->text().startsWith(u"Please note"_s));
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor(0xF44336));
        press(answer);

        QTRY_COMPARE(card->toggle()->isChecked(), on);
        QCOMPARE(campus.isOn(), on);
        QCOMPARE(_fetches, on ? 1 : 0);
        QCOMPARE(_rig.fake->shutdowns, on ? 1 : 0);
        if (on) {
            // The self-closing confirmation of the change.
            QTRY_VERIFY(topRoute() && !qobject_cast<CommonDialog*>(topRoute()->content()));
            QVERIFY(!topRoute()->options().dismissible);
        }
        delete card;
    }

    void switchFollowsSettingsAndWaitsForAChange()
    {
        CampusNetwork campus(*_rig.controller, hooks());
        CampusNetworkWidget card(&_window, &campus);
        SettingsProviders& settings = _rig.container->settings();
        ClashConfig patch = settings.patchClashConfig.value();
        patch.dns.useHosts = true;
        settings.patchClashConfig.setValue(patch);
        QVERIFY(!card.toggle()->isChecked());
        settings.overrideDns.setValue(true);
        QVERIFY(card.toggle()->isChecked());

        // Turning it off asks nothing; while the change runs the switch cannot be used.
        _remote.emplace();
        auto enabling = campus.enable();
        QVERIFY(!card.toggle()->isEnabled());
        _remote->complete({ u"10.0.0.1 a.example"_s });
        QVERIFY(karvo::test::awaitTask(std::move(enabling)));
        QVERIFY(card.toggle()->isEnabled());
        card.toggle()->click();
        QTRY_VERIFY(!card.toggle()->isChecked());
        QVERIFY(!campus.isOn());
        // Turning it off restarts the core; the switch comes back once that is over, and the
        // change is confirmed by a message that closes itself (closed here at once).
        QTRY_VERIFY(card.toggle()->isEnabled());
        QTRY_VERIFY(topRoute());
        topRoute()->pop();
        QTRY_VERIFY(!topRoute());
    }
};

KARVO_TEST_GUI_MAIN(TestCampusNetworkWidget)
#include "tst_campus_network_widget.moc"
