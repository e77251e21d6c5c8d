/*
 * Drives the business settings tab against a fake backend, a local database and fake platform
 * services: the profile form, the receipt printer choice and the identity check. A test sets the
 * replies it needs, opens a tab through the helpers, edits or saves, then looks at the recorded
 * requests, the notices, the local rows and the sync queue. A new fixture is made for each test,
 * so replies, rows and preferences do not carry over. Replies must be in place before the tab
 * opens, because opening it already sends requests.
 */
#include "BusinessFixture.h"

#include "business/BusinessProfileController.h"
#include "business/BusinessSettingsController.h"
#include "business/BusinessSettingsValues.h"
#include "business/IdentityCheckController.h"
#include "business/ReceiptPrinterChoice.h"
#include "net/AppConfig.h"
#include "platform/PrinterSettingsService.h"
#include "sync/Payload.h"

#include <QSignalSpy>

// Lets a whole reply be a column of the data tables, fetched again with QFETCH.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The usual backend answer. It leaves out label_height_mm, label_show_name,
// voucher_max_usage_percentage, address, phone and the twitter link on purpose: the tests rely on
// those gaps to see the defaults. Adding one of them here changes what loadFillsTheFormAsReceived
// must expect.
const QJsonObject kFullSettings{
        {"name", "Harbor Goods"},
        {"subdomain", "harbor"},
        {"description", "Fresh fish daily"},
        {"logo_url", "https://img.test/logo.png"},
        {"banner_url", "https://img.test/banner.png"},
        {"default_currency", "GHS"},
        {"fee_bearer", "CUSTOMER"},
        {"vat_percentage", 7.5},
        {"label_width_mm", 40},
        {"label_show_price", false},
        {"label_print_type", "barcode"},
        {"enable_vouchers", true},
        {"voucher_profit_spend_amount", 1000},
        {"voucher_reward_amount", 12.5},
        {"operating_hours", "Mon - Sat"},
        {"email", "help@harbor.test"},
        {"social_links", QJsonObject{{"facebook", "fb.test/harbor"}, {"linkedin", "li.test/harbor"}}},
};

// The settings travel under a "data" key. A plain ok() without it is the "no data" case of the
// failed loads.
FakeReply settingsReply(const QJsonObject &data)
{
    return BusinessFixture::ok({{"data", data}});
}

} // namespace

class TestBusinessSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<BusinessFixture> f;
    // Owns the opened controllers until cleanup, so the raw pointers the helpers return stay valid
    // after another tab is opened. Growth of the vector moves the owning pointers, not the
    // controllers.
    std::vector<std::unique_ptr<BusinessSettingsController>> made;

    // Returns while the load may still be running. Use loadedTab() when the test needs the
    // backend's values.
    BusinessSettingsController *openTab()
    {
        made.push_back(std::make_unique<BusinessSettingsController>());
        BusinessSettingsController *c = made.back().get();
        c->open();
        return c;
    }

    // Opened, with the settings load finished.
    BusinessSettingsController *loadedTab()
    {
        BusinessSettingsController *c = openTab();
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer.
        // A load that hangs therefore gives a warning after 5 seconds, and the caller's own checks
        // have to fail.
        if (!QTest::qWaitFor([c] { return !c->profile()->isLoading(); }, 5000))
            qWarning("The settings load did not finish");
        return c;
    }

    // open() hands out the form possibly in the middle of its load, loaded() after it. Both go
    // through a new tab, so calling one twice gives two separate controllers.
    BusinessProfileController *open() { return openTab()->profile(); }
    BusinessProfileController *loaded() { return loadedTab()->profile(); }

    // Stores a row that differs from kFullSettings where tests look: the name, USD against GHS,
    // and a rate of 5 against 7.5. The value on the form then tells whether it came from the
    // device or the backend. Description and logo stay unset, which the failed load test needs.
    void storeLocalRow()
    {
        BusinessSettingsCompanion row;
        row.id = QStringLiteral("biz-1");
        row.name = QStringLiteral("Harbor (stored)");
        row.subdomain = QStringLiteral("harbor");
        row.defaultCurrency = std::optional<QString>(QStringLiteral("USD"));
        row.vatPercentage = std::optional<double>(5);
        syncAwait(f->db.insertOnConflictUpdate(f->db.businessSettings(), row));
    }

    QList<LocalBusinessSetting> localRows()
    {
        return syncAwait(f->db.get(f->db.businessSettings().select()));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BusinessFixture>();
        f->backend.on("GET", "/business/settings", settingsReply(kFullSettings));
        // The list covers the label cases: name and symbol, no name with an empty symbol, and an
        // empty name with a symbol. The order counts as well, since tests expect USD at index 0
        // and GHS at index 1.
        f->backend.on("GET", "/business/currencies",
                      BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"code", "USD"}, {"name", "US Dollar"}, {"symbol", "$"}},
                                                               QJsonObject{{"code", "GHS"}, {"symbol", ""}},
                                                               QJsonObject{{"code", "NGN"}, {"name", "Naira"}, {"symbol", "₦"}},
                                                               QJsonObject{{"code", "KES"}, {"name", ""}, {"symbol", "KSh"}}}}}));
    }

    void cleanup()
    {
        // The controllers go first, while the fixture they work with still exists.
        made.clear();
        // A push or pull the screen started without waiting must end before
        // the engine and its database go.
        if (f) {
            syncAwait(f->engine->processSyncQueue());
            syncAwait(f->engine->syncFromRemote(true));
        }
        f.reset();
    }

    void loadFillsTheFormAsReceived()
    {
        BusinessProfileController *c = loaded();
        QVERIFY(c->loadedFromBackend());
        QVERIFY(c->canSave());
        QCOMPARE(c->field("nameController"), QStringLiteral("Harbor Goods"));
        QCOMPARE(c->field("vatController"), QStringLiteral("7.5"));
        QCOMPARE(c->vatPercentage(), 7.5);
        QCOMPARE(c->field("labelWidthController"), QStringLiteral("40"));    // as received
        QCOMPARE(c->field("labelHeightController"), QStringLiteral("30.0")); // absent
        QCOMPARE(c->field("voucherSpendController"), QStringLiteral("1000"));
        QCOMPARE(c->field("voucherRewardController"), QStringLiteral("12.5"));
        // The reply has no usage limit, so the form falls back to 100.0. Defaults such as this and
        // the 30.0 above carry a decimal, while a received 40 reads as 40.
        QCOMPARE(c->field("voucherMaxUsageController"), QStringLiteral("100.0"));
        QCOMPARE(c->field("facebookController"), QStringLiteral("fb.test/harbor"));
        QCOMPARE(c->field("twitterController"), QString());
        QCOMPARE(c->field("addressController"), QString());
        QCOMPARE(c->defaultCurrency(), QStringLiteral("GHS"));
        QCOMPARE(c->feeBearer(), QStringLiteral("CUSTOMER"));
        QVERIFY(!c->labelShowPrice());
        QVERIFY(c->labelShowName());
        QCOMPARE(c->labelPrintType(), QStringLiteral("barcode"));
        QVERIFY(c->enableVouchers());

        // The currency list: the name (or the code), the symbol only when set.
        QTRY_COMPARE(c->currencyItems().size(), 4);
        QCOMPARE(c->currencyItems().at(0).toMap().value("label").toString(), QStringLiteral("US Dollar ($)"));
        QCOMPARE(c->currencyItems().at(1).toMap().value("label").toString(), QStringLiteral("GHS"));
        // An empty name is no name: the code stands in.
        QCOMPARE(c->currencyItems().at(3).toMap().value("label").toString(), QStringLiteral("KES (KSh)"));
        // GHS from the settings is the second entry of the currency list. The list comes by its
        // own request, hence the wait above before the index means anything.
        QCOMPARE(c->currencyIndex(), 1);
        // A load that succeeds tells the user nothing.
        QVERIFY(f->notices.isEmpty());
    }

    // Edits not yet saved outlive the tab: another tab and back finds them laid
    // over the settings loaded afresh, until they are saved.
    void unsavedEditsOutliveTheTab()
    {
        QVERIFY(f->openHome());
        BusinessSettingsController *firstTab = loadedTab();
        BusinessProfileController *first = firstTab->profile();
        QTRY_VERIFY(first->loadedFromBackend());
        // Three kinds of edit are made: a text field set by its name, a text property and a
        // switch. The reopened tab must bring back all three.
        first->setField("nameController", "Harbor Fresh");
        first->setProperty("feeBearer", "BUSINESS");
        first->setProperty("enableVouchers", false);
        firstTab->leave();

        BusinessSettingsController *secondTab = loadedTab();
        BusinessProfileController *second = secondTab->profile();
        QTRY_VERIFY(second->loadedFromBackend());
        QCOMPARE(second->field("nameController"), QStringLiteral("Harbor Fresh"));
        // Description and currency were not edited, so they must come from the new load and not be
        // lost under the kept edits.
        QCOMPARE(second->field("descriptionController"), QStringLiteral("Fresh fish daily"));
        QCOMPARE(second->feeBearer(), QStringLiteral("BUSINESS"));
        QVERIFY(!second->enableVouchers());
        QCOMPARE(second->defaultCurrency(), QStringLiteral("GHS"));

        f->backend.on("PUT", "/business/settings", BusinessFixture::ok());
        QVERIFY(syncAwait(second->saveSettings()));
        QCOMPARE(f->backend.requests("PUT", "/business/settings").first().json()["name"].toString(),
                 QStringLiteral("Harbor Fresh"));
        secondTab->leave();
        BusinessProfileController *third = loaded();
        QTRY_VERIFY(third->loadedFromBackend());
        // The fake backend still answers GET with the original settings after the PUT. Seeing
        // Harbor Goods again therefore proves that the save dropped the kept edits; had they
        // survived, Harbor Fresh would show here.
        QCOMPARE(third->field("nameController"), QStringLiteral("Harbor Goods"));
        QCOMPARE(third->feeBearer(), QStringLiteral("CUSTOMER"));
    }

    void aWholeRateReadsWithADecimal()
    {
        QJsonObject data = kFullSettings;
        // The whole number 16 must read as 16.0 in the rate field, unlike the label width, where a
        // received 40 stays 40.
        data["vat_percentage"] = 16;
        f->backend.on("GET", "/business/settings", settingsReply(data));
        QCOMPARE(loaded()->field("vatController"), QStringLiteral("16.0"));
    }

    // A code the backend does not list shows the first currency, and the old
    // code is what a save sends.
    void anUnlistedCurrencyIsKept()
    {
        QJsonObject data = kFullSettings;
        data["default_currency"] = "XOF";
        f->backend.on("GET", "/business/settings", settingsReply(data));
        f->backend.on("PUT", "/business/settings", BusinessFixture::ok());
        BusinessProfileController *c = loaded();
        QTRY_COMPARE(c->currencyItems().size(), 4);
        // Index 0 is for display only. With XOF missing from the four listed codes, USD shows as
        // chosen, yet the save below must not turn the store's currency into USD.
        QCOMPARE(c->currencyIndex(), 0);
        QVERIFY(syncAwait(c->saveSettings()));
        QCOMPARE(f->backend.requests("PUT", "/business/settings").value(0).json()["default_currency"].toString(),
                 QStringLiteral("XOF"));
    }

    void aFailedLoadShowsTheStoredRowAndKeepsSaveOff_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QJsonObject wrongKind = kFullSettings;
        // The right number, but as text. One such value rejects the whole reply: the form then
        // shows the stored name and rate, not the remaining good values from the backend.
        wrongKind["vat_percentage"] = "7.5";
        QTest::newRow("a value of the wrong kind") << settingsReply(wrongKind);
        QTest::newRow("refused") << BusinessFixture::refused("Not allowed", 403);
        QTest::newRow("server error page") << FakeReply::raw("<html>oops</html>", 500);
        QTest::newRow("no data") << BusinessFixture::ok();
        QTest::newRow("not sent") << FakeReply::dropped();
    }

    void aFailedLoadShowsTheStoredRowAndKeepsSaveOff()
    {
        QFETCH(FakeReply, reply);
        storeLocalRow();
        f->backend.on("GET", "/business/settings", reply);
        // With an accepting PUT in place, a save that slipped through would be recorded, and the
        // count of 0 below would catch it.
        f->backend.on("PUT", "/business/settings", BusinessFixture::ok());
        BusinessProfileController *c = loaded();

        QCOMPARE(c->field("nameController"), QStringLiteral("Harbor (stored)"));
        QCOMPARE(c->field("subdomainController"), QStringLiteral("harbor"));
        QCOMPARE(c->field("descriptionController"), QString()); // no placeholder text
        QCOMPARE(c->field("logoUrlController"), QString());
        QCOMPARE(c->defaultCurrency(), QStringLiteral("USD"));
        QCOMPARE(c->vatPercentage(), 5.0);
        QVERIFY(f->notices.contains("Error / Could not load settings from the server."));
        QVERIFY(!c->canSave());

        // Nothing of this form can reach the store's real settings.
        c->save();
        // save() gives nothing to wait on here, so a short pause leaves time for a wrong request
        // to show up.
        QTest::qWait(50);
        QCOMPARE(f->backend.count("PUT", "/business/settings"), 0);
        QCOMPARE(localRows().value(0).name, QStringLiteral("Harbor (stored)"));

        // Opening again asks again.
        f->backend.on("GET", "/business/settings", settingsReply(kFullSettings));
        // This is a second controller with its own load; the failed one stays alive beside it
        // until cleanup.
        BusinessProfileController *again = loaded();
        QVERIFY(again->canSave());
        QCOMPARE(again->field("nameController"), QStringLiteral("Harbor Goods"));
    }

    void theCurrencyIsTheStoredOneUntilTheBackendAnswers()
    {
        storeLocalRow();
        FakeReply slow = settingsReply(kFullSettings);
        // The delay holds the answer back long enough to see the stored currency first. USD must
        // show while the form is still loading, then GHS replaces it once the reply is in.
        slow.delayMs = 400;
        f->backend.on("GET", "/business/settings", slow);
        BusinessProfileController *c = open();
        QTRY_COMPARE(c->defaultCurrency(), QStringLiteral("USD"));
        QVERIFY(c->isLoading());
        QTRY_COMPARE(c->defaultCurrency(), QStringLiteral("GHS"));
    }

    void validationStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("message");
        // Builds the field map of one row. A QVariantMap is sorted by key, so the fields are set
        // in key order and not in the order written in the row.
        const auto set = [](std::initializer_list<std::pair<QString, QVariant>> pairs) {
            QVariantMap m;
            for (const auto &[k, v] : pairs)
                m.insert(k, v);
            return m;
        };
        // Rows with two bad fields fix the order of the checks: here both name and subdomain are
        // blank and the name is reported. Later rows do the same for subdomain before rate and
        // rate before label size.
        QTest::newRow("blank name") << set({{"nameController", "  "}, {"subdomainController", ""}})
                                    << "Business Name cannot be empty";
        QTest::newRow("blank subdomain") << set({{"subdomainController", "   "}, {"vatController", "x"}})
                                         << "Subdomain cannot be empty";
        QTest::newRow("underscore") << set({{"subdomainController", "my_shop"}})
                                    << "Subdomain must be alphanumeric and can contain hyphens.";
        QTest::newRow("inner blank") << set({{"subdomainController", "my shop"}})
                                     << "Subdomain must be alphanumeric and can contain hyphens.";
        QTest::newRow("vat letters") << set({{"vatController", "abc"}, {"labelWidthController", "0"}})
                                     << "VAT percentage must be a non-negative number.";
        QTest::newRow("vat empty") << set({{"vatController", ""}}) << "VAT percentage must be a non-negative number.";
        QTest::newRow("vat negative") << set({{"vatController", "-1"}})
                                      << "VAT percentage must be a non-negative number.";
        // The upper limit is inclusive: 100.5 is refused and 100, two rows down, passes. An empty
        // message means the form is valid.
        QTest::newRow("vat above 100") << set({{"vatController", "100.5"}})
                                       << "VAT percentage cannot be more than 100.";
        QTest::newRow("vat of 100") << set({{"vatController", "100"}}) << QString();
        // Zero is a valid rate but not a valid width, so this row gets past the rate check and
        // stops at the label size.
        QTest::newRow("zero width") << set({{"vatController", "0"}, {"labelWidthController", "0"}})
                                    << "Label dimensions must be positive numbers.";
        QTest::newRow("empty height") << set({{"labelHeightController", ""}})
                                      << "Label dimensions must be positive numbers.";
        QTest::newRow("vouchers are never checked")
                << set({{"voucherSpendController", "abc"}, {"voucherMaxUsageController", ""}}) << QString();
    }

    void validationStopsAtTheFirstFailure()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, message);
        // Loading first gives the other fields valid values, so what a row sets is the cause of
        // its message.
        BusinessProfileController *c = loaded();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            c->setField(it.key(), it.value().toString());
        QCOMPARE(c->validationError(), message);
        if (message.isEmpty())
            return;
        // A form that fails validation ends the save with false before anything is sent. It also
        // leaves isSaving() off, so the form does not stay busy.
        QVERIFY(!syncAwait(c->saveSettings()));
        QVERIFY(f->notices.contains("Validation Error / " + message));
        QVERIFY(!c->isSaving());
        QCOMPARE(f->backend.count("PUT", "/business/settings"), 0);
        // The message also stands under the field, until the field is edited.
        const auto problem = c->validationProblem();
        QVERIFY(problem.has_value());
        QCOMPARE(c->fieldErrors(), QVariantMap({{problem->field, message}}));
        QVERIFY(fields.contains(problem->field) || problem->field == "labelHeightController"
                || problem->field == "nameController");
        // The mark goes because the field was edited, not because it became valid: "abc" turns
        // into "abc1", which is still no number, and the error must be gone all the same.
        c->setField(problem->field, c->field(problem->field) + "1");
        QVERIFY(!c->fieldErrors().contains(problem->field));
    }

    void theBodyHasItsKeysInOrder()
    {
        f->backend.on("PUT", "/business/settings", BusinessFixture::ok());
        BusinessProfileController *c = loaded();
        // Blanks and capitals are accepted on input and cleaned up in the body, where this is sent
        // as my-shop.
        c->setField("subdomainController", "  My-Shop ");
        c->setField("voucherSpendController", "abc");
        c->setField("voucherRewardController", "12.5");
        c->setField("voucherMaxUsageController", "");
        c->setEnableVouchers(false); // hidden fields are still sent
        QVERIFY(syncAwait(c->saveSettings()));

        const RecordedRequest put = f->backend.requests("PUT", "/business/settings").value(0);
        // Payload is used because the order of the keys matters here. A QJsonObject sorts its keys
        // and would hide a change of order.
        const Payload body = Payload::fromJson(put.body);
        // All 22 keys are sent, including those the backend's answer left out, such as
        // label_height_mm and phone. A new setting has to be added here and to the count in
        // theThreeSaveOutcomes.
        QCOMPARE(body.keys(),
                 QStringList({"name", "subdomain", "description", "logo_url", "banner_url", "default_currency",
                              "fee_bearer", "vat_percentage", "label_width_mm", "label_height_mm", "label_show_price",
                              "label_show_name", "label_print_type", "enable_vouchers", "voucher_profit_spend_amount",
                              "voucher_reward_amount", "voucher_max_usage_percentage", "operating_hours", "address",
                              "phone", "email", "social_links"}));
        QCOMPARE(body.value("subdomain").toString(), QStringLiteral("my-shop"));
        QCOMPARE(c->field("subdomainController"), QStringLiteral("  My-Shop ")); // the field keeps what was typed
        QCOMPARE(body.value("enable_vouchers").toBool(), false);
        // Voucher texts are not validated, so the body has to cope with them: "abc" is sent as 0,
        // and the empty usage limit as its default of 100.
        QCOMPARE(body.value("voucher_profit_spend_amount").toDouble(), 0.0);
        QCOMPARE(body.value("voucher_reward_amount").toDouble(), 12.5);
        QCOMPARE(body.value("voucher_max_usage_percentage").toDouble(), 100.0);
        QCOMPARE(body.value("vat_percentage").toDouble(), 7.5);
        QCOMPARE(body.value("social_links").toObject().value("linkedin").toString(), QStringLiteral("li.test/harbor"));
        QCOMPARE(body.value("address").toString(), QString()); // empty texts are sent
    }

    // The counter sells offline on the settings stored on the device: a load
    // stores them, voucher rules and the backend's own time included, unless
    // a change of them made here still waits to be sent.
    void aLoadStoresTheSettingsForTheCounter()
    {
        QJsonObject data = kFullSettings;
        // 40 differs from the default of 100, so the check on the stored row cannot pass by the
        // default alone.
        data.insert("voucher_max_usage_percentage", 40);
        data.insert("updated_at", "2026-03-01T10:00:00Z");
        f->backend.on("GET", "/business/settings", settingsReply(data));
        loaded();
        // The row may be written after the form has stopped loading, so it is waited for.
        QTRY_COMPARE(localRows().size(), 1);
        const LocalBusinessSetting row = localRows().constFirst();
        QCOMPARE(row.id, QStringLiteral("biz-1"));
        QCOMPARE(row.name, QStringLiteral("Harbor Goods"));
        QCOMPARE(row.defaultCurrency, std::optional<QString>(QStringLiteral("GHS")));
        QCOMPARE(row.vatPercentage, std::optional<double>(7.5));
        QCOMPARE(row.enableVouchers, std::optional<bool>(true));
        QCOMPARE(row.voucherMaxUsagePercentage, std::optional<double>(40));
        QCOMPARE(row.updatedAt, std::optional<QDateTime>(QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate)));

        // A change saved offline is newer than the backend's copy.
        syncAwait(f->db.insert(f->db.syncQueue(),
                               SyncQueueCompanion::insert("business_settings", "UPDATE", "biz-1",
                                                          QStringLiteral("{\"vat_percentage\":9}"),
                                                          QDateTime::currentDateTime())));
        BusinessSettingsCompanion mine;
        mine.vatPercentage = std::optional<double>(9);
        syncAwait(f->db.update(f->db.businessSettings(), mine, f->db.businessSettings().id == QStringLiteral("biz-1")));
        loaded();
        // The row is expected to stay as it is, which leaves no event to wait for. The pause gives
        // a wrong overwrite time to happen.
        QTest::qWait(50);
        QCOMPARE(localRows().constFirst().vatPercentage, std::optional<double>(9));
    }

    void theThreeSaveOutcomes_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("rowWritten");
        QTest::addColumn<int>("queued");
        // An accepted save and one that could not be sent both return true and write the local
        // row; the unsent one also leaves a queue entry. A refusal returns false and leaves both
        // the row and the queue alone, so it is not tried again later.
        QTest::newRow("accepted") << BusinessFixture::ok() << true << "Success / Settings updated successfully."
                                  << true << 0;
        QTest::newRow("refused with message") << BusinessFixture::refused("Subdomain is already taken", 409) << false
                                              << "Error / Subdomain is already taken" << false << 0;
        QTest::newRow("refused without message") << FakeReply::json(QJsonObject{{"status", "error"}}, 400) << false
                                                 << "Error / Failed to update remote settings." << false << 0;
        QTest::newRow("not sent") << FakeReply::dropped() << true
                                  << "Offline mode / Working offline. Settings queued for sync." << true << 1;
    }

    void theThreeSaveOutcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, result);
        QFETCH(QString, notice);
        QFETCH(bool, rowWritten);
        QFETCH(int, queued);
        BusinessProfileController *c = loaded();
        // The edits are 12 over a loaded rate of 7.5 and a description with blanks around it,
        // which must be stored trimmed as "New words".
        f->backend.on("PUT", "/business/settings", reply);
        c->setField("vatController", "12");
        c->setField("descriptionController", "  New words ");

        QCOMPARE(syncAwait(c->saveSettings()), result);
        QVERIFY(!c->isSaving());
        QVERIFY(f->notices.contains(notice));
        // vatPercentage() gives the rate in force, not the text being typed. After a refusal the
        // field was set to 12 but the rate remains 7.5.
        QCOMPARE(c->vatPercentage(), result ? 12.0 : 7.5);
        // The load stored what the backend holds; a refused save leaves it so.
        const QList<LocalBusinessSetting> rows = localRows();
        // The save updates the row the load has stored and must not add a second one.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, QStringLiteral("biz-1"));
        QCOMPARE(rows.first().description.value_or(QString()),
                 rowWritten ? QStringLiteral("New words") : QStringLiteral("Fresh fish daily"));
        // The fallback of -1 matches neither expected rate, so a missing value fails the check.
        QCOMPARE(rows.first().vatPercentage.value_or(-1), rowWritten ? 12.0 : 7.5);
        if (rowWritten)
            QVERIFY(rows.first().updatedAt.has_value());
        const QList<LocalSyncQueueItem> queue = f->queue();
        QCOMPARE(queue.size(), queued);
        if (queued) {
            QCOMPARE(queue.first().targetTable, QStringLiteral("business_settings"));
            QCOMPARE(queue.first().action, QStringLiteral("UPDATE"));
            QCOMPARE(queue.first().recordId, QStringLiteral("biz-1"));
            // The queued payload holds the full body of 22 keys, not just the two fields that were
            // changed.
            QCOMPARE(Payload::fromJson(queue.first().payload.toUtf8()).keys().size(), 22);
        }
    }

    // The counter sale reads the rate through the shared source, which
    // follows the settings screen's controller.
    void readersFollowTheScreensValues()
    {
        // The source must be installed before obtain() is called. It is set up through static
        // calls and would outlive this test, so the last lines clear the currency source and the
        // factory again.
        BusinessSettingsValues::install();
        BusinessSettingsController *tab = loadedTab();
        BusinessProfileController *c = tab->profile();
        BusinessSettingsSource *source = BusinessSettingsSource::obtain();
        QVERIFY(source);
        QCOMPARE(source->vatPercentage(), 7.5);
        QCOMPARE(source->defaultCurrency(), QStringLiteral("GHS"));
        // The spy starts after the load, so it counts just the change from 7.5 to 10 made by the
        // save.
        QSignalSpy vat(source, &BusinessSettingsSource::vatPercentageChanged);
        f->backend.on("PUT", "/business/settings", BusinessFixture::ok());
        c->setField("vatController", "10");
        c->setField("voucherMaxUsageController", "60");
        // The usage limit reaches the source as soon as the field is set, before any save.
        QCOMPARE(source->voucherMaxUsageText(), QStringLiteral("60"));
        QVERIFY(syncAwait(c->saveSettings()));
        QCOMPARE(vat.count(), 1);
        QCOMPARE(source->vatPercentage(), 10.0);
        tab->leave();
        QCOMPARE(source->vatPercentage(), 10.0); // kept after the screen closed
        AppConfig::setCurrencySource({});
        BusinessSettingsSource::installFactory({});
        delete source;
    }

    void printersStoreTheChosenOne()
    {
        // Two printers share a name and differ in their address, so the test can tell what is
        // matched by name and what by address.
        f->platform.printing.available = {PrinterInfo{"Front Desk", "ipp://one", false},
                                          PrinterInfo{"Front Desk", "ipp://two", false},
                                          PrinterInfo{"Back Office", "ipp://three", false}};
        ReceiptPrinterChoice *c = loadedTab()->receiptPrinter();
        QCOMPARE(c->printers().size(), 3);
        QCOMPARE(c->selectedPrinterIndex(), -1);

        c->choosePrinter(1);
        QCOMPARE(f->platform.preferences.value("default_pos_printer_url").toString(), QStringLiteral("ipp://two"));
        QCOMPARE(f->platform.preferences.value("default_pos_printer_name").toString(), QStringLiteral("Front Desk"));
        QCOMPARE(c->selectedPrinterIndex(), 0); // the first of that name shows as chosen
        QVERIFY(f->notices.contains("Printer Saved / Default POS printer set to Front Desk"));

        // A new opening shows the stored choice.
        QCOMPARE(loadedTab()->receiptPrinter()->selectedPrinterName().value_or(QString()),
                 QStringLiteral("Front Desk"));

        c->clearPrinter();
        // Clearing takes away both keys, not just the address.
        QVERIFY(!f->platform.preferences.contains("default_pos_printer_url"));
        QVERIFY(!f->platform.preferences.contains("default_pos_printer_name"));
        QVERIFY(!c->selectedPrinterName());
        QVERIFY(f->notices.contains("Printer Cleared / Default POS printer cleared."));
    }

    void aDefaultPrinterNeedsBothKeys()
    {
        QVERIFY(!PrinterSettingsService::getDefaultPrinter());
        f->platform.preferences.setValue("default_pos_printer_name", "Front Desk");
        QVERIFY(!PrinterSettingsService::getDefaultPrinter());
        // The printer is saved with its default flag on and is read back with it off: the name and
        // address are kept, the flag is not.
        PrinterSettingsService::saveDefaultPrinter(PrinterInfo{"Kitchen", "ipp://k", true});
        const auto printer = PrinterSettingsService::getDefaultPrinter();
        QVERIFY(printer);
        QCOMPARE(printer->name, QStringLiteral("Kitchen"));
        QCOMPARE(printer->url, QStringLiteral("ipp://k"));
        QVERIFY(!printer->isDefault);
        // Removing the address leaves the name alone in the preferences, which again counts as no
        // default printer.
        f->platform.preferences.remove("default_pos_printer_url");
        QVERIFY(!PrinterSettingsService::getDefaultPrinter());
    }

    void verificationStatus_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::newRow("verified") << BusinessFixture::ok({{"data", QJsonObject{{"kyc_status", "VERIFIED"}}}})
                                  << "Verified" << "success";
        QTest::newRow("failed") << BusinessFixture::ok({{"data", QJsonObject{{"kyc_status", "FAILED"}}}})
                                << "Verification Failed" << "error";
        // Besides VERIFIED and FAILED, the cases here all end as Unverified: a pending check, a
        // missing status and a request that never got through.
        QTest::newRow("pending") << BusinessFixture::ok({{"data", QJsonObject{{"kyc_status", "PENDING"}}}})
                                 << "Unverified" << "warning";
        QTest::newRow("no status") << BusinessFixture::ok({{"data", QJsonObject{}}}) << "Unverified" << "warning";
        QTest::newRow("unreachable") << FakeReply::dropped() << "Unverified" << "warning";
    }

    void verificationStatus()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, label);
        QFETCH(QString, tone);
        f->backend.on("GET", "/kyc/status", reply);
        IdentityCheckController *c = loadedTab()->identity();
        // The rows that expect Unverified could match before any answer was asked for. Waiting for
        // the request first makes sure the check was started.
        QTRY_COMPARE(f->backend.count("GET", "/kyc/status") > 0, true);
        QTRY_COMPARE(c->kycLabel(), label);
        QCOMPARE(c->kycTone(), tone);
    }

    void onlyAWebAddressIsOpened_data()
    {
        // A QJsonValue column can hold Undefined, which stands for an answer without the url key.
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QJsonValue("https://verify.test/session/1") << true;
        QTest::newRow("http") << QJsonValue("http://verify.test/session/1") << true;
        QTest::newRow("file") << QJsonValue("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QJsonValue("javascript:alert(1)") << false;
        QTest::newRow("custom scheme") << QJsonValue("tradvale-evil://x") << false;
        QTest::newRow("no url") << QJsonValue(QJsonValue::Undefined) << false;
    }

    void onlyAWebAddressIsOpened()
    {
        QFETCH(QJsonValue, url);
        QFETCH(bool, opened);
        QJsonObject data;
        if (!url.isUndefined())
            data["url"] = url;
        f->backend.on("POST", "/kyc/verify", BusinessFixture::ok({{"data", data}}));
        IdentityCheckController *c = loadedTab()->identity();
        syncAwait(c->initiateKyc());
        QCOMPARE(f->backend.requests("POST", "/kyc/verify").value(0).query.queryItemValue("type"), QStringLiteral("user"));
        // An address with another scheme, or none at all, is dropped without opening anything. The
        // last check of this test adds that the user gets no error notice for it.
        QCOMPARE(f->platform.urlLauncher.launched.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(f->platform.urlLauncher.launched.first(), QUrl(url.toString()));
        QVERIFY(f->notices.filter("Error /").isEmpty());
    }

    void aRefusedVerificationShowsWhy_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        // The text of a 400 is shown to the user as it came, while the text of a 500, here "boom",
        // is replaced by a general message.
        QTest::newRow("400 with message") << BusinessFixture::refused("You are already verified", 400)
                                          << "Error / You are already verified";
        QTest::newRow("500") << BusinessFixture::refused("boom", 500) << "Error / An error occurred while initiating KYC";
        // A success without its session was passed over in silence.
        QTest::newRow("success without a session")
            << BusinessFixture::ok({{"data", "pending"}}) << "Error / Failed to initiate KYC";
    }

    void aRefusedVerificationShowsWhy()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        f->backend.on("POST", "/kyc/verify", reply);
        syncAwait(loadedTab()->identity()->initiateKyc());
        QVERIFY(f->notices.contains(notice));
        QVERIFY(f->platform.urlLauncher.launched.isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestBusinessSettings)
#include "tst_business_settings.moc"
