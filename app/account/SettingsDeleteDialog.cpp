/*
 * Collects what a deletion needs and passes it on without sending anything itself. show() resets
 * the fields and opens the dialog, the setters follow the typing, and confirm() either shows a
 * notice and stays open or closes and calls the owner's callback. Whether a code is needed is
 * asked of the owner at each confirmation.
 */
#include "account/SettingsDeleteDialog.h"

#include "core/Observable.h"
#include "account/ProfileNotices.h"

SettingsDeleteDialog::SettingsDeleteDialog(Flag twoFactorEnabled, Confirmed confirmed, QObject *parent)
    : QObject(parent), m_twoFactorEnabled(std::move(twoFactorEnabled)), m_confirmed(std::move(confirmed))
{
}

void SettingsDeleteDialog::show()
{
    setPassword({});
    setCode({});
    // The eye button's state is reset too, so a password shown last time starts hidden.
    if (m_passwordVisible) {
        m_passwordVisible = false;
        Q_EMIT passwordVisibleChanged();
    }
    setOpen(true);
}

void SettingsDeleteDialog::cancel()
{
    setOpen(false);
}

void SettingsDeleteDialog::togglePasswordVisible()
{
    m_passwordVisible = !m_passwordVisible;
    Q_EMIT passwordVisibleChanged();
}

void SettingsDeleteDialog::confirm()
{
    // A password of blanks only becomes empty and is refused below, with the dialog still open and
    // the typed text kept.
    const QString password = m_password.trimmed();
    const QString code = m_code.trimmed();
    const bool twoFactor = m_twoFactorEnabled();
    if (password.isEmpty()) {
        ProfileNotices::failure(QStringLiteral("Validation Error"),
                                QStringLiteral("Please enter your current password to proceed."));
        return;
    }
    // Only emptiness is checked: a code of three characters passes and is left for the backend to
    // judge.
    if (twoFactor && code.isEmpty()) {
        ProfileNotices::failure(QStringLiteral("Validation Error"), QStringLiteral("Please enter your 2FA verification code."));
        return;
    }
    // The callback gets local copies, so closing first costs nothing. If the deletion then fails,
    // another try starts from show() with empty fields.
    setOpen(false);
    m_confirmed(twoFactor ? std::optional<QString>(code) : std::nullopt, password);
}

void SettingsDeleteDialog::setPassword(const QString &password)
{
    assignAndNotify(this, m_password, password, &SettingsDeleteDialog::passwordChanged);
}

void SettingsDeleteDialog::setCode(const QString &code)
{
    const QString limited = code.left(codeLength);
    // With "123456" kept, typing a seventh digit gives "1234567", cut to the same "123456".
    // Nothing changes here but the field shows seven characters, so the signal is still needed; an
    // identical text returns without one.
    if (m_code == limited) {
        if (limited != code)
            Q_EMIT codeChanged(); // puts the field back to the kept text
        return;
    }
    m_code = limited;
    Q_EMIT codeChanged();
}

void SettingsDeleteDialog::setOpen(bool open)
{
    assignAndNotify(this, m_open, open, &SettingsDeleteDialog::openChanged);
}
