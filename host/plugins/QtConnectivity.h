#pragma once

#include "platform/Connectivity.h"

// Reachability from QNetworkInformation (NetworkManager, else glib). Without a
// backend, or with an unknown state, the connection counts as there.
class QtConnectivity : public Connectivity
{
    Q_OBJECT
public:
    QtConnectivity();
    QList<ConnectionKind> current() const override;
};
