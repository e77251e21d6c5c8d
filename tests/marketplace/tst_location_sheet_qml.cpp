/*
 * Shows the location sheet in a real window against a fake backend, then checks it twice: by its
 * geometry at several window sizes, and by what the accessibility tree reads and presses. The geo
 * answers are registered before each test, so they are in place when a test opens the window.
 * Opening fills the engine and the window that later lookups search. The accessibility test picks
 * country, state and city in that order, since each picker depends on the choice before it.
 */
#include "AppFixtures.h"
#include "QmlDriver.h"
#include "TestSupport.h"

#include "account/UserLocationService.h"
#include "ui/AccessiblePress.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The location sheet in a real window: its content scrolls under a fixed
// "Apply Location Filters", so the button is whole and inside the window at
// every size, and the pickers offer the backend's places.
class TestLocationSheetQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;
    // Owns the loaded QML tree, and with it the window below.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Borrowed from the engine, so it is valid from open() until the engine is reset.
    QQuickWindow *window = nullptr;

    // Searches the current window afresh on each call, so open() must have run. A test that may
    // ask too early checks the result for null while polling.
    QQuickItem *find(const QString &name) const { return QmlDriver(window).item(name); }

    void open(int width, int height)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(qEnvironmentVariable("TRADVALE_TEST_BUILD_DIR") + QStringLiteral("/qml"));
        // The two placeholders take the window size, so the row "450 x 500" loads a window 450
        // wide and 500 high. The sheet starts out shown, and no press is needed to raise it.
        engine->loadData(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import Tradvale
            ApplicationWindow {
                width: %1; height: %2; visible: true
                LocationFilterSheet { shown: true }
            }
        )")
                             .arg(width)
                             .arg(height)
                             .toUtf8());
        // QML that fails to load leaves no root object, so an error in the sheet or a missing
        // import path shows up here.
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

