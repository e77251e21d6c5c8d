/*
 * Paints a wholesale price list as an A4 PDF, page by page, onto a device the caller supplies.
 * Layout measures the rows and splits them into pages in its constructor, so the page total is
 * known before anything is painted. WholesalePdfPages then opens a page, paints its rows in list
 * order and closes it with the footer; finish() ends the document and blanks its information
 * entry. The measuring and the painting functions repeat the same font sizes and paddings, so they
 * must change together. WholesalePdfService wraps this for whole documents in memory and prepares
 * the link, the file name and the photos.
 */
#include "finance/WholesalePdfService.h"

#include "core/Money.h"
#include "net/AppConfig.h"
#include "platform/Printing.h"
#include "ui/QrCode.h"

#include <QBuffer>
#include <QDate>
#include <QFileDevice>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// Sizes are points: the writer runs at 72 dots per inch.
constexpr double kMargin = 24;
constexpr double kPhoto = 32;
constexpr double kQr = 28;
const QColor kAccent(0x35, 0xA7, 0x9C);
const QColor kGrey400(0xBD, 0xBD, 0xBD);
const QColor kGrey600(0x75, 0x75, 0x75);
const QColor kGrey700(0x61, 0x61, 0x61);
const QColor kGrey800(0x42, 0x42, 0x42);
const QColor kEdge(0xE5, 0xE7, 0xEB);
const QColor kStripe(0xF9, 0xFA, 0xFB);

struct Faces
{
    QString regular;
    QString bold;
};

