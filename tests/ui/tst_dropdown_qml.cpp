#include "QmlDriver.h"
#include "TestSupport.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The searchable picker as people use it: tap the box, type in the sheet,
// tap a row; the caller hears of the choice once the sheet has closed.
class TestDropdownQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    template<class T = QQuickItem>
    T *find(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    QmlDriver ui() const { return QmlDriver(m_window); }

    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &release);
    }

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(qEnvironmentVariable("TRADVALE_TEST_BUILD_DIR") + QStringLiteral("/qml"));
        m_engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Tradvale
            ApplicationWindow {
                width: 400; height: 700; visible: true
                property string picked: "none"
                SearchableDropdownField {
                    objectName: "field"
                    width: 360
                    label: "Country"
                    hint: "Select Country"
                    value: "GH"
                    items: [ { value: "NG", name: "Nigeria", subtitle: "+234" },
                             { value: "GH", name: "Ghana", subtitle: "+233" },
                             { value: "KE", name: "Kenya", subtitle: "+254", leading: "KE" } ]
                    onChanged: value => parent.Window.window.picked = value
                }
            }
        )");
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    void pickingARowTellsTheCaller()
    {
        auto *field = find("field");
        QVERIFY(field);
        // The box: below the caption, across the field.
        ui().click(field->mapToScene(QPointF(field->width() / 2, field->height() - 10)));
        auto *sheet = field->findChild<QAbstractItemModel *>();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->property("count").toInt(), 3);

        // The search field has the focus as soon as the sheet is up.
        ui().type(QStringLiteral("KEN"));
        QTRY_COMPARE(sheet->property("count").toInt(), 1);

        // Wait for the one row and tap it.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = ui().visibleItemOfClass("QQuickItemDelegate")));
        ui().click(row);
        QTRY_COMPARE(m_window->property("picked").toString(), QStringLiteral("KE"));
    }

    // The keyboard alone: Tab reaches the box, Enter opens the sheet with the
    // caret in the search, Down moves into the rows, Down again to the next,
    // Enter picks it; Escape closes the sheet without a choice.
    void keyboardOpensMovesAndPicks()
    {
        auto *field = find("field");
        QVERIFY(field);
        auto *sheet = field->findChild<QAbstractItemModel *>();
        key(Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem() ? m_window->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("dropdownBox"));
        key(Qt::Key_Return);
        QTRY_COMPARE(sheet->property("count").toInt(), 3);
        QTRY_VERIFY(m_window->activeFocusItem() && m_window->activeFocusItem()->inherits("QQuickTextInput"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!ui().visibleItemOfClass("QQuickItemDelegate"));
        QCOMPARE(m_window->property("picked").toString(), QStringLiteral("none"));

        key(Qt::Key_Return); // the box has the focus again
        QTRY_VERIFY(m_window->activeFocusItem() && m_window->activeFocusItem()->inherits("QQuickTextInput"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(m_window->property("picked").toString(), QStringLiteral("GH"));
    }
};

TRADVALE_TEST_MAIN(TestDropdownQml)
#include "tst_dropdown_qml.moc"
