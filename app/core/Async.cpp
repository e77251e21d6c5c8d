#include "core/Async.h"

#include "core/SignalWait.h"

#include <QDebug>

#include <exception>

namespace {

QCoro::Task<> runCatching(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const SenderGone &) {
        // Nothing is left to report to.
    } catch (const std::exception &e) {
        qWarning().noquote() << what + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << what + QStringLiteral(": unknown error");
    }
}

} // namespace

void runDetached(QCoro::Task<> task, QString what)
{
    // A discarded QCoro::Task keeps running to completion and frees itself.
    runCatching(std::move(task), std::move(what));
}
