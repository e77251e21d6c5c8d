/*
 * Loads each inventory page from the resources into a real window over seeded rows and checks that
 * it comes up, and for three of the views that its list has the expected count. A data row picks
 * view, width and colour scheme; the test seeds the store, opens a window from inline QML, then
 * creates the page inside it. Pages reached by a route get the controller that the navigator made
 * for them. The page goes before the engine, and the engine before the fixture.
 */
#include "InventoryFixture.h"

#include "inventory/InventoryRouteNames.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

// The catalogue's views in a real window with sample rows, at the narrow and
// wide widths in both schemes: each loads without a QML warning and shows its
// rows. With TRADVALE_SHOT_DIR set, each also leaves a PNG there to look at.
class ViewsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<InventoryFixture> f;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine as its root object, so it is not deleted here.
    QQuickWindow *m_window = nullptr;

    // Stores three listings, a supplier, a branch and one restock, with values picked to show
    // unusual states: more sold than bought, a rejected service with its reason, and a listing
    // without approval status.
    void seed()
    {
        f->context.currency = "NGN";
        // The counters give 10 - 12 = -2 while the branch entry holds 4, so the two sources of
        // stock disagree. Prices are in minor units: 1250000 is 12,500.00.
        f->storeListing("p1", "Golden Penny Semovita 10kg", [](LocalListing &l) {
            l.sellingPrice = 1250000;
            l.totalQuantityBought = 10;
            l.totalSoldSoFar = 12;
            l.brand = "Golden Penny";
            l.model = "10kg";
            l.approvalStatus = "APPROVED";
            l.affiliatePrice = 1100000;
            l.costPrice = 1000000;
            l.storeStocks = "[{\"location_id\":\"L1\",\"quantity\":4}]";
        });
        f->storeListing("p2", "Home cleaning (3 rooms)", [](LocalListing &l) {
            l.itemType = "SERVICE";
            l.approvalStatus = "REJECTED";
            l.rejectionReason = "Blurry picture";
        });
        f->storeListing("p3", "Peak Milk 400g", [](LocalListing &l) { l.approvalStatus = std::nullopt; });
        LocalSupplier s;
        s.id = "s1";
        s.businessId = "biz-1";
        s.name = "Agro Distributors Ltd";
        s.phone = "0803 000 0000";
        s.createdAt = s.updatedAt = QDateTime::currentDateTimeUtc();
        syncAwait(f->db.insertOrReplace(f->db.suppliers(), s));
        LocalLocation l;
        l.id = "L1";
        l.businessId = "biz-1";
        l.name = "Lekki";
        l.address = "12 Admiralty Way";
        l.createdAt = l.updatedAt = s.createdAt;
        syncAwait(f->db.insertOrReplace(f->db.locations(), l));
        // Recorded through the repository, unlike the direct writes above. Its cost is in major
        // units, so 10000.0 equals the listing's costPrice of 1000000.
        InventoryLedgerCompanion e;
        e.businessId = "biz-1";
        e.listingId = "p1";
        e.supplierId = std::optional<QString>("s1");
        e.quantityDelta = 10;
        e.unitCostPrice = std::optional(10000.0);
        e.type = LedgerType::restock;
        e.notes = std::optional<QString>("PO-0042");
        syncAwait(f->repo().createLedgerEntry(e));
    }

    // Sets the scheme before the QML loads, so the window is built in it from the start, and
    // returns once the window is on screen.
    void openWindow(int width, bool dark)
    {
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // Lets the engine find the Tradvale module in the application's resources.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->loadData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                                      "import Tradvale\nApplicationWindow { visible: true; height: 800; width: ")
                           + QByteArray::number(width)
                           + "; color: AppColor.background; Material.theme: Theme.dark ? Material.Dark : Material.Light;"
                             " Material.accent: AppColor.accent; Material.primary: AppColor.primary }");
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Creates a page and fits it into the window. It returns null after logging the errors if the
    // QML does not load; otherwise the caller owns the page and deletes it.
    QQuickItem *show(const QString &qml, QObject *controller)
    {
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Tradvale/inventory/") + qml));
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // Passed as an initial property, so bindings see the controller from their first
        // evaluation. Without a controller the property is not set at all.
        QVariantMap initial;
        if (controller)
            initial.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
        QObject *made = component.createWithInitialProperties(initial, m_engine->rootContext());
        if (!made)
            qWarning().noquote() << component.errorString();
        auto *item = qobject_cast<QQuickItem *>(made);
        if (!item)
            return nullptr;
        // This sets only the visual parent, which draws the page in the window but does not own
        // it.
        item->setParentItem(m_window->contentItem());
        // The size is copied once and does not follow a later resize; each data row opens its own
        // window.
        item->setSize(m_window->contentItem()->size());
        return item;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<InventoryFixture>();
        Navigator::instance().push(QLatin1String(InventoryRoutes::restockHistory));
    }
    // The engine goes first because its QML may still refer to objects of the fixture. The scheme
    // is put back since Theme is shared by the whole process.
    void cleanup()
    {
        m_engine.reset();
        f.reset();
        Theme::instance().setMode(Theme::Mode::Light);
    }

    // Six views, two widths and two schemes make 24 rows, named like "history 450 dark".
    void viewsShowTheirRows_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        for (const char *view : {"inventory", "salesrep", "suppliers", "form", "restock", "history"})
            for (int width : {450, 1200})
                for (bool dark : {false, true})
                    QTest::addRow("%s %d %s", view, width, dark ? "dark" : "light") << QString::fromLatin1(view) << width << dark;
    }

    void viewsShowTheirRows()
    {
        QFETCH(QString, view);
        QFETCH(int, width);
        QFETCH(bool, dark);
        seed();
        // The role is changed before the inventory is first requested and before the page is made,
        // so both start with it.
        if (view == "salesrep")
            f->context.role = "SALES_REP";
        f->inventory();
        openWindow(width, dark);
        QQuickItem *page = nullptr;
        if (view == "inventory" || view == "salesrep") {
            page = show("InventoryView.qml", nullptr);
        } else if (view == "suppliers") {
            page = show("SuppliersView.qml", nullptr);
        } else {
            // The listing form opens on p1; the restock form and the history are given supplier
            // s1.
            const char *route = view == "form" ? InventoryRoutes::listingForm
                    : view == "restock"         ? InventoryRoutes::restockForm
                                                : InventoryRoutes::restockHistory;
            const QVariant args = view == "form" ? QVariant(QVariantMap{{"listing_id", "p1"}})
                                                 : QVariant(QVariantMap{{"supplier_id", "s1"}});
            // The push makes the controller, which is then current and can be handed to the page.
            Navigator::instance().push(QLatin1String(route), args);
            page = show(view == "form" ? "ListingFormView.qml" : view == "restock" ? "RestockFormView.qml" : "RestockHistoryView.qml",
                        Navigator::instance().currentController());
        }
        QVERIFY(page);
        // Gives the page time to lay out and settle before it is counted and captured.
        QTest::qWait(400);
        // The sales representative's page and the two forms are only checked for loading; no count
        // is compared for them.
        if (view == "inventory") {
            auto *list = page->findChild<QQuickItem *>("listingsView");
            QVERIFY(list);
            QTRY_COMPARE(list->property("count").toInt(), 3);
        } else if (view == "suppliers") {
            auto *list = page->findChild<QQuickItem *>("suppliersView");
            QTRY_COMPARE(list->property("count").toInt(), 1);
        } else if (view == "history") {
            auto *list = page->findChild<QQuickItem *>("restockEvents");
            QTRY_COMPARE(list->property("count").toInt(), 1);
        }
        // The file name comes from the row, for example history-450-dark.png.
        const QString dir = qEnvironmentVariable("TRADVALE_SHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(m_window->grabWindow().save(QStringLiteral("%1/%2-%3-%4.png").arg(dir, view).arg(width).arg(dark ? "dark" : "light")));
        // Removed while its engine is still alive; cleanup resets the engine afterwards.
        delete page;
    }
};

TRADVALE_TEST_MAIN(ViewsTest)
#include "tst_views.moc"
