#pragma once

#include <QString>
#include <QStringList>

namespace storage {

class Connection;

// The two tables that keep the change queue's bookkeeping beside sync_queue,
// written in plain SQL by the sync engine:
// - sync_queue_owner: per queued row, who wrote it (business, user) and how
//   its sending stands: "QUEUED", or "SET_ASIDE" with the backend's message,
//   the time it was set aside and how many times it was tried;
// - sync_queue_journal: the rows a person discarded, kept with what they
//   held, so that no change leaves the device without a trace.
namespace SyncQueueSideTables {

inline const QString ownerTable = QStringLiteral("sync_queue_owner");
inline const QString journalTable = QStringLiteral("sync_queue_journal");

QString ownerCreateStatement();
QString journalCreateStatement();

// Creates both tables, or completes an owner table made by an older build
// (which held only the owner and a set-aside reason).
void createOrComplete(Connection &connection);

} // namespace SyncQueueSideTables

} // namespace storage
