/*
 * Feeds made-up key events to the scanner controller under a clock that the test moves by hand, so
 * gaps are exact and nothing really waits. Table rows spell out key sequences as text; each step
 * is decoded, the clock is advanced and the event is delivered. The return value shows whether the
 * controller kept the key for itself, and the scanned signal carries the finished code.
 */
#include "TestSupport.h"

#include "pos/DesktopScannerController.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// The keyboard wedge: a burst of keys, each within 50 ms of the last, ended by
// Return, is a code; anything slower is a person typing.
class TestWedge : public QObject
{
    Q_OBJECT

private slots:
    void bursts_data()
    {
        // Each step: "<gap in µs>:<key>" where key is a character, "Return",
        // "Enter" (keypad), "Shift" or "repeat:<char>".
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<bool>>("consumed"); // per step

        // The characters of a burst still reach the rest of the program; only the Return that
        // completes a code is held back.
        const QList<bool> lastOnly{false, false, false, true};
        QTest::newRow("49 ms apart") << QStringList{"0:1", "49000:2", "49000:3", "49000:Return"} << QStringList{"123"}
                                     << lastOnly;
        // The limit is inclusive: a gap of exactly 50 ms still belongs to the burst.
        QTest::newRow("50 ms keeps the burst") << QStringList{"0:1", "50000:2", "50000:3", "50000:Return"}
                                               << QStringList{"123"} << lastOnly;
        // The 51 ms gap discards "1", but the late key itself starts a new burst, so "2" and "3"
        // give "23".
        QTest::newRow("51 ms drops what came before")
                << QStringList{"0:1", "51000:2", "1000:3", "1000:Return"} << QStringList{"23"} << lastOnly;
        // Return comes 200 ms after the last digit, so no burst is left to end and the key passes
        // on.
        QTest::newRow("typed by hand") << QStringList{"0:1", "200000:2", "200000:3", "200000:Return"}
                                       << QStringList{} << QList<bool>{false, false, false, false};
        QTest::newRow("repeats add nothing") << QStringList{"0:7", "1000:repeat:7", "1000:8", "1000:Return"}
                                             << QStringList{"78"} << lastOnly;
        // "a" is more than 50 ms old by the time B arrives and is dropped. Shift contributes no
        // text.
        QTest::newRow("Shift counts for the gap")
                << QStringList{"0:a", "60000:Shift", "1000:B", "1000:Return"} << QStringList{"B"} << lastOnly;
        // Keypad Enter neither ends the burst nor is consumed; the main Return 1 ms later delivers
        // "45".
        QTest::newRow("keypad Enter is not Return")
                << QStringList{"0:4", "1000:5", "1000:Enter", "1000:Return"} << QStringList{"45"} << lastOnly;
        // Trimming three spaces leaves nothing, so no code is sent and Return is not consumed.
        QTest::newRow("a blank burst passes on") << QStringList{"0: ", "1000: ", "1000: ", "1000:Return"}
                                                 << QStringList{} << QList<bool>{false, false, false, false};
        QTest::newRow("trimmed") << QStringList{"0: ", "1000:9", "1000: ", "1000:Return"} << QStringList{"9"}
                                 << lastOnly;
        // BackSpace falls within 50 ms of the "6", yet its control character must not end up in
        // the code.
        QTest::newRow("a BackSpace just before adds nothing")
                << QStringList{"0:BackSpace", "40000:6", "5000:1", "5000:Return"} << QStringList{"61"} << lastOnly;
        QTest::newRow("Return alone") << QStringList{"0:Return"} << QStringList{} << QList<bool>{false};
    }
    void bursts()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, codes);
        QFETCH(QList<bool>, consumed);

        DesktopScannerController wedge;
        qint64 now = 1'000'000;
        // The clock reads now by reference, so each advance below is what the controller sees at
        // the next event.
        wedge.setClock([&now](const QKeyEvent &) { return now; });
        QSignalSpy scanned(&wedge, &DesktopScannerController::scanned);

        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            // Only the first colon separates the gap, so "1000:repeat:7" leaves "repeat:7" for the
            // prefix test below.
            const int colon = step.indexOf(u':');
            // Gaps are in microseconds and add up: 49000 moves the clock on by 49 ms.
            now += step.left(colon).toLongLong();
            QString key = step.mid(colon + 1);
            bool repeat = false;
            if (key.startsWith(QLatin1String("repeat:"))) {
                repeat = true;
                key = key.mid(7);
            }
            std::unique_ptr<QKeyEvent> event;
            // Named keys must be matched first, since the last branch uses just the first
            // character for the key code. It is upper-cased there because Qt's letter keys are,
            // while the text keeps its case.
            if (key == QLatin1String("Return"))
                event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            else if (key == QLatin1String("Enter"))
                event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r");
            else if (key == QLatin1String("BackSpace"))
                event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
            else if (key == QLatin1String("Shift"))
                event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            else
                event = std::make_unique<QKeyEvent>(QEvent::KeyPress, key.at(0).toUpper().unicode(), Qt::NoModifier,
                                                    key, repeat);
            // Checked at every step, so a row needs as many consumed values as steps.
            QCOMPARE(wedge.handleKeyEvent(*event), consumed.at(i));
        }
        QStringList got;
        for (const auto &call : scanned)
            got << call.constFirst().toString();
        QCOMPARE(got, codes);
    }

    // Key releases never count, not even for the gap.
    void releasesAreIgnored()
    {
        DesktopScannerController wedge;
        qint64 now = 0;
        wedge.setClock([&now](const QKeyEvent &) { return now; });
        QSignalSpy scanned(&wedge, &DesktopScannerController::scanned);
        wedge.handleKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1"));
        // Each half of the wait is below 50 ms but the sum is not, so the Return would complete
        // "1" if the release counted.
        now += 40000;
        QVERIFY(!wedge.handleKeyEvent(QKeyEvent(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, "1")));
        now += 40000;
        // 80 ms since the last key-down: the release did not bridge the gap.
        QVERIFY(!wedge.handleKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r")));
        QCOMPARE(scanned.size(), 0);
    }
};

TRADVALE_TEST_MAIN(TestWedge)
#include "tst_wedge.moc"