// Roboto from the bundle; when either face cannot be loaded the whole list
// falls back to the standard Helvetica pair (a metric-compatible sans here).
const Faces &faces()
{
    // A function-local static: the font files are loaded on the first call and the names reused
    // from then on.
    static const Faces loaded = [] {
        auto load = [](const QString &path) {
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            return families.isEmpty() ? QString() : families.constFirst();
        };
        const QString regular = load(QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"));
        const QString bold = load(QStringLiteral(":/assets/fonts/Roboto-Bold.ttf"));
        // One missing face replaces both, so a list never mixes two type families.
        if (regular.isEmpty() || bold.isEmpty())
            return Faces{QStringLiteral("Helvetica"), QStringLiteral("Helvetica")};
        return Faces{regular, bold};
    }();
    return loaded;
}

QFont face(double size, bool bold, double letterSpacing = 0)
{
    QFont font(bold ? faces().bold : faces().regular);
    font.setPointSizeF(size);
    // Both names can be the same family, as with the Helvetica pair, and then the weight alone
    // makes the bold text bold.
    font.setBold(bold);
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Absent, empty and blank text all count as missing, so they leave no empty line or label behind.
bool present(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

QString dateText()
{
    // The locale is fixed, so the month names stay English whatever the system's language.
    return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(QDate::currentDate(), QStringLiteral("MMM dd, yyyy"));
}

// The price list laid out on one device: measured first (the page count is
// printed on every page), then painted.
class Layout
{
public:
    Layout(WholesalePdfRequest request, QPaintDevice *device, QSizeF content)
        : m_request(std::move(request))
        , m_device(device)
        , m_width(content.width())
        , m_height(content.height())
    {
        // The number, photo and price columns are fixed; the rest is shared 3 to 1.8 between
        // description and model. On A4 the content is 595 - 48 = 547 wide, so 547 - 163 = 384 is
        // left, which gives 240 and 144.
        const double fixed = 24 + 44 + 95;
        const double flexible = std::max(0.0, m_width - fixed);
        m_columns = {24, 44, flexible * 3 / 4.8, flexible * 1.8 / 4.8, 95};
        m_link = WholesalePdfService::wholesaleLink(m_request.subdomain, m_request.token);
        // Read once, so all pages carry the same date even when painting runs past midnight.
        m_date = dateText();
        QStringList scope;
        if (present(m_request.categoryName))
            scope << *m_request.categoryName;
        if (present(m_request.subcategoryName))
            scope << *m_request.subcategoryName;
        // Only the names are put in upper case; "Drinks" and "Juice" give "CATEGORY: DRINKS >
        // JUICE".
        if (!scope.isEmpty())
            m_scope = QStringLiteral("CATEGORY: ") + scope.join(QStringLiteral(" > ")).toUpper();
        // Comes last: the header's height depends on m_scope and the rows' heights on m_columns.
        paginate();
    }

    int pageCount() const { return int(m_pages.size()); }
    int firstRow(int page) const { return m_pages.at(page).first; }
    int endRow(int page) const { return m_pages.at(page).end; }
    const WholesalePdfRequest &request() const { return m_request; }

    // A page is painted top to bottom: its top (the header, and the table's
    // heading on the first page), its rows one by one (a null photo gets the
    // "No img" box), then its footer. Each gives where the next part starts.
    double paintTop(QPainter &painter, int page)
    {
        const double y = paintHeader(painter);
        return page == 0 ? paintHeading(painter, y) : y;
    }

private:
    // A half-open range of indexes into the whole list: the rows from first up to, but not
    // including, end. Equal values mean a page without rows.
    struct Page
    {
        int first = 0;
        int end = 0;
    };

    // Measured against the output device, so the sizes hold at the writer's resolution and not at
    // the screen's.
    QFontMetricsF metrics(const QFont &font) const { return QFontMetricsF(font, m_device); }
    double lineHeight(const QFont &font) const { return metrics(font).height(); }
    double wrappedHeight(const QFont &font, const QString &text, double width) const
    {
        return wrappedHeight(metrics(font), text, width);
    }
    static double wrappedHeight(const QFontMetricsF &measure, const QString &text, double width)
    {
        // Most rows are one short line: measured without laying the text out.
        if (!text.contains(u'\n') && measure.horizontalAdvance(text) <= width)
            return measure.height();
        // The height of 1e6 stands for no limit: the text wraps at the width and the rectangle
        // that comes back tells how tall it became.
        return measure.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    }

    // The left stack and the right stack of the header row, and what follows.
    double headerHeight() const
    {
        double left = lineHeight(face(18, true)) + 2 + lineHeight(face(10, true, 1.2));
        if (!m_scope.isEmpty())
            left += 2 + lineHeight(face(7.5, true));
        // The date box has 4 points of padding above and below its line (8), then a gap of 4
        // before the currency line.
        const double right = lineHeight(face(8, true)) + 8 + 4 + lineHeight(face(8, false));
        double height = std::max(left, right);
        if (present(m_request.terms))
            height += 8 + termsHeight();
        // The tail is a gap of 10, a band of 16 with the rule in its middle, and 6 below.
        // paintHeader() moves down by the same amounts; if the two differ, rows run into the
        // footer or leave a gap.
        return height + 10 + 16 + 6;
    }
    QString termsText() const { return QStringLiteral("Terms & Conditions: ") + m_request.terms->trimmed(); }
    // Wraps at the box's width less 6 on either side, and adds the same 6 above and below.
    double termsHeight() const { return wrappedHeight(face(7.5, false), termsText(), m_width - 12) + 12; }
    double footerHeight() const { return 8 + std::max(kQr, lineHeight(face(7, true)) + lineHeight(face(6.5, false))); }
    double headingHeight() const { return lineHeight(face(8, true)) + 12; }
    // The fonts of a row measured once for the whole list: a list of
    // thousands of rows is measured before its first page is painted, and
    // setting up a font's metrics costs more than measuring a short line.
    struct RowMeasures
    {
        QFontMetricsF name;
        double brandLine;
        QFontMetricsF model;
    };
    RowMeasures rowMeasures() const
    {
        return {metrics(face(8.5, true)), lineHeight(face(7, false)), metrics(face(7.5, false))};
    }
    double rowHeight(const RowMeasures &measures, const WholesalePdfItem &item) const
    {
        // The 12 is the 6 points of padding on either side that paintRow() takes off the cell.
        // With another width here the name could wrap into more lines than were measured.
        double text = wrappedHeight(measures.name, item.name, m_columns[2] - 12);
        if (present(item.brand))
            text += measures.brandLine;
        const double model = wrappedHeight(measures.model, modelText(item), m_columns[3] - 12);
        // The tallest of the photo, the description and the model text decides. The photo's 32 + 6
        // makes 38 the least height; the 8 is the padding of 4 above and below the text.
        return std::max({kPhoto + 6, text + 8, model + 8});
    }
    static QString modelText(const WholesalePdfItem &item)
    {
        QStringList parts;
        if (present(item.model))
            parts << *item.model;
        if (present(item.barcode))
            parts << *item.barcode;
        return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" / "));
    }

    void paginate()
    {
        // Header and footer are on every page, so their heights come off each; the table heading
        // takes room on the first page alone.
        const double body = m_height - headerHeight() - footerHeight();
        m_rowHeights.clear();
        m_rowHeights.reserve(m_request.items.size());
        const RowMeasures measures = rowMeasures();
        for (const WholesalePdfItem &item : m_request.items)
            m_rowHeights.append(rowHeight(measures, item));
        int index = 0;
        const int count = int(m_request.items.size());
        // The body runs at least once, so an empty list still gets one page, with first and end
        // both 0.
        do {
            Page page{index, index};
            double used = m_pages.isEmpty() ? headingHeight() : 0;
            // Every page takes at least one row, so an oversized row cannot
            // stall the flow.
            while (index < count && (page.end == page.first || used + m_rowHeights[index] <= body)) {
                used += m_rowHeights[index];
                page.end = ++index;
            }
            m_pages.append(page);
        } while (index < count);
    }

    double paintHeader(QPainter &painter)
    {
        const QFont name = face(18, true);
        const QFont title = face(10, true, 1.2);
        const QFont scope = face(7.5, true);
        const QFont dateFont = face(8, true);
        const QFont currencyFont = face(8, false);

        // Right stack first: the left one takes what remains.
        const QString date = QStringLiteral("DATE: ") + m_date;
        const QString currency = QStringLiteral("Currency: ") + m_request.currencyCode;
        const double boxWidth = metrics(dateFont).horizontalAdvance(date) + 16;
        const double boxHeight = lineHeight(dateFont) + 8;
        // The wider of the date box and the currency line sets the stack's width, and the left
        // texts are elided to what remains.
        const double rightWidth = std::max(boxWidth, metrics(currencyFont).horizontalAdvance(currency));
        const QRectF box(m_width - boxWidth, 0, boxWidth, boxHeight);
        painter.setPen(QPen(QColor(0xA7, 0xE1, 0xDA), 1));
        painter.setBrush(QColor(0xEE, 0xFA, 0xF8));
        // Pulled in by half the pen's width, so the 1-point outline stays inside the box.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setBrush(Qt::NoBrush);
        text(painter, box.adjusted(8, 4, -8, -4), dateFont, QColor(0x16, 0x4A, 0x44), date, Qt::AlignCenter);
        text(painter, QRectF(m_width - rightWidth, boxHeight + 4, rightWidth, lineHeight(currencyFont)), currencyFont,
             kGrey600, currency, Qt::AlignRight);

        const double leftWidth = m_width - rightWidth - 8;
        double y = 0;
        y += text(painter, QRectF(0, y, leftWidth, lineHeight(name)), name, Qt::black,
                  m_request.businessName.toUpper(), Qt::AlignLeft, true);
        y += 2;
        y += text(painter, QRectF(0, y, leftWidth, lineHeight(title)), title, kAccent,
                  QStringLiteral("OFFICIAL WHOLESALE PRICE LIST"), Qt::AlignLeft, true);
        if (!m_scope.isEmpty()) {
            y += 2;
            y += text(painter, QRectF(0, y, leftWidth, lineHeight(scope)), scope, QColor(0x26, 0x82, 0x78), m_scope,
                      Qt::AlignLeft, true);
        }
        // The right stack may reach lower than the left one; what follows starts below both, as
        // headerHeight() assumes.
        y = std::max(y, boxHeight + 4 + lineHeight(currencyFont));

        if (present(m_request.terms)) {
            y += 8;
            const QRectF termsBox(0, y, m_width, termsHeight());
            painter.setPen(QPen(kEdge, 1));
            painter.setBrush(kStripe);
            painter.drawRoundedRect(termsBox.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.setBrush(Qt::NoBrush);
            painter.setFont(face(7.5, false));
            painter.setPen(kGrey800);
            painter.drawText(termsBox.adjusted(6, 6, -6, -6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                             termsText());
            y += termsBox.height();
        }
        y += 10;
        painter.setPen(QPen(kGrey400, 1));
        painter.drawLine(QPointF(0, y + 8), QPointF(m_width, y + 8));
        return y + 16 + 6;
    }

    // Draws one line (elided when asked) and gives its height.
    double text(QPainter &painter, const QRectF &rect, const QFont &font, const QColor &color, const QString &value,
                Qt::Alignment align, bool elide = false)
    {
        painter.setFont(font);
        painter.setPen(color);
        // Without eliding, a value wider than its rectangle is drawn whole, so the callers with
        // free text of unknown length ask for it.
        const QString shown = elide ? metrics(font).elidedText(value, Qt::ElideRight, rect.width()) : value;
        painter.drawText(rect, int(align | Qt::AlignVCenter), shown);
        // Gives the rectangle's height, not the drawn text's, so that callers can add it to their
        // running position.
        return rect.height();
    }

    double columnX(int column) const
    {
        double x = 0;
        for (int i = 0; i < column; ++i)
            x += m_columns[i];
        return x;
    }
    QRectF cell(int column, double y, double height) const { return {columnX(column), y, m_columns[column], height}; }

    // Called after a row's fill and contents, so the grid lines lie on top of the background.
    void edges(QPainter &painter, double y, double height)
    {
        painter.setPen(QPen(kEdge, 0.5));
        painter.setBrush(Qt::NoBrush);
        for (int column = 0; column < 5; ++column)
            painter.drawRect(cell(column, y, height));
    }

    double paintHeading(QPainter &painter, double y)
    {
        const double height = headingHeight();
        painter.fillRect(QRectF(0, y, m_width, height), QColor(0xF3, 0xF4, 0xF6));
        const QFont font = face(8, true);
        const std::array<std::pair<const char *, Qt::Alignment>, 5> headings{
                {{"#", Qt::AlignHCenter}, {"Photo", Qt::AlignHCenter}, {"Product Description", Qt::AlignLeft},
                 {"Model / SKU", Qt::AlignLeft}, {"Wholesale Price", Qt::AlignRight}}};
        for (int column = 0; column < 5; ++column)
            text(painter, cell(column, y, height).adjusted(5, 6, -5, -6), font, Qt::black,
                 QString::fromLatin1(headings[column].first), headings[column].second);
        edges(painter, y, height);
        return y + height;
    }

public:
    double paintRow(QPainter &painter, double y, int index, const QImage &photo)
    {
        const WholesalePdfItem &item = m_request.items.at(index);
        // Uses the height paginate() decided on; measuring anew could disagree with the page
        // breaks.
        const double height = m_rowHeights.at(index);
        // Rows count from 1: odd rows white, even rows striped.
        painter.fillRect(QRectF(0, y, m_width, height), index % 2 == 1 ? kStripe : QColor(Qt::white));

        // The index is that of the whole list, so numbers and stripes run on across page breaks.
        text(painter, cell(0, y, height).adjusted(2, 4, -2, -4), face(8, false), kGrey700, QString::number(index + 1),
             Qt::AlignHCenter);

        const QRectF photoCell = cell(1, y, height);
        const QRectF square(photoCell.center().x() - kPhoto / 2, photoCell.center().y() - kPhoto / 2, kPhoto, kPhoto);
        QPainterPath rounded;
        rounded.addRoundedRect(square, 3, 3);
        if (!photo.isNull()) {
            painter.save();
            painter.setClipPath(rounded);
            // The photo covers the square and the excess is clipped: 200 x 100 becomes 64 x 32,
            // centred, and 16 points are cut off left and right.
            const QSizeF size = QSizeF(photo.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(square.center().x() - size.width() / 2, square.center().y() - size.height() / 2,
                                     size.width(), size.height()),
                              photo);
            // Takes the clip off again; otherwise the rest of the page would be cut to this
            // square.
            painter.restore();
        } else {
            painter.fillPath(rounded, kEdge);
            text(painter, square, face(5.5, false), kGrey600, QStringLiteral("No img"), Qt::AlignHCenter);
        }

        const QRectF description = cell(2, y, height).adjusted(6, 4, -6, -4);
        const QFont nameFont = face(8.5, true);
        const QFont brandFont = face(7, false);
        // The same font and width as in rowHeight(), so name and brand fit the row when centred as
        // one block.
        const double nameHeight = wrappedHeight(nameFont, item.name, description.width());
        const double blockHeight = nameHeight + (present(item.brand) ? lineHeight(brandFont) : 0);
        double top = description.top() + (description.height() - blockHeight) / 2;
        painter.setFont(nameFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(description.left(), top, description.width(), nameHeight),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.name);
        if (present(item.brand)) {
            top += nameHeight;
            // Held to one elided line, because rowHeight() counts a single line for the brand
            // whatever its length.
            text(painter, QRectF(description.left(), top, description.width(), lineHeight(brandFont)), brandFont,
                 kGrey600, QStringLiteral("Brand: ") + *item.brand, Qt::AlignLeft, true);
        }

        painter.setFont(face(7.5, false));
        painter.setPen(Qt::black);
        painter.drawText(cell(3, y, height).adjusted(6, 4, -6, -4), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                         modelText(item));
        text(painter, cell(4, y, height).adjusted(6, 4, -6, -4), face(9, true), kAccent,
             item.wholesalePrice.in(m_request.currencySymbol).priceList(), Qt::AlignRight);
        edges(painter, y, height);
        return y + height;
    }

    void paintFooter(QPainter &painter, int page)
    {
        // Placed from the bottom of the page and not after the last row, so it sits at the same
        // height on a short page.
        const double top = m_height - footerHeight();
        painter.setPen(QPen(kGrey400, 0.5));
        painter.drawLine(QPointF(0, top), QPointF(m_width, top));
        const double rowTop = top + 8;
        const double rowHeight = m_height - rowTop;
        const double middle = rowTop + rowHeight / 2;

        const QRectF badge = paintBadge(painter, middle);

        const QFont generated = face(8, true);
        const QFont tagline = face(6.5, false);
        const double stackHeight = lineHeight(generated) + lineHeight(tagline);
        const double textLeft = badge.right() + 8;
        // What is left between the badge and the right side: the code's 28, a gap of 6 and 90 for
        // the scan text. On A4 with a badge 22 wide that is 547 - 30 - 28 - 6 - 90 = 393.
        const double textWidth = m_width - textLeft - kQr - 6 - 90;
        text(painter, QRectF(textLeft, middle - stackHeight / 2, textWidth, lineHeight(generated)), generated, Qt::black,
             QStringLiteral("Generated with Tradvale App"), Qt::AlignLeft, true);
        text(painter, QRectF(textLeft, middle - stackHeight / 2 + lineHeight(generated), textWidth, lineHeight(tagline)),
             tagline, kGrey600,
             QStringLiteral("The smarter way to manage inventory & wholesale | ") + AppConfig::webUrl(), Qt::AlignLeft,
             true);

        const QRectF qr(m_width - kQr, middle - kQr / 2, kQr, kQr);
        paintQr(painter, qr);
        const QFont scan = face(7, true);
        const QFont pageFont = face(6.5, false);
        const double right = qr.left() - 6;
        const double stack = lineHeight(scan) + lineHeight(pageFont);
        text(painter, QRectF(right - 90, middle - stack / 2, 90, lineHeight(scan)), scan, kGrey800,
             QStringLiteral("Scan to Order Live"), Qt::AlignRight);
        text(painter, QRectF(right - 90, middle - stack / 2 + lineHeight(scan), 90, lineHeight(pageFont)), pageFont,
             kGrey600, QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount()), Qt::AlignRight);
    }

private:
    // The app's icon, drawn from its vector source so it stays sharp in
    // print; the letter box when the icon cannot be loaded. Gives the area
    // the badge takes.
    QRectF paintBadge(QPainter &painter, double middle)
    {
        if (m_icon.isValid()) {
            const QRectF square(0, middle - 11, 22, 22);
            // Fits the whole icon inside 22 x 22 and keeps its proportions. A narrow icon stays at
            // the left edge, and the footer text moves up to it because the fitted area is
            // returned.
            const QSizeF size = QSizeF(m_icon.defaultSize()).scaled(square.size(), Qt::KeepAspectRatio);
            const QRectF fitted(square.left(), square.center().y() - size.height() / 2, size.width(), size.height());
            QPainterPath rounded;
            rounded.addRoundedRect(fitted, 3, 3);
            painter.save();
            painter.setClipPath(rounded);
            m_icon.render(&painter, fitted);
            painter.restore();
            return fitted;
        }
        const QRectF box(0, middle - 9, 18, 18);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 3, 3);
        painter.fillPath(rounded, QColor(0x4F, 0x46, 0xE5));
        text(painter, box, face(10, true), Qt::white, QStringLiteral("T"), Qt::AlignHCenter);
        return box;
    }

    // Square black modules as vectors: sharp at any zoom, and readable by a
    // scanner from a print.
    void paintQr(QPainter &painter, const QRectF &area)
    {
        const auto matrix = QrCode::encode(m_link);
        // Without a code the corner stays empty and the rest of the footer is painted as usual.
        if (!matrix || matrix->width == 0)
            return;
        // The code is scaled to its area, so a longer link with more modules gives smaller ones:
        // 28 points over 33 modules is about 0.85 each.
        const double module = area.width() / matrix->width;
        QPainterPath dark;
        for (int y = 0; y < matrix->width; ++y) {
            int x = 0;
            while (x < matrix->width) {
                if (!matrix->isDark(x, y)) {
                    ++x;
                    continue;
                }
                // Dark neighbours in a row become one rectangle: modules 3, 4 and 5 give a start
                // of 3 and a width of 3. This keeps the path short and leaves no hairlines between
                // them.
                const int start = x;
                while (x < matrix->width && matrix->isDark(x, y))
                    ++x;
                dark.addRect(QRectF(area.left() + start * module, area.top() + y * module, (x - start) * module, module));
            }
        }
        // Where rectangles overlap by rounding, the winding rule keeps the area filled; the
        // odd-even rule would leave it white.
        dark.setFillRule(Qt::WindingFill);
        painter.fillPath(dark, Qt::black);
    }

    WholesalePdfRequest m_request;
    // Not owned. It must outlive the layout, which measures against it while painting too.
    QPaintDevice *m_device;
    QSvgRenderer m_icon{QStringLiteral(":/assets/images/icon.svg")};
    double m_width;
    double m_height;
    std::array<double, 5> m_columns{};
    QString m_link;
    QString m_date;
    QString m_scope;
    // One height per item, by the item's index in the whole list.
    QList<double> m_rowHeights;
    QList<Page> m_pages;
};

void prepare(QPdfWriter &writer)
{
    // At 72 dots per inch one painter unit is one point, which the sizes and margins in Layout
    // rely on.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
    writer.setCreator(QString());
    writer.setTitle(QString());
    // No dates and no producer in the metadata stream either.
    writer.setDocumentXmpMetadata(QByteArrayLiteral(
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>"
            "<?xpacket end='w'?>"));
}

// The document information dictionary Qt writes (producer, creation date,
// empty title and creator) is blanked out in place, spaces for its entries,
// so the cross-reference offsets stay right: a price list says nothing about
// the program or the moment that made it. The dictionary is found through
// the trailer and the cross-reference table, so only a few hundred bytes are
// read, however long the document.
void blankDocumentInfo(QIODevice *pdf)
{
    // Kept to put the device back at its end when the work is done.
    const qint64 size = pdf->size();
    // The trailer stands at the end of a PDF, so the last 1024 bytes are searched; a shorter
    // document is read from its start. Whenever a step below does not find what it expects, the
    // function returns and the document stays as written.
    if (!pdf->seek(std::max<qint64>(0, size - 1024)))
        return;
    const QByteArray tail = pdf->read(1024);
    const qsizetype trailer = tail.lastIndexOf("trailer");
    const qsizetype info = trailer < 0 ? -1 : tail.indexOf("/Info ", trailer);
    const qsizetype start = trailer < 0 ? -1 : tail.indexOf("startxref", trailer);
    if (info < 0 || start < 0)
        return;
    const qsizetype numberEnd = tail.indexOf(' ', info + 6);
    bool numberOk = false;
    bool xrefOk = false;
    // In "/Info 3 0 R" the number begins 6 characters after the slash and ends at the next blank,
    // which gives object 3.
    const qint64 object = tail.mid(info + 6, numberEnd - info - 6).toLongLong(&numberOk);
    // The line after "startxref" holds the byte offset of the cross-reference table.
    const qint64 xref = tail.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&xrefOk);
    // Object 0 heads the table's list of free entries and is never a real object, so it is refused
    // with the negatives.
    if (!numberOk || !xrefOk || object <= 0 || !pdf->seek(xref))
        return;
    // "xref", then "0 <count>", then one 20-byte entry per object.
    const QByteArray head = pdf->read(64);
    // The position after the second line break: for "xref", a break, "0 25" and a break that is
    // 10. Object 3 then has its entry at xref + 10 + 60.
    const qsizetype firstEntry = head.indexOf('\n', head.indexOf('\n') + 1) + 1;
    if (!head.startsWith("xref") || firstEntry <= 0 || !pdf->seek(xref + firstEntry + 20 * object))
        return;
    bool offsetOk = false;
    // The first 10 characters of an entry are the object's byte offset, padded with zeros.
    const qint64 at = pdf->read(10).toLongLong(&offsetOk);
    if (!offsetOk || !pdf->seek(at))
        return;
    QByteArray body = pdf->read(1024);
    const QByteArray header = QByteArray::number(object) + " 0 obj";
    // The bytes at that offset must open with the object's own header, which confirms that the
    // offset was read rightly before anything is overwritten.
    const qsizetype open = body.startsWith(header) ? body.indexOf("<<") : -1;
    const qsizetype close = open < 0 ? -1 : body.indexOf(">>", open + 2);
    const qsizetype end = body.indexOf("endobj");
    // The closing brackets must come before "endobj", or they would belong to some later object.
    if (open < 0 || close < 0 || end < 0 || close > end)
        return;
    // Covers what lies between the brackets and leaves them in place: "<<" at 8 and ">>" at 50
    // give 40 spaces from 10 on. The dictionary stays valid, but empty.
    const QByteArray blank(close - open - 2, ' ');
    if (pdf->seek(at + open + 2))
        pdf->write(blank);
    pdf->seek(size);
}

