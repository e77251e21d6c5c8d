/*
 * Builds wholesale price lists as PDF files and reads them back with poppler's command-line tools
 * and a QR reader, so the checks are on what a reader of the file gets and not on drawing calls.
 * The helpers make requests with predictable contents, `write()` stores a document in the
 * temporary directory, and `run()` returns what a tool prints about it. `write()` reuses one path,
 * so a test must finish reading one document before it writes the next. The directory lasts as
 * long as the test object, while the app environment is made anew for each test.
 */
#include "AppFixtures.h"
#include "TestSupport.h"

#include "finance/WholesalePdfService.h"
#include "finance/WholesalePdfWriter.h"
#include "net/AppConfig.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

namespace {

// Items differ by their number so that one list covers many row shapes: odd items have a brand,
// multiples of three a barcode and multiples of four a photo. Item 3, for instance, has brand
// Acme, barcode 60012343 and no photo. The tests below rely on these patterns.
WholesalePdfRequest priceList(int count)
{
    WholesalePdfRequest request;
    request.token = QStringLiteral("tok-5f3a9c");
    request.businessName = QStringLiteral("Harbor Goods");
    request.currencySymbol = QStringLiteral("₦");
    request.currencyCode = QStringLiteral("NGN");
    request.subdomain = QStringLiteral("harbor");
    for (int i = 1; i <= count; ++i) {
        WholesalePdfItem item;
        // Padding to three digits keeps one name from being the start of another. Without it,
        // counting "Product 1" would also find "Product 10".
        item.name = QStringLiteral("Product %1").arg(i, 3, 10, QLatin1Char('0'));
        item.brand = i % 2 ? std::optional<QString>(QStringLiteral("Acme")) : std::nullopt;
        item.model = QStringLiteral("M-%1").arg(i);
        item.barcode = i % 3 ? std::nullopt : std::optional<QString>(QStringLiteral("6001234%1").arg(i));
        // In minor units: item 1 tests grouping with 1,234.56, and the others stay small, such as
        // 0.10 for item 2.
        item.wholesalePrice = Money(i == 1 ? 123456 : 5 * i);
        if (i % 4 == 0) {
            QImage photo(400, 300, QImage::Format_RGB32);
            photo.fill(Qt::darkCyan);
            item.image = WholesalePdfService::shrinkPhoto(photo);
        }
        request.items.append(item);
    }
    return request;
}

// Rows of one height and one text line each (no brand, no photo), so that
// every cell of a row is centred on the same line.
WholesalePdfRequest plainList(int count)
{
    // Without photos each row prints "No img", which the pattern in `rowsAreNumberedFromOne()`
    // looks for.
    WholesalePdfRequest request = priceList(count);
    for (WholesalePdfItem &item : request.items) {
        item.brand = std::nullopt;
        item.barcode = std::nullopt;
        item.image = QImage();
    }
    return request;
}

// A word with its box in points. As in poppler's output, y grows downwards from the top of the
// page.
struct Word
{
    QRectF box;
    QString text;
};

// The words of each page as `pdftotext -bbox` gives them, with the page height.
QList<QPair<double, QList<Word>>> pagesOfWords(const QString &html)
{
    QList<QPair<double, QList<Word>>> pages;
    // Both patterns depend on the order of the attributes and on poppler putting each tag on a
    // line of its own.
    static const QRegularExpression page(QStringLiteral("<page width=\"[0-9.]+\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const QString &line : html.split(u'\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            // A page tag opens a new entry, and the words after it go to the last entry. A word
            // before the first page tag is dropped, since there is no page to hold it.
            pages.append(qMakePair(m.captured(1).toDouble(), QList<Word>()));
        } else if (const auto w = word.match(line); w.hasMatch() && !pages.isEmpty()) {
            const QPointF topLeft(w.captured(1).toDouble(), w.captured(2).toDouble());
            const QPointF bottomRight(w.captured(3).toDouble(), w.captured(4).toDouble());
            pages.last().second.append({QRectF(topLeft, bottomRight), w.captured(5)});
        }
    }
    return pages;
}

} // namespace

