/*
 * Takes one model through a chain of edits and checks its rows, its key lookup and its signals
 * along the way. The steps build on each other, so a change in the middle shifts the rows expected
 * later. Qt's model tester watches the same model throughout, while the spies count signals from
 * the first append on.
 */
#include "TestSupport.h"

#include "core/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// The list-model base under Qt's model checker: pages append, edits change
// one row, moves move, and nothing resets the view except a fresh load.
class TestListModel : public QObject
{
    Q_OBJECT

    static QVariantMap listing(const QString &id, const QString &name, double price = 1.0)
    {
        // The default price equals that of page(), so a record made with a new name alone differs
        // in the name only.
        return {{"id", id}, {"name", name}, {"price", price}};
    }

    static QList<QVariantMap> page(int from, int count)
    {
        QList<QVariantMap> rows;
        for (int i = from; i < from + count; ++i)
            rows << listing(QStringLiteral("L%1").arg(i), QStringLiteral("Item %1").arg(i));
        return rows;
    }

    static QStringList keys(const KeyedListModel &model)
    {
        QStringList ids;
        for (int i = 0; i < model.count(); ++i)
            ids << model.at(i).value("id").toString();
        return ids;
    }

private Q_SLOTS:
    void changesTouchOnlyTheirRows()
    {
        KeyedListModel model(QStringLiteral("id"), {QStringLiteral("name"), QStringLiteral("price")});
        // In this mode a breach of the model rules counts as a failure of the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

        model.append(page(0, 50));
        model.append(page(50, 50));
        QCOMPARE(model.count(), 100);
        QCOMPARE(inserted.size(), 2);
        // The arguments are parent, first row and last row: the second page fills rows 50 to 99.
        QCOMPARE(inserted.last().at(1).toInt(), 50);
        QCOMPARE(inserted.last().at(2).toInt(), 99);

        // One edited record: one row, only the roles that changed.
        QVERIFY(model.update(listing("L42", "Item 42", 9.5)));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 42);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 42);
        const auto roles = changed.last().at(2).value<QList<int>>();
        // Role numbers are the model's own affair, so they are looked up by name.
        const QHash<int, QByteArray> names = model.roleNames();
        QVERIFY(roles.contains(names.key("price")));
        QVERIFY(!roles.contains(names.key("name")));
        QCOMPARE(model.data(model.index(42), names.key("price")).toDouble(), 9.5);
        // The same record again changes nothing.
        QVERIFY(model.update(listing("L42", "Item 42", 9.5)));
        QCOMPARE(changed.size(), 1);

        // A page that overlaps the list updates the rows it already holds.
        model.append({listing("L99", "Renamed"), listing("L100", "New"), listing("L100", "Newer")});
        // Of the three records L99 was held already and L100 comes twice, so the list grows by one
        // row and the later L100 wins.
        QCOMPARE(model.count(), 101);
        QCOMPARE(model.at(99).value("name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(model.at(100).value("name").toString(), QStringLiteral("Newer"));

        // A patch merges the given fields but leaves the key alone; a changed id would break the
        // lookup by key.
        QVERIFY(model.patch("L3", {{"name", "Patched"}, {"id", "not-a-new-key"}}));
        QCOMPARE(model.indexOfKey("L3"), 3);
        QCOMPARE(model.at(3).value("name").toString(), QStringLiteral("Patched"));

        // The target is the row's final position: L0 ends at row 5, then L7 goes from row 7 to row
        // 2. Each move must send one signal.
        model.move(0, 5);
        model.move(7, 2);
        QCOMPARE(moved.size(), 2);
        QCOMPARE(keys(model).mid(0, 8), (QStringList{"L1", "L2", "L7", "L3", "L4", "L5", "L0", "L6"}));
        // Moves shift the rows in between, so the lookup is checked for every key.
        for (int i = 0; i < model.count(); ++i)
            QCOMPARE(model.indexOfKey(model.at(i).value("id")), i);

        model.insert(0, listing("top", "Pinned"));
        QCOMPARE(model.indexOfKey("L1"), 1);
        QVERIFY(model.removeKey("L5"));
        QVERIFY(!model.removeKey("L5"));
        QCOMPARE(model.indexOfKey("L5"), -1);
        // L0 stood at row 6 after the moves, went to 7 with the insert on top and is back at 6 now
        // that L5 above it is gone.
        QCOMPARE(model.indexOfKey("L0"), 6);
        // Unlike append(), update() does not add a record whose key is unknown.
        QVERIFY(!model.update(listing("nowhere", "x")));
        QCOMPARE(resets.size(), 0);

        model.replaceAll(page(0, 3));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(keys(model), (QStringList{"L0", "L1", "L2"}));
    }
};

TRADVALE_TEST_MAIN(TestListModel)
#include "tst_listmodel.moc"
