#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "sync/SyncStatusSource.h"

class Connectivity;
class SyncEngineService;

// What the app bar's sync indicator shows: the merged sync state of the
// SyncManagerService registered when it is made (with none, it is not
// available and the indicator takes no room) and, while nothing syncs, the
// truth about the change queue of the open session: "Offline", "N unsent",
// "N need attention", "Sync failed" after a pass that could not send
// everything, and "Synced" only when nothing is left and the last pass went
// through.
class SyncStatusPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    // A determinate indicator only for a progress above 0; 0 and NaN spin.
    Q_PROPERTY(bool determinate READ isDeterminate NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // The icon of the idle state: "cloud_done" only when all is sent.
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
    // Changes set aside for a person: the indicator leads to their list.
    Q_PROPERTY(int needAttention READ needAttention NOTIFY changed)

public:
    explicit SyncStatusPresenter(QObject *parent = nullptr);
    // Follows the given source instead of the registered one (tests).
    explicit SyncStatusPresenter(SyncStatusSource *source, QObject *parent = nullptr);
    // Follows the given sources (tests).
    SyncStatusPresenter(SyncStatusSource *source, SyncEngineService *engine, Connectivity *connectivity,
                        QObject *parent = nullptr);

    bool isAvailable() const { return m_source != nullptr; }
    bool isBusy() const;
    bool isDeterminate() const;
    double progress() const;
    QString text() const;
    QString iconName() const;
    int needAttention() const;
    bool isOffline() const;

    // Opens the list of changes that need attention.
    Q_INVOKABLE void openNeedsAttention();

Q_SIGNALS:
    void changed();

private:
    QPointer<SyncStatusSource> m_source;
    QPointer<SyncEngineService> m_engine;
    QPointer<Connectivity> m_connectivity;
};
