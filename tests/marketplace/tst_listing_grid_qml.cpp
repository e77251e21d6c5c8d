#include "TestSupport.h"

#include "marketplace/MarketplaceHomeController.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// The listing grid in a real window: an appended page creates delegates for
// its own rows only, and the cards of earlier rows stay where they were.
class TestListingGridQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<ListingListModel> m_model;
    QQuickWindow *m_window = nullptr;

    static QVariantList page(const QString &prefix, int count)
    {
        QVariantList rows;
        for (int i = 0; i < count; ++i)
            rows.append(QVariantMap{{"id", prefix + QString::number(i)}, {"name", prefix + QString::number(i)},
                                    {"base_price", 1000 + i}, {"business_currency", "USD"}});
        return rows;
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
                    anchors.fill: parent
                    contentHeight: grid.height
                    ListingGrid {
                        id: grid
                        objectName: "grid"
                        width: parent.width
                        height: implicitHeight
                        model: listingModel
                        mode: "staggered"
                        gridColumns: 3
                        viewTop: flick.contentY
                        viewBottom: flick.contentY + flick.height
                    }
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
        m_model.reset();
        m_window = nullptr;
    }

    void appendedPageCreatesOnlyItsDelegates()
    {
        auto *grid = m_window->findChild<QQuickItem *>(QStringLiteral("grid"));
        QVERIFY(grid);
        m_model->replacePage(page("a", 200));
        QTRY_COMPARE(grid->property("createdCount").toInt(), 200);
        QList<QQuickItem *> cards;
        QList<QPointF> places;
        for (QQuickItem *child : grid->childItems()) {
            if (child->inherits("ListingCardWidget_QMLTYPE_0") || child->property("listing").isValid()) {
                cards << child;
                places << child->position();
            }
        }
        QCOMPARE(cards.size(), 200);
        m_model->appendPage(page("b", 14));
        QTRY_COMPARE(grid->property("createdCount").toInt(), 214);
        for (int i = 0; i < cards.size(); ++i)
            QCOMPARE(cards.at(i)->position(), places.at(i));
        // Cards far below the view are not drawn.
        QVERIFY(!cards.last()->isVisible());
        QVERIFY(cards.first()->isVisible());
    }
};

TRADVALE_TEST_MAIN(TestListingGridQml)
#include "tst_listing_grid_qml.moc"
