/*
 * Suspends exec() until finish() emits closed(), whose argument becomes the task's result; a
 * finish() while the dialog is not open is ignored.
 */
#include "account/ProfileConfirmDialog.h"

#include <QCoroSignal>

QCoro::Task<bool> ProfileConfirmDialog::exec(QString message, QString confirmLabel)
{
    m_message = message;
    m_confirmLabel = confirmLabel;
    m_open = true;
    Q_EMIT openChanged();
    const bool confirmed = co_await qCoro(this, &ProfileConfirmDialog::closed);
    co_return confirmed;
}

void ProfileConfirmDialog::finish(bool confirmed)
{
    if (!m_open)
        return;
    // Cleared before the signals, so a slot that calls finish() again returns at once.
    m_open = false;
    Q_EMIT openChanged();
    Q_EMIT closed(confirmed);
}
