#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class UserLocationService;

// The home's location button: the place and radius in force, the
// "Filtered" badge, the account menu's line; and the watch on the location
// service whose every change of place, radius or sort asks for a reload.
class HomeLocation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the marketplace home")
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY changed)
    Q_PROPERTY(QString menuText READ menuText NOTIFY changed)

public:
    using QObject::QObject;

    // Starts watching the service (nothing is watched before).
    void watch(UserLocationService *location);
    void stop();

    QString buttonText() const;
    bool hasActiveFilter() const;
    QString menuText() const;

Q_SIGNALS:
    void changed();
    // A value the feed and search ask with has changed.
    void reloadWanted();
    // The service's sort changed to this (never empty).
    void sortPicked(const QString &sortBy);

private:
    UserLocationService *m_location = nullptr;
    QList<QMetaObject::Connection> m_watches;
};
