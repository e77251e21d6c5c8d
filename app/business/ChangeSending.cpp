/*
 * Sends one change at a time through the steps its caller supplies, and falls back to the queue
 * step when the machine is offline, the request raises NetworkError or the answer is KeepLocally.
 * The status code of the reply picks the outcome, and the outcome alone decides whether the queue
 * step runs. The helpers at the end cover the follow-up pull and the closing of a confirmed
 * removal.
 */
#include "business/ChangeSending.h"

#include "api/TeamApi.h"
#include "business/BusinessNotices.h"
#include "core/Services.h"
#include "net/Http.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "sync/SyncEngineService.h"
#include "ui/Controller.h"

#include <algorithm>

namespace {

bool knownOffline()
{
    // Without a Connectivity service the answer is false, so the change is still sent rather than
    // queued.
    auto *connectivity = Platform::find<Connectivity>();
    return connectivity && !Connectivity::isOnline(connectivity->current());
}

} // namespace

ChangeAnswer ChangeAnswer::of(const TeamReply &reply, std::initializer_list<int> accepted, const QString &fallback)
{
    // The accepted list is checked first. With {200, 201}, a 201 is accepted, a 503 is kept, and
    // both a 404 and an unlisted 204 are refused.
    if (std::find(accepted.begin(), accepted.end(), reply.statusCode) != accepted.end())
        return ChangeAnswer::accepted(reply.statusCode);
    if (reply.statusCode >= 500)
        return keptLocally();
    return refused(reply.messageOr(fallback));
}

QCoro::Task<bool> sendOrQueue(ChangeSteps change)
{
    if (!knownOffline()) {
        try {
            const ChangeAnswer answer = co_await change.send();
            switch (answer.outcome) {
            case ChangeAnswer::Outcome::Accepted:
                co_await change.accepted(answer);
                co_return true;
            case ChangeAnswer::Outcome::Refused:
                showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), answer.refusal);
                co_return false;
            case ChangeAnswer::Outcome::KeepLocally:
                break;
            }
        } catch (const NetworkError &error) {
            // Nothing returns here: C++ allows no co_await in a handler, so control drops out of
            // the try to the queue step below.
            qCDebug(lcBusinessSettings).noquote()
                << change.what << "could not be sent; kept for the push:" << error.what();
        } catch (const std::exception &error) {
            qCDebug(lcBusinessSettings).noquote() << "Sending" << change.what << "failed:" << error.what();
            co_return false;
        }
    }
    try {
        co_await change.queue();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Keeping" << change.what << "failed:" << error.what();
        co_return false;
    }
}

QCoro::Task<> pullAfterChange(Controller &owner)
{
    if (auto *engine = Services::find<SyncEngineService>())
        co_await owner.guarded(engine->syncFromRemoteAfterChange());
}

QCoro::Task<> removeConfirmed(QCoro::Task<bool> removal, std::function<void()> removed, QString notice)
{
    // A task can only be moved, hence std::move. When it yields false, neither the callback nor
    // the notice runs.
    if (co_await std::move(removal)) {
        removed();
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"), notice);
    }
}
