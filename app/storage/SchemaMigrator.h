#pragma once

#include "storage/DatabaseWorker.h"

namespace storage {

// Brings a database file to the current schema before any statement runs: a new
// file gets every table; an older one climbs the upgrade ladder. The whole step
// and the write of the new version run in one transaction, so a failure leaves
// the file exactly as it was, and the next open tries again from the same
// version. A file written by a newer build (a higher version) is opened for
// reading only: its tables may need values this build does not know, so it is
// never written, not even by the look-up indexes below.
//
// The version is read without the write lock, which is taken only when an
// upgrade is due: another program reading or writing the file (a second
// instance, a backup tool) then costs nothing, and the busy time-out covers
// one that holds a lock for a moment.
//
// After that, at every open, the look-up indexes the tables do not declare
// themselves are made when missing (the counter's barcode look-up); they
// change no result and leave the version as it is.
class SchemaMigrator
{
public:
    // Whether the opened file takes changes, and if not, why.
    using Opened = OpenedFile;

    static Opened migrate(Connection &connection);
    static void ensureLookupIndexes(Connection &connection);

private:
    // True when the file was written by a newer build.
    static bool migrateSchema(Connection &connection);
};

} // namespace storage
