#pragma once

#include "finance/WholesalePdfService.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// A price list's rows as they are read for writing: what each row prints,
// and the address of its photo (empty when it has none).
struct WholesalePdfRows
{
    QList<WholesalePdfItem> items;
    QStringList photos;
};

// Where a price list's photos come from: one address per row (empty for a
// row without a photo), fetched by `fetch` (the bytes as served, empty when
// there are none), never more than `atOnce` at a time.
struct WholesalePdfPhotos
{
    QStringList addresses;
    int atOnce = 6;
    std::function<QCoro::Task<QByteArray>(QString)> fetch;
};

// Writes a price list into a device while its photos arrive.
//
// The photos are fetched in row order a little ahead of the row being
// painted, and a slow or dead address holds one request (until it gives up)
// while the others go on. Each is decoded on the thread pool at the size its
// cell prints it, several at once, and handed to the painter with its row.
// The rows are measured, painted and written on a thread of their own, one
// row at a time: the window's thread only starts requests and passes photos
// on, so it keeps answering however long the list, and memory holds the
// photos on their way (about two pages of them at most), never the list's.
class WholesalePdfWriter
{
public:
    // Gives the number of pages. wanted() is asked after every wait: false
    // stops the writing there (it throws) and nothing more is fetched.
    // held(n) is told how many photos are held each time one is taken.
    static QCoro::Task<int> write(WholesalePdfRequest request, WholesalePdfPhotos photos, QIODevice *out,
                                  std::function<bool()> wanted, std::function<void(int)> held);
};
