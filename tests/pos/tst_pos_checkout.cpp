/*
 * Drives the counter controller through whole sales against a local database, a fake backend and
 * fake printing, then reads back the stored orders, the sync queue and the notices. Most tests
 * fill the cart, await validateCheckoutAsync and compare what was written or refused; two build a
 * PosSale by hand and give it straight to PosCheckoutService::store. Write failures are injected
 * as SQLite triggers over a second, raw connection to the same file, so the file has to be opened
 * by the app's database first. Amounts are whole minor units, so 10000 is 100.00, while text typed
 * as a price is in major units.
 */
#include "PosFixture.h"

#include "../storage/RawDatabaseFile.h"

#include "core/Money.h"
#include "platform/PrinterSettingsService.h"
#include "pos/PosCheckoutService.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

#include <memory>

// The counter checkout: the rows it stores with their queue row, the cost
// check, the order number, and what happens when a step fails.
class TestPosCheckout : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosFixture> f;

    // With a default printer saved, the receipt is printed directly and the checkout runs to its
    // end by itself. Without one the checkout stops at the save offer until answerSaveOffer is
    // called, which the tests about a waiting sale rely on.
    void usePrinter()
    {
        PrinterSettingsService::saveDefaultPrinter({QStringLiteral("Counter"),
                                                    QStringLiteral("ipp://localhost/printers/Counter"), false});
    }

    // Reads the whole table in no stated order. The first query also opens the database file, so
    // some tests call this only for that effect before they attach a RawDatabaseFile.
    QList<LocalOrder> orders() { return syncAwait(f->db.get(f->db.orders().select())); }

    // A sale with everything a sub-order can carry: customer, branch,
    // voucher, affiliate code, VAT and a custom price.
    void prepareFullSale()
    {
        // With a limit of 50 the voucher may pay at most half the taxed sale: 107.57 of 215.14.
        // The balance of 50.00 is smaller, so here the balance decides the discount.
        f->settings.setVat(7.5);
        f->settings.setLimit("50");
        LocalLocation branch;
        branch.id = QStringLiteral("lekki");
        branch.businessId = QStringLiteral("biz-1");
        branch.name = QStringLiteral("Lekki");
        branch.address = QStringLiteral("1 Admiralty Way");
        branch.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
        branch.updatedAt = branch.createdAt;
        // The branch must be in the table before loadLocations reads it. No call here selects it,
        // yet the sale carries it, so loading the only branch also makes it the chosen one.
        syncAwait(f->db.insertOrReplace(f->db.locations(), branch));
        f->run(f->pos.loadLocations());

        // The same listing added twice becomes one line with quantity 2, so this cart has two
        // lines, not three.
        f->pos.addToCart(f->listing("a", 10000));
        f->pos.addToCart(f->listing("a", 10000));
        f->pos.addToCart(f->listing("b", 500, std::nullopt, std::nullopt, QStringLiteral("SERVICE")));
        // The spaces are deliberate: the stored sub-order has to hold the trimmed code while the
        // controller keeps the text as it was typed.
        f->pos.setAffiliateCode(QStringLiteral("  REP-1 "));
        // Replaces the listed 500. 0.125 is exact in binary and lies halfway between 12 and 13
        // minor units, so it pins rounding half up to 13.
        f->pos.updateCustomPrice(QStringLiteral("b"), Money::fromMajor(0.125));
        // The voucher code and its balance belong to the customer, so the customer is chosen
        // before the voucher is validated.
        f->pos.selectCustomer(f->customer("c1", QStringLiteral("VC-1"), 5000));
        f->pos.setVoucherText(QStringLiteral("VC-1"));
        f->pos.validateVoucher(QStringLiteral("VC-1"));
        // Drops what the preparation reported, so that a test can compare the complete list of
        // notices left by the checkout.
        f->notices.clear();
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no cart, setting, stored
    // row or notice carries over from one case to the next.
    void init() { f = std::make_unique<PosFixture>(); }
    void cleanup() { f.reset(); }

    // Follows one sale carrying every optional field from the figures on screen to the order, its
    // sub-order, its lines, the queue row, the receipt and the reset counter.
    void storesTheGoldenRows()
    {
        usePrinter();
        prepareFullSale();
        // 200.00 + 0.13, VAT 7.5 % of 20013 = 1500.975 -> 1501, discount
        // min(50.00, 50 % of 215.14) = 50.00.
        QCOMPARE(f->pos.figures().subtotal.minor(), 20013);
        QCOMPARE(f->pos.figures().vat.minor(), 1501);
        QCOMPARE(f->pos.figures().discount.minor(), 5000);

        QVERIFY(f->run(f->pos.validateCheckoutAsync()));

        const QList<LocalOrder> stored = orders();
        QCOMPARE(stored.size(), 1);
        const LocalOrder order = stored.constFirst();
        QCOMPARE(order.userId, std::optional<QString>(QString()));
        // The prefix, eight date digits and six upper-case hex digits; walkInOrderNumber builds
        // this from a time and a UUID.
        QVERIFY2(QRegularExpression(QStringLiteral("^TV-\\d{8}-[0-9A-F]{6}$")).match(order.orderNum).hasMatch(),
                 qPrintable(order.orderNum));
        // 20013 + 1501 - 5000 = 16514, so the order holds what the customer pays, after VAT and
        // discount.
        QCOMPARE(order.totalAmount, 20013 + 1501 - 5000);
        QCOMPARE(order.status, QStringLiteral("COMPLETED"));
        QCOMPARE(order.paymentMethod, std::optional<QString>(QStringLiteral("CASH")));
        QCOMPARE(order.paymentStatus, std::optional<QString>(QStringLiteral("PAID")));
        QCOMPARE(order.checkoutCurrency, std::optional<QString>(QStringLiteral("NGN")));

        // The whole cart goes into a single sub-order, numbered after its order with the suffix
        // -S1.
        const QList<LocalSubOrder> subs = syncAwait(f->db.get(f->db.subOrders().ofOrder(order.id)));
        QCOMPARE(subs.size(), 1);
        const LocalSubOrder sub = subs.constFirst();
        QCOMPARE(sub.businessId, QStringLiteral("biz-1"));
        QCOMPARE(sub.orderNum, order.orderNum + QStringLiteral("-S1"));
        // Despite its name this column takes the final 16514, not the 20013 the lines add up to.
        QCOMPARE(sub.subtotal, order.totalAmount);
        QCOMPARE(sub.pricingMode, std::optional<QString>(QStringLiteral("selling")));
        QCOMPARE(sub.businessCustomerId, std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(sub.locationId, std::optional<QString>(QStringLiteral("lekki")));
        QCOMPARE(sub.appliedVoucher, std::optional<QString>(QStringLiteral("VC-1")));
        QCOMPARE(sub.affiliateCode, std::optional<QString>(QStringLiteral("REP-1")));
        // One timestamp serves the order, the sub-order and the lines; reading the clock for each
        // row could make them differ.
        QCOMPARE(sub.createdAt, order.createdAt);

        const QList<LocalOrderItem> items = syncAwait(f->db.get(f->db.orderItems().ofOrder(order.id)));
        QCOMPARE(items.size(), 2);
        // Lines are read back in cart order, and price is the price of one unit: 10000 with
        // quantity 2, not 20000.
        QCOMPARE(items.at(0).listingId, QStringLiteral("a"));
        QCOMPARE(items.at(0).price, 10000);
        QCOMPARE(items.at(0).quantity, 2);
        QCOMPARE(items.at(1).name, QStringLiteral("Item b"));
        // The custom price after rounding, not the listed 500.
        QCOMPARE(items.at(1).price, 13);
        for (const LocalOrderItem &item : items) {
            QCOMPARE(item.subOrderId, sub.id);
            QCOMPARE(item.businessId, QStringLiteral("biz-1"));
            QCOMPARE(item.createdAt, order.createdAt);
        }

        // The sale is queued once, under the order's id. The sub-order and the lines get no queue
        // rows of their own, so the backend receives the sale as one unit.
        const auto queue = f->queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.constFirst().targetTable, QStringLiteral("marketplace_checkout"));
        QCOMPARE(queue.constFirst().action, QStringLiteral("INSERT"));
        QCOMPARE(queue.constFirst().recordId, order.id);

        // Exactly one receipt, sent to the address usePrinter saved.
        QCOMPARE(f->platform.printing.printed.size(), 1);
        QCOMPARE(f->platform.printing.printed.constFirst().first, QStringLiteral("ipp://localhost/printers/Counter"));
        QCOMPARE(f->notices, QStringList{"Checkout Successful / Transaction completed and saved locally."});

        // The next sale starts with an empty cart, no customer and no
        // voucher; the branch and the affiliate code stay.
        QVERIFY(f->pos.cart().isEmpty());
        QVERIFY(f->pos.appliedVoucherCode().isEmpty());
        QVERIFY(f->pos.voucherText().isEmpty());
        QCOMPARE(f->pos.figures().discount.minor(), 0);
        QVERIFY(!f->pos.hasCustomer());
        QCOMPARE(f->pos.selectedBranchId(), QStringLiteral("lekki"));
        QCOMPARE(f->pos.affiliateCode(), QStringLiteral("  REP-1 "));
    }

    // A device that never stored this business's settings would tax and
    // discount on guesses the backend refuses: the counter refuses the sale,
    // keeps the cart and says why, until the settings are stored.
    void refusesSalesUntilTheSettingsWereStored()
    {
        usePrinter();
        // Puts the fixture in the state of a device that has not loaded the business's settings.
        f->forgetSettings();
        const QString why = QStringLiteral("Connect once to load this business's settings");
        QCOMPARE(f->pos.settingsMessage(), why);
        f->pos.addToCart(f->listing("a", 10000));
        f->pos.selectCustomer(f->customer("c1", QStringLiteral("VC-1"), 5000));
        f->notices.clear();
        f->pos.validateVoucher(QStringLiteral("VC-1"));
        QVERIFY(!f->run(f->pos.validateCheckoutAsync()));
        // The first notice comes from the voucher attempt and the second from the checkout. Both
        // give the reason that settingsMessage shows, and the list must match in order and length.
        QCOMPARE(f->notices, QStringList({"Error / " + why, "Checkout Blocked / " + why}));
        QVERIFY(orders().isEmpty());
        QVERIFY(f->queue().isEmpty());
        QCOMPARE(f->pos.cartCount(), 1);

        // Storing a setting lifts the block at once, and the kept cart sells without being filled
        // again. The voucher was refused earlier, so nothing is taken off: 10000 + 7.5 % = 10750.
        f->settings.setVat(7.5);
        QVERIFY(f->pos.settingsMessage().isEmpty());
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(orders().constFirst().totalAmount, 10750);
    }

    // The switch is tested on both sides of validation: it stops a voucher from being applied, and
    // it stops one already applied from paying.
    void aVoucherIsRefusedWhileVouchersAreOff()
    {
        f->settings.setVouchers(false);
        f->pos.addToCart(f->listing("a", 10000));
        f->pos.selectCustomer(f->customer("c1", QStringLiteral("VC-1"), 5000));
        f->pos.setVoucherText(QStringLiteral("VC-1"));
        f->notices.clear();
        f->pos.validateVoucher(QStringLiteral("VC-1"));
        QCOMPARE(f->notices, QStringList{"Error / Vouchers are switched off for this business."});
        QVERIFY(f->pos.appliedVoucherCode().isEmpty());
        QCOMPARE(f->pos.figures().discount.minor(), 0);
        // Switched off after it was applied, it pays nothing either.
        f->settings.setVouchers(true);
        // The refused attempt left nothing applied, so the voucher has to be validated again once
        // vouchers are on. It then pays its full 50.00 towards the 100.00 line.
        f->pos.validateVoucher(QStringLiteral("VC-1"));
        QCOMPARE(f->pos.figures().discount.minor(), 5000);
        // The voucher is not removed here; the figures follow the setting by themselves, so a
        // later read already shows no discount.
        f->settings.setVouchers(false);
        QCOMPARE(f->pos.figures().discount.minor(), 0);
    }

    // The balance a sale spends is written with the sale, so the next sale
    // gets at most what is left, even offline.
    void aVoucherPaysOnlyItsRemainderOnTheNextSale()
    {
        usePrinter();
        const LocalBusinessCustomer halima = f->customer("c1", QStringLiteral("VC-1"), 5000);
        // The customer has to be in the table as well as in the controller, because the remainder
        // is written to her stored row.
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), halima));
        // 30.00 a sale, VAT 0, no cap: 30.00 of the 50.00, then the 20.00 left.
        // Each sale starts clean, so the customer is chosen for each, as the
        // store holds her.
        for (const qint64 discount : {3000, 2000}) {
            // She is read afresh in each round. Reusing the copy made above would offer 5000 again
            // in the second sale instead of the 2000 that are left.
            const auto &customers = f->db.businessCustomers();
            f->pos.selectCustomer(*syncAwait(
                    f->db.getFirst(customers.select().where(customers.id == QStringLiteral("c1")))));
            f->pos.addToCart(f->listing("a", 3000));
            f->pos.setVoucherText(QStringLiteral("VC-1"));
            f->pos.validateVoucher(QStringLiteral("VC-1"));
            QCOMPARE(f->pos.figures().discount.minor(), discount);
            QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        }
        QList<qint64> totals;
        for (const LocalOrder &order : orders())
            totals << order.totalAmount;
        // The query promises no order, so the totals are sorted: the first sale is paid in full,
        // 3000 - 3000 = 0, and the second leaves 3000 - 2000 = 1000.
        std::sort(totals.begin(), totals.end());
        QCOMPARE(totals, (QList<qint64>{0, 1000}));
        const auto stored = syncAwait(f->db.getFirst(f->db.businessCustomers().select().where(
                f->db.businessCustomers().id == QStringLiteral("c1"))));
        // 5000 - 3000 - 2000 = 0, written by the two sales alone; nothing was pushed or pulled in
        // between.
        QCOMPARE(stored->voucherBalance, 0);
        // The sale ended with no customer chosen; chosen again, she has
        // nothing left.
        QVERIFY(!f->pos.selectedCustomer());
        f->pos.selectCustomer(*stored);

        f->pos.addToCart(f->listing("a", 3000));
        // A spent voucher is already stopped at validation, before a third sale is tried.
        f->notices.clear();
        f->pos.setVoucherText(QStringLiteral("VC-1"));
        f->pos.validateVoucher(QStringLiteral("VC-1"));
        QCOMPARE(f->notices, QStringList{"Error / Voucher balance is zero."});
    }

    // A voucher chosen before an earlier sale spent part of it pays from the
    // balance as stored when the sale is made.
    void theDiscountIsWorkedOutOnTheStoredBalance()
    {
        usePrinter();
        const LocalBusinessCustomer halima = f->customer("c1", QStringLiteral("VC-1"), 5000);
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), halima));
        // The controller now holds a customer with a balance of 5000, which the update below makes
        // stale on purpose.
        f->pos.selectCustomer(halima);
        f->pos.addToCart(f->listing("a", 3000));
        f->pos.setVoucherText(QStringLiteral("VC-1"));
        f->pos.validateVoucher(QStringLiteral("VC-1"));
        QCOMPARE(f->pos.figures().discount.minor(), 3000);
        // Changes the stored row without telling the controller, as an earlier sale or a pull
        // might.
        BusinessCustomersCompanion spent;
        spent.voucherBalance = 1200;
        syncAwait(f->db.update(f->db.businessCustomers(), spent, f->db.businessCustomers().id == QStringLiteral("c1")));
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        // The figures promised 3000 off, but only the stored 1200 can be spent: 3000 - 1200 =
        // 1800. Charging the promised figure would spend money the voucher no longer has.
        QCOMPARE(orders().constFirst().totalAmount, 1800);
    }

    // A sale keeps the VAT rate it was taxed at: a rate changed before the
    // push does not make its total wrong at the backend.
    void aSaleIsSentWithTheRateItWasTaxedAt()
    {
        usePrinter();
        f->settings.setVat(7.5);
        f->pos.addToCart(f->listing("a", 10000));
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        // The rate is written into the queued payload at checkout. QList::value gives a default
        // item when the queue is empty, so a missing row fails the comparison instead of crashing.
        QCOMPARE(f->payloadOf(f->queue().value(0)).value("vat_percentage").toDouble(), 7.5);
        // Had the push read the current setting, it would send 10 beside a total of 10750, while
        // 10 % would make 11000.
        f->settings.setVat(10);
        f->backend.on("POST", "/marketplace/checkout", SyncFixture::ok());
        QVERIFY(f->push());
        const QJsonObject body = QJsonDocument::fromJson(
                f->backend.requests("POST", "/marketplace/checkout").value(0).body).object();
        QCOMPARE(body.value("total_amount").toInteger(), 10750);
        QCOMPARE(body.value("vat_percentage").toDouble(), 7.5);
        // A row leaves the queue after the backend has accepted it.
        QVERIFY(f->queue().isEmpty());
    }

    // The opposite of the full sale: what was not chosen is stored as null, not as empty text.
    void withoutExtrasTheColumnsAreEmpty()
    {
        usePrinter();
        f->pos.addToCart(f->listing("a", 50));
        // Blank text is trimmed to nothing and must count as no code at all.
        f->pos.setAffiliateCode(QStringLiteral("   "));
        f->settings.setVat(15);
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        const LocalOrder order = orders().constFirst();
        // 0.50 at 15 % is 0.58, not 0.57.
        QCOMPARE(order.totalAmount, 58);
        const LocalSubOrder sub = syncAwait(f->db.get(f->db.subOrders().ofOrder(order.id))).constFirst();
        QCOMPARE(sub.businessCustomerId, std::nullopt);
        QCOMPARE(sub.locationId, std::nullopt);
        QCOMPARE(sub.appliedVoucher, std::nullopt);
        QCOMPARE(sub.affiliateCode, std::nullopt);
    }

    // Both rows use the same cart and differ only in the currency sign, so the expected texts also
    // pin how amounts are written in the notice.
    void costCheck_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("notice");
        QTest::newRow("naira") << "NGN"
                               << "Checkout Blocked / Selling price cannot be below cost price for: \n"
                                  "Item a (Price: ₦1000.00, Cost: ₦1000.01)\nItem c (Price: ₦0.00, Cost: ₦0.01)";
        QTest::newRow("dollars") << "USD"
                                 << "Checkout Blocked / Selling price cannot be below cost price for: \n"
                                    "Item a (Price: $1000.00, Cost: $1000.01)\nItem c (Price: $0.00, Cost: $0.01)";
    }
    // Each of the five lines stands for one case of the cost rule. The notice has to name both
    // offenders at once, in cart order, and the refusal comes before anything is stored or
    // printed, so no printer is set up.
    void costCheck()
    {
        QFETCH(QString, currency);
        QFETCH(QString, notice);
        f->settings.setCurrency(currency);
        // One minor unit below cost, 100000 against 100001, is enough to be refused.
        f->pos.addToCart(f->listing("a", 100000, std::nullopt, 100001.0));
        // A price equal to its cost passes; the comparison is strict.
        f->pos.addToCart(f->listing("equal", 500, std::nullopt, 500.0));
        // Sold far below its cost, yet not named in the notice: services are exempt.
        f->pos.addToCart(f->listing("service", 100, std::nullopt, 900.0, QStringLiteral("SERVICE")));
        // Without a stored cost there is nothing to compare with, so the line passes.
        f->pos.addToCart(f->listing("nocost", 100));
        // A cost of 0.6 rounds to 1 minor unit, so even a price of zero is below it and the notice
        // shows 0.01. Rounding down would let this line through.
        f->pos.addToCart(f->listing("c", 0, std::nullopt, 0.6));
        f->notices.clear();
        QVERIFY(!f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(f->notices, QStringList{notice});
        QVERIFY(orders().isEmpty());
        QVERIFY(f->queue().isEmpty());
        QCOMPARE(f->pos.cart().size(), 5);
    }

    // The cost is held to as shown: a stored cost with a fraction of a minor
    // unit (999.4) shows as 9.99, and a line sold at 9.99 is at its cost,
    // neither flagged nor refused.
    void aPriceAtTheShownCostIsNotBelowIt()
    {
        usePrinter();
        // 999.4 rounds to 999, equal to the price. Comparing the raw numbers would refuse 9.99
        // against a cost that is also shown as 9.99.
        f->pos.addToCart(f->listing("a", 999, std::nullopt, 999.4));
        // The warning on the cart line and the check at checkout must agree, so both are tested on
        // the same line.
        QCOMPARE(f->pos.cartModel()->at(0).value("below_cost_text").toString(), QString());
        f->notices.clear();
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(orders().size(), 1);
    }

    // A line whose price was edited below its cost (rice bought at 350.00,
    // typed in at 100) is refused at checkout just like a listed price.
    void anEditedPriceBelowCostIsRefused()
    {
        usePrinter();
        // Listed at 1200.00 with a cost of 350.00, so only the edited price can cause the refusal.
        LocalListing rice = f->listing("rice", 120000, std::nullopt, 35000.0);
        rice.name = QStringLiteral("Local Rice");
        f->pos.addToCart(rice);
        // The edit itself is accepted although it is below cost; the rule is enforced at checkout.
        // The text is in major units, so 100 becomes 10000.
        QVERIFY(f->pos.applyEditedPrice(QStringLiteral("rice"), QStringLiteral("100")));
        f->notices.clear();
        QVERIFY(!f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(f->notices, QStringList{"Checkout Blocked / Selling price cannot be below cost price for: \n"
                                         "Local Rice (Price: ₦100.00, Cost: ₦350.00)"});
        QVERIFY(orders().isEmpty());
        QVERIFY(f->queue().isEmpty());
        // Set back at or above its cost, the same line goes through.
        QVERIFY(f->pos.applyEditedPrice(QStringLiteral("rice"), QStringLiteral("350")));
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(orders().size(), 1);
    }

    // VAT can take a sale whose lines are each within bounds past what a
    // sale can hold: the sale is refused with the reason, never stored.
    void aSaleTooLargeWithItsVatIsRefused()
    {
        usePrinter();
        // At 100 % VAT doubles the sale: 9,000,000,000,000 fits under the limit of
        // 10,000,000,000,000, but 18,000,000,000,000 does not.
        f->settings.setVat(100);
        f->pos.addToCart(f->listing("a", 1000));
        // The edit has to succeed, which shows that the line alone is within bounds and that the
        // total with VAT is what gets refused.
        QVERIFY(f->pos.applyEditedPrice(QStringLiteral("a"), QStringLiteral("9000000000000")));
        f->notices.clear();
        QVERIFY(!f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(f->notices, QStringList{"Checkout Blocked / A line or a sale cannot come to more than "
                                         "₦10,000,000,000,000.00."});
        QVERIFY(orders().isEmpty());
        QVERIFY(f->queue().isEmpty());
        QCOMPARE(f->pos.cartCount(), 1);
    }

    // The barcode look-up has its index on every open, new file or old, and
    // the schema version stays where it was.
    void theBarcodeIndexIsThere()
    {
        orders(); // opens the file
        // A second connection to the same file, for reading the schema and changing it without
        // going through AppDatabase.
        RawDatabaseFile raw(f->db.filePath());
        QCOMPARE(raw.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                           "'idx_listings_business_barcode'"))
                         .toString(),
                 QStringLiteral("CREATE INDEX idx_listings_business_barcode ON listings (business_id, barcode)"));
        QCOMPARE(raw.userVersion(), 16);
        // Makes the file look like one written before the index existed. Its version already
        // matches, so no upgrade step would add the index; opening has to create it whenever it is
        // absent.
        raw.exec(QStringLiteral("DROP INDEX idx_listings_business_barcode"));
        f->db.close();
        AppDatabase reopened(f->db.filePath());
        // Constructing the database is not enough: the file is opened by the first query.
        syncAwait(reopened.get(reopened.orders().select()));
        QVERIFY(raw.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'idx_listings_business_barcode'"))
                        .isValid());
    }

    void orderNumberTakesTheUtcDate()
    {
        const QUuid uuid(QStringLiteral("{abcdef12-3456-4789-8abc-def012345678}"));
        // Half past midnight at UTC+1 is 23:30 UTC on the day before, so the number carries
        // 20260228. The suffix is the first six hex digits of the UUID in upper case.
        const QDateTime halfPastMidnight(QDate(2026, 3, 1), QTime(0, 30), QTimeZone(3600));
        QCOMPARE(PosCheckoutService::walkInOrderNumber(halfPastMidnight, uuid), QStringLiteral("TV-20260228-ABCDEF"));
        // The same in the process's own zone (UTC+1 for this test).
        QCOMPARE(PosCheckoutService::walkInOrderNumber(QDateTime(QDate(2026, 3, 1), QTime(0, 30)), uuid),
                 QStringLiteral("TV-20260228-ABCDEF"));
    }

    void aNumberInUseIsDrawnAgain()
    {
        usePrinter();
        // The two UUIDs differ within their first six hex digits, the only part that reaches the
        // order number.
        const QUuid taken(QStringLiteral("{aaaaaa00-0000-4000-8000-000000000000}"));
        const QUuid fresh(QStringLiteral("{bbbbbb00-0000-4000-8000-000000000000}"));
        // Taken from the fixture's clock so that the earlier order and the new sale share a date;
        // with different dates the numbers could not collide.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(f->clock.nowMs());
        LocalOrder earlier;
        earlier.id = QStringLiteral("earlier");
        earlier.orderNum = PosCheckoutService::walkInOrderNumber(now, taken);
        earlier.status = QStringLiteral("COMPLETED");
        earlier.createdAt = now;
        syncAwait(f->db.insertOrReplace(f->db.orders(), earlier));

        // Two draws hit the number in use and the third is free, so a single retry would not be
        // enough. The lambda holds this list by reference, so the list must outlive the checkout.
        QList<QUuid> draws{taken, taken, fresh};
        f->pos.setUuidSource([&draws] { return draws.takeFirst(); });
        f->pos.addToCart(f->listing("a", 100));
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        // An empty list shows that drawing went on until the free number was found.
        QVERIFY(draws.isEmpty());
        QStringList numbers;
        for (const LocalOrder &order : orders())
            numbers << order.orderNum;
        QVERIFY(numbers.contains(PosCheckoutService::walkInOrderNumber(now, fresh)));
    }

    // While the first sale waits on its receipt, a second press stores
    // nothing.
    void aSecondSubmitWhilePrintingIsRefused()
    {
        f->pos.addToCart(f->listing("a", 100));
        bool first = false;
        bool finished = false;
        // The pointers are passed as parameters, not captured: the lambda is a temporary that is
        // gone after this statement, while parameters are kept in the coroutine's frame and stay
        // valid when it resumes.
        auto running = [](PosScannerController *pos, bool *result, bool *done) -> QCoro::Task<> {
            *result = co_await pos->validateCheckoutAsync();
            *done = true;
        }(&f->pos, &first, &finished);
        // Runs the event loop until the first sale waits for an answer, so the second press falls
        // inside the receipt step.
        QTRY_VERIFY(f->pos.saveOfferOpen());
        QVERIFY(f->pos.isCheckingOut());
        QVERIFY(!f->run(f->pos.validateCheckoutAsync()));
        // Declining to save the receipt does not undo the sale: the first call still returns true.
        f->pos.answerSaveOffer(false);
        QTRY_VERIFY(finished);
        QVERIFY(first);
        QVERIFY(!f->pos.isCheckingOut());
        QCOMPARE(orders().size(), 1);
        QCOMPARE(f->queue().size(), 1);
    }

    // Items scanned while the receipt prints stay in the cart once the sale
    // ends: only the sold lines and quantities leave it.
    void aScanWhilePrintingStaysInTheCart()
    {
        f->pos.addToCart(f->listing("a", 100));
        bool finished = false;
        auto running = [](PosScannerController *pos, bool *done) -> QCoro::Task<> {
            co_await pos->validateCheckoutAsync();
            *done = true;
        }(&f->pos, &finished);
        QTRY_VERIFY(f->pos.saveOfferOpen());
        // One unit of a is being sold while the cart now holds two. Subtracting the sold quantity
        // leaves one, whereas clearing the cart or dropping the whole line would lose this scan.
        f->pos.addToCart(f->listing("a", 100));
        f->pos.addToCart(f->listing("b", 200));
        f->pos.answerSaveOffer(false);
        QTRY_VERIFY(finished);
        QStringList left;
        for (const PosCartItem &line : f->pos.cart())
            left << line.listing.id + u'x' + QString::number(line.quantity);
        QCOMPARE(left, (QStringList{"ax1", "bx1"}));
        // The model behind the screen has to shrink together with the cart.
        QCOMPARE(f->pos.cartModel()->count(), 2);
    }

    void aStoreErrorKeepsCartAndVoucher()
    {
        usePrinter();
        prepareFullSale();
        orders(); // opens the file
        RawDatabaseFile raw(f->db.filePath());
        // Fails the insert of a sale line, so an order written earlier in the same sale has to be
        // rolled back. The trigger's own text must not reach the cashier.
        raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON order_items "
                                "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
        QVERIFY(!f->run(f->pos.validateCheckoutAsync()));
        QCOMPARE(f->notices, QStringList{"Checkout Failed / Failed to save transaction locally."});
        QVERIFY(orders().isEmpty());
        QVERIFY(f->queue().isEmpty());
        QCOMPARE(f->pos.cart().size(), 2);
        QCOMPARE(f->pos.appliedVoucherCode(), QStringLiteral("VC-1"));
        // The discount is still in force, so the cashier can try again without entering the
        // voucher anew.
        QCOMPARE(f->pos.figures().discount.minor(), 5000);
        // Printing comes after storing, so a sale that was not saved leaves no receipt.
        QVERIFY(f->platform.printing.printed.isEmpty());
    }

    // The checkout's writing: a sale, its lines, the voucher's spend, its
    // queue row and the row's owner are stored together or not at all,
    // wherever the write fails, and the sale failed can be stored again, once.
    void theSaleIsStoredWholeOrNotAtAll_data()
    {
        // Each row is the timing and table clause of a trigger, which the test inserts into CREATE
        // TRIGGER. Together they break the write at each table it touches apart from sub_orders.
        QTest::addColumn<QString>("failing");
        QTest::newRow("the order") << "BEFORE INSERT ON orders";
        QTest::newRow("a line") << "BEFORE INSERT ON order_items";
        QTest::newRow("the queue row") << "BEFORE INSERT ON sync_queue";
        QTest::newRow("the queue row's owner, last") << "BEFORE INSERT ON sync_queue_owner";
        QTest::newRow("the voucher's spend") << "BEFORE UPDATE ON business_customers";
    }
    // Calls the service directly with a sale built by hand, so that the write is tested apart from
    // the controller's checks.
    void theSaleIsStoredWholeOrNotAtAll()
    {
        QFETCH(QString, failing);
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), f->customer("c1", QStringLiteral("VC-1"), 5000)));
        PosSale sale;
        PosCart cart;
        // The second argument is the price charged; the listing's own price of 0 is not used.
        QVERIFY(cart.add(f->listing("a", 0), 10000));
        QVERIFY(cart.add(f->listing("b", 0), 250));
        // 10250 and 7.5 % VAT, 768.75 rounded to 769, make 11019. The voucher takes 5000, which
        // leaves 6019.
        cart.setVatRate(7.5);
        cart.setVoucher(PosVoucher{QStringLiteral("VC-1"), 5000, 100});
        sale.lines = cart.lines();
        sale.figures = cart.figures();
        sale.vatRate = cart.vatRate();
        sale.customer = f->customer("c1", QStringLiteral("VC-1"), 5000);
        sale.voucherCode = QStringLiteral("VC-1");
        sale.pricingMode = QStringLiteral("selling");
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1772323200);

        orders(); // opens the file
        RawDatabaseFile raw(f->db.filePath());
        // Puts the row counts of the five tables and then the voucher balance into one string, so
        // a single comparison covers the whole state and a failure shows all of it.
        const auto counts = [&raw] {
            QStringList found;
            for (const char *table : {"orders", "sub_orders", "order_items", "sync_queue", "sync_queue_owner"})
                found << raw.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toString();
            found << raw.scalar(QStringLiteral("SELECT voucher_balance FROM business_customers")).toString();
            return found.join(u' ');
        };
        raw.exec(
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'disk says no'); END").arg(failing));
        PosCheckoutService service(f->db);
        QVERIFY_THROWS_EXCEPTION(std::exception, syncAwait(service.store(sale, QStringLiteral("biz-1"), created)));
        // No rows in any of the five tables, and the voucher balance untouched at 5000.
        QCOMPARE(counts(), QStringLiteral("0 0 0 0 0 5000"));

        raw.exec(QStringLiteral("DROP TRIGGER refuse"));
        // The same sale object is stored again. The failed try must not have left behind a row or
        // number that gets in the way or makes a duplicate.
        const PosStoredSale stored = syncAwait(service.store(sale, QStringLiteral("biz-1"), created));
        // One order, one sub-order, two lines, one queue row and its owner, and the 5000 spent to
        // zero.
        QCOMPARE(counts(), QStringLiteral("1 1 2 1 1 0"));
        QCOMPARE(stored.items.size(), 2);
        QCOMPARE(stored.order.totalAmount, sale.figures.total.minor());
        const QList<LocalSyncQueueItem> queued = f->queue();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.constFirst().recordId, stored.order.id);
    }

    // A voucher balance spent meanwhile (another sale, a pull) no longer
    // covers the discount: the sale is refused whole.
    void aBalanceThatNoLongerCoversTheSpendRefusesTheSale()
    {
        // The table holds 1000 while the sale below was worked out on 5000. The controller would
        // recompute the discount; the service takes the figures as given, so it has to refuse them
        // itself.
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), f->customer("c1", QStringLiteral("VC-1"), 1000)));
        PosSale sale;
        PosCart cart;
        QVERIFY(cart.add(f->listing("a", 0), 10000));
        cart.setVoucher(PosVoucher{QStringLiteral("VC-1"), 5000, 100});
        sale.lines = cart.lines();
        sale.figures = cart.figures();
        sale.customer = f->customer("c1", QStringLiteral("VC-1"), 5000);
        sale.voucherCode = QStringLiteral("VC-1");
        // Storing must throw. Cutting the spend to 1000 would leave a total that no longer matches
        // the discount, and spending 5000 would make the balance negative.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 syncAwait(PosCheckoutService(f->db).store(sale, QStringLiteral("biz-1"),
                                                                           QDateTime::fromSecsSinceEpoch(1772323200))));
        QVERIFY(orders().isEmpty());
        QVERIFY(f->queue().isEmpty());
    }

    // The receipt could not be saved: the sale stands and says so.
    void aFailedReceiptKeepsTheSale()
    {
        f->pos.addToCart(f->listing("a", 100));
        f->notices.clear();
        // The folder does not exist, so writing the receipt there fails after the sale has been
        // stored.
        f->platform.fileDialogs.saveAnswer = QStringLiteral("/nonexistent-folder/receipt.pdf");
        // The checkout is awaited in one call below, so the answer has to come from this handler.
        // The timer delays it until the code that emitted the signal has returned; answering
        // inside the signal would re-enter the controller while it is still opening the offer.
        QObject::connect(&f->pos, &PosScannerController::saveOfferOpenChanged, &f->pos, [this] {
            if (f->pos.saveOfferOpen())
                QTimer::singleShot(0, &f->pos, [this] { f->pos.answerSaveOffer(true); });
        });
        QVERIFY(f->run(f->pos.validateCheckoutAsync()));
        // The printing failure is reported first and the success still follows. The call returns
        // true and the cart is emptied, so the cashier does not sell the same items twice.
        QCOMPARE(f->notices, (QStringList{"Printing Failed / Could not print the receipt.",
                                          "Checkout Successful / Transaction completed and saved locally."}));
        QCOMPARE(orders().size(), 1);
        QVERIFY(f->pos.cart().isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestPosCheckout)
#include "tst_pos_checkout.moc"
