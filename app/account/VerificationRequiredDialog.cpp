/*
 * Keeps one dialog state for C++ callers and QML alike, announcing title, message and visibility
 * through a single signal.
 */
#include "account/VerificationRequiredDialog.h"

#include "account/AccountRouteNames.h"
#include "ui/Navigator.h"

#include <QQmlEngine>

VerificationRequiredDialog &VerificationRequiredDialog::instance()
{
    static auto *dialog = new VerificationRequiredDialog;
    return *dialog;
}

VerificationRequiredDialog *VerificationRequiredDialog::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the object and delete it, leaving instance() with a
    // dangling reference.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void VerificationRequiredDialog::show(const QString &title, const QString &message)
{
    m_title = title;
    m_message = message;
    m_open = true;
    Q_EMIT changed();
}

void VerificationRequiredDialog::cancel()
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT changed();
}

void VerificationRequiredDialog::goToProfile()
{
    if (!m_open)
        return;
    // Closes first, so the dialog is gone before the profile is pushed.
    cancel();
    Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
}