QSizeF contentSize(const QPdfWriter &writer)
{
    return writer.pageLayout().paintRect(QPageLayout::Point).size();
}

} // namespace

// The state of one document. Members are built in the order they are declared: the writer before
// the layout that measures on it, and the painter last, so it is destroyed before the writer it
// paints on.
struct WholesalePdfPages::Parts
{
    Parts(WholesalePdfRequest request, QIODevice *out)
        : device(out)
        , writer(out)
        , layout(prepared(request))
    {}
    Layout prepared(WholesalePdfRequest &request)
    {
        // The writer must have its resolution and margins before the layout is made, as both
        // decide the measured sizes. The layout keeps the writer's address, which holds because
        // Parts lives on the heap and is not moved.
        prepare(writer);
        return Layout(std::move(request), &writer, contentSize(writer));
    }

    // Starts the next page: the document itself before the first one.
    void startPage()
    {
        if (painted == 0) {
            // The writer opens its first page together with the painter, so calling newPage() here
            // would put a blank sheet in front.
            if (!painter.begin(&writer))
                throw std::runtime_error("the PDF could not be started");
        } else {
            writer.newPage();
        }
        y = layout.paintTop(painter, painted);
        pageOpen = true;
    }
    void endPage()
    {
        layout.paintFooter(painter, painted);
        pageOpen = false;
        ++painted;
    }
    void checkOpen() const
    {
        if (finished || painted >= layout.pageCount())
            throw std::logic_error("every page of the price list is painted");
    }

