/*
 * Asks whether to sign out while changes are unsent and hands the answer to a waiting coroutine.
 * ask() opens the question on the shared instance and suspends; stay() and signOut() answer
 * through decide(), whose signal resumes it.
 */
#include "ui/UnsentChangesDialog.h"

#include <QCoroSignal>
#include <QJSEngine>

UnsentChangesDialog &UnsentChangesDialog::instance()
{
    static auto *dialog = new UnsentChangesDialog;
    return *dialog;
}

UnsentChangesDialog *UnsentChangesDialog::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString UnsentChangesDialog::messageFor(int count)
{
    const QString changes = count == 1 ? QStringLiteral("1 change has") : QStringLiteral("%1 changes have").arg(count);
    return changes + QStringLiteral(" not reached the server yet. They stay on this device until you sign in here "
                                    "again, and are sent then.");
}

QCoro::Task<bool> UnsentChangesDialog::ask(int count)
{
    // A second question replaces the first; the first counts as "Stay".
    if (m_open)
        decide(false);
    m_count = count;
    m_open = true;
    Q_EMIT changed();
    const std::optional<bool> answer = co_await qCoro(this, &UnsentChangesDialog::decided);
    // A wait that ends without an answer counts as staying.
    co_return answer.value_or(false);
}

void UnsentChangesDialog::stay()
{
    decide(false);
}

void UnsentChangesDialog::signOut()
{
    decide(true);
}

void UnsentChangesDialog::decide(bool signOut)
{
    // A repeated click finds the question closed, so a question is answered once.
    if (!m_open)
        return;
    // Closed before the signals go out, so a listener that asks again does not find the old
    // question open.
    m_open = false;
    Q_EMIT changed();
    Q_EMIT decided(signOut);
}
