#pragma once

#include <QList>
#include <QObject>

enum class ConnectionKind { None, Wifi, Ethernet, Mobile, Vpn, Other };

// Network reachability with its change stream. Kinds are reported as a list;
// a list holding only None means offline. An unknown state counts as online:
// a failed request is the final word.
class Connectivity : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ConnectionKind> current() const = 0;
    static bool isOnline(const QList<ConnectionKind> &kinds)
    {
        return !kinds.isEmpty() && !kinds.contains(ConnectionKind::None);
    }

Q_SIGNALS:
    void changed(const QList<ConnectionKind> &kinds);
};
