/*
 * Draws a sale's receipt into PDF bytes and brings them to a printer or a file. render() queues
 * blocks in a ReceiptLayout, which adds up their heights as they come; the page is then cut to
 * that height and the blocks are painted in the same order. printReceiptSilent() renders once,
 * tries the default printer and falls back to a save dialog if the caller's question is answered
 * with yes. The font families live in one process-wide FontSlots, which render() fills before it
 * measures any text.
 */
#include "pos/ReceiptPrinterService.h"

#include "core/Money.h"
#include "net/SessionManager.h"
#include "platform/FileDialogs.h"
#include "platform/Platform.h"
#include "platform/PrinterSettingsService.h"
#include "platform/Printing.h"
#include "ui/ToastHelper.h"

#include <QBuffer>
#include <QDebug>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// The two faces, read from the bundle by the first receipt and kept for the
// process.
struct FontSlots
{
    QString regular;
    QString bold;
    // Counts single faces, so it stands at 2 once both are loaded.
    int loads = 0;
};

FontSlots &fontSlots()
{
    static FontSlots faces;
    return faces;
}

// Returns the family name, since QFont selects a face by family and not by path. A file that
// cannot be registered, or that yields no family, raises and leaves the counter as it was.
QString loadFace(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw std::runtime_error(QStringLiteral("The receipt font %1 could not be loaded").arg(path).toStdString());
    ++fontSlots().loads;
    return families.constFirst();
}