private Q_SLOTS:
    void init()
    {
        // A new environment for each data row, made first because the routes below are registered
        // on its backend.
        env = std::make_unique<ScreenEnvironment>();
        // Wraps a list of places in the success envelope that the three geo routes share.
        auto ok = [](const QJsonArray &data) { return QJsonObject{{"status", "success"}, {"data", data}}; };
        env->backend.on("GET", "/geo/countries",
                        FakeReply::json(ok({QJsonObject{{"id", "1"}, {"name", "Ghana"}, {"iso2", "GH"}, {"emoji", "🇬🇭"}},
                                            QJsonObject{{"id", "2"}, {"name", "Nigeria"}, {"iso2", "NG"}, {"emoji", "🇳🇬"}}})));
        // One fixed answer per route, whichever country or state is asked about. The state has a
        // code and the city has none, which is why they are later read as "Lagos, LA" and plain
        // "Ikeja".
        env->backend.on("GET", "/geo/states", FakeReply::json(ok({QJsonObject{{"id", "n"}, {"name", "Lagos"}, {"state_code", "LA"}}})));
        env->backend.on("GET", "/geo/cities", FakeReply::json(ok({QJsonObject{{"id", "c"}, {"name", "Ikeja"}}})));
    }

    void cleanup()
    {
        // The engine goes first, so the QML items are destroyed while the environment still
        // exists. The window went with it, hence the null.
        engine.reset();
        window = nullptr;
        env.reset();
    }

    void applyIsAlwaysWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // The last column claims something just when true: at a height of 500 the content must
        // overflow. The 800 high rows do not assert that it fits.
        QTest::newRow("450 x 800") << 450 << 800 << false;
        QTest::newRow("1200 x 800") << 1200 << 800 << false;
        QTest::newRow("450 x 500") << 450 << 500 << true;
    }

    void applyIsAlwaysWhole()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        open(width, height);
        QQuickItem *apply = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // button exists and has been laid out, and the pointer found last is the one used below.
        QTRY_VERIFY((apply = find(QStringLiteral("applyLocationFilters"))) && apply->isVisible() && apply->height() > 0);
        QQuickItem *scroller = find(QStringLiteral("locationFilterScroller"));
        QVERIFY(scroller);
        // Wait for the sheet to finish rising.
        QTRY_COMPARE(apply->mapToScene(QPointF(0, apply->height())).y() <= height, true);
        // The bottom edge can already fit while the sheet is still moving, so a further pause lets
        // it settle before positions are read.
        QTest::qWait(300);
        // Both rectangles are taken in scene coordinates, which makes them comparable with each
        // other and with the window height.
        const QRectF button(apply->mapToScene(QPointF(0, 0)), apply->size());
        QVERIFY2(button.bottom() <= height && button.top() >= 0, qPrintable(QStringLiteral("Apply at %1..%2 of %3")
                                                                               .arg(button.top())
                                                                               .arg(button.bottom())
                                                                               .arg(height)));
        // The content above it scrolls when it does not fit, and never covers it.
        const QRectF area(scroller->mapToScene(QPointF(0, 0)), scroller->size());
        // Touching edges are allowed; an overlap of the scroll area and the button is not.
        QVERIFY(area.bottom() <= button.top());
        if (scrolls)
            QVERIFY(scroller->property("contentHeight").toReal() > scroller->height());
        // The pickers offer the places with their flags and codes.
        QTRY_COMPARE(find(QStringLiteral("countryPicker"))->property("items").toList().size(), 2);
        // The picker keeps the backend's order, so index 1 is Nigeria. The wait above for two
        // items keeps the index in range.
        const QVariantMap nigeria = find(QStringLiteral("countryPicker"))->property("items").toList().at(1).toMap();
        QCOMPARE(nigeria.value("name").toString(), QStringLiteral("🇳🇬 Nigeria"));
        QCOMPARE(nigeria.value("subtitle").toString(), QStringLiteral("NG"));
        // Nothing has been chosen yet, so each dependent picker names the one it waits for.
        QCOMPARE(find(QStringLiteral("statePicker"))->property("hint").toString(), QStringLiteral("Select Country first"));
        QCOMPARE(find(QStringLiteral("cityPicker"))->property("hint").toString(), QStringLiteral("Select State first"));
    }

    // As a screen reader meets them: each picker is named after its field
    // and tells the choice; pressed, it shows a list of the places
    // named in words (a flag is not read out), and pressing a row picks it.
    void pickersReadAsListsOfPlaces()
    {
        // As the program does at start: a press from the tree reaches the click.
        AccessiblePress::install();
        // Switched on before the window opens, as no screen reader is running here to activate
        // accessibility.
        QAccessible::setActive(true);
        open(450, 800);
        // Takes one picker through a whole choice. The rows are the complete expected reading in
        // order, the row is the one pressed, and the chosen text is the value left afterwards:
        // pressing "Nigeria, NG" leaves "Nigeria".
        const auto pick = [this](const char *picker, const QString &hint, const QStringList &rows, const QString &row,
                                 const QString &chosen) {
            QQuickItem *field = find(QString::fromLatin1(picker));
            QVERIFY(field);
            auto *box = field->findChild<QQuickItem *>(QStringLiteral("dropdownBox"));
            QVERIFY(box);
            // The state and city boxes may not be ready at the moment their parent is picked, so
            // this polls instead of checking once.
            QTRY_VERIFY(box->isEnabled());
            QAccessibleInterface *boxReader = QAccessible::queryAccessibleInterface(box);
            QVERIFY(boxReader);
            QCOMPARE(boxReader->text(QAccessible::Name), field->property("label").toString());
            // The description carries the hint while nothing is chosen; the end of this lambda
            // expects the choice in the same place.
            QCOMPARE(boxReader->text(QAccessible::Description), hint);
            QVERIFY(boxReader->actionInterface());
            boxReader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

            QQuickItem *list = nullptr;
            // The open sheet's list: each picker has its own in the overlay,
            // and the last one may still be closing.
            const QString title = QStringLiteral("Select ") + field->property("label").toString();
            // Matches on visibility and on the title read out, and gives null until such a list
            // exists, so the polling below can call it repeatedly.
            const auto openList = [this, &title] {
                for (QQuickItem *rows : window->findChildren<QQuickItem *>(QStringLiteral("dropdownRows"))) {
                    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(rows);
                    if (rows->isVisible() && reader && reader->text(QAccessible::Name) == title)
                        return rows;
                }
                // The cast gives both returns the same type, which the deduced return type of the
                // lambda needs.
                return static_cast<QQuickItem *>(nullptr);
            };
            QTRY_VERIFY((list = openList()));
            QAccessibleInterface *listReader = QAccessible::queryAccessibleInterface(list);
            QVERIFY(listReader);
            QCOMPARE(listReader->role(), QAccessible::List);
            QCOMPARE(listReader->text(QAccessible::Name), title);
            QStringList read;
            QAccessibleInterface *target = nullptr;
            // Rows can appear after the list itself, so their number is awaited before they are
            // read.
            QTRY_COMPARE(listReader->childCount(), rows.size());
            for (int i = 0; i < listReader->childCount(); ++i) {
                QAccessibleInterface *entry = listReader->child(i);
                QCOMPARE(entry->role(), QAccessible::ListItem);
                read << entry->text(QAccessible::Name);
                if (read.last() == row)
                    target = entry;
            }
            QCOMPARE(read, rows);
            // The target stays null when no entry read as the wanted row.
            QVERIFY(target && target->actionInterface());
            target->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(field->property("value").toString(), chosen);
            // The box then reads the choice in words.
            QTRY_COMPARE(boxReader->text(QAccessible::Description), chosen);
        };
        QTRY_COMPARE(find(QStringLiteral("countryPicker"))->property("items").toList().size(), 2);
        pick("countryPicker", QStringLiteral("Select Country"), {QStringLiteral("Ghana, GH"), QStringLiteral("Nigeria, NG")},
             QStringLiteral("Nigeria, NG"), QStringLiteral("Nigeria"));
        // A failed check inside the lambda returns from the lambda alone. Without this test the
        // state would be picked for a country that was never chosen.
        if (QTest::currentTestFailed())
            return;
        pick("statePicker", QStringLiteral("Select State"), {QStringLiteral("Lagos, LA")}, QStringLiteral("Lagos, LA"),
             QStringLiteral("Lagos"));
        if (QTest::currentTestFailed())
            return;
        pick("cityPicker", QStringLiteral("Select City"), {QStringLiteral("Ikeja")}, QStringLiteral("Ikeja"),
             QStringLiteral("Ikeja"));
    }
};

TRADVALE_TEST_MAIN(TestLocationSheetQml)
#include "tst_location_sheet_qml.moc"
