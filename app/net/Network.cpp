#include "net/Network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

QNetworkAccessManager &network()
{
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects are followed the way a browser would, but never from
        // https to plain http.
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}
