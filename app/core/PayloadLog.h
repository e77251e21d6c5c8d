#pragma once

#include <QLoggingCategory>

// What a request or a reply carried: bodies, the backend's own messages about
// a record, membership lists. Any of it can hold a person's e-mail, phone or
// address, so it is off unless asked for, e.g. with
//   QT_LOGGING_RULES="tradvale.payload.debug=true"
// Everything else a flow logs names tables, ids and counts only.
Q_DECLARE_LOGGING_CATEGORY(lcPayload)
