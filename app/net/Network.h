#pragma once

class QNetworkAccessManager;

// The one network access manager of the process, living on the UI thread.
// Replies owned by a shorter-lived manager would never resume their awaiting
// coroutine once that manager is gone.
QNetworkAccessManager &network();
