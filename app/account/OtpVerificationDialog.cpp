#include "account/OtpVerificationDialog.h"

#include "core/Observable.h"
#include "ui/ToastHelper.h"

#include <QVariant>

#include <utility>

OtpVerificationDialog::OtpVerificationDialog(QObject *parent)
    : QObject(parent)
{
}

void OtpVerificationDialog::show(const QString &title, const QString &subtitle, Callback onConfirm)
{
    m_title = title;
    m_subtitle = subtitle;
    Q_EMIT textsChanged();
    m_onConfirm = std::move(onConfirm);
    setProperty("code", QString());
    setOpen(true);
}

void OtpVerificationDialog::confirm()
{
    if (!m_open)
        return;
    if (m_code.size() != 6) {
        // The plain notice: top of the window, grey.
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Please enter a valid 6-digit OTP"));
        return;
    }
    // Taken out first: closing the view reports a cancel, and the callback
    // may open this dialog again.
    const Callback onConfirm = std::exchange(m_onConfirm, nullptr);
    const QString code = m_code;
    setOpen(false);
    if (onConfirm)
        onConfirm(code);
}

void OtpVerificationDialog::cancel()
{
    if (!m_open)
        return;
    m_onConfirm = nullptr;
    setOpen(false);
}

void OtpVerificationDialog::setOpen(bool open)
{
    assignAndNotify(this, m_open, open, &OtpVerificationDialog::openChanged);
}
