/*
 * Turns the reply to one queued row into a verdict by testing its status in a fixed order: 401,
 * retryable statuses, 404, 2xx, other 4xx, then the rest. The order matters, because 408, 425 and
 * 429 would otherwise end as plain 4xx refusals. Error texts come mostly from the decoded reply
 * map, while the success test looks at the raw body. Rows that have no reply to judge get their
 * outcome from notSent or refusedHere.
 */
#include "sync/SendOutcome.h"

#include "core/JsonWriter.h"
#include "sync/SyncApi.h"
#include "sync/SyncSupport.h"

#include <QJsonDocument>

using syncutil::jsonText;

namespace {

bool isTransientStatus(int status)
{
    return status >= 500 || status == 408 || status == 425 || status == 429;
}

} // namespace

namespace SendRules {

// An explicit false beats a "status" of "success", and a "success" that is not a boolean counts
// for nothing: {"success": "true"} alone fails.
bool saysSuccess(const QJsonObject &reply)
{
    const QJsonValue success = reply.value(QStringLiteral("success"));
    if (success.isBool() && !success.toBool())
        return false;
    return reply.value(QStringLiteral("status")).toString() == QLatin1StringView("success")
            || (success.isBool() && success.toBool());
}

QString refusalTextOf(const QJsonObject &reply)
{
    // Presence decides, not content: a "message" holding null still hides an "error" beside it.
    if (reply.contains(QStringLiteral("message")))
        return jsonText(reply.value(QStringLiteral("message")));
    if (reply.contains(QStringLiteral("error")))
        return jsonText(reply.value(QStringLiteral("error")));
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

SendOutcome judge(const QString &target, const QString &action, const ApiResponse &response, const Accepts &accepts,
                  const RefusalText &refusalText)
{
    SendOutcome outcome;
    outcome.statusCode = response.statusCode;
    const QJsonObject map = SyncApi::_processResponse(response);
    outcome.reply = map;
    const int status = response.statusCode;
    // Parsed again because the map wraps a non-object body as a success: a 200 answering [1] would
    // pass the success test if the map were judged.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const bool isObject = document.isObject();
    // The row's own wording is tried first; an empty result falls back to the general text.
    const auto textOf = [&](const QJsonObject &reply) {
        QString text = refusalText ? refusalText(reply) : QString();
        return text.isEmpty() ? refusalTextOf(reply) : text;
    };

    if (status == 401) {
        outcome.verdict = SendVerdict::SessionEnded;
        outcome.error = textOf(map);
        outcome.endsPass = true;
        return outcome;
    }
    if (isTransientStatus(status)) {
        outcome.verdict = SendVerdict::Transient;
        outcome.error = textOf(map);
        // The backend asks to be left alone for a while.
        outcome.endsPass = status == 429 || status == 503;
        return outcome;
    }
    if (status == 404) {
        // Tested before the target, so a 404 to a DELETE is accepted whatever the target is.
        if (action == QLatin1StringView("DELETE")) {
            outcome.verdict = SendVerdict::Accepted;
            return outcome;
        }
        if (target == QLatin1StringView("staff/resend")) {
            outcome.verdict = SendVerdict::Accepted;
            outcome.note = QStringLiteral("An invitation resend was dropped: the invitation no longer waits (%1)")
                                   .arg(textOf(map));
            return outcome;
        }
        outcome.verdict = SendVerdict::Refused;
        outcome.error = action == QLatin1StringView("UPDATE") ? recordGone : textOf(map);
        return outcome;
    }
    if (status >= 200 && status < 300) {
        if (isObject && accepts(document.object())) {
            outcome.verdict = SendVerdict::Accepted;
            return outcome;
        }
        // An object that failed the test explains itself. A null document without "data" in the
        // map takes the decoder's error text, and other JSON, such as an array, gets the fixed
        // sentence.
        outcome.verdict = SendVerdict::Refused;
        if (isObject)
            outcome.error = textOf(document.object());
        else if (document.isNull() && !map.contains(QStringLiteral("data")))
            outcome.error = textOf(map); // not JSON at all: "Invalid response format"
        else
            outcome.error = QStringLiteral("The server did not confirm this change");
        return outcome;
    }
    // What is left of the 4xx range, such as 400, 409 or 422: repeating the same request is not
    // expected to help.
    if (status >= 400 && status < 500) {
        outcome.verdict = SendVerdict::Refused;
        outcome.error = textOf(map);
        return outcome;
    }
    // Anything else (an informational or redirect status) never confirms a
    // change and says nothing against it: tried again later.
    outcome.verdict = SendVerdict::Transient;
    // Unlike notSent, this leaves endsPass false, so a 302 for one row does not by itself stop the
    // rows after it.
    outcome.error = QStringLiteral("Unexpected reply status %1").arg(status);
    return outcome;
}

// The status code stays 0 and the reply stays unset, as there was no complete answer to record.
SendOutcome notSent(const QString &error)
{
    SendOutcome outcome;
    outcome.verdict = SendVerdict::Transient;
    outcome.error = error;
    outcome.endsPass = true;
    return outcome;
}

// The cause lies in this row alone, so endsPass stays false and later rows still get their turn.
SendOutcome refusedHere(const QString &error)
{
    SendOutcome outcome;
    outcome.verdict = SendVerdict::Refused;
    outcome.error = error;
    return outcome;
}

} // namespace SendRules
