#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"
#include "ui/views/stream/stream_list_model.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// "a1" is the entry with key "a" and value 1.
struct Entry
{
    QString key;
    int value = 0;
    bool operator==(const Entry&) const = default;
};

QList<Entry> entries(const QString& layout)
{
    QList<Entry> out;
    for (const QString& part : layout.split(u' ', Qt::SkipEmptyParts))
        out.append(Entry { part.left(1), part.mid(1).toInt() });
    return out;
}

QString shown(const StreamListModel<Entry>& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.item(row).key + QString::number(model.item(row).value);
    return rows.join(u' ');
}

// What the view was told: "-2" for two rows removed, "+3" for three inserted, "~" for a
// change, "reset".
struct ModelChangeRecorder
{
    QStringList ops;
    explicit ModelChangeRecorder(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { ops << u"-%1@%2"_s.arg(last - first + 1).arg(first); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { ops << u"+%1@%2"_s.arg(last - first + 1).arg(first); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& a, const QModelIndex& b) { ops << u"~%1-%2"_s.arg(a.row()).arg(b.row()); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ops << u"reset"_s; });
    }
};

} // namespace

class TestStreamListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each update tells the view the smallest change it can, and the rows end as the list is.
    void updates_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("newestFirst");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("ops");

        QTest::newRow("keyed: figures move on") << true << false << u"a1 b1 c1"_s << u"a1 b2 c3"_s << u"~1-2"_s;
        QTest::newRow("keyed: one closed in the middle") << true << false << u"a1 b1 c1"_s << u"a1 c1"_s << u"-1@1"_s;
        QTest::newRow("keyed: new ones between") << true << false << u"a1 c1"_s << u"a1 b1 c1 d1"_s << u"+1@1 +1@3"_s;
        QTest::newRow("keyed: closed, opened, changed")
            << true << false << u"a1 b1 c1"_s << u"b2 c1 d1"_s << u"-1@0 +1@2 ~0-0"_s;
        QTest::newRow("keyed: reordered is a reset") << true << false << u"a1 b1 c1"_s << u"c1 a1 b1"_s << u"reset"_s;
        QTest::newRow("keyed: all closed") << true << false << u"a1 b1"_s << u""_s << u"-2@0"_s;
        QTest::newRow("keyed newest first: closed, opened and changed between")
            << true << true << u"a1 b1 c1 d1"_s << u"b2 x1 d1 e1"_s << u"-1@1 -1@2 +1@1 +1@0 ~3-3"_s;
        QTest::newRow("keyed: runs closed and opened around kept rows")
            << true << false << u"a1 b1 c1 d1 e1 f1"_s << u"x1 c2 y1 z1 f1 w1"_s << u"-2@3 -2@0 +1@0 +2@2 +1@5 ~1-1"_s;
        QTest::newRow("keyed newest first: new at the end is the top")
            << true << true << u"a1 b1"_s << u"a1 b1 c1 d1"_s << u"+2@0"_s;
        QTest::newRow("stream: appended") << false << true << u"a1 b1"_s << u"a1 b1 c1"_s << u"+1@0"_s;
        QTest::newRow("stream: oldest dropped, newest added")
            << false << true << u"a1 b1 c1"_s << u"b1 c1 d1 e1"_s << u"-1@2 +2@0"_s;
        QTest::newRow("stream: same lines repeated") << false << true << u"a1 a1"_s << u"a1 a1 a1"_s << u"+1@0"_s;
        QTest::newRow("stream: nothing in common is a reset")
            << false << true << u"a1 b1"_s << u"c1 d1"_s << u"reset"_s;
        QTest::newRow("stream: from empty") << false << false << u""_s << u"a1 b1"_s << u"+2@0"_s;
        QTest::newRow("stream: equal list, no signal") << false << true << u"a1 b1"_s << u"a1 b1"_s << u""_s;
    }

    void updates()
    {
        QFETCH(bool, keyed);
        QFETCH(bool, newestFirst);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, ops);

        StreamListModel<Entry> model(
            newestFirst ? StreamListModelBase::Order::newestFirst : StreamListModelBase::Order::asListed,
            keyed ? StreamListModel<Entry>::Key([](const Entry& e) { return e.key; }) : StreamListModel<Entry>::Key());
        // The tester checks the rows around each change against these texts.
        model.setDescribe([](const Entry& e) { return e.key + QString::number(e.value); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(entries(before));
        ModelChangeRecorder recorder(model);
        QSignalSpy updated(&model, &StreamListModelBase::updated);
        model.setItems(entries(after));

        QCOMPARE(recorder.ops.join(u' '), ops);
        QCOMPARE(updated.size(), ops.isEmpty() ? 0 : 1);
        QList<Entry> expected = entries(after);
        if (newestFirst)
            std::reverse(expected.begin(), expected.end());
        QStringList rows;
        for (const Entry& e : expected)
            rows << e.key + QString::number(e.value);
        QCOMPARE(shown(model), rows.join(u' '));
    }

    // Rows added above the reader are counted, so the list can keep its place.
    void countsRowsAddedAtTheTop()
    {
        StreamListModel<Entry> model(StreamListModelBase::Order::newestFirst);
        model.setItems(entries(u"a1 b1"_s));
        model.setItems(entries(u"b1 c1 d1 e1"_s));
        QCOMPARE(model.insertedAtTop(), 3);
        model.setItems(entries(u"b1 c1 d1 e1"_s));
        QCOMPARE(model.insertedAtTop(), 0);
    }
};

KARVO_TEST_MAIN(TestStreamListModel)
#include "tst_stream_list_model.moc"
