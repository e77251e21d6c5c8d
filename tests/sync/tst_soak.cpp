#include "SyncFixture.h"

#include "core/Async.h"
#include "net/AppConfig.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <memory>

namespace {

const QString kBusiness = QStringLiteral("biz-greenleaf-0001");
// What the soak's refusals say: any other message on a row set aside means
// the backend refused a change this device should have sent as it was.
const QString kInjectedRefusal = QStringLiteral("Refused by the soak");

// The sandbox backend from its seed, run with node on a free loopback port
// in a private data folder, and the few calls the soak makes to it: sign-in,
// its faults and its record of what it applied.
class Sandbox
{
public:
    ~Sandbox()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(QString *error)
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) {
            *error = QStringLiteral("node is not installed");
            return false;
        }
        const QString folder = QDir(qEnvironmentVariable("TRADVALE_SOURCE_DIR")).filePath(QStringLiteral("sandbox"));
        m_process.setWorkingDirectory(folder);
        m_process.start(node, {QStringLiteral("src/main.js"), QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--data-dir"), m_data.path(), QStringLiteral("--reset"),
                               QStringLiteral("--quiet")});
        QByteArray first;
        while (!first.contains('\n')) {
            if (!m_process.waitForReadyRead(20000)) {
                *error = QStringLiteral("the sandbox did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
                return false;
            }
            first += m_process.readAllStandardOutput();
        }
        // Whatever it writes later is read and dropped, so a full pipe never
        // stops it.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_process.readAllStandardOutput(); });
        m_port = QJsonDocument::fromJson(first.left(first.indexOf('\n'))).object().value("port").toInt();
        if (m_port <= 0)
            *error = QStringLiteral("the sandbox gave no port: ") + QString::fromUtf8(first);
        return m_port > 0;
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(origin() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    void addRule(const QJsonObject &rule) { call("POST", QStringLiteral("/__sandbox/controls/rules"), rule); }
    void setOffline(bool offline)
    {
        call("POST", QStringLiteral("/__sandbox/controls/offline"), {{"offline", offline}});
    }
    int heldCount() { return int(call("GET", QStringLiteral("/__sandbox/controls/held")).value("data").toArray().size()); }
    QJsonObject applied() { return call("GET", QStringLiteral("/__sandbox/applied")).value("data").toObject(); }
    // The business's rows of a collection; all of them when its rows carry
    // no business_id (the settings, whose id is the business's).
    QJsonArray rows(const QString &collection, bool ofBusiness = true)
    {
        const QString query = ofBusiness ? QStringLiteral("?business_id=") + kBusiness : QString();
        return call("GET", QStringLiteral("/__sandbox/rows/") + collection + query).value("data").toArray();
    }

private:
    QProcess m_process;
    QTemporaryDir m_data;
    QNetworkAccessManager m_network;
    int m_port = 0;
};

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

// Random work at the counter and in the back office, pushed to the sandbox
// under random faults (offline, held and dropped replies, refusals, servers
// in trouble, the engine torn down mid-push and made again on the same
// store), then checked once the faults are lifted: nothing is lost, nothing
// is applied twice that the backend knows by its id, every change that is
// still here was set aside with the refusal's message, and the queue drains.
//
// TRADVALE_SOAK_OPERATIONS sets how many changes are made (40 unless given);
// TRADVALE_SOAK_SEED replays a run (each run prints its seed).
class SoakTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncFixture> f;
    Sandbox sandbox;
    QRandomGenerator random;

    // What was made, by the id the backend knows it by, and how many times
    // the backend should count a change of each id: once per change (it
    // knows a creation sent again by its id, and an update sent again by
    // its body).
    QStringList sales;
    QStringList entries;
    QStringList newSuppliers;
    QHash<QString, int> changesOf;
    // The last value written locally, for changes a resend applies again.
    QHash<QString, QString> supplierNames;
    QHash<QString, double> listingPrices;
    QString description;
    int renames = 0;

    QList<LocalListing> listings;
    QString location;
    double vatRate = 0;

    int pick(int bound) { return int(random.bounded(bound)); }

    void sell()
    {
        const LocalListing &listing = listings[pick(int(listings.size()))];
        const qint64 quantity = 1 + pick(3);
        const qint64 price = qint64(std::llround(listingPrices.value(listing.id, listing.sellingPrice)));
        const qint64 items = price * quantity;
        const qint64 vat = std::llround(double(items) * vatRate / 100.0);
        const QString orderId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        LocalOrder order;
        order.id = orderId;
        order.orderNum = QStringLiteral("SOAK-%1").arg(sales.size() + 1);
        order.totalAmount = items + vat;
        order.status = QStringLiteral("COMPLETED");
        order.paymentMethod = QStringLiteral("CASH");
        order.paymentStatus = QStringLiteral("PAID");
        order.checkoutCurrency = QStringLiteral("NGN");
        order.createdAt = now;
        LocalSubOrder subOrder;
        subOrder.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        subOrder.orderId = orderId;
        subOrder.businessId = kBusiness;
        subOrder.orderNum = order.orderNum;
        subOrder.status = order.status;
        subOrder.subtotal = items;
        subOrder.pricingMode = QStringLiteral("selling");
        subOrder.locationId = location;
        subOrder.createdAt = now;
        LocalOrderItem item;
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.orderId = orderId;
        item.subOrderId = subOrder.id;
        item.listingId = listing.id;
        item.businessId = kBusiness;
        item.name = listing.name;
        item.price = price;
        item.quantity = quantity;
        item.createdAt = now;
        CheckoutDetails details;
        details.vatPercentage = vatRate;
        syncAwait(LocalRepository(&f->db).saveCheckoutLocally({item}, order, {subOrder}, details));
        sales << orderId;
        ++changesOf[orderId];
    }

    void restock()
    {
        InventoryLedgerCompanion entry;
        entry.businessId = kBusiness;
        entry.listingId = listings[pick(int(listings.size()))].id;
        entry.quantityDelta = 1 + pick(20);
        entry.type = QStringLiteral("RESTOCK");
        entries << syncAwait(LocalRepository(&f->db).createLedgerEntry(entry, location));
        ++changesOf[entries.last()];
    }

    void addSupplier()
    {
        SuppliersCompanion supplier;
        supplier.businessId = kBusiness;
        supplier.name = QStringLiteral("Soak supplier %1").arg(newSuppliers.size() + 1);
        const QString id = syncAwait(LocalRepository(&f->db).createSupplier(supplier));
        newSuppliers << id;
        supplierNames.insert(id, supplier.name.value());
        ++changesOf[id];
    }

    void renameSupplier()
    {
        if (supplierNames.isEmpty())
            return addSupplier();
        const QStringList ids = supplierNames.keys();
        const QString id = ids[pick(int(ids.size()))];
        SuppliersCompanion changes;
        changes.name = QStringLiteral("Renamed %1").arg(++renames);
        syncAwait(LocalRepository(&f->db).updateSupplier(id, changes));
        supplierNames.insert(id, changes.name.value());
        ++changesOf[id];
    }

    void reprice()
    {
        const LocalListing &listing = listings[pick(int(listings.size()))];
        ListingsCompanion changes;
        double price = listingPrices.value(listing.id, listing.sellingPrice);
        while (price == listingPrices.value(listing.id, listing.sellingPrice))
            price = double(100 * (10 + pick(500)));
        changes.sellingPrice = price;
        syncAwait(LocalRepository(&f->db).updateListing(listing.id, changes));
        listingPrices.insert(listing.id, price);
        ++changesOf[listing.id];
    }

    void describe()
    {
        description = QStringLiteral("Open every day, soak %1").arg(random.generate() % 100000);
        syncAwait(LocalRepository(&f->db).enqueueSync(Payload{{"description", description}}, kBusiness));
    }

    // The path a queued row is sent to, for a fault aimed at it.
    static std::pair<QString, QString> requestOf(const LocalSyncQueueItem &row)
    {
        if (row.targetTable == QLatin1StringView("marketplace_checkout"))
            return {QStringLiteral("POST"), QStringLiteral("/marketplace/checkout")};
        if (row.targetTable == QLatin1StringView("inventory_ledger"))
            return {QStringLiteral("POST"), QStringLiteral("/sync/push")};
        if (row.targetTable == QLatin1StringView("business_settings"))
            return {QStringLiteral("PUT"), QStringLiteral("/business/settings")};
        if (row.action == QLatin1StringView("INSERT"))
            return {QStringLiteral("POST"), u'/' + row.targetTable};
        return {QStringLiteral("PUT"), u'/' + row.targetTable + u'/' + row.recordId};
    }

    void remakeEngine()
    {
        delete f->engine;
        f->engine = new SyncEngineService(&f->db, &f->platform.preferences);
    }

    // One push under one fault, aimed at a row still queued.
    void pushUnderAFault()
    {
        const QList<LocalSyncQueueItem> queued = f->queue();
        if (queued.isEmpty())
            return;
        const auto [method, path] = requestOf(queued[pick(int(queued.size()))]);
        const auto rule = [&, method = method, path = path](const QString &action, int status = 0) {
            QJsonObject r{{"method", method}, {"path", path}, {"action", action}, {"times", 1}};
            if (status) {
                r.insert("status", status);
                r.insert("message", kInjectedRefusal);
            }
            sandbox.addRule(r);
        };
        switch (pick(7)) {
        case 0:
            f->push();
            break;
        case 1:
            sandbox.setOffline(true);
            f->push();
            sandbox.setOffline(false);
            break;
        case 2:
            rule(QStringLiteral("refuse"), 422);
            f->push();
            break;
        case 3:
            rule(QStringLiteral("refuse"), pick(2) ? 503 : 500);
            f->push();
            break;
        case 4:
            rule(QStringLiteral("drop"));
            f->push();
            break;
        default: {
            // Applied, its reply held back; then sent late, lost, or lost
            // with the engine that waited for it.
            rule(QStringLiteral("hold"));
            const auto done = std::make_shared<bool>(false);
            runDetached([](QPointer<SyncEngineService> engine, std::shared_ptr<bool> done) -> QCoro::Task<> {
                if (engine)
                    co_await engine->processSyncQueue();
                *done = true;
            }(f->engine, done), QStringLiteral("Soak push"));
            QTRY_VERIFY_WITH_TIMEOUT(*done || sandbox.heldCount() > 0, 30000);
            const int end = pick(3);
            if (end == 0) {
                sandbox.call("POST", QStringLiteral("/__sandbox/controls/held/release"));
            } else if (end == 1) {
                sandbox.call("POST", QStringLiteral("/__sandbox/controls/held/drop"));
            } else {
                remakeEngine();
                sandbox.call("POST", QStringLiteral("/__sandbox/controls/held/drop"));
            }
            if (end != 2)
                QTRY_VERIFY_WITH_TIMEOUT(*done, 30000);
            break;
        }
        }
        sandbox.call("DELETE", QStringLiteral("/__sandbox/controls"));
    }

private Q_SLOTS:
    void soak()
    {
        const quint32 seed = quint32(environmentNumber("TRADVALE_SOAK_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        const int operations = environmentNumber("TRADVALE_SOAK_OPERATIONS", 40);
        qInfo().noquote() << QStringLiteral("soak: seed %1, %2 operations (TRADVALE_SOAK_SEED=%1 replays it)")
                                     .arg(seed)
                                     .arg(operations);
        random.seed(seed);

        QString error;
        QVERIFY2(sandbox.start(&error), qPrintable(error));
        f = std::make_unique<SyncFixture>(false);
        qputenv("TRADVALE_API_URL", (sandbox.origin() + QStringLiteral("/api")).toUtf8());
        AppConfig::reload();
        const QJsonObject session = sandbox.call("POST", QStringLiteral("/api/auth/login"),
                                                 {{"email", "merchant@tradvale.test"}, {"password", "Merchant#2024"}});
        QVERIFY2(session.value("access_token").isString(), QJsonDocument(session).toJson().constData());
        SessionManager::startSession(session.value("access_token").toString(), session.value("refresh_token").toString());
        QCOMPARE(SessionManager::getBusinessId(), kBusiness);
        QVERIFY(f->pull());

        for (const LocalListing &listing : syncAwait(f->db.get(f->db.listings().ofBusiness(kBusiness)))) {
            if (!listing.deletedAt && listing.approvalStatus == QStringLiteral("APPROVED"))
                listings << listing;
        }
        const auto locations = syncAwait(f->db.get(f->db.locations().ofBusiness(kBusiness)));
        QVERIFY(!listings.isEmpty() && !locations.isEmpty());
        location = locations.first().id;
        const auto &settings = f->db.businessSettings();
        const auto stored = syncAwait(f->db.getFirst(settings.select().where(settings.id == kBusiness)));
        QVERIFY(stored);
        vatRate = stored->vatPercentage.value_or(0);

        for (int done = 0; done < operations; ++done) {
            switch (pick(6)) {
            case 0: sell(); break;
            case 1: restock(); break;
            case 2: addSupplier(); break;
            case 3: renameSupplier(); break;
            case 4: reprice(); break;
            default: describe(); break;
            }
            if (pick(3) == 0)
                pushUnderAFault();
            if (QTest::currentTestFailed())
                return;
        }

        // The faults lifted: every row goes out, but for those set aside by
        // a refusal of the soak, which wait for a person.
        sandbox.call("DELETE", QStringLiteral("/__sandbox/controls"));
        remakeEngine();
        f->push();
        f->push();
        // Left: rows set aside, and rows of their records waiting behind them.
        const auto owners = syncAwait(SyncQueueOwners::all(f->db));
        QSet<QString> heldRecords;
        for (const LocalSyncQueueItem &row : f->queue()) {
            const auto owner = owners.value(row.id);
            const QString record = row.targetTable + u'/' + row.recordId;
            if (owner.isSetAside()) {
                QCOMPARE(owner.setAsideReason.value_or(QString()), kInjectedRefusal);
                heldRecords.insert(record);
                continue;
            }
            QVERIFY2(heldRecords.contains(record), qPrintable(QStringLiteral("left queued: ") + record));
        }
        // Retried by a person, they go too, and the queue drains.
        for (const LocalSyncQueueItem &row : f->queue())
            syncAwait(SyncQueueOwners::requeue(f->db, row.id));
        QVERIFY(f->push());
        QVERIFY(f->queue().isEmpty());

        // Every change was applied exactly once.
        const QJsonObject applied = sandbox.applied();
        for (auto change = changesOf.cbegin(); change != changesOf.cend(); ++change) {
            QVERIFY2(applied.value(change.key()).toInt() == change.value(),
                     qPrintable(QStringLiteral("%1 applied %2 times for %3 changes")
                                        .arg(change.key())
                                        .arg(applied.value(change.key()).toInt())
                                        .arg(change.value())));
        }
        // No counter sale is lost, and none is there twice.
        QHash<QString, int> soldOnce;
        for (const QJsonValue &sale : sandbox.rows(QStringLiteral("sales")))
            ++soldOnce[sale.toObject().value("order_id").toString()];
        for (const QString &id : std::as_const(sales))
            QCOMPARE(soldOnce.value(id), 1);
        // The rest holds what was written last.
        for (const QJsonValue &value : sandbox.rows(QStringLiteral("suppliers"))) {
            const QJsonObject supplier = value.toObject();
            if (supplierNames.contains(supplier.value("id").toString()))
                QCOMPARE(supplier.value("name").toString(), supplierNames.value(supplier.value("id").toString()));
        }
        for (const QJsonValue &value : sandbox.rows(QStringLiteral("listings"))) {
            const QJsonObject listing = value.toObject();
            if (listingPrices.contains(listing.value("id").toString()))
                QCOMPARE(listing.value("selling_price").toDouble(), listingPrices.value(listing.value("id").toString()));
        }
        if (!description.isEmpty()) {
            QString stored;
            for (const QJsonValue &value : sandbox.rows(QStringLiteral("business_settings"), false)) {
                if (value.toObject().value("id").toString() == kBusiness)
                    stored = value.toObject().value("description").toString();
            }
            QCOMPARE(stored, description);
        }
        qInfo().noquote() << QStringLiteral("soak: %1 sales, %2 restocks, %3 new suppliers reached the sandbox once")
                                     .arg(sales.size())
                                     .arg(entries.size())
                                     .arg(newSuppliers.size());
    }

    void cleanupTestCase()
    {
        f.reset();
    }
};

TRADVALE_TEST_MAIN(SoakTest)
#include "tst_soak.moc"
