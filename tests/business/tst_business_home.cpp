/*
 * Opens the business home page for different roles and backend replies and checks what its
 * controller offers: tabs, cards, quick actions, figures and the context it shares with other
 * pages. A test that needs the page creates a BusinessFixture, scripts the fake backend or fills
 * the database, and only then calls openHome(), because opening the page starts its requests. What
 * depends on a reply is awaited with the QTRY macros, the rest is compared at once. Fixture and
 * page work on process-wide singletons, so one fixture must be gone before the next is built,
 * which cleanup() sees to between tests and rows.
 */
#include "BusinessFixture.h"

#include "business/BusinessTabViews.h"
#include "storage/BusinessSettingsTable.h"
#include "ui/BusinessContext.h"
#include "ui/RouteTable.h"

// Lets a whole scripted reply be a column of a test table; QTest stores and fetches column values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Reduces a list of maps to one text, so a single comparison covers content, order and count. An
// entry without the key leaves an empty part, as in "a,,b", and an empty list gives an empty text.
QString joined(const QVariantList &list, const char *key)
{
    QStringList parts;
    for (const QVariant &entry : list)
        parts << entry.toMap().value(QLatin1String(key)).toString();
    return parts.join(QLatin1Char(','));
}

// Collects the capability getters that are true in a fixed order: sales, suppliers, inventory,
// pos. The expected texts in the role table must follow this order and not that of the tabs.
QString capabilitiesOf(const BusinessHomeController *c)
{
    QStringList held;
    if (c->canAccessSales())
        held << "sales";
    if (c->canAccessSuppliers())
        held << "suppliers";
    if (c->canAccessInventory())
        held << "inventory";
    if (c->canAccessPOS())
        held << "pos";
    return held.join(QLatin1Char(','));
}

// A complete set of dashboard figures, which tests alter by replacing or removing a key. Two
// values test number handling: 1520.5 must keep its fraction, while the count 12.9 must be read as
// 12.
QJsonObject figures()
{
    return {{"todays_sales", 1520.5},    {"inventory_count", 12.9},   {"pending_quotes", 3},
            {"active_orders", 4},        {"active_staff", 6},         {"business_currency", "NGN"},
            {"business_subdomain", "apex"}, {"todays_affiliate_earnings", 80}, {"total_affiliate_sales_count", 7},
            {"affiliate_listings_count", 9}, {"affiliate_code", "ADA7"}, {"staff_id", "st-1"}};
}

} // namespace

// Each test puts its fixture in the member f and not in a local variable, so that cleanup()
// decides when it is destroyed, also after a failed check has left the test early.
class TestBusinessHome : public QObject
{
    Q_OBJECT

    std::unique_ptr<BusinessFixture> f;

    BusinessHomeController *openAs(const QString &role)
    {
        f->signIn(QStringLiteral("biz-1"), role);
        return f->openHome();
    }

private Q_SLOTS:
    // QTest calls this after every test function and every data row, whether it passed or failed.
    void cleanup()
    {
        // Destroying the fixture resets the navigator and the services and waits for a running
        // sync pass. Without a fixture, as in the registry and initials tests, this does nothing.
        f.reset();
        // The tab registry is static and not part of the fixture, so a view added by one test
        // would otherwise still be found by the next.
        BusinessTabViews::clear();
    }

