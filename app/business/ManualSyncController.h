#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SyncEngineService;

// "Sync Now" of the settings tab: pushes the change queue, pulls the
// backend's changes, and lists what the backend refused.
class ManualSyncController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings tab")
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    // The refused changes of the last run, while its dialog shows:
    // {"title", "reason"} each.
    Q_PROPERTY(QVariantList syncFailures READ syncFailures NOTIFY syncFailuresChanged)
    Q_PROPERTY(bool syncFailuresShown READ syncFailuresShown NOTIFY syncFailuresChanged)
    // How many of the business's changes were set aside for a person (shown
    // with the failures, leading to their list).
    Q_PROPERTY(int syncNeedAttention READ syncNeedAttention NOTIFY syncFailuresChanged)
    Q_PROPERTY(QString syncNeedAttentionText READ syncNeedAttentionText NOTIFY syncFailuresChanged)

public:
    using Controller::Controller;

    // What a completed run refreshes besides (the tab's lists).
    void setAfterSync(std::function<QCoro::Task<>()> refresh) { m_afterSync = std::move(refresh); }

    bool isRunning() const { return m_isRunning; }
    QVariantList syncFailures() const { return m_syncFailures; }
    bool syncFailuresShown() const { return !m_syncFailures.isEmpty() || m_syncNeedAttention > 0; }
    int syncNeedAttention() const { return m_syncNeedAttention; }
    QString syncNeedAttentionText() const;

    // "Sync Now"; the outcome shows in the properties and notices.
    Q_INVOKABLE void sync();
    Q_INVOKABLE void dismissSyncFailures();
    // Closes the failure dialog and opens the list of changes that need attention.
    Q_INVOKABLE void openNeedsAttention();

    QCoro::Task<> syncNow();

Q_SIGNALS:
    void isRunningChanged();
    void syncFailuresChanged();

private:
    void setRunning(bool on);
    // Lists the refused changes of the business after a push that did not
    // go through, or says it will be retried when there are none.
    QCoro::Task<> listFailures(SyncEngineService *engine);

    bool m_isRunning = false;
    QVariantList m_syncFailures;
    int m_syncNeedAttention = 0;
    std::function<QCoro::Task<>()> m_afterSync;
};
