/*
 * Runs a sale through two layers: the cart as a plain value, built directly in the first tests,
 * and the counter controller, reached as f->pos, which fills that cart from listings, scans and
 * searches. Most tests come as a pair, where a _data function lists rows of input and expected
 * result and the function of the same name plays one row. The controller tests set up settings,
 * stored rows or canned backend replies first, act, and then compare figures, models and the
 * notices gathered in f->notices. The fixture is rebuilt for each row, so a row starts with an
 * empty cart and no notices left from the one before.
 */
#include "PosFixture.h"

#include "core/KeyedListModel.h"
#include "core/MinorUnits.h"
#include "core/Money.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets QTest::addColumn and QFETCH carry a FakeReply inside a QVariant. It has to stand at global
// scope and before registeredUsers_data(), where the type is first used as a column.
Q_DECLARE_METATYPE(FakeReply)

// Lines of a sale: unit price (minor units) and quantity.
using SaleLines = QList<QPair<qint64, qint64>>;

// Notices are compared as "title / message" in one string, so a change to either part of the
// wording fails the tests that use this. The amount is 10^13 in major units, which is 10^15 in
// minor units and equals MinorUnits::kDefaultBound, as the "largest price" row shows.
static const QString kTooLarge = QStringLiteral(
        "Amount Too Large / A line or a sale cannot come to more than ₦10,000,000,000,000.00.");

// The counter cart: minor-unit money, pricing modes, VAT, the voucher and the
// look-ups that fill the cart.
class TestPosCart : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosFixture> f;

