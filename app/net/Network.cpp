#include "net/Network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

QNetworkAccessManager &network()
{
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        // Never from https to plain http, for any request. Requests sent
        // through Http are stricter still: they follow a redirect only within
        // their own origin.
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}
