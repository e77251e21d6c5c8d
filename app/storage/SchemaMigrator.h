#pragma once

namespace storage {

class Connection;

// Brings a database file to the current schema before any statement runs: a new
// file gets every table; an older one climbs the upgrade ladder. The whole step
// and the write of the new version run in one transaction, so a failure leaves
// the file exactly as it was, and the next start tries again from the same
// version. A file written by a newer build (a higher version) is left alone.
class SchemaMigrator
{
public:
    static void migrate(Connection &connection);
};

} // namespace storage
