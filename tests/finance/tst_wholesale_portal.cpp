/*
 * Runs the wholesale portal controller against a fake backend, platform and clock, from loading
 * the record to printing the price list. A test first registers the replies it needs, then opens
 * the page through the navigator and waits for the load to end. It then sets properties or awaits
 * the controller's coroutines, and checks the requests sent, the notices shown and what reached
 * the clipboard, the share list or the printer. Photo tests write the list into a memory buffer
 * and read the pictures back out of the PDF, skipping that part when the tool is not installed.
 */
#include "FinanceFixture.h"

#include "finance/FinanceRouteNames.h"
#include "finance/WholesalePortalController.h"
#include "net/AppConfig.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace {

// A successful reply around one record. An override replaces the key of the same name or adds a
// new one, and a null override stays in the record as null, which is how photos() takes the
// subdomain away.
QJsonObject portal(const QJsonObject &overrides = {})
{
    // The amount is in hundredths: 150 appears in the field as "1.50". The spaces around the terms
    // are deliberate, since the field must keep them while a save must trim them.
    QJsonObject record{{"subdomain", "harbor"},
                       {"wholesale_token", "tok-1"},
                       {"wholesale_enabled", false},
                       {"wholesale_terms", "  Cash only.  "},
                       {"wholesale_min_order_amount", 150},
                       {"business_name", "Harbor Goods"},
                       {"currency_symbol", "₦"},
                       {"default_currency", "NGN"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        record.insert(it.key(), it.value());
    return QJsonObject{{"status", "success"}, {"data", record}};
}

// Encoded bytes of a plain picture, so that the controller has a real image to decode and scale.
// The buffer writes straight into the returned array.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each test, and each row of a data-driven one, gets its own fixture, so listings, replies and
// notices never carry over. The controller is borrowed from the navigator: tests use it but do not
// delete it.
class TestWholesalePortal : public QObject
{
    Q_OBJECT

    std::unique_ptr<FinanceFixture> f;
    WholesalePortalController *hub = nullptr;

    // Opens the page as the application does and points hub at its controller. The reply must be
    // registered before the push, because opening the page starts the load. A test may call this
    // again with another reply, after which hub is the controller then current.
    void open(const QJsonObject &reply = portal())
    {
        f->backend.on("GET", "/business/wholesale-portal", FakeReply::json(reply));
        Navigator::instance().push(QString::fromLatin1(FinanceRoutes::wholesalePortal));
        hub = qobject_cast<WholesalePortalController *>(Navigator::instance().currentController());
        QVERIFY(hub);
        QTRY_VERIFY(!hub->loading());
    }

    // A listing that passes every filter of the price list as long as it has a price above zero:
    // public and approved. Tests then spoil one property at a time. An empty category or
    // subcategory leaves what the fixture set, and an absent price means no wholesale price at
    // all.
    LocalListing priced(const QString &id, std::optional<double> price, const QString &category = {},
                        const QString &subcategory = {})
    {
        LocalListing row = f->listing(id);
        row.wholesalePrice = price;
        row.isPublic = true;
        row.approvalStatus = QStringLiteral("APPROVED");
        if (!category.isEmpty())
            row.categoryId = category;
        if (!subcategory.isEmpty())
            row.subcategoryId = subcategory;
        return row;
    }

    // The pictures of a PDF in the order they are drawn, as poppler gives
    // them back; none without poppler.
    QList<QImage> photosIn(const QByteArray &pdf)
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("list.pdf"));
        // An empty list stands for a missing tool, so callers must skip on it before they compare
        // any picture.
        if (QStandardPaths::findExecutable("pdfimages").isEmpty() || !file.open(QIODevice::WriteOnly))
            return {};
        file.write(pdf);
        // Closing flushes the file; the other process would otherwise read a PDF that is cut
        // short.
        file.close();
        QProcess::execute("pdfimages", {"-png", file.fileName(), dir.filePath("photo")});
        QList<QImage> photos;
        // The tool numbers its files with leading zeros (photo-000, photo-001), so sorting by name
        // gives the drawing order. The images are read into memory here, before the temporary
        // directory is removed on return.
        for (const QString &name : QDir(dir.path()).entryList({"photo-*.png"}, QDir::Files, QDir::Name))
            photos << QImage(dir.filePath(name));
        return photos;
    }

    // Keeps the order of the rows, so comparing the result checks the order of the list as well as
    // its members.
    QStringList names(const WholesalePdfRows &rows)
    {
        QStringList result;
        for (const WholesalePdfItem &item : rows.items)
            result << item.name;
        return result;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<FinanceFixture>(); }
    void cleanup()
    {
        f.reset();
        hub = nullptr;
    }

    void loadsTheRecordIntoTheFields()
    {
        // Stored before the page opens, for the same business as the session. This one category
        // makes two choices below, so the list holds one entry besides the stored ones. No
        // subcategory is offered until a category is chosen.
        LocalCategory category;
        category.id = "c-1";
        category.businessId = "biz-1";
        category.name = "Phones";
        category.slug = "phones";
        category.createdAt = category.updatedAt = QDateTime::fromSecsSinceEpoch(1700000000);
        syncAwait(f->db.insertOrReplace(f->db.categories(), category));
        open();
        QCOMPARE(hub->minimumText(), QStringLiteral("1.50"));
        QCOMPARE(hub->property("termsText").toString(), QStringLiteral("  Cash only.  "));
        QCOMPARE(hub->property("portalEnabled").toBool(), false);
        QCOMPARE(hub->link(), AppConfig::storefrontUrl() + QStringLiteral("/store/harbor/wholesale?key=tok-1"));
        QCOMPARE(hub->categoryChoices().size(), 2);
        QVERIFY(hub->subcategoryChoices().isEmpty());

        // A zero minimum shows the hint; a failed load keeps nothing.
        open(portal({{"wholesale_min_order_amount", 0}}));
        QCOMPARE(hub->minimumText(), QString());
        // This reply carries no record, so there is no subdomain or key to build a link from, yet
        // the label still names a currency.
        open(QJsonObject{{"status", "error"}});
        QVERIFY(f->notices.contains("Error / Failed to load wholesale settings"));
        QCOMPARE(hub->link(), QString());
        QCOMPARE(hub->minimumLabel(), QStringLiteral("Minimum Order Amount (NGN)"));
    }

    // Each row pairs the typed text with the exact body that must be sent. An empty body means the
    // text must be refused and nothing sent.
    void minimumOrderIsReadExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << "" << QByteArray(R"({"wholesale_enabled":false,"wholesale_terms":"Cash only.","wholesale_min_order_amount":0})");
        QTest::newRow("zero") << "0" << QByteArray(R"({"wholesale_enabled":false,"wholesale_terms":"Cash only.","wholesale_min_order_amount":0})");
        // The spaces are dropped and the amount becomes hundredths: 12.345 is 1234.5, which rounds
        // up to 1235.
        QTest::newRow("rounded") << " 12.345 " << QByteArray(R"({"wholesale_enabled":false,"wholesale_terms":"Cash only.","wholesale_min_order_amount":1235})");
        // A grouping comma is refused rather than read as 1 or as 1000.
        QTest::newRow("grouped") << "1,000" << QByteArray();
        QTest::newRow("negative") << "-5" << QByteArray();
        QTest::newRow("text") << "abc" << QByteArray();
        QTest::newRow("NaN") << "NaN" << QByteArray();
        // In hundredths this would be about 9.99e18, more than a signed 64-bit integer holds.
        QTest::newRow("past the bound") << "99999999999999999" << QByteArray();
    }

    void minimumOrderIsReadExactly()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, body);
        open();
        // Registered for the refused rows too: the backend would accept a save, so a missing
        // request shows that the controller itself held it back.
        f->backend.on("PATCH", "/business/wholesale-portal/settings", FakeReply::json(QJsonObject{{"status", "success"}}));
        hub->setProperty("minimumText", typed);
        syncAwait(hub->save());
        const QList<RecordedRequest> sent = f->backend.requests("PATCH", "/business/wholesale-portal/settings");
        if (body.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QVERIFY(f->notices.contains("Error / Enter a valid minimum order amount"));
        } else {
            QCOMPARE(sent.size(), 1);
            // Compares raw bytes, so the order of the keys, the trimmed terms and a whole-number
            // amount all count.
            QCOMPARE(sent.first().body, body);
            QVERIFY(f->notices.contains("Success / Wholesale settings updated"));
        }
        // The field keeps what was typed, spaces included, whether the save went through or was
        // refused.
        QCOMPARE(hub->minimumText(), typed);
    }

    // The old key stops working at once: the link is not handed out again
    // until the new one has loaded; a cancelled confirmation sends nothing.
    void regenerationBlanksTheOldLink()
    {
        open();
        // Cancelling must withdraw the question, so that a confirmation arriving afterwards finds
        // nothing to confirm.
        hub->askRegenerate();
        hub->cancelRegenerate();
        hub->confirmRegenerate();
        QCOMPARE(f->backend.count("POST", "/business/wholesale-portal/regenerate"), 0);

        f->backend.on("POST", "/business/wholesale-portal/regenerate", FakeReply::json(QJsonObject{{"status", "success"}}));
        // The reload after regeneration answers 300 ms late. That leaves a gap in which the old
        // key is dead and the new one unknown, and the checks below run inside it.
        FakeReply slow = FakeReply::json(portal({{"wholesale_token", "tok-2"}}));
        slow.delayMs = 300;
        f->backend.on("GET", "/business/wholesale-portal", slow);
        // Returns once the new key has been made, without waiting for the reload; the link is
        // therefore still blank on the next lines.
        syncAwait(hub->regenerate());
        QVERIFY(f->notices.contains("Success / New wholesale link generated!"));
        QCOMPARE(hub->link(), QString());
        // With no link, copying leaves the clipboard untouched and the PDF is not even started.
        hub->copyLink();
        hub->generatePdf();
        QVERIFY(!hub->generating());
        QCOMPARE(f->platform.clipboard.text(), QString());
        QTRY_VERIFY(hub->link().endsWith("key=tok-2"));
        QCOMPARE(f->backend.requests("POST", "/business/wholesale-portal/regenerate").first().body, QByteArray("{}"));
    }

    void priceListItems()
    {
        open();
        LocalListing gone = priced("gone", 500, "c-1");
        gone.deletedAt = QDateTime::currentDateTimeUtc();
        // Only what a buyer can order is offered: approved, public, not deleted.
        LocalListing pending = priced("pending", 500, "c-1");
        pending.approvalStatus = QStringLiteral("PENDING");
        LocalListing rejected = priced("rejected", 500, "c-1");
        rejected.approvalStatus = QStringLiteral("REJECTED");
        LocalListing unreviewed = priced("unreviewed", 500, "c-1");
        unreviewed.approvalStatus = std::nullopt;
        LocalListing hidden = priced("hidden", 500, "c-1");
        hidden.isPublic = false;
        // Besides the rows spoiled above, "zero" and "none" drop out for want of a price above
        // zero, and "other" because it belongs to another business. Only a, b and c remain.
        for (const LocalListing &row : {priced("a", 500, "c-1", "s-1"), priced("zero", 0, "c-1"), priced("none", {}, "c-1"),
                                        priced("b", 700, "c-2"), priced("c", 900, "c-1", "s-2"), gone, pending,
                                        rejected, unreviewed, hidden,
                                        [&] { LocalListing other = priced("other", 100, "c-1"); other.businessId = "biz-2"; return other; }()})
            f->store(row);
        QCOMPARE(names(syncAwait(hub->priceListItems())), QStringList({"Item a", "Item b", "Item c"}));
        hub->setProperty("categoryId", "c-1");
        // The filters narrow step by step: category c-1 leaves a and c, since b is in c-2, and
        // subcategory s-2 then leaves c alone.
        QCOMPARE(names(syncAwait(hub->priceListItems())), QStringList({"Item a", "Item c"}));
        hub->setProperty("subcategoryId", "s-2");
        QCOMPARE(names(syncAwait(hub->priceListItems())), QStringList({"Item c"}));
        // Another category clears the subcategory.
        hub->setProperty("categoryId", "c-3");
        QCOMPARE(hub->subcategoryId(), QString());
        // Nothing is in c-3, so the user is told why and no empty PDF is handed over.
        syncAwait(hub->buildAndDeliver());
        QVERIFY(f->notices.contains(
                "No Wholesale Items / No wholesale listings match the selected category/subcategory filter."));
        QVERIFY(f->platform.printing.shared.isEmpty());
    }

    // Photos: at most six at once, each given up after six seconds, kept
    // no larger than the cell needs; local paths are never fetched.
    void photos()
    {
        open(portal({{"subdomain", QJsonValue()}}));
        const QString origin = f->backend.origin().toString();
        f->backend.on("GET", "/photos/p.png", FakeReply::raw(png(1600, 1200), 200, "image/png"));
        FakeReply stalled = FakeReply::raw(png(10, 10), 200, "image/png");
        // A minute of real time, far longer than the test waits: only moving the fixture's clock
        // can end this fetch.
        stalled.delayMs = 60000;
        f->backend.on("GET", "/photos/slow.png", stalled);
        QList<LocalListing> rows;
        for (int i = 0; i < 12; ++i) {
            LocalListing row = priced(QStringLiteral("p%1").arg(i), 100 + i);
            // The number in the query makes each address different, so every row needs a request
            // of its own.
            row.mediaUrls = QStringLiteral(R"(["%1/photos/p.png?%2"])").arg(origin).arg(i);
            rows << row;
        }
        // Three rows end up without a picture: one stalls, one names a local path and one holds no
        // valid list. Of the twelve, ten cause a request and nine yield a photo.
        rows[3].mediaUrls = QStringLiteral(R"(["%1/photos/slow.png"])").arg(origin);
        rows[4].mediaUrls = QStringLiteral(R"(["/home/me/unsent.jpg"])");
        rows[5].mediaUrls = QStringLiteral("not json");
        for (const LocalListing &row : rows)
            f->store(row);

        bool done = false;
        QBuffer pdf;
        pdf.open(QIODevice::ReadWrite);
        const WholesalePdfRows stored = syncAwait(hub->priceListItems());
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's
        // frame. It must therefore be a named variable that lives until the task has finished, not
        // a temporary.
        auto task = [&]() -> QCoro::Task<> {
            co_await hub->writePriceList(stored, &pdf);
            done = true;
        };
        // Started without being awaited, so that the test can look at the fetches while the list
        // is still being written.
        task();
        QTRY_COMPARE(f->backend.count("GET", "/photos/p.png") + f->backend.count("GET", "/photos/slow.png"), 10);
        // Only the stalled one is left, and it holds the list back.
        QTRY_COMPARE(hub->photoFetchesRunning(), 1);
        QVERIFY(!done);
        // One millisecond past the limit gives the stalled photo up and lets the list finish.
        f->clock.advance(WholesalePortalController::photoTimeoutMs + 1);
        QTRY_VERIFY(done);
        // Equality shows both that the limit was reached and that it was never passed.
        QCOMPARE(hub->peakPhotoFetches(), WholesalePortalController::photoFetchesAtOnce);
        const QList<QImage> photos = photosIn(pdf.data());
        if (photos.isEmpty())
            QSKIP("poppler-utils is not installed");
        // The slow one, the local path and the broken list get "No img".
        QCOMPARE(photos.size(), 9);
        // 1600 by 1200 is scaled down by 12.5 in both directions, which keeps the 4:3 shape.
        QCOMPARE(photos.first().size(), QSize(128, 96));

        // A record without a subdomain names the file "store".
        QCOMPARE(hub->pdfRequest({}).subdomain, QStringLiteral("store"));
        QVERIFY(hub->link().contains("/store//wholesale"));
    }

    // A list of many pages holds the photos of about two pages at a time,
    // and each photo lands in its own row: the fetches finish in any order.
    void aLongListHoldsAFewPhotosAtATime()
    {
        open();
        const QString origin = f->backend.origin().toString();
        const int count = 60;
        // One hue for each row, from 0 to 354 in steps of 6. Hues must stay below 360, so 60 rows
        // is the most this formula can serve.
        auto colourOf = [](int row) { return QColor::fromHsv(row * 6, 255, 200); };
        // Paints the picture from the row number in the query, which ties each photo to its row.
        // The delays fall by 5 ms a row and start again every seven: rows 0 to 4 wait 20, 15, 10,
        // 5 and 0 ms, and row 5 waits 30.
        f->backend.on("GET", "/photos/p.png", [&](const RecordedRequest &request) {
            const int row = request.query.queryItemValue("n").toInt();
            QImage image(600, 400, QImage::Format_RGB32);
            image.fill(colourOf(row));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            FakeReply reply = FakeReply::raw(bytes, 200, "image/png");
            // Later rows answer sooner.
            reply.delayMs = (count - row) % 7 * 5;
            return reply;
        });
        for (int i = 0; i < count; ++i) {
            // Two digits make text order equal to row order; without the zero, r10 would sort
            // before r2.
            LocalListing row = priced(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
            row.mediaUrls = QStringLiteral(R"(["%1/photos/p.png?n=%2"])").arg(origin).arg(i);
            f->store(row);
        }
        const WholesalePdfRows rows = syncAwait(hub->priceListItems());
        QCOMPARE(rows.items.first().name, QStringLiteral("Item r00"));
        QBuffer pdf;
        pdf.open(QIODevice::ReadWrite);
        const int pages = syncAwait(hub->writePriceList(rows, &pdf));
        // The bound below divides by pages - 1, so more than one page is needed for it to mean
        // anything.
        QVERIFY(pages >= 3);
        // The last page may be partly filled, so the rows on a page are reckoned from the others.
        // Four pages would give 60 / 3 = 20 rows each, hence at most 40 photos held plus those
        // being fetched.
        QVERIFY2(hub->peakPhotosHeld() <= 2 * (count / (pages - 1)) + WholesalePortalController::photoFetchesAtOnce,
                 qPrintable(QString::number(hub->peakPhotosHeld())));
        const QList<QImage> photos = photosIn(pdf.data());
        if (photos.isEmpty())
            QSKIP("poppler-utils is not installed");
        // Checked first because the loop below takes one picture for every row by its index.
        QCOMPARE(photos.size(), count);
        for (int row = 0; row < count; ++row) {
            // The centre is plain colour, away from edges that scaling may have blended.
            const QColor shown = photos.at(row).pixelColor(photos.at(row).rect().center());
            const QColor wanted = colourOf(row);
            QVERIFY2(qAbs(shown.red() - wanted.red()) + qAbs(shown.green() - wanted.green())
                             + qAbs(shown.blue() - wanted.blue())
                         < 24,
                     qPrintable(QStringLiteral("row %1 shows %2, not %3").arg(row).arg(shown.name(), wanted.name())));
        }
    }

    // A list whose page leaves half-way ends at its next step: no photo is
    // asked for once the page has gone, and nothing is left writing into
    // the device, which its owner then lets go.
    void leavingThePageEndsTheList()
    {
        open();
        const QString origin = f->backend.origin().toString();
        FakeReply stalled = FakeReply::raw(png(10, 10), 200, "image/png");
        stalled.delayMs = 60000;
        f->backend.on("GET", "/photos/slow.png", stalled);
        for (int i = 0; i < 60; ++i) {
            LocalListing row = priced(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
            row.mediaUrls = QStringLiteral(R"(["%1/photos/slow.png?n=%2"])").arg(origin).arg(i);
            f->store(row);
        }
        const WholesalePdfRows rows = syncAwait(hub->priceListItems());
        // On the heap so that the test can destroy the device at a moment of its choosing, as an
        // owner would.
        auto pdf = std::make_unique<QBuffer>();
        pdf->open(QIODevice::ReadWrite);
        bool ended = false;
        bool left = false;
        auto task = [&]() -> QCoro::Task<> {
            // The exception is caught inside the task, where it can be recorded; left is set
            // before ended, so waiting for ended is enough.
            try {
                co_await hub->writePriceList(rows, pdf.get());
            } catch (const PageLeft &) {
                left = true;
            }
            ended = true;
        };
        task();
        // Waits until the first batch is on its way, so the page leaves in the middle of the
        // fetches and not before them.
        QTRY_COMPARE(f->backend.count("GET", "/photos/slow.png"), WholesalePortalController::photoFetchesAtOnce);
        hub->shutDown();
        // Any fetch still waiting for its time limit is released, giving the list every chance to
        // go on if it were going to.
        f->clock.advance(WholesalePortalController::photoTimeoutMs + 1);
        QTRY_VERIFY(ended);
        QVERIFY(left);
        // The device goes while the event loop still has turns to run in the wait below, so a late
        // write would hit freed memory.
        pdf.reset();
        // A request started now would stall, and show as running.
        QTRY_COMPARE(hub->photoFetchesRunning(), 0);
        // Still only the first batch out of 60 rows.
        QCOMPARE(f->backend.count("GET", "/photos/slow.png"), WholesalePortalController::photoFetchesAtOnce);
    }

    void savesThePriceList()
    {
        open();
        f->store(priced("a", 123456));
        // Never saved, yet the list uses the text in the field, trimmed, and not the terms last
        // loaded.
        hub->setProperty("termsText", "Unsaved terms ");
        syncAwait(hub->buildAndDeliver());
        QCOMPARE(f->platform.printing.shared.size(), 1);
        QCOMPARE(f->platform.printing.shared.first().first, QStringLiteral("harbor_wholesale_pricelist.pdf"));
        QVERIFY(f->platform.printing.shared.first().second.startsWith("%PDF"));
        QCOMPARE(hub->pdfRequest({}).terms.value_or(QString()), QStringLiteral("Unsaved terms"));
    }

    // "Print" asks which printer, the system's default chosen at first; a
    // cancelled picker prints nothing, and the outcome is told either way.
    void printsOnTheChosenPrinter()
    {
        open();
        f->store(priced("a", 123456));
        auto &printing = f->platform.printing;
        hub->askPrint();
        QVERIFY(f->notices.contains("No Printer / No printer is available to print the price list."));
        QVERIFY(!hub->printPickerOpen());

        // The default is second on purpose: an index of 1 below cannot come from simply taking the
        // first printer.
        printing.available = {PrinterInfo{"Office", "ipp://localhost/printers/Office", false},
                              PrinterInfo{"Front desk", "ipp://localhost/printers/Front", true}};
        hub->askPrint();
        QVERIFY(hub->printPickerOpen());
        QCOMPARE(hub->printerIndex(), 1);
        QCOMPARE(hub->printerChoices().first().toMap().value("name").toString(), QStringLiteral("Office"));
        // As with regeneration, confirming after a cancel must do nothing.
        hub->cancelPrint();
        hub->confirmPrint();
        QVERIFY(!hub->generating());
        QVERIFY(printing.printed.isEmpty());

        hub->askPrint();
        // Overrides the default with the first printer; its address is what the print call must
        // receive, while the notice uses its name.
        hub->choosePrinter(0);
        hub->confirmPrint();
        QVERIFY(!hub->printPickerOpen());
        QTRY_COMPARE(printing.printed.size(), 1);
        QCOMPARE(printing.printed.first().first, QStringLiteral("ipp://localhost/printers/Office"));
        QVERIFY(printing.printed.first().second.startsWith("%PDF"));
        QTRY_VERIFY(f->notices.contains("Sent to Printer / The price list was sent to Office."));

        printing.accepts = false;
        // Opening the picker again starts from the default, so this attempt goes to Front desk and
        // not to Office, chosen last time.
        hub->askPrint();
        hub->confirmPrint();
        QTRY_VERIFY(f->notices.contains("Error / The price list could not be sent to Front desk."));
        // Printing, whether it works or fails, does not fall back to sharing the file.
        QVERIFY(printing.shared.isEmpty());
    }
};

TRADVALE_TEST_MAIN(TestWholesalePortal)
#include "tst_wholesale_portal.moc"
