#pragma once

#include "ui/Controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The featured ads the home's carousel turns through (FeaturedCarouselState
// makes its slides of them).
class FeaturedAds : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the marketplace home")
    Q_PROPERTY(QVariantList ads READ ads NOTIFY adsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using Controller::Controller;

    // Loads the ads; anything but a list of them leaves none.
    QCoro::Task<> fetchFeaturedAds();

    QVariantList ads() const { return m_ads; }
    bool isLoading() const { return m_isLoading; }

Q_SIGNALS:
    void adsChanged();
    void isLoadingChanged();

private:
    void setLoading(bool on);

    QVariantList m_ads;
    bool m_isLoading = false;
};