private slots:
    // Qt Test calls this before every data row, not once per function, so settings, cart and
    // stored rows cannot leak from one row into the next.
    void init() { f = std::make_unique<PosFixture>(); }
    // Runs after a failed row as well, so the old fixture is gone before init() builds the next
    // one.
    void cleanup() { f.reset(); }

    // The cart as a value: its figures from its lines, the VAT rate and the
    // voucher, each rounded once. Lines are "price x quantity" in minor units.
    void cartFigures_data()
    {
        // The quantity is the second number of each pair; both are whole numbers, so the subtotal
        // needs no rounding.
        QTest::addColumn<SaleLines>("lines");
        QTest::addColumn<double>("vat");
        // A balance of 0 is a voucher with nothing on it, which is a different case from no
        // voucher. That is why the mark for "none" is a negative number.
        QTest::addColumn<qint64>("balance"); // -1: no voucher
        QTest::addColumn<double>("limit");
        // The order matters: the list is compared as a whole with one built in the same order in
        // cartFigures().
        QTest::addColumn<QList<qint64>>("expected"); // subtotal, vat, discount, total
        using Lines = SaleLines;
        using Figures = QList<qint64>;
        QTest::newRow("no lines") << Lines{} << 7.5 << qint64(-1) << 100.0 << Figures{0, 0, 0, 0};
        QTest::newRow("no lines, a voucher takes nothing")
            << Lines{} << 7.5 << qint64(5000) << 100.0 << Figures{0, 0, 0, 0};
        QTest::newRow("lines times quantities")
            << Lines{{1999, 3}, {1, 1}} << 0.0 << qint64(-1) << 100.0 << Figures{5998, 0, 0, 5998};
        // 15 % of 50 is 7.5, which goes to 8; rounding halves to even would give 8 here too, but
        // cutting off would give 7.
        QTest::newRow("VAT rounds half away from zero once")
            << Lines{{50, 1}} << 15.0 << qint64(-1) << 100.0 << Figures{50, 8, 0, 58};
        // 7.5 % of 99 is 7.425, so 7. Rounded line by line it would be 2.475, so 2, three times
        // over, and the VAT would come to 6.
        QTest::newRow("VAT on the sum, not per line")
            << Lines{{33, 1}, {33, 1}, {33, 1}} << 7.5 << qint64(-1) << 100.0 << Figures{99, 7, 0, 106};
        QTest::newRow("voucher below the total")
            << Lines{{10000, 1}} << 0.0 << qint64(2500) << 100.0 << Figures{10000, 0, 2500, 7500};
        // The voucher may pay the VAT as well: 10000 + 750 = 10750 is taken from the 50000, and
        // the total stops at 0 instead of going negative.
        QTest::newRow("voucher larger than the total pays it all and no more")
            << Lines{{10000, 1}} << 7.5 << qint64(50000) << 100.0 << Figures{10000, 750, 10750, 0};
        // The cap is taken after VAT: 20000 + 1500 = 21500, and half of that is 10750. A cap on
        // the subtotal alone would give 10000.
        QTest::newRow("voucher capped at its share of the total with VAT")
            << Lines{{10000, 2}} << 7.5 << qint64(50000) << 50.0 << Figures{20000, 1500, 10750, 10750};
        // Half of 333 is 166.5, so the discount becomes 167 and the total is what remains, 166.
        // Rounding both halves on their own would give 167 twice, one more than the sale.
        QTest::newRow("the cap rounds once")
            << Lines{{333, 1}} << 0.0 << qint64(50000) << 50.0 << Figures{333, 0, 167, 166};
        // 7.5 % of 20013 is 1500.975, so 1501; then 20013 + 1501 - 5000 = 16514.
        QTest::newRow("voucher and VAT together")
            << Lines{{20013, 1}} << 7.5 << qint64(5000) << 100.0 << Figures{20013, 1501, 5000, 16514};
        QTest::newRow("an empty balance takes nothing")
            << Lines{{10000, 1}} << 0.0 << qint64(0) << 100.0 << Figures{10000, 0, 0, 10000};
        QTest::newRow("a cap past 100 counts as 100")
            << Lines{{10000, 1}} << 0.0 << qint64(50000) << 250.0 << Figures{10000, 0, 10000, 0};
        // A negative share must not turn into a negative discount, which would raise the total.
        QTest::newRow("a cap below 0 takes nothing")
            << Lines{{10000, 1}} << 0.0 << qint64(50000) << -5.0 << Figures{10000, 0, 0, 10000};
    }
    void cartFigures()
    {
        QFETCH(SaleLines, lines);
        QFETCH(double, vat);
        QFETCH(qint64, balance);
        QFETCH(double, limit);
        QFETCH(QList<qint64>, expected);
        // The currency given here is checked on the total below, which shows that it travels from
        // the cart into its figures.
        PosCart cart(QStringLiteral("NGN"));
        for (const auto &[price, quantity] : lines) {
            // The number of lines so far serves as the id, so equal prices still make separate
            // lines. With one shared id the three lines of 33 would merge into a single line. The
            // listing's own price is 0, so the figures can come only from the price passed to
            // add().
            const QString id = QString::number(cart.size());
            QVERIFY(cart.add(f->listing(id, 0), price));
            // A new line starts at quantity 1, and the quantity is set by id, so the line has to
            // be added first.
            QVERIFY(cart.setQuantity(id, quantity));
        }
        cart.setVatRate(vat);
        if (balance >= 0)
            cart.setVoucher(PosVoucher{QStringLiteral("VC-1"), balance, limit});
        const PosFigures figures = cart.figures();
        // Checked before the amounts, since the comparison below is meant for figures that fit.
        QVERIFY(!figures.tooLarge);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QList<qint64>{figures.subtotal.minor(), figures.vat.minor(), figures.discount.minor(),
                                figures.total.minor()}),
                 expected);
        QCOMPARE(figures.total.currency(), QStringLiteral("NGN"));
        // Holds for the rounded parts and not just for exact values: what is shown on the screen
        // must add up to the last minor unit.
        QCOMPARE(figures.total.minor(), figures.subtotal.minor() + figures.vat.minor() - figures.discount.minor());
    }

    // A change that would take the sale past the largest amount is refused
    // and leaves the cart as it was.
    void cartRefusesWhatWouldNotFit()
    {
        PosCart cart;
        // Half the bound for one unit, so that a second unit lands exactly on the largest amount,
        // which is still allowed.
        QVERIFY(cart.add(f->listing("a", 0), MinorUnits::kDefaultBound / 2));
        // The same id again raises the quantity to 2 and leaves the line's price alone. The 0
        // passed here is not taken over, as the unit price checked below is still half the bound.
        QVERIFY(cart.add(f->listing("a", 0), 0));
        // The sale is full, so even one minor unit more is refused.
        QVERIFY(!cart.add(f->listing("b", 0), 1));
        // Three halves make one and a half times the bound.
        QVERIFY(!cart.setQuantity(QStringLiteral("a"), 3));
        // The new price would fit for a single unit, but the line has two. The refusal therefore
        // has to look at price times quantity and not at the price alone.
        QVERIFY(!cart.reprice([](const LocalListing &) { return MinorUnits::kDefaultBound; }));
        // These checks follow all three refusals, so a refused add that left its line behind, or a
        // refused quantity or price that was half applied, would show here.
        QCOMPARE(cart.size(), 1);
        QCOMPARE(cart.constFirst().quantity, 2);
        QCOMPARE(cart.constFirst().unitPrice, MinorUnits::kDefaultBound / 2);
        QCOMPARE(cart.figures().total.minor(), MinorUnits::kDefaultBound);
    }

    // The conversion from a major amount held as a double to whole minor units, with values whose
    // binary form lies slightly off the decimal one.
    void rounding_data()
    {
        QTest::addColumn<double>("major");
        QTest::addColumn<qint64>("minor");
        QTest::newRow("half cent up") << 0.125 << qint64(13);
        // In a double, 1.005 times 100 comes out just below 100.5, so plain rounding of the
        // product would give 100. The amount is expected to follow the decimal number that was
        // typed, hence 101.
        QTest::newRow("typed 1.005 is not 1.00499...") << 1.005 << qint64(101);
        // The sum is 0.30000000000000004 in a double, and the excess must not reach the minor
        // units.
        QTest::newRow("sum of tenths") << (0.1 + 0.2) << qint64(30);
        // The mirror of the first row: -12.5 goes to -13, where rounding halves upwards would give
        // -12.
        QTest::newRow("negative half away from zero") << -0.125 << qint64(-13);
        QTest::newRow("plain") << 19.99 << qint64(1999);
        QTest::newRow("zero") << 0.0 << qint64(0);
    }
    void rounding()
    {
        QFETCH(double, major);
        QFETCH(qint64, minor);
        QCOMPARE(Money::fromMajor(major).minor(), minor);
    }

    // A percentage of an amount, rounded once to a whole minor unit with halves going away from
    // zero. The rows sit on, above and below a half.
    void percentIsExact_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("0.50 at 15 %") << qint64(50) << 15.0 << qint64(8);
        QTest::newRow("100.00 at 7.5 %") << qint64(10000) << 7.5 << qint64(750);
        // 115 times 7.5 % is 8.625, so 9.
        QTest::newRow("1.15 at 7.5 %") << qint64(115) << 7.5 << qint64(9);
        // 0.4 % of 1 is 0.004, which disappears. A tiny amount is not rounded up to a whole minor
        // unit.
        QTest::newRow("below half a cent") << qint64(1) << 0.4 << qint64(0);
        QTest::newRow("no rate") << qint64(999) << 0.0 << qint64(0);
    }
    void percentIsExact()
    {
        QFETCH(qint64, amount);
        QFETCH(double, percent);
        QFETCH(qint64, expected);
        QCOMPARE(Money(amount).percent(percent).minor(), expected);
    }

    // One table for the price of a line and the figures of the cart.
    void pricing_data()
    {
        QTest::addColumn<QString>("mode");
        // The two price columns use different units. Selling and wholesale are minor units held as
        // a double, as a listing stores them, while customPrice is in major units and goes through
        // Money::fromMajor().
        QTest::addColumn<double>("selling");
        QTest::addColumn<QVariant>("wholesale");
        QTest::addColumn<double>("vat");
        QTest::addColumn<QVariant>("customPrice");
        QTest::addColumn<QString>("affiliate");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<qint64>("vatAmount");
        QTest::addColumn<qint64>("total");

        // An invalid QVariant stands for a price that is not there, which keeps it apart from
        // QVariant(0.0), a real price of nothing.
        const QVariant none;
        QTest::newRow("selling") << "selling" << 1000.0 << QVariant(800.0) << 0.0 << none << "" << qint64(1000)
                                 << qint64(0) << qint64(1000);
        QTest::newRow("wholesale") << "wholesale" << 1000.0 << QVariant(800.0) << 0.0 << none << "" << qint64(800)
                                   << qint64(0) << qint64(800);
        // A wholesale price of 0 is charged as 0. A test for "greater than zero" in place of
        // "present" would fall back to 1000 and fail here.
        QTest::newRow("wholesale of 0 is a price") << "wholesale" << 1000.0 << QVariant(0.0) << 0.0 << none << ""
                                                   << qint64(0) << qint64(0) << qint64(0);
        // Without a wholesale price the line falls back to the selling price, so a wholesale sale
        // can hold both kinds of listing.
        QTest::newRow("wholesale without one") << "wholesale" << 1000.0 << none << 0.0 << none << "" << qint64(1000)
                                               << qint64(0) << qint64(1000);
        // A stored price may carry a fraction of a minor unit; 1250.4 becomes 1250 as it enters
        // the cart, before quantity or VAT is applied.
        QTest::newRow("stored price rounded once") << "selling" << 1250.4 << none << 0.0 << none << ""
                                                   << qint64(1250) << qint64(0) << qint64(1250);
        QTest::newRow("custom price") << "selling" << 1000.0 << none << 0.0 << QVariant(0.125) << "" << qint64(13)
                                      << qint64(0) << qint64(13);
        QTest::newRow("affiliate code resets a custom price")
                << "selling" << 1000.0 << none << 0.0 << QVariant(5.0) << "REP-1" << qint64(1000) << qint64(0)
                << qint64(1000);
        QTest::newRow("100.00 at 7.5 %") << "selling" << 10000.0 << none << 7.5 << none << "" << qint64(10000)
                                         << qint64(750) << qint64(10750);
        QTest::newRow("0.50 at 15 %") << "selling" << 50.0 << none << 15.0 << none << "" << qint64(50) << qint64(8)
                                      << qint64(58);
    }
    // Follows the order at the counter: rate and mode first, then the line, then a custom price,
    // then the affiliate code. The last two may not be swapped, as the code puts lines back to
    // their listing price and would have nothing to reset.
    void pricing()
    {
        QFETCH(QString, mode);
        QFETCH(double, selling);
        QFETCH(QVariant, wholesale);
        QFETCH(double, vat);
        QFETCH(QVariant, customPrice);
        QFETCH(QString, affiliate);
        QFETCH(qint64, unit);
        QFETCH(qint64, vatAmount);
        QFETCH(qint64, total);

        f->settings.setVat(vat);
        f->pos.setPricingMode(mode);
        // The invalid QVariant becomes an empty optional here, so that "no wholesale price"
        // reaches the listing as such and not as 0.
        f->pos.addToCart(f->listing("l1", selling,
                                    wholesale.isValid() ? std::optional<double>(wholesale.toDouble()) : std::optional<double>()));
        if (customPrice.isValid())
            f->pos.updateCustomPrice("l1", Money::fromMajor(customPrice.toDouble()));
        if (!affiliate.isEmpty())
            f->pos.setAffiliateCode(affiliate);

        QCOMPARE(f->pos.cart().constFirst().unitPrice, unit);
        QCOMPARE(f->pos.figures().vat.minor(), vatAmount);
        QCOMPARE(f->pos.figures().total.minor(), total);
    }

    // Line "a" has a wholesale price and "b" has none, so one switch covers both a changed and an
    // unchanged line.
    void modeSwitchRepricesEveryLineAndBack()
    {
        f->pos.addToCart(f->listing("a", 1000, 800.0));
        f->pos.addToCart(f->listing("b", 500));
        f->pos.updateCustomPrice("a", Money::fromMajor(1.0));
        f->pos.setPricingMode(PosScannerController::PricingMode::wholesale);
        QCOMPARE(f->pos.cart().at(0).unitPrice, 800);
        QCOMPARE(f->pos.cart().at(1).unitPrice, 500);
        f->pos.setPricingMode(PosScannerController::PricingMode::selling);
        QCOMPARE(f->pos.cart().at(0).unitPrice, 1000);
        // The screen shows the figures without grouping, in the settings' currency.
        QCOMPARE(f->pos.subtotalText(), QStringLiteral("₦15.00"));
        // The row model is read as well as the cart, because the texts the screen shows must
        // follow a new price too.
        QCOMPARE(f->pos.cartModel()->at(0).value("line_total_text").toString(), QStringLiteral("₦10.00"));
    }

    void vatFollowsTheSettingsLive()
    {
        f->pos.addToCart(f->listing("a", 10000));
        QCOMPARE(f->pos.vatLabel(), QStringLiteral("VAT: (0.0%)"));
        // Created after the line is added, so the signals counted come from the change of rate and
        // not from filling the cart.
        QSignalSpy figures(&f->pos, &PosScannerController::figuresChanged);
        f->settings.setVat(7.5);
        // At least one signal is asked for and not an exact number, which leaves the controller
        // free to announce one change more than once.
        QVERIFY(figures.count() > 0);
        QCOMPARE(f->pos.figures().vat.minor(), 750);
        QCOMPARE(f->pos.vatLabel(), QStringLiteral("VAT: (7.5%)"));
    }

    void quantities()
    {
        f->pos.addToCart(f->listing("a", 100));
        // Adding the same listing again raises the quantity of its line; no second line appears.
        f->pos.addToCart(f->listing("a", 100));
        QCOMPARE(f->pos.cart().constFirst().quantity, 2);
        f->pos.decrementQuantity("a");
        QCOMPARE(f->pos.cart().constFirst().quantity, 1);
        // Taking one off a line of quantity 1 removes the line, so a line of quantity 0 never
        // stays in the cart here.
        f->pos.decrementQuantity("a");
        QVERIFY(f->pos.cart().isEmpty());
        // The model has to lose the row along with the cart, or the screen would still show it.
        QCOMPARE(f->pos.cartModel()->count(), 0);
        // An id that is not in the cart is ignored; it neither creates a line nor fails.
        f->pos.incrementQuantity("missing");
        QVERIFY(f->pos.cart().isEmpty());
    }

    // What a person may type into the price field, in major units. The unit column is the line's
    // price afterwards, which stays at 1000 when the text is refused.
    void editedPrice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<qint64>("unit");
        QTest::newRow("not a number") << "abc" << false << qint64(1000);
        QTest::newRow("negative") << "-5" << false << qint64(1000);
        // Zero is a price and is accepted; the limit lies at negative amounts.
        QTest::newRow("zero") << "0" << true << qint64(0);
        // 12.345 is 1234.5 minor units and goes to 1235, the same rounding away from zero as
        // elsewhere.
        QTest::newRow("decimal") << "12.345" << true << qint64(1235);
        // Amounts the minor-unit type cannot hold are refused, not turned into 0.
        QTest::newRow("exponent") << "1e30" << false << qint64(1000);
        QTest::newRow("too many digits") << "99999999999999999999999" << false << qint64(1000);
        QTest::newRow("infinity") << "inf" << false << qint64(1000);
    }
    void editedPrice()
    {
        QFETCH(QString, typed);
        QFETCH(bool, applied);
        QFETCH(qint64, unit);
        // The last argument is the cost, 500 minor units, which the note about selling below cost
        // compares with the new price.
        f->pos.addToCart(f->listing("a", 1000, std::nullopt, 500.0));
        QCOMPARE(f->pos.applyEditedPrice("a", typed), applied);
        QCOMPARE(f->pos.cart().constFirst().unitPrice, unit);
        // Below its cost a product line says so.
        const QString note = f->pos.cartModel()->at(0).value("below_cost_text").toString();
        // A price equal to the cost gives no note; only one below it does. Among these rows that
        // is "zero", so the note's wording is compared in that row.
        QCOMPARE(note.isEmpty(), unit >= 500);
        if (!note.isEmpty())
            QCOMPARE(note, QStringLiteral("Below cost price (₦5.00)"));
    }

    // Amounts past what a sale can hold (10^13 in major units) are refused
    // with a message and leave the cart as it was: typed in exponent form or
    // with too many digits, or a quantity or a second line that would take a
    // line or the sale over. Nothing wraps round or turns into 0.
    void amountsTooLargeAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quantity");
        // In minor units, as it becomes the price of a listing, whereas the typed column is in
        // major units. 0 means no second line.
        QTest::addColumn<double>("otherLine");
        QTest::addColumn<bool>("applied");
        // 1e17 in major units is 1e19 in minor units, past the roughly 9.22e18 a qint64 can hold,
        // so the range must be checked before the conversion.
        QTest::newRow("1e17") << "1e17" << 1 << 0.0 << false;
        QTest::newRow("1e308") << "1e308" << 1 << 0.0 << false;
        QTest::newRow("twenty digits") << "12345678901234567890" << 1 << 0.0 << false;
        // Exactly the bound, 10^15 minor units, is accepted; the limit is inclusive.
        QTest::newRow("largest price") << "10000000000000" << 1 << 0.0 << true;
        // The price fits by itself, but two units come to 1.8e15 minor units against a bound of
        // 1e15.
        QTest::newRow("line over by its quantity") << "9000000000000" << 2 << 0.0 << false;
        // Here both lines fit on their own: 6e14 from the edit and 6e14 from the other line make
        // 1.2e15, so it is the sum that is refused.
        QTest::newRow("sale over by another line") << "6000000000000" << 1 << 6.0e14 << false;
    }
    void amountsTooLargeAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(int, quantity);
        QFETCH(double, otherLine);
        QFETCH(bool, applied);
        f->pos.addToCart(f->listing("a", 1000));
        // Counts from 1, since adding the listing already gave the line its first unit.
        for (int i = 1; i < quantity; ++i)
            f->pos.incrementQuantity("a");
        if (otherLine > 0)
            f->pos.addToCart(f->listing("b", otherLine));
        // Cleared after the cart is filled, so the list compared below holds what the edit alone
        // produced.
        f->notices.clear();
        QCOMPARE(f->pos.applyEditedPrice("a", typed), applied);
        QCOMPARE(f->pos.cart().constFirst().unitPrice, applied ? MinorUnits::kDefaultBound : qint64(1000));
        QCOMPARE(f->pos.cart().constFirst().quantity, quantity);
        QCOMPARE(f->notices, applied ? QStringList() : QStringList{kTooLarge});
        // A total that wrapped round would turn up as a negative number, or as one past the bound
        // that the next check catches.
        QVERIFY(f->pos.figures().total.minor() >= 0);
        QVERIFY(f->pos.figures().total.minor() <= MinorUnits::kDefaultBound);
    }

    // At the largest price one more of the line, by the button or a scan, is
    // refused, and the line keeps its quantity.
    void aQuantityPastTheLargestSaleIsRefused()
    {
        f->pos.addToCart(f->listing("a", 1000));
        // This is 6e14 minor units: one unit fits, but two make 1.2e15.
        QVERIFY(f->pos.applyEditedPrice("a", QStringLiteral("6000000000000")));
        f->notices.clear();
        f->pos.incrementQuantity("a");
        f->pos.addToCart(f->listing("a", 1000));
        QCOMPARE(f->pos.cart().constFirst().quantity, 1);
        // The two refusals give the same message, and both are reported; the second is not
        // swallowed as a repeat.
        QCOMPARE(f->notices, (QStringList{kTooLarge, kTooLarge}));
        QCOMPARE(f->pos.figures().total.minor(), qint64(600000000000000));
    }

    // Pricing the cart again at the listings' prices (the mode's, or after an
    // affiliate code) that would pass the largest sale is refused whole: the
    // mode, the code and every line's price stay as they were.
    void aRepricingPastTheLargestSaleIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("to wholesale") << "wholesale";
        QTest::newRow("affiliate code") << "affiliate";
    }
    void aRepricingPastTheLargestSaleIsRefused()
    {
        QFETCH(QString, change);
        // Two of a line whose wholesale price is 6e14, and two of one whose
        // custom price stands in for a selling price of 6e14.
        f->pos.addToCart(f->listing("a", 1000, 6.0e14));
        // Two units at the selling price are only 2000, yet at the wholesale price they would be
        // 1.2e15, past the bound.
        f->pos.incrementQuantity("a");
        f->pos.addToCart(f->listing("b", 6.0e14));
        // The price has to come down before the second unit is added. Two units at 6e14 would be
        // refused at once, and the cart could not reach the state under test.
        QVERIFY(f->pos.applyEditedPrice("b", QStringLiteral("1")));
        f->pos.incrementQuantity("b");
        // Both signals are watched in both rows, although a row uses just one of the controls. The
        // sum checked further down is thus one signal in total, sent even though the value did not
        // change.
        QSignalSpy modeSignals(&f->pos, &PosScannerController::pricingModeChanged);
        QSignalSpy codeSignals(&f->pos, &PosScannerController::affiliateCodeChanged);
        f->notices.clear();
        if (change == QLatin1String("wholesale"))
            f->pos.setPricingMode(PosScannerController::PricingMode::wholesale);
        else
            f->pos.setAffiliateCode(QStringLiteral("REP-1"));
        QCOMPARE(f->notices, QStringList{kTooLarge});
        // The refused mode or code must not be stored, or the next line added would be priced
        // under terms the rest of the cart does not have.
        QCOMPARE(f->pos.pricingMode(), QStringLiteral("selling"));
        QCOMPARE(f->pos.affiliateCode(), QString());
        QCOMPARE(f->pos.cart().at(0).unitPrice, qint64(1000));
        // The typed price of 1.00 is kept as 100. A repricing that stopped halfway would already
        // have replaced it with the listing's price.
        QCOMPARE(f->pos.cart().at(1).unitPrice, qint64(100));
        // Two units of 1000 and two of 100 make 2200.
        QCOMPARE(f->pos.figures().total.minor(), qint64(2200));
        // The control that asked hears the value it must show again.
        QCOMPARE(modeSignals.count() + codeSignals.count(), 1);

        // Once the cart fits, the same change goes through.
        f->pos.decrementQuantity("a");
        // With "b" gone and "a" down to one unit, the wholesale price comes to 6e14 and fits. In
        // the affiliate row this also shows that the earlier refusal does not block a later
        // change.
        f->pos.removeFromCart("b");
        f->pos.setPricingMode(PosScannerController::PricingMode::wholesale);
        QCOMPARE(f->pos.pricingMode(), QStringLiteral("wholesale"));
        QCOMPARE(f->pos.cart().at(0).unitPrice, qint64(600000000000000));
    }

    // Each refusal, and the discount as min(balance, (subtotal + VAT) x limit).
    void voucher_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QVariant>("storedCode");
        QTest::addColumn<qint64>("balance");
        // A string, because the setting is free text that may fail to parse; the "abc" row depends
        // on that.
        QTest::addColumn<QString>("limit");
        QTest::addColumn<double>("cart");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<qint64>("discount");

        // Stored as a QVariant so that a customer without a code can be told apart from one whose
        // code is known.
        const QVariant code("VC-1");
        // The rest of this row is valid, so the missing customer alone accounts for the refusal.
        QTest::newRow("no customer") << false << code << qint64(5000) << "100" << 3000.0 << "VC-1"
                                     << "Error / Please select a customer first." << qint64(0);
        // The codes are compared with their case: "vc-1" does not stand for "VC-1".
        QTest::newRow("other case") << true << code << qint64(5000) << "100" << 3000.0 << "vc-1"
                                    << "Error / Voucher code does not match the selected customer." << qint64(0);
        QTest::newRow("customer without a code")
                << true << QVariant() << qint64(5000) << "100" << 3000.0 << "VC-1"
                << "Error / Voucher code does not match the selected customer." << qint64(0);
        QTest::newRow("zero balance") << true << code << qint64(0) << "100" << 3000.0 << "VC-1"
                                      << "Error / Voucher balance is zero." << qint64(0);
        // The spaces around the typed code are ignored. The cap is half of 3000, so 1500, which is
        // below the balance of 5000.
        QTest::newRow("50 % cap gives 15.00") << true << code << qint64(5000) << "50" << 3000.0 << " VC-1 "
                                              << "Success / Voucher applied successfully!" << qint64(1500);
        // A cap that cannot be read leaves the discount uncapped, unlike a cap of 0, which allows
        // none. Here the voucher pays all of the 3000.
        QTest::newRow("unparsable cap means 100 %") << true << code << qint64(5000) << "abc" << 3000.0 << "VC-1"
                                                    << "Success / Voucher applied successfully!" << qint64(3000);
        QTest::newRow("cap above 100 % is 100 %") << true << code << qint64(5000) << "150" << 3000.0 << "VC-1"
                                                  << "Success / Voucher applied successfully!" << qint64(3000);
        // The cap would allow 3000, but the balance of 1000 is the smaller of the two and decides.
        QTest::newRow("balance below the cap") << true << code << qint64(1000) << "100" << 3000.0 << "VC-1"
                                               << "Success / Voucher applied successfully!" << qint64(1000);
        // The code matches and there is a balance, so this is an Info and not an Error; still, no
        // voucher is applied.
        QTest::newRow("cap of 0") << true << code << qint64(5000) << "0" << 3000.0 << "VC-1"
                                  << "Info / Voucher cannot be applied to this amount." << qint64(0);
        QTest::newRow("negative cap is 0") << true << code << qint64(5000) << "-5" << 3000.0 << "VC-1"
                                           << "Info / Voucher cannot be applied to this amount." << qint64(0);
        QTest::newRow("empty cart") << true << code << qint64(5000) << "100" << 0.0 << "VC-1"
                                    << "Info / Voucher cannot be applied to this amount." << qint64(0);
    }
    // The settings, the line and the customer must be in place before validateVoucher(), as it
    // judges the typed code against all three.
    void voucher()
    {
        QFETCH(bool, withCustomer);
        QFETCH(QVariant, storedCode);
        QFETCH(qint64, balance);
        QFETCH(QString, limit);
        QFETCH(double, cart);
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        QFETCH(qint64, discount);

        f->settings.setLimit(limit);
        // A cart column of 0 means that no line is added at all, which differs from a line with a
        // price of 0.
        if (cart > 0)
            f->pos.addToCart(f->listing("a", cart));
        if (withCustomer)
            f->pos.selectCustomer(f->customer(
                    "c1", storedCode.isValid() ? std::optional<QString>(storedCode.toString()) : std::optional<QString>(), balance));
        f->notices.clear();
        f->pos.validateVoucher(typed);
        QCOMPARE(f->notices, QStringList{notice});
        QCOMPARE(f->pos.figures().discount.minor(), discount);
        // The applied code and the discount go together: a refusal, or a voucher that would take
        // nothing, leaves no code behind.
        QCOMPARE(f->pos.appliedVoucherCode().isEmpty(), discount == 0);
        // The busy flag must drop on refusals too, or the control that watches it would stay busy.
        QVERIFY(!f->pos.isValidatingVoucher());
    }

    // The discount follows the sale: a line going shrinks the cap, VAT grows
    // it, and the total never goes below 0.
    void discountFollowsTheCart()
    {
        f->settings.setLimit("50");
        f->pos.addToCart(f->listing("a", 2000));
        f->pos.addToCart(f->listing("b", 1000));
        f->pos.selectCustomer(f->customer("c1", QStringLiteral("VC-1"), 5000));
        f->pos.validateVoucher("VC-1");
        // Half of 2000 + 1000 is 1500. The balance of 5000 is larger than every amount in this
        // test, so the changes come from the cap alone.
        QCOMPARE(f->pos.figures().discount.minor(), 1500);
        f->pos.removeFromCart("a");
        // The remaining line is 1000, and half of it is 500. The discount is worked out anew
        // without validating the code again.
        QCOMPARE(f->pos.figures().discount.minor(), 500);
        QCOMPARE(f->pos.figures().total.minor(), 500);
        f->settings.setVat(10);
        // With 10 % VAT the sale is 1100, and the cap of half gives 550.
        QCOMPARE(f->pos.figures().discount.minor(), 550);
        QCOMPARE(f->pos.figures().total.minor(), 1100 - 550);

        f->settings.setLimit("100");
        // At 100 % the voucher covers the full 1100, so nothing is left to pay and the rest of the
        // balance stays unused.
        QCOMPARE(f->pos.figures().total.minor(), 0);

        // Blanking the field takes the voucher off; dropping the customer too.
        f->pos.setVoucherText("VC-1");
        // Text made of spaces alone counts as blank.
        f->pos.setVoucherText("  ");
        QCOMPARE(f->pos.figures().discount.minor(), 0);
        // The voucher is applied again first, so that the zero after the customer is dropped has a
        // discount to take away.
        f->pos.validateVoucher("VC-1");
        QVERIFY(f->pos.figures().discount.minor() > 0);
        f->pos.clearSelectedCustomer();
        QCOMPARE(f->pos.figures().discount.minor(), 0);
        QVERIFY(f->pos.appliedVoucherCode().isEmpty());
    }

    void scans()
    {
        auto a = f->listing("a", 1000);
        a.barcode = QStringLiteral("5012345678900");
        // The row has to be in the store before the scan, since the scan looks the barcode up
        // there and is given no listing.
        f->store(a);
        // A deleted listing may keep a barcode a live one now uses.
        auto gone = f->listing("gone", 10);
        // If the look-up counted the deleted row, two listings would share the barcode, and the
        // scan would fail as in sharedBarcodeFailsTheScan().
        gone.barcode = a.barcode;
        gone.deletedAt = QDateTime::currentDateTime();
        f->store(gone);
        // Another business's row never reaches this counter.
        auto foreign = f->listing("foreign", 10);
        foreign.businessId = QStringLiteral("biz-2");
        foreign.barcode = QStringLiteral("4006381333931");
        f->store(foreign);

        // Scanned text may come with spaces around it; the padded and the plain form must find the
        // same listing and so share one line.
        f->run(f->pos.addScanResultAsync(QStringLiteral("  5012345678900 ")));
        f->run(f->pos.addScanResultAsync(QStringLiteral("5012345678900")));
        QCOMPARE(f->pos.cart().size(), 1);
        QCOMPARE(f->pos.cart().constFirst().listing.id, QStringLiteral("a"));
        QCOMPARE(f->pos.cart().constFirst().quantity, 2);
        // One notice for each scan, the second included, although it only raised a quantity.
        QCOMPARE(f->notices, QStringList(2, QStringLiteral("Added to Cart / Item a added to checkout cart.")));

        f->notices.clear();
        // A blank scan is dropped without a word; it is not reported as a product that was not
        // found.
        f->run(f->pos.addScanResultAsync(QStringLiteral("   ")));
        QVERIFY(f->notices.isEmpty());
        f->run(f->pos.addScanResultAsync(QStringLiteral("4006381333931")));
        QCOMPARE(f->notices, QStringList{"Product Not Found / No listing found for barcode \"4006381333931\""});
        // Neither the blank scan nor the miss changes the line that is already there.
        QCOMPARE(f->pos.cart().constFirst().quantity, 2);
    }

    void sharedBarcodeFailsTheScan_data()
    {
        QTest::addColumn<bool>("priceCheck");
        // Only the start of the notice is fixed by the test; what follows the colon is the reason
        // for the failure and may be worded differently.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("sale") << false << "Error / Scan lookup failed: ";
        QTest::newRow("price check") << true << "Error / Failed to check product price: ";
    }
    void sharedBarcodeFailsTheScan()
    {
        QFETCH(bool, priceCheck);
        QFETCH(QString, prefix);
        // Two live listings with one barcode leave no right answer, so the scan has to fail and
        // not pick whichever row comes first.
        for (const char *id : {"x", "y"}) {
            auto row = f->listing(id, 100);
            row.barcode = QStringLiteral("111");
            f->store(row);
        }
        // Set before the scan, because the mode decides both what a scan does and which text its
        // failure carries.
        f->pos.setCheckPriceMode(priceCheck);
        f->run(f->pos.addScanResultAsync(QStringLiteral("111")));
        QCOMPARE(f->notices.size(), 1);
        // QVERIFY2 prints the notice itself on failure, where a plain check would report just
        // "false".
        QVERIFY2(f->notices.constFirst().startsWith(prefix), qPrintable(f->notices.constFirst()));
        QVERIFY(f->pos.cart().isEmpty());
    }

    // In price-check mode a scan fills the card of the last checked listing instead of the cart.
    void priceCheckNeverTouchesTheCart()
    {
        auto a = f->listing("a", 1500);
        a.barcode = QStringLiteral("222");
        f->store(a);
        f->pos.setCheckPriceMode(true);
        f->run(f->pos.addScanResultAsync(QStringLiteral("222")));
        QVERIFY(f->pos.cart().isEmpty());
        // Read through the pointer-like result, so this also depends on the scan above having
        // found the listing.
        QCOMPARE(f->pos.lastChecked()->id, QStringLiteral("a"));
        QCOMPARE(f->pos.lastCheckedListing().value("price_text").toString(), QStringLiteral("₦15.00"));
        // A miss clears the card first.
        f->run(f->pos.addScanResultAsync(QStringLiteral("999")));
        QVERIFY(!f->pos.lastChecked());
        // The miss emptied the card, so it is filled again; otherwise the next check would pass
        // whether or not leaving the mode clears it.
        f->run(f->pos.addScanResultAsync(QStringLiteral("222")));
        f->pos.setCheckPriceMode(false);
        QVERIFY(!f->pos.lastChecked());
    }

    // Searches by text and by barcode, then adds a hit to the cart.
    void productSearch()
    {
        auto a = f->listing("a", 1000);
        a.brand = QStringLiteral("ACME");
        a.model = QStringLiteral("X1");
        f->store(a);
        auto b = f->listing("b", 500);
        b.barcode = QStringLiteral("777");
        f->store(b);
        auto gone = f->listing("gone", 10);
        gone.brand = QStringLiteral("ACME");
        gone.deletedAt = QDateTime::currentDateTime();
        f->store(gone);

        // Lower-case "acm" finds the brand "ACME", so part of a word is enough and case does not
        // count. The deleted listing has the same brand and must not appear, hence one row.
        f->run(f->pos.searchListingsAsync(QStringLiteral("acm")));
        QCOMPARE(f->pos.searchResultRows().size(), 1);
        QCOMPARE(f->pos.searchResultsModel()->at(0).value("subtitle").toString(),
                 QStringLiteral("ACME X1 • ₦10.00"));
        // Unlike the brand, a barcode must match in full: "77" finds nothing and "777" finds the
        // listing.
        f->run(f->pos.searchListingsAsync(QStringLiteral("77")));
        QVERIFY(f->pos.searchResultRows().isEmpty());
        f->run(f->pos.searchListingsAsync(QStringLiteral("777")));
        QCOMPARE(f->pos.searchResultRows().constFirst().id, QStringLiteral("b"));
        // Brand and model are empty here, and the spaces that would separate them remain in front
        // of the dot. The text is compared exactly, so both spaces belong to the expected value.
        QCOMPARE(f->pos.searchResultsModel()->at(0).value("subtitle").toString(), QStringLiteral("  • ₦5.00"));
        // The id is looked up among the current results, so the search above has to come first.
        f->pos.addSearchResult(QStringLiteral("b"));
        // Waits with a time limit, as the list may empty a little after the call returns. The
        // checks that follow read the state once that has happened.
        QTRY_VERIFY(f->pos.searchResultRows().isEmpty());
        QCOMPARE(f->pos.cart().size(), 1);
        QVERIFY(f->pos.searchQuery().isEmpty());
    }

    void customerSearch()
    {
        auto c = f->customer("c1", std::nullopt, 0);
        c.name = QStringLiteral("Ada Obi");
        c.phone = QStringLiteral("0803");
        // syncAwait holds the test until the row is written, so the search cannot run before it is
        // there.
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), c));
        auto other = f->customer("c2", std::nullopt, 0);
        // The name also begins with "Ada", so the business id is the one thing that keeps this row
        // out of the result.
        other.businessId = QStringLiteral("biz-2");
        other.name = QStringLiteral("Ada Other");
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), other));

        f->run(f->pos.searchCustomersAsync(QStringLiteral("ADA")));
        QCOMPARE(f->pos.customerResultRows().size(), 1);
        QCOMPARE(f->pos.customerResultsModel()->at(0).value("contact").toString(), QStringLiteral("0803"));
        // Choosing a customer ends the search: the hits and the typed text both go, as the checks
        // after it show.
        f->pos.selectCustomerById(QStringLiteral("c1"));
        QVERIFY(f->pos.hasCustomer());
        QCOMPARE(f->pos.customerResultsModel()->count(), 0);
        QVERIFY(f->pos.customerQuery().isEmpty());
    }

    // The keyboard in the customer search: Enter picks the one customer
    // found and nobody among several; Enter on the row the arrows are on
    // picks that row.
    void customerSearchByKeyboard()
    {
        // The two names share their first word, so one search finds both and a longer one finds a
        // single customer.
        for (const auto &[id, name] : {std::pair{"k1", "Kemi Obi"}, std::pair{"k2", "Kemi Ade"}}) {
            auto c = f->customer(QString::fromLatin1(id), std::nullopt, 0);
            c.name = QString::fromLatin1(name);
            syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), c));
        }
        f->pos.clearSelectedCustomer();
        f->run(f->pos.searchCustomersAsync(QStringLiteral("Kemi")));
        QCOMPARE(f->pos.customerResultRows().size(), 2);
        // With two hits the choice is unclear, and guessing could charge the sale to the wrong
        // customer, so nobody is selected.
        f->pos.chooseOnlyCustomerHit();
        QVERIFY(!f->pos.hasCustomer());

        // The property hands out a more general model type; the row list is needed for
        // indexOfKey(). QVERIFY ends the test if the cast gives null, before the pointer is used.
        auto *rows = qobject_cast<PosRowList *>(f->pos.customerResultsModel());
        QVERIFY(rows);
        // The row is found by its key, so the test does not depend on the order of the hits.
        // Calling by name goes through the meta-object and works only while actAt stays a slot or
        // is invokable.
        QMetaObject::invokeMethod(rows, "actAt", Q_ARG(int, rows->indexOfKey(QStringLiteral("k2"))));
        QVERIFY(f->pos.hasCustomer());
        QCOMPARE(f->pos.selectedCustomer()->id, QStringLiteral("k2"));
        QMetaObject::invokeMethod(rows, "actAt", Q_ARG(int, 5)); // no such row: nothing
        QCOMPARE(f->pos.selectedCustomer()->id, QStringLiteral("k2"));

        // Emptied first, so that the selection checked at the end can come only from the single
        // hit.
        f->pos.clearSelectedCustomer();
        // "Kemi O" fits "Kemi Obi" and not "Kemi Ade", which leaves one row.
        f->run(f->pos.searchCustomersAsync(QStringLiteral("Kemi O")));
        QCOMPARE(f->pos.customerResultRows().size(), 1);
        f->pos.chooseOnlyCustomerHit();
        QVERIFY(f->pos.hasCustomer());
        QCOMPARE(f->pos.selectedCustomer()->id, QStringLiteral("k1"));
        f->pos.clearSelectedCustomer();
    }

    // The "Add Registered Customer" dialog against the backend: both key sets
    // of the user search, and a link refused, unsent or unreadable.
    void registeredUsers_data()
    {
        QTest::addColumn<FakeReply>("searchReply");
        // The list is empty in the rows where the search fails: a failed search shows no users.
        QTest::addColumn<QStringList>("users"); // "name|phone"
        QTest::addColumn<FakeReply>("linkReply");
        QTest::addColumn<QString>("linkNotice");

        // The second user has a number as id, the name in two parts and the phone under another
        // key. Both must end up in the same "name|phone" form.
        const QJsonArray users{QJsonObject{{"id", "u1"}, {"name", "Ada Obi"}, {"phone", "0803"}},
                               QJsonObject{{"id", 7}, {"first_name", "Tola"}, {"last_name", "Ade"},
                                           {"phone_number", "0805"}}};
        const FakeReply found = FakeReply::json(QJsonObject{{"success", true}, {"users", users}});
        // One text for the three failures. The backend's own message, such as the one sent with
        // 409, is not passed on to the notice.
        const QString refused = QStringLiteral("Error / Failed to add customer. They might already exist.");
        QTest::newRow("both key sets, linked")
                << found << QStringList{"Ada Obi|0803", "Tola Ade|0805"}
                << FakeReply::json(QJsonObject{{"success", true}, {"customer", QJsonObject{{"id", "c-new"}}}}, 201)
                << "Success / Customer added successfully!";
        QTest::newRow("refused with a message")
                << FakeReply::json(QJsonObject{{"success", false}, {"message", "query is required"}}, 400)
                << QStringList{}
                << FakeReply::json(QJsonObject{{"success", false}, {"message", "This user is already a customer"}}, 409)
                << refused;
        // Both requests are dropped, so there is no reply and no status to read, which must end
        // like a refusal and not leave the dialog busy.
        QTest::newRow("not sent") << FakeReply::dropped() << QStringList{} << FakeReply::dropped() << refused;
        QTest::newRow("undecodable") << FakeReply::raw("<html>") << QStringList{} << FakeReply::raw("<html>") << refused;
    }
    void registeredUsers()
    {
        QFETCH(FakeReply, searchReply);
        QFETCH(QStringList, users);
        QFETCH(FakeReply, linkReply);
        QFETCH(QString, linkNotice);

        // Replies are registered before the first call, because searching and linking each send a
        // request right away.
        f->backend.on("GET", "/business-customers/search", searchReply);
        f->backend.on("POST", "/business-customers/add_registered", linkReply);
        // The id is the one the link reply names, which lets the controller find the new customer
        // among the synced ones and select it.
        const QJsonObject newCustomer{{"id", "c-new"}, {"business_id", "biz-1"}, {"user_id", "u1"}, {"name", "Ada Obi"},
                                      {"phone_number", "0803"}, {"total_spent", 0}, {"voucher_balance", 0},
                                      {"created_at", "2026-03-01T10:00:00Z"}, {"updated_at", "2026-03-01T10:00:00Z"}};
        // The sync reply is there in the failing rows too. If a refused link went on to sync, the
        // customer could appear, and the hasCustomer() check below would catch it.
        f->backend.on("POST", "/business-customers/sync",
                      FakeReply::json(QJsonObject{{"success", true}, {"customers", QJsonArray{newCustomer}}}));

        f->run(f->pos.searchUsersForLinkingAsync(QStringLiteral("ada")));
        QStringList shown;
        // Reads the rows through the model, as the dialog does, and joins name and phone so that
        // one comparison covers number, order and content.
        for (int row = 0; row < f->pos.usersModel()->count(); ++row) {
            const QVariantMap user = f->pos.usersModel()->at(row);
            shown << user.value("name").toString() + u'|' + user.value("phone").toString();
        }
        QCOMPARE(shown, users);
        // Must be false after a failed search as well as after a good one.
        QVERIFY(!f->pos.isSearchingUsers());

        QSignalSpy finished(&f->pos, &PosScannerController::linkFinished);
        // A failed search may leave a notice of its own; this keeps the comparison below to the
        // notices of the link.
        f->notices.clear();
        f->pos.linkRegisteredUser(QStringLiteral("u1"));
        // A link that worked waits 2 s before it searches the customers again.
        QTRY_VERIFY(!f->notices.isEmpty());
        // The fixture's clock is moved by hand, so the test does not spend two real seconds. It
        // moves after the notice has appeared; advanced earlier, the step could pass before the
        // wait has begun.
        f->clock.advance(2000);
        // linkFinished comes exactly once, for a refused link as well as for one that worked.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(f->notices, QStringList{linkNotice});
        // The new customer is selected for the sale after a success, and nobody is after a
        // refusal.
        QCOMPARE(f->pos.hasCustomer(), linkNotice.startsWith(QLatin1String("Success")));
        QVERIFY(!f->pos.isLinkingUser());
    }

    void branchesOfTheBusinessOnly()
    {
        // Id and name are the same text, which is enough to tell the branches apart. The times are
        // fixed, so the rows do not depend on when the test runs.
        const auto branch = [](const QString &id, const QString &business, bool deleted) {
            LocalLocation row;
            row.id = id;
            row.businessId = business;
            row.name = id;
            row.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
            row.updatedAt = row.createdAt;
            if (deleted)
                row.deletedAt = row.createdAt;
            return row;
        };
        // One row is deleted and one belongs to another business, so each of the two filters has a
        // row to drop and one branch is left.
        syncAwait(f->db.insertOrReplace(f->db.locations(), branch("gone", "biz-1", true)));
        syncAwait(f->db.insertOrReplace(f->db.locations(), branch("lekki", "biz-1", false)));
        syncAwait(f->db.insertOrReplace(f->db.locations(), branch("elsewhere", "biz-2", false)));
        f->run(f->pos.loadLocations());
        QCOMPARE(f->pos.branches().size(), 1);
        // The branch that remains is selected without anyone choosing it.
        QCOMPARE(f->pos.selectedBranchId(), QStringLiteral("lekki"));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated moc source has to be included
// after it; without that the meta-object, through which Qt Test finds the slots, would be missing
// at link time.
TRADVALE_TEST_MAIN(TestPosCart)
#include "tst_pos_cart.moc"