    QIODevice *device;
    QPdfWriter writer;
    Layout layout;
    QPainter painter;
    // Counts the finished pages, and so is also the index of the page being painted.
    int painted = 0;
    // Index of the next row in the whole list; it is not reset at a page break.
    int row = 0;
    double y = 0;
    bool pageOpen = false;
    bool finished = false;
};

WholesalePdfPages::WholesalePdfPages(WholesalePdfRequest request, QIODevice *out)
    : d(std::make_unique<Parts>(std::move(request), out))
{}

WholesalePdfPages::~WholesalePdfPages()
{
    // Reached with an active painter when the document was given up before finish(); it is closed
    // here while the writer still exists.
    if (d->painter.isActive())
        d->painter.end();
}

int WholesalePdfPages::pageCount() const { return d->layout.pageCount(); }

int WholesalePdfPages::pagesPainted() const { return d->painted; }

int WholesalePdfPages::firstRow(int page) const { return d->layout.firstRow(page); }

int WholesalePdfPages::endRow(int page) const { return d->layout.endRow(page); }

void WholesalePdfPages::paintRow(const QImage &photo)
{
    d->checkOpen();
    // A page without rows (an empty list's one page) is painted whole by
    // paintNext() or finish().
    if (d->row >= d->layout.endRow(d->painted))
        throw std::logic_error("every row of the price list is painted");
    // A page opens with its first row and closes with its last, so callers may hand in photos one
    // at a time and need not know where pages break.
    if (!d->pageOpen)
        d->startPage();
    d->y = d->layout.paintRow(d->painter, d->y, d->row, photo);
    ++d->row;
    if (d->row == d->layout.endRow(d->painted))
        d->endPage();
}

