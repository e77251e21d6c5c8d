#include "TestSupport.h"

#include "marketplace/MarketplaceHomeController.h"
#include "ui/MasonryLayout.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The listing grid in a real window inside one scroll area: a feed of
// thousands of cards keeps only the delegates near the view, scrolling makes
// and drops them as cards come and go, and an appended page makes delegates
// for its own rows without re-creating or moving the cards already shown.
class TestListingGridQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<ListingListModel> m_model;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_grid = nullptr;
    QQuickItem *m_flick = nullptr;
    QQuickItem *m_repeater = nullptr;
    MasonryLayout *m_layout = nullptr;

    static QVariantList page(const QString &prefix, int count)
    {
        QVariantList rows;
        for (int i = 0; i < count; ++i)
            rows.append(QVariantMap{{"id", prefix + QString::number(i)}, {"name", prefix + QString::number(i)},
                                    {"base_price", 1000 + i}, {"business_currency", "USD"}});
        return rows;
    }

    // The live delegates by their row in the model.
    QMap<int, QPointer<QQuickItem>> shownCards() const
    {
        QMap<int, QPointer<QQuickItem>> cards;
        const int count = m_repeater->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(m_repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item)
                cards.insert(m_layout->shown()->sourceRows().at(i), item);
        }
        return cards;
    }

    int created() const { return m_grid->property("createdCount").toInt(); }

    void scrollTo(qreal contentY)
    {
        m_flick->setProperty("contentY", contentY);
        QCoreApplication::processEvents();
    }

    // Every card meeting the visible part of the scroll area has a delegate
    // where the layout places it.
    void verifyViewCovered()
    {
        const qreal top = m_flick->property("contentY").toReal();
        const auto cards = shownCards();
        const QList<int> visible = m_layout->rowsIn(top, top + m_flick->height());
        QVERIFY(!visible.isEmpty());
        for (const int row : visible) {
            QVERIFY2(cards.contains(row), qPrintable(QStringLiteral("row %1 has no delegate").arg(row)));
            QCOMPARE(QRectF(cards.value(row)->position(), cards.value(row)->size()), m_layout->rectAt(row));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_model = std::make_unique<ListingListModel>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(qEnvironmentVariable("TRADVALE_TEST_BUILD_DIR") + QStringLiteral("/qml"));
        m_engine->rootContext()->setContextProperty(QStringLiteral("listingModel"), m_model.get());
        m_engine->loadData(R"(
            import QtQuick
            import Tradvale
            Window {
                width: 800; height: 600; visible: true
                Flickable {
                    id: flick
                    objectName: "flick"
                    anchors.fill: parent
                    contentHeight: grid.y + grid.height
                    ListingGrid {
                        id: grid
                        objectName: "grid"
                        y: 250 // a header above the grid, as on the home page
                        width: parent.width
                        height: implicitHeight
                        model: listingModel
                        mode: "staggered"
                        gridColumns: 3
                        viewTop: flick.contentY - grid.y
                        viewHeight: flick.height
                    }
                }
            }
        )");
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_grid = m_window->findChild<QQuickItem *>(QStringLiteral("grid"));
        m_flick = m_window->findChild<QQuickItem *>(QStringLiteral("flick"));
        QVERIFY(m_grid && m_flick);
        m_layout = m_grid->findChild<MasonryLayout *>();
        for (QQuickItem *child : m_grid->childItems()) {
            if (child->inherits("QQuickRepeater"))
                m_repeater = child;
        }
        QVERIFY(m_layout && m_repeater);
    }

    void cleanup()
    {
        m_engine.reset();
        m_model.reset();
        m_window = nullptr;
        m_grid = m_flick = m_repeater = nullptr;
        m_layout = nullptr;
    }

    void fiveThousandCardsKeepFewDelegates()
    {
        constexpr int bound = 45; // three screens of the smallest cards, three columns
        m_model->replacePage(page("a", 5000));
        QTRY_VERIFY(m_grid->property("shownCount").toInt() > 0);
        // The grid keeps its full height inside the scroll area.
        QCOMPARE(m_grid->height(), m_layout->contentHeight());
        QVERIFY(m_grid->height() > 100 * 600);
        QVERIFY(m_grid->property("shownCount").toInt() <= bound);
        QCOMPARE(created(), m_grid->property("shownCount").toInt());
        verifyViewCovered();

        // A small scroll keeps the cards that stay near the view.
        const auto before = shownCards();
        scrollTo(300);
        const auto after = shownCards();
        int kept = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.contains(it.key())) {
                QCOMPARE(it.value(), before.value(it.key()));
                ++kept;
            }
        }
        QVERIFY(kept > 0);
        QCOMPARE(created(), int(before.size()) + int(after.size()) - kept);
        verifyViewCovered();

        // Far down and back: still bounded, the ones that left destroyed.
        for (const qreal y : {200000.0, 200450.0, 201200.0, 50000.0, 0.0}) {
            scrollTo(y);
            QVERIFY(m_grid->property("shownCount").toInt() <= bound);
            verifyViewCovered();
        }
        // A narrower window lays the cards out afresh: the ones kept move to
        // their new places.
        m_window->setWidth(500);
        QTRY_COMPARE(m_layout->width(), 500.0);
        verifyViewCovered();
        m_window->setWidth(800);

        // The first cards left the band on the way down: back at the top
        // they are new delegates.
        for (const QPointer<QQuickItem> &card : before)
            QTRY_VERIFY(card.isNull());
    }

    void appendedPageRecreatesNoShownCard()
    {
        m_model->replacePage(page("a", 5000));
        QTRY_VERIFY(m_grid->property("shownCount").toInt() > 0);
        // At the end of the feed, where the next page appears.
        scrollTo(m_flick->property("contentHeight").toReal() - m_flick->height());
        verifyViewCovered();
        const auto before = shownCards();
        QMap<int, QPointF> places;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            places.insert(it.key(), it.value()->position());
        const int createdBefore = created();

        m_model->appendPage(page("b", 14));
        QTRY_COMPARE(m_layout->count(), 5014);
        const auto after = shownCards();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY(!it.value().isNull());
            QCOMPARE(after.value(it.key()), it.value());
            QCOMPARE(it.value()->position(), places.value(it.key()));
        }
        QVERIFY(after.size() > before.size()); // the new page's first cards are near the view
        QCOMPARE(created() - createdBefore, int(after.size() - before.size()));
    }
};

TRADVALE_TEST_MAIN(TestListingGridQml)
#include "tst_listing_grid_qml.moc"