void ensureFonts()
{
    // An empty slot means "not loaded yet". If the bold face fails after the regular one
    // succeeded, the next receipt retries the bold one alone.
    FontSlots &faces = fontSlots();
    if (faces.regular.isEmpty())
        faces.regular = loadFace(QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"));
    if (faces.bold.isEmpty())
        faces.bold = loadFace(QStringLiteral(":/assets/fonts/Roboto-Bold.ttf"));
}

// All layout lengths are points: 80 mm is about 226.8 pt, a 5 mm margin about 14.2 pt, which
// leaves 70 mm or about 198.4 pt for content.
constexpr double mmToPt = 72.0 / 25.4;
constexpr double pageWidthPt = 80 * mmToPt;
constexpr double marginPt = 5 * mmToPt;
constexpr double contentWidthPt = pageWidthPt - 2 * marginPt;

// Needs ensureFonts() to have run, because the family names come from the slots.
QFont face(double size, bool bold)
{
    QFont font(bold ? fontSlots().bold : fontSlots().regular);
    font.setPointSizeF(size);
    // Should both files report the same family name, this flag is what tells the two faces apart.
    font.setBold(bold);
    return font;
}

// The receipt as a list of blocks: each knows its height, so the page is made
// exactly as tall as its content before anything is painted.
class ReceiptLayout
{
public:
    // The device is borrowed and must outlive the layout. Text is measured against it, so the
    // heights match what is later painted on it.
    explicit ReceiptLayout(QPaintDevice *device) : m_device(device) {}

    // Adds height with an empty paint function, which paint() passes over.
    void gap(double points) { add(points, {}); }

    void line(const QString &text, double size, bool bold, Qt::Alignment align = Qt::AlignLeft)
    {
        const QFont font = face(size, bold);
        const double height = measure(font, contentWidthPt, text);
        // The closure runs long after this call has returned, so it captures text, font and height
        // by value.
        add(height, [=](QPainter &painter, double y) {
            painter.setFont(font);
            painter.drawText(QRectF(0, y, contentWidthPt, height), int(align) | Qt::TextWordWrap, text);
        });
    }

    // Name, quantity and amount in 3 : 1 : 2 of the width.
    void row(const QString &name, const QString &quantity, const QString &amount, double size, bool bold,
             double spaceBelow = 0)
    {
        const QFont font = face(size, bold);
        // One unit is about 33.1 pt, so the name gets 99.2 pt, the quantity 33.1 pt and the amount
        // 66.1 pt.
        const double unit = contentWidthPt / 6;
        // The cells wrap on their own; the tallest sets the height, so a long name on three lines
        // pushes the next row down and is not painted over.
        const double height = std::max({measure(font, 3 * unit, name), measure(font, unit, quantity),
                                        measure(font, 2 * unit, amount)});
        // The space below counts towards the block's height but stays outside the text rectangles.
        add(height + spaceBelow, [=](QPainter &painter, double y) {
            painter.setFont(font);
            const int wrap = Qt::TextWordWrap;
            painter.drawText(QRectF(0, y, 3 * unit, height), Qt::AlignLeft | wrap, name);
            painter.drawText(QRectF(3 * unit, y, unit, height), Qt::AlignLeft | wrap, quantity);
            painter.drawText(QRectF(4 * unit, y, 2 * unit, height), Qt::AlignRight | wrap, amount);
        });
    }

    // A label at the left and an amount at the right.
    void pair(const QString &label, const QString &amount, double size, bool bold)
    {
        const QFont font = face(size, bold);
        const double half = contentWidthPt / 2;
        const double height = std::max(measure(font, half, label), measure(font, half, amount));
        add(height + 2, [=](QPainter &painter, double y) {
            painter.setFont(font);
            painter.drawText(QRectF(0, y, half, height), Qt::AlignLeft | Qt::TextWordWrap, label);
            painter.drawText(QRectF(half, y, half, height), Qt::AlignRight | Qt::TextWordWrap, amount);
        });
    }

    // One line whatever the label's length: the amount keeps its room and
    // the label takes the rest, shortened in the middle when it must be (a
    // long voucher code keeps its start and its end).
    void singleLinePair(const QString &label, const QString &amount, double size, bool bold)
    {
        const QFont font = face(size, bold);
        const QFontMetricsF metrics(font, m_device);
        // The extra point keeps rounding from clipping the amount, and the cap leaves the label at
        // least half the width less the 6 pt gap. An amount 40 pt wide gets 41, and the label
        // about 151.4.
        const double amountWidth = std::min(metrics.horizontalAdvance(amount) + 1, contentWidthPt / 2);
        const double labelWidth = contentWidthPt - amountWidth - 6;
        const QString shown = metrics.elidedText(label, Qt::ElideMiddle, labelWidth);
        const double height = metrics.height();
        // The label was already shortened with the same font and device, so it fits labelWidth
        // here without wrapping.
        add(height + 2, [=](QPainter &painter, double y) {
            painter.setFont(font);
            painter.drawText(QRectF(0, y, labelWidth, height), Qt::AlignLeft | Qt::TextSingleLine, shown);
            painter.drawText(QRectF(contentWidthPt - amountWidth, y, amountWidth, height),
                             Qt::AlignRight | Qt::TextSingleLine, amount);
        });
    }

    void rule()
    {
        // The stroke runs through the middle of a 9 pt block, leaving equal space above and below.
        add(9, [](QPainter &painter, double y) {
            painter.setPen(QPen(Qt::black, 0.5));
            painter.drawLine(QPointF(0, y + 4.5), QPointF(contentWidthPt, y + 4.5));
        });
    }

    double height() const { return m_height; }

    // Moves y by the same heights that add() summed, so the last block ends exactly at height().
    // The painter's origin has to be the top left of the content area.
    void paint(QPainter &painter) const
    {
        double y = 0;
        for (const Block &block : m_blocks) {
            // Gaps have no paint function, and calling an empty std::function would throw.
            if (block.paint)
                block.paint(painter, y);
            y += block.height;
        }
    }

private:
    using Paint = std::function<void(QPainter &, double)>;
    struct Block
    {
        double height;
        Paint paint;
    };

    double measure(const QFont &font, double width, const QString &text) const
    {
        const QFontMetricsF metrics(font, m_device);
        // Empty text still takes one line's height, so an empty cell or line does not collapse.
        if (text.isEmpty())
            return metrics.height();
        // The rectangle is practically endless downwards, so only the width makes the text wrap.
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    }

    void add(double height, Paint paint)
    {
        // Blocks and total height change together here; page size and painting both rely on the
        // two agreeing.
        m_blocks.push_back({height, std::move(paint)});
        m_height += height;
    }

    QPaintDevice *m_device;
    std::vector<Block> m_blocks;
    double m_height = 0;
};

void notifySaved(const QString &path)
{
    ToastHelper::Options options = ToastHelper::preset(ToastHelper::Kind::Success);
    options.duration = std::chrono::seconds(2);
    ToastHelper::show(QStringLiteral("Saved"), QStringLiteral("Receipt saved to ") + path, options);
}

} // namespace

int ReceiptPrinterService::fontLoads()
{
    return fontSlots().loads;
}

QString ReceiptPrinterService::_formatCurrency(const QString &currency, qint64 minor)
{
    return Money(minor, currency).grouped();
}

