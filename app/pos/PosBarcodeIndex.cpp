#include "pos/PosBarcodeIndex.h"

#include "core/Async.h"
#include "storage/AppDatabase.h"
#include "storage/Column.h"
#include "storage/Connection.h"
#include "storage/ResultRow.h"

#include <QStringList>

#include <algorithm>

namespace {

// Rows named by commits not yet read, at most; past that the set is read
// again whole, which costs about as much.
constexpr qsizetype maxPendingRows = 256;

const QString rowIdKey = QStringLiteral("scan_rowid");
const QString matchesKey = QStringLiteral("scan_matches");

// What a scan may find: the business's own listings, not deleted, with a
// barcode.
storage::Expr scannable(const ListingsTable &t, const QString &business)
{
    return t.businessId == business && t.deletedAt.isNull() && t.barcode.isNotNull();
}

QString selectHead(const ListingsTable &t)
{
    return QStringLiteral("SELECT ") + storage::quoted(t.actualTableName()) + QStringLiteral(".rowid AS ")
           + storage::quoted(rowIdKey) + QStringLiteral(", ") + t.selectList();
}

qint64 rowIdOf(const storage::ResultRow &row)
{
    const QVariant *value = row.find(rowIdKey);
    return value ? value->toLongLong() : 0;
}

// The business's scannable rows, read whole on the database thread, with the
// commit they reflect.
struct WholeReading
{
    using Result = PosBarcodeIndex::Snapshot;

    QString business;

    QStringList tables() const { return {ListingsTable::instance().actualTableName()}; }

    Result run(storage::Connection &connection) const
    {
        const ListingsTable &t = ListingsTable::instance();
        const storage::Expr where = scannable(t, business);
        storage::Statement statement;
        statement.sql = selectHead(t) + QStringLiteral(" FROM ") + storage::quoted(t.actualTableName())
                        + QStringLiteral(" WHERE ") + where.sql();
        statement.binds = where.binds();
        Result result;
        connection.query(statement,
                         [&](const storage::ResultRow &row) { result.add(rowIdOf(row), t.map(row)); });
        result.commit = connection.announcedCommits();
        return result;
    }
};

struct RowNow
{
    qint64 rowId = 0;
    LocalListing listing;
    bool scannable = false;
};

// The rows with these rowids as they are now (rows that are gone are
// missing), each with whether a scan may find it.
struct RowReading
{
    using Result = QList<RowNow>;

    QString business;
    QList<qint64> rowIds;

    QStringList tables() const { return {ListingsTable::instance().actualTableName()}; }

    Result run(storage::Connection &connection) const
    {
        const ListingsTable &t = ListingsTable::instance();
        const storage::Expr where = scannable(t, business);
        QStringList ids;
        ids.reserve(rowIds.size());
        for (qint64 id : rowIds)
            ids.append(QString::number(id));
        // One statement text whatever the number of rows: the ids travel as
        // one bound JSON array.
        storage::Statement statement;
        statement.sql = selectHead(t) + QStringLiteral(", COALESCE((") + where.sql() + QStringLiteral("), 0) AS ")
                        + storage::quoted(matchesKey) + QStringLiteral(" FROM ")
                        + storage::quoted(t.actualTableName())
                        + QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?))");
        statement.binds = where.binds();
        statement.binds.append(u'[' + ids.join(u',') + u']');
        Result result;
        connection.query(statement, [&](const storage::ResultRow &row) {
            const QVariant *matches = row.find(matchesKey);
            result.append({rowIdOf(row), t.map(row), matches && matches->toLongLong() != 0});
        });
        return result;
    }
};

} // namespace

void PosBarcodeIndex::Snapshot::add(qint64 rowId, LocalListing listing)
{
    const QString id = listing.id;
    idsByCode.insert(*listing.barcode, id);
    idByRowId.insert(rowId, id);
    byId.insert(id, {rowId, std::move(listing)});
}

void PosBarcodeIndex::Snapshot::removeListing(const QString &listingId)
{
    const auto found = byId.constFind(listingId);
    if (found == byId.cend())
        return;
    idsByCode.remove(*found->listing.barcode, listingId);
    idByRowId.remove(found->rowId);
    byId.erase(found);
}

void PosBarcodeIndex::Snapshot::removeRow(qint64 rowId)
{
    const auto found = idByRowId.constFind(rowId);
    if (found != idByRowId.cend())
        removeListing(*found);
}

