#include "../inventory/InventoryFixture.h"

#include "business/BusinessSettingsSource.h"
#include "business/BusinessSettingsValues.h"
#include "finance/AdCampaignsController.h"
#include "finance/BusinessOrdersController.h"
#include "finance/PaymentsController.h"
#include "finance/QuotesController.h"
#include "inventory/InventoryController.h"
#include "inventory/SuppliersController.h"
#include "orders/ChatListController.h"
#include "orders/CustomerOrdersController.h"
#include "orders/CustomerWalletController.h"
#include "orders/MarketplaceCartController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>

#include <functional>

namespace {

// Every registered tab controller that shows an account's or a business's
// data, as its tab asks for it.
struct Tab
{
    const char *name;
    std::function<Controller *()> obtain;
    bool business;
};

const QList<Tab> &tabs()
{
    static const QList<Tab> table{
        {"orders", [] { return CustomerOrdersController::obtain(); }, false},
        {"wallets", [] { return CustomerWalletController::obtain(); }, false},
        {"buyer inbox", [] { return ChatListController::obtain(false); }, false},
        {"business inbox", [] { return ChatListController::obtain(true); }, true},
        {"ad campaigns", [] { return AdCampaignsController::obtain(); }, true},
        {"inventory", [] { return InventoryController::obtain(); }, true},
        {"suppliers", [] { return SuppliersController::obtain(); }, true},
        {"business orders", [] { return BusinessOrdersController::obtain(); }, true},
        {"quotes", [] { return QuotesController::obtain(); }, true},
        {"payments", [] { return PaymentsController::obtain(); }, true},
    };
    return table;
}

// Every readable property of the controller, as text, and those of the
// parts it holds (a panel's controller, a form).
QString shownText(QObject *object)
{
    QStringList parts;
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QVariant value = meta->property(i).read(object);
        if (auto *part = value.value<QObject *>(); part && part->parent() == object) {
            parts << shownText(part);
            continue;
        }
        parts << QJsonValue::fromVariant(value).toVariant().toString();
        if (value.canConvert<QVariantList>() || value.canConvert<QVariantMap>())
            parts << QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    }
    return parts.join(u'|');
}

QJsonObject success(const QJsonValue &data)
{
    return QJsonObject{{"status", "success"}, {"data", data}};
}

} // namespace

class SessionSweepTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<InventoryFixture> f;
    QList<QPointer<Controller>> made;

    Controller *open(const Tab &tab)
    {
        Controller *controller = tab.obtain();
        made << controller;
        return controller;
    }

    // Every GET answers with records that name the account `who`, in the
    // shapes the tabs read (a list, or an object holding lists).
    void answerAs(const QString &who)
    {
        f->backend.clear();
        const QJsonObject record{{"id", who + "-1"},
                                 {"name", who + " Item"},
                                 {"business_name", who + " Store"},
                                 {"currency", "NGN"},
                                 {"balance_cents", 750000},
                                 {"last_message", who + " says hello"}};
        f->backend.on("GET", "/marketplace/global-categories", FakeReply::json(success(QJsonArray{})));
        const FakeReply list = FakeReply::json(success(QJsonArray{record}));
        for (const char *path : {"/marketplace/my-sub-orders", "/payments/wallet/list", "/chat/conversations",
                                 "/chat/business/conversations", "/ads/campaigns", "/business/orders",
                                 "/business/quotes", "/payments/withdrawals", "/payments/banks",
                                 "/payments/wallet/transactions"})
            f->backend.on("GET", path, list);
    }

    void signIn(const QString &user, const QString &business)
    {
        SessionManager::startSession(makeLongLivedJwt({{"sub", user}, {"business_id", business}}),
                                     makeLongLivedJwt({{"sub", user}}));
    }

    // Opens every tab, and answers which controllers showed them.
    QList<QPointer<Controller>> openEveryTab()
    {
        QList<QPointer<Controller>> shown;
        for (const Tab &tab : tabs())
            shown << open(tab);
        QTest::qWait(300);
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<InventoryFixture>();
        answerAs("Alpha");
    }
    void cleanup()
    {
        for (const QPointer<Controller> &controller : std::as_const(made))
            delete controller.data();
        made.clear();
        f.reset();
    }

    // Account A signs out and B signs in (or the business changes): every
    // tab that showed A's data is closed and forgotten, and each tab opened
    // afterwards is a new controller that asks for B's data and shows
    // nothing of A's.
    void nothingOfTheLastOwnerStays_data()
    {
        QTest::addColumn<bool>("switchBusiness");
        QTest::newRow("sign-out, another account") << false;
        QTest::newRow("another business") << true;
    }
    void nothingOfTheLastOwnerStays()
    {
        QFETCH(bool, switchBusiness);
        const QList<QPointer<Controller>> first = openEveryTab();
        for (int i = 0; i < tabs().size(); ++i)
            QVERIFY2(first.at(i), tabs().at(i).name);

        answerAs("Bravo");
        if (switchBusiness) {
            SessionManager::setAuth(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-2"}}));
        } else {
            SessionManager::clearSession();
            signIn("user-2", "biz-2");
        }
        for (int i = 0; i < tabs().size(); ++i) {
            const Tab &tab = tabs().at(i);
            // An account's own tabs stay through a switch of business.
            if (switchBusiness && !tab.business)
                continue;
            QVERIFY2(!first.at(i) || first.at(i)->isClosed(), tab.name);
            const int asked = f->backend.requests().size();
            Controller *again = open(tab);
            QVERIFY2(again != first.at(i).data(), tab.name);
            QVERIFY2(!again->isClosed(), tab.name);
            QTest::qWait(200);
            const QString text = shownText(again);
            QVERIFY2(!text.contains("Alpha"), qPrintable(QString::fromLatin1(tab.name) + ": " + text));
            if (QByteArray(tab.name) != "inventory" && QByteArray(tab.name) != "suppliers")
                QVERIFY2(f->backend.requests().size() > asked, tab.name);
        }
    }

    // The settings other folders read (currency, VAT, voucher limit) are one
    // business's: a sign-out or a switch forgets them, and the next reader
    // gets the new business's settings, asked afresh, never the old ones.
    void theBusinessSettingsEndWithTheirBusiness_data() { nothingOfTheLastOwnerStays_data(); }
    void theBusinessSettingsEndWithTheirBusiness()
    {
        QFETCH(bool, switchBusiness);
        BusinessSettingsValues::install();
        f->backend.on("GET", "/business/settings",
                      FakeReply::json(success(QJsonObject{{"default_currency", "GHS"},
                                                          {"vat_percentage", 12.5},
                                                          {"voucher_max_usage_percentage", 40}})));
        QPointer<BusinessSettingsSource> first = BusinessSettingsSource::obtain();
        QVERIFY(first);
        QTRY_COMPARE(first->defaultCurrency(), QStringLiteral("GHS"));
        QCOMPARE(first->vatPercentage(), 12.5);

        answerAs("Bravo");
        FakeReply later = FakeReply::json(success(QJsonObject{{"default_currency", "USD"}, {"vat_percentage", 5}}));
        later.delayMs = 500;
        f->backend.on("GET", "/business/settings", later);
        if (switchBusiness) {
            SessionManager::setAuth(makeLongLivedJwt({{"sub", "user-1"}, {"business_id", "biz-2"}}));
        } else {
            SessionManager::clearSession();
            QVERIFY(Services::find<BusinessSettingsSource>() != first.data() || !first);
            signIn("user-2", "biz-2");
        }
        BusinessSettingsSource *again = BusinessSettingsSource::obtain();
        QVERIFY(again);
        QVERIFY(again != first.data());
        // Before the new business's answer: defaults, nothing of the old one.
        QCOMPARE(again->defaultCurrency(), QStringLiteral("NGN"));
        QCOMPARE(again->vatPercentage(), 0.0);
        QCOMPARE(again->voucherMaxUsageText(), QStringLiteral("100.0"));
        QTRY_COMPARE(again->defaultCurrency(), QStringLiteral("USD"));
        QCOMPARE(again->vatPercentage(), 5.0);
        QTRY_VERIFY(!first);
    }

    // The cart belongs to whoever is signed in: a sign-out empties it, the
    // next account starts with its own, and a guest's lines pass to the
    // account that signs in.
    void theCartFollowsTheAccount()
    {
        SessionManager::clearSession();
        MarketplaceCartController cart;
        const QVariantMap guestLine{{"id", "l-guest"}, {"business_id", "b"}, {"selling_price", 100}};
        const QVariantMap aLine{{"id", "l-a"}, {"business_id", "b"}, {"selling_price", 100}};
        const QVariantMap bLine{{"id", "l-b"}, {"business_id", "b"}, {"selling_price", 100}};
        auto ids = [&cart] {
            QStringList all;
            for (const MarketplaceCartItem &line : cart.cartItems())
                all << line.listingId() + "x" + QString::number(line.quantity);
            return all;
        };

        cart.addToCart(guestLine);
        signIn("user-a", "");
        QCOMPARE(ids(), QStringList{"l-guestx1"});
        cart.addToCart(aLine);
        SessionManager::clearSession();
        QCOMPARE(ids(), QStringList{});
        signIn("user-b", "");
        QCOMPARE(ids(), QStringList{});
        cart.addToCart(bLine);
        SessionManager::clearSession();
        cart.addToCart(guestLine);
        signIn("user-a", "");
        QCOMPARE(ids(), (QStringList{"l-guestx2", "l-ax1"}));
        // A new token of the same account (a renewal, another business) keeps it.
        SessionManager::setAuth(makeLongLivedJwt({{"sub", "user-a"}, {"business_id", "biz-9"}}));
        QCOMPARE(ids(), (QStringList{"l-guestx2", "l-ax1"}));
        SessionManager::clearSession();
        signIn("user-b", "");
        QCOMPARE(ids(), QStringList{"l-bx1"});
    }
};

TRADVALE_TEST_MAIN(SessionSweepTest)
#include "tst_session_sweep.moc"
