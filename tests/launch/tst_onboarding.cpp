/*
 * Runs the onboarding controller inside the real navigator, on a fake platform whose window calls
 * and preferences the tests can read. Each test gets a fresh environment from init(), and open()
 * then makes the onboarding route the sole stack entry and hands back its controller. Paging is a
 * two-way exchange: the controller requests a page, and its own page moves once the test reports
 * the change as the page view would. Finishing ends on another route, a stored flag and a fixed
 * series of window calls, with the route awaited because it may arrive after the call returns.
 */
#include "AppFixtures.h"
#include "FakePlatform.h"
#include "TestSupport.h"

#include "ui/Navigator.h"
#include "launch/OnboardingController.h"
#include "net/SessionManager.h"

#include <QFile>
#include <QSignalSpy>

// The first-launch slides and their end, which marks onboarding done, brings
// the window back to its working shape and opens the marketplace.
class TestOnboarding : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> m_env;

    // The cast gives null when the navigator's current controller is of another type, so a wrong
    // route shows up here as a null screen.
    OnboardingController *open()
    {
        Navigator::instance().replaceAll(QStringLiteral("/onboarding"));
        return qobject_cast<OnboardingController *>(Navigator::instance().currentController());
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ScreenEnvironment>();
        // This has to follow the environment's construction, so that the session preferences are
        // set up against this test's fake platform.
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        // Assigning in init() builds the new environment before the old one is destroyed, so
        // without this reset two of them would overlap.
        m_env.reset();
    }

    void slidesAlternateColoursAndShowTheirPictures()
    {
        const QList<OnboardingSlide> slides = OnboardingController::standardSlides();
        QStringList titles;
        for (const OnboardingSlide &slide : slides)
            titles << slide.title;
        // The order is checked first because the colour and picture checks below go by index.
        QCOMPARE(titles, (QStringList{"Marketplace", "Launch Your E-commerce", "Secure & Verified", "Inventory & POS"}));
        const QColor mint = QColor::fromRgba(0xFFE5F5F3);
        const QColor haze = QColor::fromRgba(0xFFEBF0FE);
        QCOMPARE(slides.at(0).backgroundColor, mint);
        QCOMPARE(slides.at(1).backgroundColor, haze);
        QCOMPARE(slides.at(2).backgroundColor, mint);
        QCOMPARE(slides.at(3).backgroundColor, haze);
        // The last slide shows the three pictures together, in order.
        QCOMPARE(slides.at(3).pictures(),
                 (QStringList{slides.at(0).image, slides.at(1).image, slides.at(2).image}));
        for (const OnboardingSlide &slide : slides) {
            for (const QString &picture : slide.pictures())
                QVERIFY2(QFile::exists(QUrl(picture).toString().mid(3)), qPrintable(picture)); // "qrc:/x" -> ":/x"
        }
    }

    void roundButtonPagesThenFinishes()
    {
        OnboardingController *screen = open();
        QVERIFY(screen);
        QSignalSpy requested(screen, &OnboardingController::pageRequested);
        // nextPage() only emits a request; progress moves after onPageChanged(). Pages 0, 1 and 2
        // give 0.25, 0.5 and 0.75, and 1.0 is left for the last slide. takeFirst() also removes
        // the signal, so the spy is empty again before the final press.
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(screen->progress(), (page + 1) / 4.0);
            QVERIFY(!screen->isOnLastPage());
            screen->nextPage();
            QCOMPARE(requested.takeFirst().at(0).toInt(), page + 1);
            screen->onPageChanged(page + 1); // the page view settled
        }
        QCOMPARE(screen->progress(), 1.0);
        QVERIFY(screen->isOnLastPage());
        QCOMPARE(screen->backgroundColor(), QColor::fromRgba(0xFFEBF0FE));
        screen->nextPage();
        QVERIFY(requested.isEmpty());
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/marketplace-home")});
        QCOMPARE(m_env->platform.preferences.values.value(QStringLiteral("onboardingCompleted")), QVariant(true));
    }

    void skipFinishesFromAnySlide_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("last, where Skip is faded out") << 3;
    }

    void skipFinishesFromAnySlide()
    {
        QFETCH(int, page);
        // The user dragged the window about during onboarding.
        m_env->platform.windowManager.currentSize = QSizeF(700, 500);
        m_env->platform.windowManager.cursor = QPointF(2500, 400);
        // The second display spans x from 1920 to 3200, so the pointer at 2500 is on it. Centring
        // 1200x800 in 1280x1024 leaves margins of 40 and 112, hence the position 1960,112 expected
        // below.
        m_env->platform.windowManager.screens.append({QStringLiteral("second"), {1280, 1024}, std::nullopt, QPointF(1920, 0)});
        OnboardingController *screen = open();
        screen->onPageChanged(page);
        // Shows that the flag starts unset, so the later check proves that finishing set it.
        QVERIFY(!SessionManager::isOnboardingCompleted());

        screen->finishOnboarding();
        screen->finishOnboarding(); // a double press navigates once
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{QStringLiteral("/marketplace-home")});
        QVERIFY(SessionManager::isOnboardingCompleted());
        // Centred on the display under the pointer, which reports no visible area.
        QCOMPARE(m_env->platform.windowManager.calls, (QStringList{
                                                      "setResizable(1)",
                                                      "setMaximizable(1)",
                                                      "setMaximumSize(9999x9999)",
                                                      "setMinimumSize(200x200)",
                                                      "setSize(1200x800)",
                                                      "setPosition(1960,112)",
                                                  }));
    }

    // Page 0 is already current, while 7 and -1 lie outside 0 to 3. Bad indexes are ignored, not
    // clamped: clamping 7 to 3 would emit a change and fail the count.
    void pageViewReportsOnlyRealPages()
    {
        OnboardingController *screen = open();
        QSignalSpy changed(screen, &OnboardingController::currentPageChanged);
        screen->onPageChanged(0);
        screen->onPageChanged(7);
        screen->onPageChanged(-1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(screen->currentPage(), 0);
    }
};

TRADVALE_TEST_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
