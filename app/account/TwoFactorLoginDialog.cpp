/*
 * Runs one code entry as a coroutine: exec() clears the fields, opens the dialog and suspends
 * until finish() emits closed. verify() and dismiss() reach finish() only while the dialog is
 * open.
 */
#include "account/TwoFactorLoginDialog.h"

#include "core/Observable.h"
#include <QCoroSignal>

QCoro::Task<std::optional<QString>> TwoFactorLoginDialog::exec()
{
    setCode({});
    setCodeError({});
    setOpen(true);
    const auto [accepted, code] = co_await qCoro(this, &TwoFactorLoginDialog::closed);
    if (!accepted)
        co_return std::nullopt;
    co_return code;
}

void TwoFactorLoginDialog::verify()
{
    if (!m_open)
        return;
    if (m_code.size() != 6) {
        setCodeError(QStringLiteral("Please enter 6 digits"));
        return;
    }
    finish(true);
}

void TwoFactorLoginDialog::dismiss()
{
    if (m_open)
        finish(false);
}

void TwoFactorLoginDialog::finish(bool accepted)
{
    // Closed before the signal goes out, so a verify() or dismiss() called from a slot of closed
    // returns at once.
    setOpen(false);
    Q_EMIT closed(accepted, m_code);
}

void TwoFactorLoginDialog::setCode(const QString &code)
{
    assignAndNotify(this, m_code, code, &TwoFactorLoginDialog::codeChanged);
    // Any edit removes the length error left by verify().
    setCodeError({});
}

void TwoFactorLoginDialog::setOpen(bool open)
{
    assignAndNotify(this, m_open, open, &TwoFactorLoginDialog::openChanged);
}

void TwoFactorLoginDialog::setCodeError(const QString &error)
{
    assignAndNotify(this, m_codeError, error, &TwoFactorLoginDialog::codeErrorChanged);
}
