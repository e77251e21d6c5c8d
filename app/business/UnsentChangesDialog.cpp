/*
 * Puts a yes-or-no question to the user and hands the answer to a waiting coroutine. ask() stores
 * the counts, opens the dialog and suspends on decided(); stay() and signOut() both end in
 * decide(), whose signal resumes it. m_open marks whether a question is pending, so an answer
 * given while none is open has no effect.
 */
#include "business/UnsentChangesDialog.h"

#include <QCoroSignal>
#include <QJSEngine>

UnsentChangesDialog &UnsentChangesDialog::instance()
{
    static auto *dialog = new UnsentChangesDialog;
    return *dialog;
}

UnsentChangesDialog *UnsentChangesDialog::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the singleton and delete it, leaving
    // instance() with a dangling pointer.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

// Builds one sentence group per non-zero count, joined by a space; with both at zero the text is
// empty.
QString UnsentChangesDialog::messageFor(int count, int needAttention)
{
    QString text;
    if (count > 0) {
        text = (count == 1 ? QStringLiteral("1 change has") : QStringLiteral("%1 changes have").arg(count))
                + QStringLiteral(" not reached the server yet. They stay on this device until you sign in here "
                                 "again, and are sent then.");
    }
    if (needAttention > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += (needAttention == 1 ? QStringLiteral("1 change needs attention: the server refused it")
                                    : QStringLiteral("%1 changes need attention: the server refused them")
                                              .arg(needAttention))
                + QStringLiteral(", and it stays on this device until someone retries or discards it under "
                                 "\"Needs attention\".");
        if (needAttention > 1)
            text.replace(QStringLiteral(", and it stays"), QStringLiteral(", and they stay"));
    }
    return text;
}

QCoro::Task<bool> UnsentChangesDialog::ask(int count, int needAttention)
{
    // A second question replaces the first; the first counts as "Stay".
    if (m_open)
        decide(false);
    m_count = count;
    m_needAttention = needAttention;
    m_open = true;
    Q_EMIT changed();
    const std::optional<bool> answer = co_await qCoro(this, &UnsentChangesDialog::decided);
    // A missing answer counts as "Stay".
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
    if (!m_open)
        return;
    // Closed before either signal, so a slot that calls back in finds no open question, and the
    // view hears of the closing before the waiting coroutine resumes.
    m_open = false;
    Q_EMIT changed();
    Q_EMIT decided(signOut);
}