void WholesalePdfPages::paintNext(const QList<QImage> &photos)
{
    d->checkOpen();
    const int first = d->row;
    // Read before the loop: the last paintRow() closes the page and raises painted, after which
    // endRow() would speak of the next page.
    const int end = d->layout.endRow(d->painted);
    if (first == end) {
        d->startPage();
        d->endPage();
        return;
    }
    const int pageFirst = d->layout.firstRow(d->painted);
    // The photos are counted from the page's first row, even when some rows are already painted:
    // on a page that begins at 15, row 17 takes photo 2. A missing photo gives a null image and
    // thus the "No img" box.
    for (int row = first; row < end; ++row)
        paintRow(photos.value(row - pageFirst));
}

void WholesalePdfPages::finish()
{
    if (d->finished)
        return;
    // Pages not painted yet are completed without photos, so the document has the page total its
    // footers announce.
    while (d->painted < pageCount())
        paintNext({});
    d->finished = true;
    const bool ended = d->painter.end();
    // Comes after end(), which writes the trailer this step looks for. It has to jump back in the
    // output, so sequential devices are left out.
    if (ended && !d->device->isSequential())
        blankDocumentInfo(d->device);
    const auto *file = qobject_cast<const QFileDevice *>(d->device);
    // Asked last, so that a failed write while blanking counts as well.
    if (!ended || (file && file->error() != QFileDevice::NoError))
        throw std::runtime_error("the PDF could not be written");
}

