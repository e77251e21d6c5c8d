#pragma once

#include "storage/ListingsTable.h"
#include "storage/Statement.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

class AppDatabase;

// The business's scannable listings (its own, not deleted, with a barcode),
// kept in memory by barcode so that a scan at the counter finds its listing
// without waiting for the database thread.
//
// The rows are read whole once when the index opens, then kept in step with
// every commit to the listings table: the rows a commit names are read again
// by rowid, and a commit that could not name them (a pull's large page, a
// table emptied) has the whole set read again. The index answers only while it
// holds every commit it was told of and no announcement is still on its way;
// otherwise find() gives nothing and the caller asks the database, which
// always answers after the last commit.
class PosBarcodeIndex : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        qint64 rowId = 0;
        LocalListing listing;
    };

    // A whole reading of the business's rows, made on the database thread:
    // the rows by listing id, by rowid (commits name the rows they changed
    // by rowid, and a row deleted since can only be found that way) and by
    // barcode (several listings may share one).
    struct Snapshot
    {
        QHash<QString, Entry> byId;
        QHash<qint64, QString> idByRowId;
        QMultiHash<QString, QString> idsByCode;
        quint64 commit = 0;

        void add(qint64 rowId, LocalListing listing);
        void removeListing(const QString &listingId);
        void removeRow(qint64 rowId);
    };

    explicit PosBarcodeIndex(AppDatabase *database, QObject *parent = nullptr);

    AppDatabase *database() const { return m_database; }

    // Follows this business's listings from now on; reading them starts at
    // once. Opening the business already followed changes nothing; an empty
    // id drops the rows.
    void open(const QString &businessId);

    // The listings of the business with exactly this barcode, at most two;
    // nothing when the index cannot answer for that business now.
    std::optional<QList<LocalListing>> find(const QString &code, const QString &businessId) const;

    // Whether find() answers for the business now.
    bool isCurrentFor(const QString &businessId) const;
    qsizetype size() const { return m_rows.byId.size(); }

Q_SIGNALS:
    // The index has caught up with every commit it was told of.
    void caughtUp();
    // Reading failed; the next commit to the listings, or opening another
    // business, tries again. Until then scans ask the database.
    void failed(const QString &message);

private:
    void onTablesChanged(const QStringList &tables, quint64 commit, const storage::ChangedRows &rows);
    bool behind() const;
    void catchUpLater();
    QCoro::Task<> catchUp();

    QPointer<AppDatabase> m_database;
    QString m_business;
    // The business m_rows were read for; empty until a whole reading landed.
    QString m_rowsBusiness;
    Snapshot m_rows;
    bool m_running = false;
    bool m_failed = false;
    bool m_readWhole = true;
    QSet<qint64> m_pendingRows;
    // Commits: the last one m_rows reflect, the last one known to have
    // changed the listings, and the last one announced to this object.
    quint64 m_seenCommit = 0;
    quint64 m_wantedCommit = 0;
    quint64 m_noticedCommit = 0;
};
