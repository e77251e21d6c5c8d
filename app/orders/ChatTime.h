#pragma once

#include <QString>

// The time of day of a chat entry: "h:mm AM" in local time, without the
// date; a server time without a zone is UTC. "" for an absent or unreadable time.
QString chatTimeOfDay(const QString &serverTime);