PosBarcodeIndex::PosBarcodeIndex(AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_noticedCommit(database->announcedCommits())
{
    connect(database, &AppDatabase::tablesChanged, this, &PosBarcodeIndex::onTablesChanged);
}

void PosBarcodeIndex::open(const QString &businessId)
{
    if (businessId == m_business)
        return;
    m_business = businessId;
    m_readWhole = true;
    m_pendingRows.clear();
    if (businessId.isEmpty()) {
        m_rows = {};
        m_rowsBusiness.clear();
        return;
    }
    catchUpLater();
}

bool PosBarcodeIndex::behind() const
{
    if (m_business.isEmpty())
        return false;
    return m_readWhole || m_rowsBusiness != m_business || m_wantedCommit > m_seenCommit;
}

bool PosBarcodeIndex::isCurrentFor(const QString &businessId) const
{
    // A commit announced by the worker but not yet received here may have
    // changed the listings: only the database knows until it arrives.
    return !businessId.isEmpty() && businessId == m_business && !m_failed && !behind() && m_database
           && m_database->announcedCommits() <= m_noticedCommit;
}

std::optional<QList<LocalListing>> PosBarcodeIndex::find(const QString &code, const QString &businessId) const
{
    if (!isCurrentFor(businessId))
        return std::nullopt;
    QList<LocalListing> rows;
    for (auto it = m_rows.idsByCode.constFind(code); it != m_rows.idsByCode.cend() && it.key() == code; ++it) {
        const auto entry = m_rows.byId.constFind(*it);
        if (entry != m_rows.byId.cend())
            rows.append(entry->listing);
        if (rows.size() == 2)
            break;
    }
    return rows;
}

void PosBarcodeIndex::onTablesChanged(const QStringList &tables, quint64 commit, const storage::ChangedRows &rows)
{
    m_noticedCommit = std::max(m_noticedCommit, commit);
    const QString &listings = ListingsTable::instance().actualTableName();
    if (!tables.contains(listings) || commit <= m_seenCommit)
        return;
    const auto named = rows.constFind(listings);
    if (named == rows.cend()) {
        m_readWhole = true;
    } else {
        for (qint64 rowId : *named)
            m_pendingRows.insert(rowId);
        if (m_pendingRows.size() > maxPendingRows)
            m_readWhole = true;
    }
    m_wantedCommit = std::max(m_wantedCommit, commit);
    catchUpLater();
}

void PosBarcodeIndex::catchUpLater()
{
    if (!m_running && behind())
        runDetached(catchUp(), QStringLiteral("Barcode index"));
}

QCoro::Task<> PosBarcodeIndex::catchUp()
{
    auto alive = guard(this);
    m_running = true;
    while (behind() && m_database) {
        AppDatabase *database = m_database;
        const QString business = m_business;
        // Every commit up to this one has been received: its rows are pending.
        const quint64 wanted = m_wantedCommit;
        try {
            if (m_readWhole || m_rowsBusiness != business) {
                m_readWhole = false;
                m_pendingRows.clear();
                Snapshot rows = co_await database->get(WholeReading{business});
                if (!alive)
                    co_return;
                if (business != m_business)
                    continue;
                // Read whole, the rows reflect every commit made before.
                m_rows = std::move(rows);
                m_rowsBusiness = business;
                m_seenCommit = m_rows.commit;
            } else {
                const QList<qint64> rowIds(m_pendingRows.cbegin(), m_pendingRows.cend());
                m_pendingRows.clear();
                const QList<RowNow> now = co_await database->get(RowReading{business, rowIds});
                if (!alive)
                    co_return;
                if (business != m_business)
                    continue;
                // Whatever stood at these rowids is replaced by what stands
                // there now; a row that moved to a new rowid (written again
                // whole) leaves its old one.
                for (qint64 rowId : rowIds)
                    m_rows.removeRow(rowId);
                for (const RowNow &row : now) {
                    m_rows.removeListing(row.listing.id);
                    if (row.scannable)
                        m_rows.add(row.rowId, row.listing);
                }
                m_seenCommit = std::max(m_seenCommit, wanted);
            }
            m_failed = false;
        } catch (const std::exception &error) {
            if (!alive)
                co_return;
            m_failed = true;
            m_readWhole = true;
            m_running = false;
            Q_EMIT failed(QString::fromUtf8(error.what()));
            co_return;
        }
    }
    m_running = false;
    if (!behind())
        Q_EMIT caughtUp();
}
