#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "sync/SyncStatusSource.h"

// What the app bar's sync indicator shows of the merged sync state. It follows
// the SyncManagerService registered when it is made; with none, it is not
// available and the indicator takes no room.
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

public:
    explicit SyncStatusPresenter(QObject *parent = nullptr);
    // Follows the given source instead of the registered one (tests).
    explicit SyncStatusPresenter(SyncStatusSource *source, QObject *parent = nullptr);

    bool isAvailable() const { return m_source != nullptr; }
    bool isBusy() const;
    bool isDeterminate() const;
    double progress() const;
    QString text() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<SyncStatusSource> m_source;
};