QByteArray WholesalePdfService::generateWholesalePdfBytes(const WholesalePdfRequest &request)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        // Open for reading too, because finish() reads the written bytes back to find the
        // information entry.
        buffer.open(QIODevice::ReadWrite);
        WholesalePdfPages pages(request, &buffer);
        for (int page = 0; page < pages.pageCount(); ++page) {
            QList<QImage> photos;
            for (int row = pages.firstRow(page); row < pages.endRow(page); ++row)
                photos.append(request.items.at(row).image);
            pages.paintNext(photos);
        }
        pages.finish();
    }
    if (bytes.isEmpty())
        throw std::runtime_error("the PDF could not be written");
    return bytes;
}

int WholesalePdfService::pageCount(const WholesalePdfRequest &request)
{
    // Gives the writer a device to stand on; no painter is begun. The count comes from the same
    // preparation and layout as the real document, so the two agree, at the cost of measuring all
    // rows.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    prepare(writer);
    return Layout(request, &writer, contentSize(writer)).pageCount();
}

// The request is taken by value, so it stays alive in the coroutine's frame during the wait.
QCoro::Task<bool> WholesalePdfService::shareOrPrintWholesalePdf(WholesalePdfRequest request, Printing *printing)
{
    const QByteArray pdf = generateWholesalePdfBytes(request);
    if (!printing)
        throw std::runtime_error("no way to save files on this system");
    co_return co_await printing->sharePdf(pdf, fileName(request.subdomain));
}

