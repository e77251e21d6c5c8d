#pragma once

#include "net/ApiClient.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// How the sending of one queued change ended, decided in one place for every
// kind of row:
// - Accepted: a 2xx whose body is a JSON object saying success (and not also
//   "success": false), and whatever the row's own test asks on top (the stock
//   ledger: the reply accounts for the entry with a success). Also the 404 of
//   a DELETE (the record is gone, which is what was asked) and of an
//   invitation resend (the invitation was answered meanwhile: told once).
// - Transient: not sent, timed out, 5xx, 408, 425, 429: the row stays first
//   in line for its record and is tried again.
// - SessionEnded: a 401 once the session's renewal has been tried: the pass
//   ends and the row stays queued for its owner's next session.
// - Refused: any other 4xx, or a 2xx the operation does not accept: the row is
//   set aside with the backend's message for a person to settle.
enum class SendVerdict { Accepted, Transient, SessionEnded, Refused };

struct SendOutcome
{
    SendVerdict verdict = SendVerdict::Refused;
    // Why it was not accepted (empty when accepted).
    QString error;
    // The reply map (the sync family's: non-object bodies wrapped), if any.
    std::optional<QJsonObject> reply;
    int statusCode = 0;
    // Transient for every row alike (nothing reaches the backend now): the
    // pass ends instead of trying the rows after it.
    bool endsPass = false;
    // A counter sale whose order is no longer on this device.
    bool orderMissing = false;
    // Accepted, but what happened is worth telling once (a resend of an
    // invitation that no longer waits).
    QString note;

    bool isAccepted() const { return verdict == SendVerdict::Accepted; }
};

namespace SendRules {

using Accepts = std::function<bool(const QJsonObject &)>;
using RefusalText = std::function<QString(const QJsonObject &)>;

// The general success test: "status" "success" or "success" true, and never
// with "success" false.
bool saysSuccess(const QJsonObject &reply);

// The outcome of a reply to a row of this target and action.
SendOutcome judge(const QString &target, const QString &action, const ApiResponse &response,
                  const Accepts &accepts = saysSuccess, const RefusalText &refusalText = {});

// A request that never ended in a complete reply.
SendOutcome notSent(const QString &error);
// A row that cannot be sent as it is (an action its target does not take).
SendOutcome refusedHere(const QString &error);

// The text a refusal is reported with: the reply's "message", else its
// "error", else the reply itself.
QString refusalTextOf(const QJsonObject &reply);

inline const QString recordGone = QStringLiteral("This record no longer exists on the server");

} // namespace SendRules