// The price list read back by poppler: what a trade buyer sees and scans.
class TestWholesalePdf : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    std::unique_ptr<FakeAppEnvironment> env;

    // Opening for writing empties the file left by an earlier call. The QFile closes as the
    // function returns, so the bytes are flushed before a tool opens the path.
    QString write(const QByteArray &pdf)
    {
        const QString path = out.filePath(QStringLiteral("list.pdf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
        return path;
    }
    // Returns standard output only. A tool that fails or runs past 60 seconds gives empty or
    // partial text and no error, so a check that something is absent needs another that expected
    // text is present.
    static QString run(const QString &tool, const QStringList &arguments)
    {
        QProcess process;
        process.start(tool, arguments);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in `initTestCase()` skips the whole class. `pdfimages` is not in this list
        // because the one test that uses it looks for it itself.
        for (const char *tool : {"pdftotext", "pdftoppm", "pdfinfo", "pdffonts"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("poppler-utils is not installed");
    }
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
    }
    void cleanup() { env.reset(); }

    void sixtyItems()
    {
        WholesalePdfRequest request = priceList(60);
        request.categoryName = QStringLiteral("Phones");
        request.subcategoryName = QStringLiteral("Android");
        request.terms = QStringLiteral("100% upfront payment.");
        const QString path = write(WholesalePdfService::generateWholesalePdfBytes(request));
        const int pages = WholesalePdfService::pageCount(request);
        // The range leaves room for small layout changes; the count that poppler reports must then
        // match `pageCount()` exactly.
        QVERIFY2(pages >= 3 && pages <= 5, qPrintable(QString::number(pages)));
        QVERIFY(run("pdfinfo", {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
        const QString info = run("pdfinfo", {path});
        // A4 is about 595.28 by 841.89 points, and the pattern takes the height both rounded to
        // 842 and with decimals.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
                 qPrintable(info));
        QVERIFY(run("pdffonts", {path}).contains(QStringLiteral("Roboto")));

        // `pdftotext` ends each page with a form feed, so splitting gives one empty piece after
        // the last page, hence the minus one below.
        const QStringList text = run("pdftotext", {path, "-"}).split(QLatin1Char('\f'));
        QCOMPARE(text.size() - 1, pages);
        QString all = text.join(QString());
        // The table's heading stands on the first page alone, unlike the category, business name
        // and terms, which are counted once per page below.
        QCOMPARE(all.count(QStringLiteral("Product Description")), 1);
        QVERIFY(text.at(0).contains(QStringLiteral("Product Description")));
        // The prices of items 1 and 2: 123456 and 10 minor units.
        QVERIFY(all.contains(QStringLiteral("₦1,234.56")));
        QVERIFY(all.contains(QStringLiteral("₦0.10")));
        // The symbol must stand right against the amount, with no space between.
        QVERIFY(!all.contains(QStringLiteral("₦ ")));
        QCOMPARE(all.count(QStringLiteral("CATEGORY: PHONES > ANDROID")), pages);
        QCOMPARE(all.count(QStringLiteral("HARBOR GOODS")), pages);
        QCOMPARE(all.count(QStringLiteral("Terms & Conditions: 100% upfront payment.")), pages);
        for (int page = 1; page <= pages; ++page)
            QVERIFY(text.at(page - 1).contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
        // Numbering runs on across pages, and every item is there once.
        QVERIFY(text.at(1).contains(QStringLiteral("Product 0")));
        for (int i = 1; i <= 60; ++i)
            QCOMPARE(all.count(QStringLiteral("Product %1").arg(i, 3, 10, QLatin1Char('0'))), 1);
        // Item 3 is the first with a barcode; model and barcode share one text, joined by a slash.
        QVERIFY(all.contains(QStringLiteral("M-3 / 60012343")));
        QVERIFY(all.contains(QStringLiteral("Brand: Acme")));
        QVERIFY(all.contains(QStringLiteral("No img")));
    }

    // Painted a page or a row at a time into a file, with each page's or
    // row's photos handed over with it: the same document as the one built
    // whole, photos in their rows' order, and nothing of the program in it.
    void paintedAPageAtATimeIntoAFile()
    {
        WholesalePdfRequest request = priceList(60);
        // One plain colour per row, with hues from 0 to 354 in steps of 6, so that a photo can be
        // traced to its row. The list also keeps a picture for rows that show none, which keeps
        // its index equal to the row's.
        QList<QImage> photos;
        for (int i = 0; i < request.items.size(); ++i) {
            photos << QImage(400, 300, QImage::Format_RGB32);
            photos.last().fill(QColor::fromHsv(i * 6, 255, 200));
            request.items[i].image = i % 5 == 2 ? QImage() : photos.last();
        }
        const QString whole = write(WholesalePdfService::generateWholesalePdfBytes(request));
        const QString wholeText = run("pdftotext", {whole, "-"});

        // The pages are laid out from a request without photos, yet the page count must equal that
        // of the full request: a photo must not move a page break.
        WholesalePdfRequest textOnly = request;
        for (WholesalePdfItem &item : textOnly.items)
            item.image = QImage();
        QFile file(out.filePath(QStringLiteral("pages.pdf")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        WholesalePdfPages pages(textOnly, &file);
        QCOMPARE(pages.pageCount(), WholesalePdfService::pageCount(request));
        QVERIFY(pages.pageCount() >= 3);
        for (int page = 0; page < pages.pageCount(); ++page) {
            // Rows form half-open ranges: `endRow()` is one past the last row and is where the
            // next page begins.
            QCOMPARE(pages.firstRow(page), page == 0 ? 0 : pages.endRow(page - 1));
            QCOMPARE(pages.pagesPainted(), page);
            // Odd pages are painted a row at a time. Painting the last row completes the page,
            // which the `pagesPainted()` check of the next round confirms.
            if (page % 2 == 1) {
                for (int row = pages.firstRow(page); row < pages.endRow(page); ++row)
                    pages.paintRow(request.items.at(row).image);
                continue;
            }
            // The page's first row alone, then the rest of it.
            pages.paintRow(request.items.at(pages.firstRow(page)).image);
            // The list covers the page from its first row, including the one already painted, so
            // photos are matched by their place on the page. The text comparison below would show
            // a row painted twice.
            QList<QImage> shown;
            for (int row = pages.firstRow(page); row < pages.endRow(page); ++row)
                shown << request.items.at(row).image;
            pages.paintNext(shown);
        }
        QCOMPARE(pages.endRow(pages.pageCount() - 1), 60);
        // The document must be finished before the file is closed, because the tools read it from
        // disk afterwards.
        pages.finish();
        file.close();

        QCOMPARE(run("pdftotext", {file.fileName(), "-"}), wholeText);
        // "Pages:" proves that the tool read the file; without it, empty output would pass for a
        // missing producer.
        const QString info = run("pdfinfo", {file.fileName()});
        QVERIFY2(info.contains(QStringLiteral("Pages:")) && !info.contains(QStringLiteral("Producer:")),
                 qPrintable(info));
        // Without this optional tool the test ends here, with the text and metadata already
        // checked.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
            return;
        run("pdfimages", {"-png", file.fileName(), out.filePath(QStringLiteral("photo"))});
        // `pdfimages` numbers its files with leading zeros, so sorting by name gives the order of
        // the images in the document.
        const QStringList shown = QDir(out.path()).entryList({QStringLiteral("photo-*.png")}, QDir::Files, QDir::Name);
        int row = 0;
        for (const QString &name : shown) {
            // Steps over rows without a photo. The third image, for example, belongs to row index
            // 3, since index 2 has none.
            while (row < 60 && row % 5 == 2)
                ++row;
            QVERIFY(row < 60);
            const QImage image(out.filePath(name));
            const QColor c = image.pixelColor(image.rect().center());
            const QColor wanted = photos.at(row).pixelColor(0, 0);
            // The three channel differences are added up and must stay below 24, so a slight
            // colour change on the way through the PDF is accepted.
            QVERIFY2(qAbs(c.red() - wanted.red()) + qAbs(c.green() - wanted.green()) + qAbs(c.blue() - wanted.blue())
                         < 24,
                     qPrintable(QStringLiteral("photo %1 is not row %2's").arg(name).arg(row + 1)));
            ++row;
        }
        // Of the 60 rows, the 12 with `i % 5 == 2` have no photo.
        QCOMPARE(shown.size(), 48);
    }

    // Each row carries its place in the list, counted from 1 and running on
    // across pages, on the line of its product.
    void rowsAreNumberedFromOne()
    {
        const QString path = write(WholesalePdfService::generateWholesalePdfBytes(plainList(60)));
        // `-layout` keeps the cells of a row on one text line, which the pattern needs to see
        // number and name together.
        const QString text = run("pdftotext", {"-layout", path, "-"});
        static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+No img\\s+Product (\\d{3})\\b"));
        QList<int> numbers;
        for (const QString &line : text.split(u'\n')) {
            const auto m = row.match(line);
            if (!m.hasMatch())
                continue;
            // The name carries the item's own number, so row 7 must stand beside "Product 007".
            QCOMPARE(m.captured(1).toInt(), m.captured(2).toInt());
            numbers << m.captured(1).toInt();
        }
        QCOMPARE(numbers.size(), 60);
        QCOMPARE(numbers.first(), 1);
        QCOMPARE(numbers.last(), 60);
    }

    // A full page ends with a row that lies wholly above the footer: the
    // last row's lower edge (its centre plus half the row pitch) is above
    // the footer's rule, found from the footer's text, which is centred in
    // the band between the rule (plus 8 pt) and the 24 pt bottom margin.
    void fullPagesEndAboveTheFooter()
    {
        const WholesalePdfRequest request = plainList(120);
        const QString path = write(WholesalePdfService::generateWholesalePdfBytes(request));
        const auto pages = pagesOfWords(run("pdftotext", {"-bbox", path, "-"}));
        QCOMPARE(pages.size(), WholesalePdfService::pageCount(request));
        QVERIFY(pages.size() >= 3);
        int rows = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const double height = pages.at(p).first;
            const QList<Word> &words = pages.at(p).second;
            // The row numbers: whole numbers at the left edge of the table.
            QList<QRectF> numbers;
            std::optional<QRectF> scan;
            std::optional<QRectF> pageLine;
            for (int i = 0; i < words.size(); ++i) {
                const Word &w = words.at(i);
                bool whole = false;
                w.text.toInt(&whole);
                // Whole numbers also occur elsewhere on the page. The limits keep those within 60
                // pt of the left edge and more than 100 pt below the top.
                if (whole && w.box.left() < 60 && w.box.top() > 100)
                    numbers << w.box;
                if (w.text == QLatin1String("Scan") && !scan)
                    scan = w.box;
                // "Page" counts only when "of" stands two words later, as in "Page 1 of 4". The
                // bound on `i + 3` makes sure the total is there as well.
                if (w.text == QLatin1String("Page") && i + 3 < words.size() && words.at(i + 2).text == QLatin1String("of"))
                    pageLine = w.box;
            }
            QVERIFY2(scan && pageLine, qPrintable(QStringLiteral("no footer on page %1").arg(p + 1)));
            QVERIFY(numbers.size() >= 2);
            rows += int(numbers.size());
            // The first two rows give the pitch for the whole page because `plainList()` makes
            // rows of equal height. That is why at least two numbers are required above.
            const double pitch = numbers.at(1).center().y() - numbers.at(0).center().y();
            const double middle = (scan->top() + pageLine->bottom()) / 2;
            // The band runs from rule + 8 to height - 24 and `middle` is its centre, so the
            // equation is solved for the rule. With a height of 842 and a middle of 783 it gives
            // 1566 - 818 - 8 = 740.
            const double rule = 2 * middle - (height - 24) - 8;
            const double lastBottom = numbers.last().center().y() + pitch / 2;
            // The 1.5 pt allow for positions being worked out from text boxes and not from the
            // drawn lines.
            QVERIFY2(lastBottom <= rule + 1.5,
                     qPrintable(QStringLiteral("page %1: the last row ends at %2, the footer starts at %3")
                                        .arg(p + 1).arg(lastBottom).arg(rule)));
        }
        QCOMPARE(rows, 120);
    }

    // Nothing about the program or the moment that made the list.
    void carriesNoMetadata()
    {
        const QString path = write(WholesalePdfService::generateWholesalePdfBytes(priceList(3)));
        const QString info = run("pdfinfo", {path});
        // Comes first so that the absent fields below mean something: empty output would lack them
        // too.
        QVERIFY2(info.contains(QStringLiteral("Pages:")), qPrintable(info));
        for (const char *field : {"Producer:", "Creator:", "Title:", "CreationDate:", "ModDate:", "Author:"})
            QVERIFY2(!info.contains(QLatin1String(field)), qPrintable(info));
        // `-meta` prints the XMP metadata stream, a second place for such details besides the
        // fields that plain `pdfinfo` lists.
        const QString meta = run("pdfinfo", {"-meta", path});
        QVERIFY2(!meta.contains(QStringLiteral("Date")) && !meta.contains(QStringLiteral("Producer"))
                         && !meta.contains(QStringLiteral("Qt")),
                 qPrintable(meta));
        // Still a sound file: every page reads.
        QVERIFY(run("pdftotext", {path, "-"}).contains(QStringLiteral("Product 001")));
    }

    // The QR code in the footer opens the wholesale page with the key.
    void qrCodeScansToTheLink()
    {
        const QString path = write(WholesalePdfService::generateWholesalePdfBytes(priceList(3)));
        // 300 dpi gives the QR reader enough pixels for each module of the code; only page 1 is
        // rendered.
        run("pdftoppm", {"-r", "300", "-gray", "-f", "1", "-l", "1", "-png", path, out.filePath("page")});
        QImage page(out.filePath("page-1.png"));
        // `pdftoppm` may pad the page number with a zero, so both names are tried.
        if (page.isNull())
            page.load(out.filePath("page-01.png"));
        QVERIFY(!page.isNull());
        // The footer's right end holds the code.
        const QImage corner =
                page.copy(page.width() * 3 / 4, page.height() * 7 / 8, page.width() / 4, page.height() / 8)
                        .convertToFormat(QImage::Format_Grayscale8);
        // The view only points at the pixels, so `corner` must outlive the call. The line length
        // is passed because QImage pads its lines to whole 32-bit words, which can make them
        // longer than the width.
        const auto result = ZXing::ReadBarcode(
                ZXing::ImageView(corner.constBits(), corner.width(), corner.height(), ZXing::ImageFormat::Lum,
                                 int(corner.bytesPerLine())),
                ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
        QVERIFY(result.isValid());
        // The link is made of the storefront address, the request's subdomain and its token as the
        // key.
        QCOMPARE(QString::fromStdString(result.text()),
                 AppConfig::storefrontUrl() + QStringLiteral("/store/harbor/wholesale?key=tok-5f3a9c"));
        QCOMPARE(run("pdftotext", {path, "-"}).count(QStringLiteral("Page 1 of 1")), 1);
        // `priceList()` sets no category, and then the category line is left out altogether.
        QVERIFY(!run("pdftotext", {path, "-"}).contains(QStringLiteral("CATEGORY:")));
    }

    // The footer's badge is the app's icon (its teal-to-blue bag), not the
    // indigo letter box that stands in when the icon cannot be loaded.
    void footerShowsTheAppIcon()
    {
        const QString path = write(WholesalePdfService::generateWholesalePdfBytes(priceList(3)));
        run("pdftoppm", {"-r", "144", "-f", "1", "-l", "1", "-png", path, out.filePath("badge")});
        QImage page(out.filePath("badge-1.png"));
        if (page.isNull())
            page.load(out.filePath("badge-01.png"));
        QVERIFY(!page.isNull());
        // 144 dpi: two pixels a point. The badge sits in the margin's corner
        // of the footer, within 60 pt of the page's left and bottom edges.
        const QImage corner = page.copy(0, page.height() - 120, 120, 120).convertToFormat(QImage::Format_RGB32);
        int icon = 0;
        int letterBox = 0;
        for (int y = 0; y < corner.height(); ++y)
            for (int x = 0; x < corner.width(); ++x) {
                const QColor c = corner.pixelColor(x, y);
                // Picks teal to blue: little red, clearly more green than red, and strong blue.
                // The letter box's indigo (79, 70, 229) has less green than red, so it cannot be
                // counted as icon.
                if (c.red() < 90 && c.green() > c.red() + 30 && c.blue() > 120)
                    ++icon;
                if (qAbs(c.red() - 0x4F) < 24 && qAbs(c.green() - 0x46) < 24 && qAbs(c.blue() - 0xE5) < 24)
                    ++letterBox;
            }
        // The crop has 14400 pixels; more than 100 in the icon's colours are enough, so its exact
        // drawing is left open.
        QVERIFY2(icon > 100, qPrintable(QString::number(icon)));
        QCOMPARE(letterBox, 0);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("five minor units") << Money(5, "₦").priceList() << "₦0.05";
        QTest::newRow("grouped") << Money(123456789, "₦").priceList() << "₦1,234,567.89";
        // A fraction of a minor unit is rounded: 1999.6 becomes 2000, which is $20.00.
        QTest::newRow("fraction of a unit") << Money::fromStoredMinor(1999.6, "$").priceList() << "$20.00";
        QTest::newRow("file name") << WholesalePdfService::fileName("Harbor") << "Harbor_wholesale_pricelist.pdf";
        // Slashes and backslashes are removed and dots stay, so the name cannot lead into another
        // directory.
        QTest::newRow("separators") << WholesalePdfService::fileName("../a\\b/c") << "..abc_wholesale_pricelist.pdf";
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // A device that fails while the list is painted into it (a full disk)
    // fails the writing, though the painting runs on a thread of its own.
    void aFullDiskFailsTheWriting()
    {
        // On Linux this device opens normally, but writing to it fails as if no space were left.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full on this system");
        // The failure must come back through the awaited task as a `std::runtime_error` on the
        // calling thread.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            syncAwait(WholesalePdfWriter::write(priceList(60), WholesalePdfPhotos{}, &full, {}, {})));
    }

    void photosAreKeptSmall()
    {
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(Qt::red);
        const QImage small = WholesalePdfService::shrinkPhoto(big);
        // The longer side is cut to 128 and the shape is kept: 3000 * 128 / 4000 = 96.
        QCOMPARE(small.size(), QSize(128, 96));
        // A photo already within the limit is not enlarged. Its pixels are left unset because only
        // the size is read.
        QImage tiny(40, 20, QImage::Format_RGB32);
        QCOMPARE(WholesalePdfService::shrinkPhoto(tiny).size(), QSize(40, 20));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "JPEG");
        // Decoding shrinks as well, so encoded bytes give the same size as the direct call above.
        QCOMPARE(WholesalePdfService::decodePhoto(jpeg).size(), QSize(128, 96));
        // Bytes that are not an image, such as an error page sent in its place, give a null image
        // and no exception.
        QVERIFY(WholesalePdfService::decodePhoto("<html>not found</html>").isNull());
    }
};

// The class with `Q_OBJECT` is defined in a .cpp file, so the output of moc has to be included
// after it for its slots to be found.
TRADVALE_TEST_MAIN(TestWholesalePdf)
#include "tst_wholesale_pdf.moc"