QString WholesalePdfService::fileName(const QString &subdomain)
{
    QString safe = subdomain;
    // Path separators are removed, so the name stays one file and cannot point into a folder:
    // "a/b" gives "ab_wholesale_pricelist.pdf".
    safe.remove(u'/').remove(u'\\');
    return safe + QStringLiteral("_wholesale_pricelist.pdf");
}

QString WholesalePdfService::wholesaleLink(const QString &subdomain, const QString &token)
{
    QString base = AppConfig::storefrontUrl();
    // Drops trailing slashes, however many, as the path added below begins with its own.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/store/") + subdomain + QStringLiteral("/wholesale?key=") + token;
}

QImage WholesalePdfService::shrinkPhoto(const QImage &image)
{
    // Photos within the limit on both sides come back as they are, so nothing is enlarged; a null
    // image stays null.
    if (image.isNull() || (image.width() <= maxPhotoPixels && image.height() <= maxPhotoPixels))
        return image;
    return image.scaled(maxPhotoPixels, maxPhotoPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage WholesalePdfService::decodePhoto(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is asked for before the pixels are read, so a large photo is delivered already
    // reduced.
    if (size.isValid() && (size.width() > maxPhotoPixels || size.height() > maxPhotoPixels))
        reader.setScaledSize(size.scaled(maxPhotoPixels, maxPhotoPixels, Qt::KeepAspectRatio));
    // Catches the formats whose size is not known beforehand: they are read in full and reduced
    // afterwards. Unreadable data gives a null image, which passes through.
    return shrinkPhoto(reader.read());
}

// Does the one-time font loading ahead of the first layout, which then finds the names ready.
void WholesalePdfService::loadFaces() { faces(); }
