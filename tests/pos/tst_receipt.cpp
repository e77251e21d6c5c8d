/*
 * Renders receipts with ReceiptPrinterService and checks the PDF bytes from outside, by running
 * command-line tools on them and searching their output. The layout tests build orders and items
 * in memory, pass them to render, and read the result back through a file in a temporary
 * directory. The destination test instead drives printReceiptSilent against the fixture's fake
 * platform, then compares print jobs, questions asked, saved files and notices. Each test function
 * and each data row gets a new fixture, while the temporary directory lasts for the whole run, so
 * files left there are visible to later rows.
 */
#include "PosFixture.h"

#include "platform/PrinterSettingsService.h"
#include "pos/ReceiptPrinterService.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The 80 mm receipt read back as text, and the ways it reaches paper or a
// file.
class TestReceipt : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosFixture> f;
    // One directory serves the whole test object. It holds read-back.pdf, which readBack
    // overwrites on each call, and receipt.pdf, which destinations has to remove before its next
    // row.
    QTemporaryDir out;

    // The total is in minor units, so 4231 prints as 42.31. The fixed number and time matter:
    // content looks for both in the text, and destinations expects the number inside the suggested
    // file name.
    static LocalOrder order(qint64 total, const QString &currency = QStringLiteral("NGN"))
    {
        LocalOrder o;
        o.id = QStringLiteral("o1");
        o.orderNum = QStringLiteral("TV-20260301-ABC123");
        o.totalAmount = total;
        o.status = QStringLiteral("COMPLETED");
        o.checkoutCurrency = currency;
        o.createdAt = QDateTime(QDate(2026, 3, 1), QTime(14, 5));
        return o;
    }

    // The price is for one unit, in minor units; the receipt is expected to show price times
    // quantity. The name doubles as the id, so items in one order need different names to have
    // different ids.
    static LocalOrderItem item(const QString &name, qint64 price, qint64 quantity)
    {
        LocalOrderItem i;
        i.id = name;
        i.name = name;
        i.price = price;
        i.quantity = quantity;
        return i;
    }

    // Returns what the tool writes to standard output. pdftotext needs the final "-" to write
    // there instead of to a text file, and -layout keeps text that shares a printed line on one
    // output line. Any other tool gets just the path, which is enough for pdfinfo.
    QString readBack(const QByteArray &pdf, const QString &tool = QStringLiteral("pdftotext"))
    {
        const QString path = out.filePath(QStringLiteral("read-back.pdf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
        file.close();
        QProcess process;
        if (tool == QLatin1String("pdftotext"))
            process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        else
            process.start(tool, {path});
        // Waits at most 20 seconds. A tool that produced nothing gives an empty string, which then
        // fails the callers' searches for expected text.
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Collapses each run of spaces and line breaks into one space, so columns can be matched as
    // "Chair 3 ₦37.50" whatever the gap between them. It also hides where lines break, so a test
    // about wrapping has to use the raw text.
    static QString squeezed(const QString &text) { return text.simplified(); }

private slots:
    void initTestCase()
    {
        // A skip inside initTestCase skips all the tests of the class, including those that do not
        // read text back.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }
    void init() { f = std::make_unique<PosFixture>(); }
    void cleanup() { f.reset(); }

    void content_data()
    {
        QTest::addColumn<QString>("business");
        QTest::addColumn<QVariant>("branchName");
        QTest::addColumn<QVariant>("branchAddress");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // An empty business name is expected to give the fallback header. The chair line shows the
        // line total and not the unit price: 3 x 1250 = 3750, printed as 37.50.
        QTest::newRow("fallback header, no branch")
                << "" << QVariant() << QVariant() << "NGN"
                << QStringList{"Tradvale Merchant", "Sales Receipt", "Item Qty Price", "Chair 3 ₦37.50"}
                << QStringList{"Branch:"};
        // QVariant("") is valid, so it reaches render as a present but empty address, unlike
        // QVariant(), which becomes no value at all.
        QTest::newRow("branch without address")
                << "Greenleaf Grocers" << QVariant("Lekki") << QVariant("") << "NGN"
                << QStringList{"Greenleaf Grocers", "Branch: Lekki"} << QStringList{"Tradvale Merchant"};
        QTest::newRow("branch with address")
                << "Greenleaf" << QVariant("Lekki") << QVariant("1 Admiralty Way") << "NGN"
                << QStringList{"Branch: Lekki", "1 Admiralty Way"} << QStringList{};
        // The currency changes the sign only. The same minor units are expected with a dollar
        // sign, with no conversion, and no naira sign may remain anywhere on the receipt.
        QTest::newRow("a dollar order") << "Shop" << QVariant() << QVariant() << "USD"
                                        << QStringList{"Chair 3 $37.50", "TOTAL $42.31"} << QStringList{"₦"};
    }
    void content()
    {
        QFETCH(QString, business);
        QFETCH(QVariant, branchName);
        QFETCH(QVariant, branchAddress);
        QFETCH(QString, currency);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        // 37.50 + 5.00 = 42.50, VAT 7.5 % 3.19, voucher 3.38: total 42.31.
        const ReceiptFigures figures{4250, 319, 7.5, QStringLiteral("VC-1")};
        const QByteArray pdf = ReceiptPrinterService::render(
                {item("Chair", 1250, 3), item("Bag", 500, 1)},
                branchAddress.isValid() ? std::optional<QString>(branchAddress.toString()) : std::optional<QString>(),
                branchName.isValid() ? std::optional<QString>(branchName.toString()) : std::optional<QString>(),
                order(4231, currency), figures, business);
        const QString text = squeezed(readBack(pdf));
        for (const QString &expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in: " + text));
        for (const QString &unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + " in: " + text));
        const QString sign = currency == QLatin1String("USD") ? QStringLiteral("$") : QStringLiteral("₦");
        // The four lines that add up to the total.
        for (const QString &line : {"Subtotal " + sign + "42.50", "VAT (7.5%) " + sign + "3.19",
                                    "Voucher (VC-1) -" + sign + "3.38", "TOTAL " + sign + "42.31"})
            QVERIFY2(text.contains(line), qPrintable(line + " not in: " + text));
        QVERIFY(text.contains(QStringLiteral("Date: 2026-03-01 14:05")));
        QVERIFY(text.contains(QStringLiteral("Order No: TV-20260301-ABC123")));
        QVERIFY(text.contains(QStringLiteral("Thank you for your business!")));
    }

    // A voucher code too long for the line is shortened in its middle; the
    // totals line never wraps, and its amount stays beside it.
    void aLongVoucherCodeStaysOnOneLine()
    {
        const ReceiptFigures figures{4250, 319, 7.5, QStringLiteral("GLV-HALIMA-LOYALTY-REWARD-2026-SPECIAL-EDITION")};
        const QByteArray pdf = ReceiptPrinterService::render({item("Chair", 1250, 3), item("Bag", 500, 1)}, std::nullopt,
                                                            std::nullopt, order(4231, QStringLiteral("NGN")), figures,
                                                            QStringLiteral("Greenleaf"));
        // Works on the unsqueezed lines, since joining them would hide a wrap. If the code ran
        // over, its tail "EDITION" would stand on a second line and the list would hold two
        // entries instead of one.
        const QStringList lines = readBack(pdf).split(u'\n');
        QStringList voucher;
        for (const QString &line : lines)
            if (line.contains(QStringLiteral("Voucher")) || line.contains(QStringLiteral("EDITION")))
                voucher << line.simplified();
        QCOMPARE(voucher.size(), 1);
        QVERIFY2(voucher.first().startsWith(QStringLiteral("Voucher (GLV-")), qPrintable(voucher.first()));
        QVERIFY2(voucher.first().endsWith(QStringLiteral("EDITION) -₦3.38")), qPrintable(voucher.first()));
    }

    void onePage80mmWideAsTallAsItsContent()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo is not installed");
        // Page width and height of a receipt with this many lines, read back.
        const auto size = [this](int lines) {
            QList<LocalOrderItem> items;
            for (int i = 0; i < lines; ++i)
                items << item(QStringLiteral("Line %1").arg(i), 100, 1);
            const QString info = readBack(
                    ReceiptPrinterService::render(items, std::nullopt, std::nullopt, order(100), {}, "Shop"),
                    QStringLiteral("pdfinfo"));
            const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
            // The line break after the 1 keeps page counts such as 10 or 12 from matching. With
            // more than one page the width becomes -1, so the width checks below fail as well.
            const bool onePage = info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")));
            return QSizeF(onePage && match.hasMatch() ? match.captured(1).toDouble() : -1,
                          match.hasMatch() ? match.captured(2).toDouble() : -1);
        };
        const QSizeF short_ = size(1);
        const QSizeF long_ = size(30);
        // 80 mm is 80 / 25.4 x 72 = 226.77 points; the tolerance of one point allows for rounding
        // in the page size.
        QVERIFY2(qAbs(short_.width() - 226.77) < 1, qPrintable(QString::number(short_.width())));
        QVERIFY2(qAbs(long_.width() - 226.77) < 1, qPrintable(QString::number(long_.width())));
        // The long receipt has 29 more item lines than the short one. Asking for more than 10
        // points for each, 290 in all, shows that the page grows with its content without fixing
        // the exact line height.
        QVERIFY2(long_.height() > short_.height() + 29 * 10,
                 qPrintable(QStringLiteral("%1 %2").arg(short_.height()).arg(long_.height())));
    }

    void fontsAreReadOnce()
    {
        ReceiptPrinterService::render({}, std::nullopt, std::nullopt, order(0), {}, "Shop");
        // The count belongs to the service and not to the fixture, so it may include loads from
        // earlier tests. It must be 2 after any number of renders, and the render above makes that
        // hold when this test runs alone.
        const int loads = ReceiptPrinterService::fontLoads();
        QCOMPARE(loads, 2);
        ReceiptPrinterService::render({}, std::nullopt, std::nullopt, order(0), {}, "Shop");
        QCOMPARE(ReceiptPrinterService::fontLoads(), loads);
    }

    // Where the receipt goes: each printer set-up and each answer.
    void destinations_data()
    {
        QTest::addColumn<QStringList>("keys");     // stored preference keys
        QTest::addColumn<bool>("printerAccepts");
        QTest::addColumn<QVariant>("answer");      // the save question's answer; none: never asked
        QTest::addColumn<QString>("savePath");     // the file dialog's answer
        QTest::addColumn<int>("printed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("notices");

        const QStringList both{PrinterSettingsService::urlKey, PrinterSettingsService::nameKey};
        QTest::newRow("printed") << both << true << QVariant() << "" << 1 << false << QStringList{};
        // The refused job still counts as one in the printed column, because the attempt is
        // recorded. The save question must follow it, as it does when no printer is set.
        QTest::newRow("printer failed, saved") << both << false << QVariant(true) << "receipt.pdf" << 1 << true
                                               << QStringList{"Saved / Receipt saved to "};
        QTest::newRow("no printer, saved") << QStringList{} << true << QVariant(true) << "receipt.pdf" << 0 << true
                                           << QStringList{"Saved / Receipt saved to "};
        QTest::newRow("one key only is no printer")
                << QStringList{PrinterSettingsService::urlKey} << true << QVariant(false) << "" << 0 << false
                << QStringList{};
        QTest::newRow("cancel") << QStringList{} << true << QVariant(false) << "" << 0 << false << QStringList{};
        // Agreeing to save and then leaving the dialog with no path must end quietly, with no file
        // and no notice.
        QTest::newRow("file dialog cancelled") << QStringList{} << true << QVariant(true) << "" << 0 << false
                                               << QStringList{};
    }
    void destinations()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, printerAccepts);
        QFETCH(QVariant, answer);
        QFETCH(QString, savePath);
        QFETCH(int, printed);
        QFETCH(bool, saved);
        QFETCH(QStringList, notices);

        for (const QString &key : keys)
            f->platform.preferences.setValue(key, key == QLatin1String(PrinterSettingsService::urlKey)
                                                          ? QStringLiteral("ipp://localhost/printers/Counter")
                                                          : QStringLiteral("Counter"));
        f->platform.printing.accepts = printerAccepts;
        // The empty path stands for a cancelled dialog. It must not go through filePath, which
        // would turn it into the directory itself.
        const QString path = savePath.isEmpty() ? QString() : out.filePath(savePath);
        f->platform.fileDialogs.saveAnswer = path;
        int asked = 0;
        syncAwait(ReceiptPrinterService::printReceiptSilent(
                {item("Chair", 1250, 3)}, std::nullopt, std::nullopt, order(3750), {3750, 0, 0, {}},
                [&]() -> QCoro::Task<bool> {
                    ++asked;
                    co_return answer.toBool();
                }));
        QCOMPARE(f->platform.printing.printed.size(), printed);
        if (printed)
            QCOMPARE(f->platform.printing.printed.constFirst().first, QStringLiteral("ipp://localhost/printers/Counter"));
        QCOMPARE(asked, answer.isValid() ? 1 : 0);
        QCOMPARE(QFile::exists(out.filePath(QStringLiteral("receipt.pdf"))), saved);
        // Also runs for the cancelled dialog: the name and filter are offered before the user
        // decides.
        if (answer.toBool()) {
            QCOMPARE(f->platform.fileDialogs.suggestedName, QStringLiteral("Receipt-TV-20260301-ABC123.pdf"));
            QCOMPARE(f->platform.fileDialogs.saveNameFilters, QStringList{"PDF Document (*.pdf)"});
        }
        QStringList expected;
        // The table holds just the start of each notice, since the temporary path is known only at
        // run time.
        for (const QString &notice : notices)
            expected << notice + path;
        QCOMPARE(f->notices, expected);
        if (saved) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QVERIFY(file.read(5) == "%PDF-");
            // The directory outlives this row, so a file left behind would make the next row that
            // expects none fail its exists check.
            QFile::remove(path);
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included here,
// after the class definition.
TRADVALE_TEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