// The order of steps matters: load fonts, set the resolution, queue the blocks, size the page from
// their height, and only then start painting.
QByteArray ReceiptPrinterService::render(const QList<LocalOrderItem> &items,
                                         const std::optional<QString> &branchAddress,
                                         const std::optional<QString> &branchName, const LocalOrder &order,
                                         const ReceiptFigures &figures, const QString &businessName)
{
    ensureFonts();
    const QString currency = order.checkoutCurrency.value_or(QString());
    const auto amount = [&](qint64 minor) { return _formatCurrency(currency, minor); };

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One device unit is one point: the layout is in points throughout.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Tradvale"));
    writer.setTitle(QStringLiteral("Receipt ") + order.orderNum);

    // Created after the resolution is set, because the layout measures its text through the
    // writer.
    ReceiptLayout layout(&writer);
    layout.line(businessName.isEmpty() ? QStringLiteral("Tradvale Merchant") : businessName, 16, true,
                Qt::AlignHCenter);
    layout.gap(5);
    layout.line(QStringLiteral("Sales Receipt"), 12, false, Qt::AlignHCenter);
    if (branchName && !branchName->isEmpty()) {
        layout.gap(2);
        layout.line(QStringLiteral("Branch: ") + *branchName, 10, false, Qt::AlignHCenter);
    }
    if (branchAddress && !branchAddress->isEmpty()) {
        layout.gap(2);
        layout.line(*branchAddress, 9, false, Qt::AlignHCenter);
    }
    layout.rule();
    layout.line(QStringLiteral("Date: ") + order.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                10, false);
    layout.line(QStringLiteral("Order No: ") + order.orderNum, 10, false);
    layout.rule();
    layout.row(QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"), 10, true);
    layout.gap(5);
    // Line amounts are whole minor units: 2 pieces at 1250 give 2500.
    for (const LocalOrderItem &item : items)
        layout.row(item.name, QString::number(item.quantity), amount(item.price * item.quantity), 10, false, 3);
    layout.rule();
    // The stored order keeps only its net total: the lines above it come from
    // the sale's own figures, and the voucher line is whatever makes them add
    // up to the total.
    layout.pair(QStringLiteral("Subtotal"), amount(figures.subtotal), 10, false);
    layout.pair(QStringLiteral("VAT (%1%)").arg(QString::number(figures.vatRate, 'f', 1)), amount(figures.vat), 10,
                false);
    // With subtotal 10000, VAT 750 and total 9750 the voucher took 1000, printed as a negative
    // amount. A difference of zero or below prints no voucher line.
    const qint64 voucher = figures.subtotal + figures.vat - order.totalAmount;
    if (voucher > 0) {
        layout.singleLinePair(QStringLiteral("Voucher (%1)").arg(figures.voucherCode), amount(-voucher), 10, false);
    }
    layout.pair(QStringLiteral("TOTAL"), amount(order.totalAmount), 12, true);
    layout.gap(15);
    layout.line(QStringLiteral("Thank you for your business!"), 10, false, Qt::AlignHCenter);

    // Content of 300 pt plus both margins makes about 328.3 pt, a page of roughly 115.8 mm.
    const double heightPt = layout.height() + 2 * marginPt;
    // Has to be set before the painter begins, since a later change would not reach the page
    // already started. The 5 mm margins put the painter's origin at the content's corner, and
    // ExactMatch keeps the size from being swapped for a similar standard one.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(80, heightPt / mmToPt), QPageSize::Millimeter,
                                               QStringLiteral("Receipt"), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("The receipt could not be drawn");
    layout.paint(painter);
    // Ending the painter writes out the rest of the PDF, so it must come before the bytes are
    // returned.
    painter.end();
    return bytes;
}

// Parameters are taken by value because the coroutine suspends at the printer, the question and
// the dialog, and references could dangle by then.
QCoro::Task<> ReceiptPrinterService::printReceiptSilent(QList<LocalOrderItem> items,
                                                        std::optional<QString> branchAddress,
                                                        std::optional<QString> branchName, LocalOrder order,
                                                        ReceiptFigures figures, AskToSave askToSave)
{
    const std::optional<PrinterInfo> printer = PrinterSettingsService::getDefaultPrinter();
    // Drawn once: the same bytes go to the printer or into the file.
    const QByteArray pdf = render(items, branchAddress, branchName, order, figures, SessionManager::getBusinessName());

    if (printer) {
        // An exception while printing counts like a false result: it is logged and the save path
        // below takes over. Rendering happened outside this block, so its errors reach the caller.
        try {
            auto &printing = Platform::get<Printing>();
            if (co_await printing.printPdf(printer->url, pdf, QStringLiteral("Document")))
                co_return;
            qDebug().noquote() << QStringLiteral("Printing the receipt on %1 failed").arg(printer->url);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Printing the receipt failed: ") + QString::fromUtf8(e.what());
        }
    }

    // Without a callback, or when the answer is no, the receipt is dropped without an error. The
    // callback is tested first because an empty one cannot be called.
    if (!askToSave || !co_await askToSave())
        co_return;
    auto &dialogs = Platform::get<FileDialogs>();
    const QString path = co_await dialogs.saveFile(QStringLiteral("Save Receipt"),
                                                   QStringLiteral("Receipt-") + order.orderNum + QStringLiteral(".pdf"),
                                                   {QStringLiteral("PDF Document (*.pdf)")});
    // An empty path ends the call with no file written and no toast.
    if (path.isEmpty())
        co_return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing receipt at that path intact. The short-circuit order commits only after
    // the full size was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("The receipt could not be saved to %1").arg(path).toStdString());
    notifySaved(path);
}
