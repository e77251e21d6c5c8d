#include "core/PayloadLog.h"

// Info and above only by default: every line of this category is debug.
Q_LOGGING_CATEGORY(lcPayload, "tradvale.payload", QtInfoMsg)