    void rolesDecideTabsCapabilitiesCardsAndActions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("capabilities");
        QTest::addColumn<QString>("wideCards");
        QTest::addColumn<QString>("narrowCards");
        QTest::addColumn<QString>("actions");
        // The full navigation in its display order. Other tests count on positions in it: "sales"
        // is expected at index 5 when an admin goes to it by key.
        const QString all = "dashboard,inbox,pos,inventory,suppliers,sales,salesrep,quotes,customers,campaigns,"
                            "orders,billing,settings";
        const QString allLabels = "Dashboard,Inbox,POS,Inventory,Suppliers,Sales,Sales Rep,Quotes,Customers,"
                                  "Ad Campaigns,Orders,Revenue,Settings";
        const QString adminCards = "Today's Sales,Active Orders,Inventory Items,Pending Quotes";
        // The admin's narrow layout has one card more than the wide one, "Active Staff" at the
        // end; the navigation test below takes that last card as its target.
        QTest::newRow("admin") << "ADMIN" << all << allLabels << "sales,suppliers,inventory,pos" << adminCards
                               << adminCards + ",Active Staff"
                               << "Open POS,Add Listing,Orders,View Quotes,Restock,Sales Report,Sales Rep,Settings";
        // Five tabs, so the valid indexes are 0 to 4, with "quotes" last. The tab selection test
        // relies on exactly this.
        QTest::newRow("cashier") << "CASHIER" << "dashboard,inbox,pos,orders,quotes"
                                 << "Dashboard,Inbox,POS,Orders,Quotes" << "pos"
                                 << "Today's Sales,Active Orders,Pending Quotes"
                                 << "Today's Sales,Active Orders,Pending Quotes" << "Open POS,Orders,View Quotes";
        QTest::newRow("inventory manager")
            << "INVENTORY_MANAGER" << "dashboard,inbox,pos,inventory,suppliers,customers,orders,quotes"
            << "Dashboard,Inbox,POS,Inventory,Suppliers,Customers,Orders,Quotes" << "suppliers,inventory,pos"
            << "Active Orders,Inventory Items,Pending Quotes" << "Active Orders,Inventory Items,Pending Quotes"
            << "Open POS,Add Listing,Orders,View Quotes,Restock";
        const QString repCards = "Today's Affiliate Earnings,Affiliate Sales,Affiliate Listings";
        // Key and label part ways for this role: the tab "inventory" is shown as "Listings". Code
        // must therefore go by the key and not by the label.
        QTest::newRow("sales rep") << "SALES_REP" << "dashboard,inventory,sales,billing"
                                   << "Dashboard,Listings,Sales,Revenue" << "sales,inventory" << repCards << repCards
                                   << "Affiliate Listings,Revenue & Commissions,Sales History";
        // The owner: the full navigation, no capability getter, but ADMIN's cards and tiles.
        QTest::newRow("merchant") << "merchant" << all << allLabels << "" << adminCards << adminCards + ",Active Staff"
                                  << "Open POS,Add Listing,Orders,View Quotes,Restock,Sales Report,Sales Rep,Settings";
        // Other roles outside the four: the full navigation, no capability at all.
        QTest::newRow("empty") << "" << all << allLabels << "" << "" << "" << "";
        // Role names are compared with their case: "admin" gets the full navigation but none of
        // ADMIN's capabilities, cards or actions.
        QTest::newRow("lower-case admin") << "admin" << all << allLabels << "" << "" << "" << "";
    }

    void rolesDecideTabsCapabilitiesCardsAndActions()
    {
        QFETCH(QString, role);
        QFETCH(QString, tabs);
        QFETCH(QString, labels);
        QFETCH(QString, capabilities);
        QFETCH(QString, wideCards);
        QFETCH(QString, narrowCards);
        QFETCH(QString, actions);
        // The role travels in the session token, so it has to be set before the page opens and
        // reads the session.
        f = std::make_unique<BusinessFixture>(role);
        BusinessHomeController *home = f->openHome();
        QVERIFY(home);
        QCOMPARE(home->userRole(), role);
        // Reads the role by property name, as QML does, so renaming or dropping the property fails
        // here even if the C++ getter stays.
        QCOMPARE(home->property("role").toString(), role);
        QCOMPARE(joined(home->visibleTabs(), "key"), tabs);
        QCOMPARE(joined(home->visibleTabs(), "label"), labels);
        QCOMPARE(capabilitiesOf(home), capabilities);
        QCOMPARE(joined(home->wideCards(), "title"), wideCards);
        QCOMPARE(joined(home->narrowCards(), "title"), narrowCards);
        QCOMPARE(joined(home->quickActions(), "label"), actions);
        // The label of a role outside the four is the role itself.
        if (!QStringList{"ADMIN", "CASHIER", "INVENTORY_MANAGER", "SALES_REP"}.contains(role))
            QCOMPARE(home->roleLabel(), role);
    }

    void tabSelectionIsClampedWhereUsedAndOnlyValidTapsWriteIt()
    {
        f = std::make_unique<BusinessFixture>(QStringLiteral("CASHIER"));
        BusinessHomeController *home = f->openHome();
        home->onTabTapped(4);
        QCOMPARE(home->selectedIndex(), 4);
        // The values just below and just past the cashier's range of 0 to 4, and one far outside.
        // The selection must stay at 4 and not jump to the nearest valid tab.
        for (int ignored : {-1, 5, 99}) {
            home->onTabTapped(ignored);
            QCOMPARE(home->selectedIndex(), 4);
        }
        home->navigateToTabKey(QStringLiteral("sales")); // not a cashier's tab
        QCOMPARE(home->selectedIndex(), 4);
        QCOMPARE(home->currentTabKey(), QStringLiteral("quotes"));

        // Clamping itself does move to the nearest tab: 7 of 5 tabs gives 4, -3 gives 0. With no
        // tabs at all the result is 0 and not -1.
        QCOMPARE(BusinessHomeController::clampIndex(7, 5), 4);
        QCOMPARE(BusinessHomeController::clampIndex(-3, 5), 0);
        QCOMPARE(BusinessHomeController::clampIndex(3, 0), 0);

        // Must come before the next line. Assigning directly would build the new fixture first and
        // destroy the old one after it, and the old destructor would then reset the navigator and
        // the services the new one had just registered.
        f.reset();
        f = std::make_unique<BusinessFixture>(QStringLiteral("ADMIN"));
        home = f->openHome();
        home->navigateToTabKey(QStringLiteral("sales"));
        QCOMPARE(home->selectedIndex(), 5);
        // A card's target: "Active Staff" opens the sales-rep tab; "Add Listing" the inventory.
        home->navigateToTabKey(home->narrowCards().last().toMap().value("target").toString());
        QCOMPARE(home->currentTabKey(), QStringLiteral("salesrep"));
        // Index 1 is "Add Listing" in the admin's actions; reordering the quick actions breaks
        // this line as well as the role table.
        home->navigateToTabKey(home->quickActions().at(1).toMap().value("target").toString());
        QCOMPARE(home->currentTabKey(), QStringLiteral("inventory"));
    }

    void tabViewsComeFromTheRegistry()
    {
        const QUrl suppliers(QStringLiteral("qrc:/Tradvale/inventory/SuppliersView.qml"));
        // A registered view is what viewFor() returns for its key. The checks below cover the
        // rest: the dashboard has a page of its own, a known tab without a view gets the
        // placeholder, and an unknown key gives an empty URL.
        BusinessTabViews::add(QStringLiteral("suppliers"), suppliers);
        QCOMPARE(BusinessHomeController::viewFor("suppliers"), suppliers);
        QCOMPARE(BusinessHomeController::viewFor("dashboard"), modulePage("business/DashboardTab.qml"));
        QCOMPARE(BusinessHomeController::viewFor("orders"), modulePage("business/BusinessTabPlaceholder.qml"));
        QVERIFY(BusinessHomeController::viewFor("nonsense").isEmpty());
    }

    void initialsAndBannerText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("blanks") << "   " << "?";
        QTest::newRow("one word") << "ada" << "A";
        // Splitting at every single space would leave empty words here; they have to be skipped to
        // arrive at "AL".
        QTest::newRow("blanks around and two between") << " ada  lovelace " << "AL";
        // Takes the first and the last word, so "mary ann smith" gives "MS" and not "MA".
        QTest::newRow("three words") << "mary ann smith" << "MS";
    }

    void initialsAndBannerText()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(BusinessHomeController::_initials(name), initials);
        QCOMPARE(BusinessHomeController::bannerText(0.42), QStringLiteral("Syncing business data... 42%"));
        // The percentage is cut off and not rounded: 0.999 is 99.9 percent and shows as 99%, so
        // 100% does not appear before the work is complete.
        QCOMPARE(BusinessHomeController::bannerText(0.999), QStringLiteral("Syncing business data... 99%"));
        QCOMPARE(BusinessHomeController::bannerText(1.0), QStringLiteral("Syncing business data... 100%"));
    }

    void initReadsTheSessionAndRegistersTheContext()
    {
        f = std::make_unique<BusinessFixture>(QStringLiteral("SALES_REP"));
        // Has to be set before openHome(), since the page asks for its figures as it opens.
        f->backend.on("GET", "/business-orders/dashboard-stats", BusinessFixture::ok({{"data", figures()}}));
        BusinessHomeController *home = f->openHome();
        QCOMPARE(home->businessName(), QStringLiteral("Apex"));
        QCOMPARE(home->userName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(home->greetingName(), QStringLiteral("Ada"));
        QCOMPARE(home->initials(), QStringLiteral("AL"));
        // The names above come from the token and are there at once; the affiliate code comes with
        // the backend's reply and has to be awaited. Currency, subdomain and staff id are in the
        // same reply, so the context checks below do not wait again.
        QTRY_COMPARE(home->affiliateCode(), QStringLiteral("ADA7"));
        auto *context = Services::find<BusinessContext>();
        QVERIFY(context);
        QCOMPARE(context->userRole(), QStringLiteral("SALES_REP"));
        QCOMPARE(context->businessCurrency(), QStringLiteral("NGN"));
        QCOMPARE(context->businessSubdomain(), QStringLiteral("apex"));
        QCOMPARE(context->staffId(), QStringLiteral("st-1"));
        // The memberships, the figures and a forced pull all started.
        QTRY_COMPARE(f->backend.count("GET", "/business/memberships"), 1);
        // Asking for categories is the visible sign of the pull. How often it is asked is left
        // open, unlike the memberships, which are requested once.
        QTRY_VERIFY(f->backend.count("GET", "/categories") >= 1);

        // The context goes with the page.
        Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
        QVERIFY(!Services::find<BusinessContext>());
    }

    void dashboardFiguresAreReadInOrder_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("expected"); // sales,inventory,quotes,orders,staff,currency,subdomain,code
        QJsonObject wrongCurrency = figures();
        // A number where text is expected. The reading stops there, so subdomain and affiliate
        // code stay empty although the reply holds both.
        wrongCurrency.insert("business_currency", 566);
        QJsonObject noCurrency = figures();
        noCurrency.remove("business_currency");
        // What the page shows before any figures arrive: zeros, "USD" and empty texts. Replies
        // that give no usable data must leave exactly this in place.
        const QString before = "0,0,0,0,0,USD,,";
        QTest::newRow("all figures") << BusinessFixture::ok({{"data", figures()}}) << "1520.5,12,3,4,6,NGN,apex,ADA7";
        QTest::newRow("numeric currency stops after active staff")
            << BusinessFixture::ok({{"data", wrongCurrency}}) << "1520.5,12,3,4,6,USD,,";
        // A missing currency, unlike one of the wrong type, does not stop the reading: "USD" stays
        // and the fields after it are still taken.
        QTest::newRow("missing currency falls back") << BusinessFixture::ok({{"data", noCurrency}})
                                                     << "1520.5,12,3,4,6,USD,apex,ADA7";
        QTest::newRow("data null") << BusinessFixture::ok({{"data", QJsonValue::Null}}) << before;
        QTest::newRow("data a list") << BusinessFixture::ok({{"data", QJsonArray{1}}}) << before;
        QTest::newRow("refused") << BusinessFixture::refused("No business") << before;
        QTest::newRow("undecodable") << FakeReply::raw("<html>") << before;
    }

    void dashboardFiguresAreReadInOrder()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, expected);
        f = std::make_unique<BusinessFixture>(QStringLiteral("ADMIN"));
        f->backend.on("GET", "/business-orders/dashboard-stats", reply);
        BusinessHomeController *home = f->openHome();
        QTRY_COMPARE(f->backend.count("GET", "/business-orders/dashboard-stats"), 1);
        // Joins the figures in the order named at the "expected" column; the two have to be
        // changed together.
        const auto read = [home] {
            return QStringList{QString::number(home->todaysSales()),     QString::number(home->inventoryCount()),
                               QString::number(home->pendingQuotes()),   QString::number(home->activeOrders()),
                               QString::number(home->activeStaff()),     home->businessCurrency(),
                               home->businessSubdomain(),                home->affiliateCode()}
                .join(QLatin1Char(','));
        };
        // For the rows that expect the untouched state this passes at once, possibly before the
        // reply is handled. The wait and second comparison after it are what catch a late change.
        QTRY_COMPARE(read(), expected);
        // The figures never change once the reply was applied.
        QTest::qWait(50);
        QCOMPARE(read(), expected);
    }

    void currencyComesFromTheSettingsRowUntilTheFiguresSayOtherwise()
    {
        f = std::make_unique<BusinessFixture>(QStringLiteral("ADMIN"));
        BusinessSettingsCompanion settings;
        // Must be the business id the fixture signs in with, "biz-1", or the row belongs to
        // another business and its currency is not used.
        settings.id = QStringLiteral("biz-1");
        settings.name = QStringLiteral("Apex");
        settings.subdomain = QStringLiteral("apex");
        settings.defaultCurrency = std::optional<QString>(QStringLiteral("GHS"));
        // Stored before the page opens, so the row is already there when the page looks for its
        // currency.
        syncAwait(f->db.insert(f->db.businessSettings(), settings));
        QJsonObject noCurrency = figures();
        noCurrency.remove("business_currency");
        f->backend.on("GET", "/business-orders/dashboard-stats", BusinessFixture::ok({{"data", noCurrency}}));
        BusinessHomeController *home = f->openHome();
        QTRY_COMPARE(home->businessSubdomain(), QStringLiteral("apex"));
        // The reply has no currency, so "GHS" from the row must hold even after the figures were
        // applied, and not give way to the "USD" seen without a row.
        QTRY_COMPARE(home->businessCurrency(), QStringLiteral("GHS"));
        // The first card is "Today's Sales": 1520.5 is shown with a thousands separator and two
        // decimals. Only that part is checked, so how the currency is written does not matter
        // here.
        QVERIFY(home->wideCards().first().toMap().value("value").toString().contains(QStringLiteral("1,520.50")));
    }
};

TRADVALE_TEST_MAIN(TestBusinessHome)
#include "tst_business_home.moc"
