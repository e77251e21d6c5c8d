#include "account/TwoFactorLoginDialog.h"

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
    setOpen(false);
    Q_EMIT closed(accepted, m_code);
}

void TwoFactorLoginDialog::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
    setCodeError({});
}

void TwoFactorLoginDialog::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void TwoFactorLoginDialog::setCodeError(const QString &error)
{
    if (m_codeError == error)
        return;
    m_codeError = error;
    Q_EMIT codeErrorChanged();
}
