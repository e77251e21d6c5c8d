#include "ui/Controller.h"

#include "core/SignalWait.h"

#include <QDebug>

#include <exception>

namespace {

QCoro::Task<> runFlow(QCoro::Task<> flow, QString what)
{
    try {
        co_await std::move(flow);
    } catch (const PageLeft &) {
        // The page went while the flow waited: nothing is left to update.
    } catch (const SenderGone &) {
        // What the flow waited on went without an answer (at exit): nothing
        // is left to report to.
    } catch (const std::exception &e) {
        qWarning().noquote() << what + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << what + QStringLiteral(": unknown error");
    }
}

} // namespace

QString Controller::messageOr(const QVariantMap &reply, const QString &fallback)
{
    const QVariant message = reply.value(QStringLiteral("message"));
    if (message.typeId() == QMetaType::QString && !message.toString().isEmpty())
        return message.toString();
    return fallback;
}

void Controller::launch(QCoro::Task<> flow, const QString &what)
{
    // A discarded QCoro::Task keeps running to completion and frees itself.
    runFlow(std::move(flow), what);
}

QCoro::Task<std::optional<QVariantMap>> Controller::request(QCoro::Task<QVariantMap> call, RequestFlow flow)
{
    QString raised;
    try {
        const QVariantMap reply = co_await guarded(std::move(call));
        if (flow.unreadable && flow.unreadable(reply))
            throw std::runtime_error("unreadable reply");
        if (flow.succeeded(reply))
            co_return reply;
        flow.notify(flow.refusedTitle, messageOr(reply, flow.fallback));
        co_return std::nullopt;
    } catch (const std::exception &error) {
        raised = QString::fromUtf8(error.what());
    }
    flow.notify(flow.raisedTitle, flow.withErrorText ? flow.raisedText + raised : flow.raisedText);
    co_return std::nullopt;
}

QCoro::Task<> Controller::actionRun(QPointer<Controller> page, QString action, QCoro::Task<> flow)
{
    // Ends the run however the flow ends; the controller may be gone by then.
    struct EndRun
    {
        QPointer<Controller> page;
        QString action;
        ~EndRun()
        {
            if (page)
                page->setActionRunning(action, false);
        }
    } end{page, action};
    co_await std::move(flow);
}

void Controller::setActionRunning(const QString &action, bool running)
{
    if (m_runningActions.contains(action) == running)
        return;
    if (running)
        m_runningActions.insert(action, true);
    else
        m_runningActions.remove(action);
    Q_EMIT runningActionsChanged();
}
