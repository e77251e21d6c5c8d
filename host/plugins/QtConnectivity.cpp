/*
 * Reduces the system's network state to a single ConnectionKind. The constructor loads a backend
 * and subscribes to it, and each change of reachability or medium emits a fresh reading from
 * current().
 */
#include "QtConnectivity.h"

#include <QNetworkInformation>

QtConnectivity::QtConnectivity()
{
    // instance() stays null until a backend is loaded, so this comes before the subscriptions.
    if (!QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByName(QStringLiteral("glib"));
    if (auto *info = QNetworkInformation::instance()) {
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { Q_EMIT changed(current()); });
        connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { Q_EMIT changed(current()); });
    }
}

QList<ConnectionKind> QtConnectivity::current() const
{
    auto *info = QNetworkInformation::instance();
    if (!info)
        return {ConnectionKind::Other};
    // Reachability is settled first and the medium matters only afterwards. A machine that reaches
    // just its local network over a cable thus still reports Ethernet, while a disconnected one
    // reports None whatever its medium.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectionKind::None};
    case QNetworkInformation::Reachability::Unknown:
        return {ConnectionKind::Other};
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi: return {ConnectionKind::Wifi};
    case QNetworkInformation::TransportMedium::Ethernet: return {ConnectionKind::Ethernet};
    case QNetworkInformation::TransportMedium::Cellular: return {ConnectionKind::Mobile};
    default: return {ConnectionKind::Other};
    }
}
