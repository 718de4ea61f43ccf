#include <QSignalSpy>
#include <QTest>

#include "common/clock.h"
#include "common/json.h"
#include "common/task.h"
#include "platform/command_runner.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::json;
using namespace Qt::StringLiterals;

namespace {

enum class Colour
{
    red,
    darkBlue
};

struct Inner
{
    QString name;
    int weight = 7;
    bool operator==(const Inner&) const = default;
};

struct Sample
{
    QString id;
    qint64 size = 0;
    double ratio = 1.5;
    bool enabled = true;
    Colour colour = Colour::red;
    std::optional<QString> note;
    QList<Inner> items;
    OrderedMap<QString> headers;
    std::optional<Inner> extra;
    bool operator==(const Sample&) const = default;
};

struct Loose
{
    int count = 0;
    bool flag = false;
    QString text;
    bool operator==(const Loose&) const = default;
};

} // namespace

template <> struct karvo::EnumTable<Colour>
{
    static constexpr std::array<EnumEntry<Colour>, 2> entries { { { Colour::red, "red" },
        { Colour::darkBlue, "dark-blue" } } };
};

template <> struct karvo::json::Fields<Inner>
{
    static constexpr std::string_view name = "Inner";
    static constexpr auto list
        = std::make_tuple(field("name", &Inner::name, Required), field("weight", &Inner::weight));
};

template <> struct karvo::json::Fields<Sample>
{
    static constexpr std::string_view name = "Sample";
    static constexpr auto list = std::make_tuple(field("id", &Sample::id, Required), field("size", &Sample::size),
        field("ratio", &Sample::ratio), field("enabled", &Sample::enabled), field("colour", &Sample::colour),
        field("note", &Sample::note), field("items", &Sample::items), field("headers", &Sample::headers),
        field("extra", &Sample::extra, OmitIfNull));
};

template <> struct karvo::json::Fields<Loose>
{
    static constexpr std::string_view name = "Loose";
    static constexpr Strictness strictness = Strictness::Lenient;
    static constexpr auto list
        = std::make_tuple(field("count", &Loose::count), field("flag", &Loose::flag), field("text", &Loose::text));
};

class KitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsOrderAndValues()
    {
        Sample s;
        s.id = QStringLiteral("p1");
        s.size = 9007199254740993; // beyond a double's exact range
        s.colour = Colour::darkBlue;
        s.note = QStringLiteral("hi");
        s.items = { Inner { QStringLiteral("a"), 1 }, Inner { QStringLiteral("b"), 2 } };
        s.headers = { { QStringLiteral("z"), QStringLiteral("1") }, { QStringLiteral("a"), QStringLiteral("2") } };
        const Json j = toJson(s);
        QCOMPARE(dump(j),
            QByteArray(
                R"({"id":"p1","size":9007199254740993,"ratio":1.5,"enabled":true,"colour":"dark-blue",)"
                R"("note":"hi","items":[{"name":"a","weight":1},{"name":"b","weight":2}],"headers":{"z":"1","a":"2"}})"));
        QCOMPARE(fromJson<Sample>(parse(dump(j))), s);
    }

    void missingOrNullKeysKeepDefaults()
    {
        const Sample s = fromJson<Sample>(parse(QByteArray(R"({"id":"x","ratio":null})")));
        QCOMPARE(s.ratio, 1.5);
        QCOMPARE(s.enabled, true);
        QCOMPARE(s.note, std::nullopt);
    }

    void strictReadErrors_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing required") << QByteArray(R"({"size":1})") << u"id: missing required key"_s;
        QTest::newRow("string for integer")
            << QByteArray(R"({"id":"x","size":"12"})") << u"size: expected an integer, got a string"_s;
        QTest::newRow("fraction for integer")
            << QByteArray(R"({"id":"x","size":1.5})") << u"size: expected an integer, got a number"_s;
        // Above the signed range the parser keeps the number unsigned; it must not wrap to -1.
        QTest::newRow("integer beyond range")
            << QByteArray(R"({"id":"x","size":18446744073709551615})") << u"size: integer out of range"_s;
        QTest::newRow("number for boolean")
            << QByteArray(R"({"id":"x","enabled":1})") << u"enabled: expected a boolean, got an integer"_s;
        QTest::newRow("unknown enum") << QByteArray(R"({"id":"x","colour":"green"})")
                                      << u"colour: unknown value \"green\""_s;
        QTest::newRow("nested path") << QByteArray(R"({"id":"x","items":[{"name":"a"},{"weight":2}]})")
                                     << u"items[1].name: missing required key"_s;
        QTest::newRow("not an object") << QByteArray(R"([1])") << u"expected an object, got an array"_s;
        QTest::newRow("invalid json") << QByteArray(R"({"id":)") << QString();
    }

    void strictReadErrors()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        try {
            fromJson<Sample>(parse(document));
            QFAIL("no error");
        } catch (const ReadError& e) {
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
    }

    void lenientTypesCoerceLooseNumbers_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("text");
        QTest::newRow("strings") << QByteArray(R"({"count":"42","flag":"1","text":"t"})") << 42 << true << u"t"_s;
        QTest::newRow("float and number") << QByteArray(R"({"count":3.9,"flag":0,"text":12})") << 3 << false << u"12"_s;
        QTest::newRow("boolean count") << QByteArray(R"({"count":true,"flag":true,"text":false})") << 1 << true
                                       << u"false"_s;
    }

    void lenientTypesCoerceLooseNumbers()
    {
        QFETCH(QByteArray, document);
        const Loose l = fromJson<Loose>(parse(document));
        QTEST(l.count, "count");
        QTEST(l.flag, "flag");
        QTEST(l.text, "text");
    }

    void textFormNamesTypeAndFields()
    {
        QCOMPARE(describe(Inner { QStringLiteral("a"), 3 }), u"Inner(name: a, weight: 3)"_s);
    }

    void boxedValueBehavesAsItsJson()
    {
        QVERIFY((*Value()).is_null());
        QCOMPARE(dump(*Value::object()), QByteArray("{}"));

        Value original(parse(QByteArray(R"({"b":1,"a":[2]})")));
        Value copy = original;
        (*copy)["a"].push_back(3);
        QCOMPARE(dump(*original), QByteArray(R"({"b":1,"a":[2]})")); // a copy is deep
        QVERIFY(!(copy == original));

        Value moved = std::move(copy);
        QCOMPARE(dump(*moved), QByteArray(R"({"b":1,"a":[2,3]})"));
        QVERIFY(copy->is_null()); // left usable, as null
        copy = original;
        QVERIFY(copy == original);

        // Read and written as the value it holds, key order kept.
        QCOMPARE(dump(toJson(fromJson<Value>(parse(QByteArray(R"({"z":null,"y":1.5})"))))),
            QByteArray(R"({"z":null,"y":1.5})"));
    }

    void enumTableParsesAndPrints()
    {
        QCOMPARE(enumText(Colour::darkBlue), u"dark-blue"_s);
        QCOMPARE(enumFromText<Colour>(u"red"_s), Colour::red);
        QCOMPARE(enumFromText<Colour>(u"Red"_s), std::nullopt);
    }

    void manualClockFiresTimersInDueOrder()
    {
        ManualClock clock(0);
        QStringList fired;
        QObject context;
        clock.callLater(200, &context, [&] { fired << QStringLiteral("b@%1").arg(clock.nowMs()); });
        const auto cancelled = clock.callLater(50, &context, [&] { fired << QStringLiteral("x"); });
        clock.callLater(100, &context, [&] {
            fired << QStringLiteral("a@%1").arg(clock.nowMs());
            clock.callLater(10, &context, [&] { fired << QStringLiteral("c@%1").arg(clock.nowMs()); });
        });
        clock.cancel(cancelled);
        clock.advance(150);
        QCOMPARE(fired, (QStringList { u"a@100"_s, u"c@110"_s }));
        clock.advance(50);
        QCOMPARE(fired.last(), u"b@200"_s);
        QCOMPARE(clock.nowMs(), 200);
    }

    void manualClockSkipsTimersOfDestroyedContext()
    {
        ManualClock clock(0);
        bool fired = false;
        {
            QObject context;
            clock.callLater(10, &context, [&] { fired = true; });
        }
        clock.advance(20);
        QVERIFY(!fired);
    }

    void processRunnerReportsMissingProgramAndOutput()
    {
        ProcessCommandRunner runner;
        std::optional<CommandResult> missing, missingPath, echoed;
        const QStringList shellArgs { u"-c"_s, u"printf '%s' \"$0\"; exit 3"_s, u"a b;c"_s };
        // Everything the coroutine uses is a parameter: a lambda's captures die with the
        // closure, which is gone by the time the coroutine resumes.
        auto body
            = [](ProcessCommandRunner& runner, const QStringList& args, std::optional<CommandResult>& missing,
                  std::optional<CommandResult>& missingPath, std::optional<CommandResult>& echoed) -> QCoro::Task<> {
            missing = co_await runner.run(u"karvo-no-such-tool"_s, QStringList());
            missingPath = co_await runner.run(u"/usr/sbin/karvo-no-such-tool"_s, QStringList());
            echoed = co_await runner.run(u"sh"_s, args);
        };
        runDetached(body(runner, shellArgs, missing, missingPath, echoed), u"runner"_s);
        QTRY_VERIFY(echoed.has_value());
        QVERIFY(!missing->started);
        QVERIFY(missing->standardError.contains(u"not found"_s));
        QVERIFY(!missingPath->started);
        // The argument reaches the program as one piece of data, not as shell text.
        QCOMPARE(echoed->standardOutput, u"a b;c"_s);
        QCOMPARE(echoed->exitCode, 3);
        QVERIFY(!echoed->ok());
    }

    void detachedTaskFailureIsLoggedNotThrown()
    {
        QTest::ignoreMessage(QtInfoMsg, "[APP] boom-task ===> it broke");
        runDetached(
            []() -> QCoro::Task<> {
                throw KarvoError(u"it broke"_s);
                co_return;
            }(),
            u"boom-task"_s);
    }
};

KARVO_TEST_MAIN(KitTest)
#include "tst_kit.moc"
