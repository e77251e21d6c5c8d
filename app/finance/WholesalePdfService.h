#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <QCoroTask>

#include "core/Money.h"

#include <memory>
#include <optional>

class Printing;
class QIODevice;

// One row of the wholesale price list.
struct WholesalePdfItem
{
    QString name;
    std::optional<QString> brand;
    std::optional<QString> model;
    std::optional<QString> barcode;
    // Printed with the list's currency sign, whatever currency it holds.
    Money wholesalePrice;
    // The listing's first photo, already scaled down for a 32 pt cell; null
    // when there is none.
    QImage image;
};

// What one price list is made of.
struct WholesalePdfRequest
{
    QString token;
    QString businessName;
    std::optional<QString> categoryName;
    QString currencySymbol;
    QString currencyCode;
    QList<WholesalePdfItem> items;
    std::optional<QString> subcategoryName;
    QString subdomain;
    std::optional<QString> terms;
};

// A price list painted a row at a time straight onto a device (a file, as
// it grows): the layout of every row is known from its text before the first
// page, and a row's photo comes with that row only, so a list of thousands
// of rows never holds more than the pictures on their way. The items' own images
// are not used. A device that can seek and read back (a file opened for
// reading and writing) also gets the document's information blanked out.
class WholesalePdfPages
{
public:
    WholesalePdfPages(WholesalePdfRequest request, QIODevice *out);
    ~WholesalePdfPages();
    WholesalePdfPages(const WholesalePdfPages &) = delete;
    WholesalePdfPages &operator=(const WholesalePdfPages &) = delete;

    int pageCount() const;
    int pagesPainted() const;
    // The rows [firstRow, endRow) of a page, counted from 0.
    int firstRow(int page) const;
    int endRow(int page) const;
    // Paints the next row with its photo (a null one gets the "No img" box):
    // a page's first row starts that page, its last row ends it.
    void paintRow(const QImage &photo);
    // Paints the rest of the page at hand, or the next page; photos holds one
    // picture per row of that page, in order (a null one, or one left out,
    // gets the "No img" box).
    void paintNext(const QList<QImage> &photos);
    // Paints what is left without photos and ends the document. Throws when
    // it could not be written whole.
    void finish();

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The A4 wholesale price list a business hands to its trade buyers: a header
// and a footer (with the QR code of the secret wholesale link) on every page,
// and one table row per item. Built on demand and never stored.
class WholesalePdfService
{
public:
    // The largest side, in pixels, a row's photo is kept at: the cell is
    // 32 pt wide, so this is sharp in print and keeps a 1,000-row list small.
    static constexpr int maxPhotoPixels = 128;

    // Registers the list's typefaces once. The start does it together with
    // the app's own: a typeface added while screens show text makes Qt drop
    // the fonts those texts hold, and the next text laid out on screen read
    // a freed face (the program crashed at "Save PDF" over an open sheet).
    static void loadFaces();

    static QByteArray generateWholesalePdfBytes(const WholesalePdfRequest &request);
    // Builds the list and offers it to the user to keep (a save dialog named
    // fileName(subdomain)). True when it was kept.
    static QCoro::Task<bool> shareOrPrintWholesalePdf(WholesalePdfRequest request, Printing *printing);

    // "<subdomain>_wholesale_pricelist.pdf", path separators left out.
    static QString fileName(const QString &subdomain);
    // The storefront's wholesale page with the key.
    static QString wholesaleLink(const QString &subdomain, const QString &token);
    // A photo scaled to fit maxPhotoPixels (null stays null).
    static QImage shrinkPhoto(const QImage &image);
    // An encoded photo decoded straight at that size (JPEG decodes scaled,
    // never holding the full picture); null when it is not a picture.
    static QImage decodePhoto(const QByteArray &encoded);
    // How many pages the list takes, as generateWholesalePdfBytes lays it out.
    static int pageCount(const WholesalePdfRequest &request);
};
