#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "marketplace/MarketplaceHomeController.h"

// The slide show of the home: one slide per featured ad, or the invitation to
// sell when there is none, and always the knowledge-base slide last. It turns
// every 4 s on the application clock, wrapping; a swipe moves the index
// without restarting the period, and a changed slide list keeps both.
class FeaturedCarouselState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MarketplaceHomeController *controller READ controller WRITE setController NOTIFY slidesChanged)
    Q_PROPERTY(QVariantList slides READ slides NOTIFY slidesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    static constexpr int periodMs = 4000;

    explicit FeaturedCarouselState(QObject *parent = nullptr);
    ~FeaturedCarouselState() override;

    MarketplaceHomeController *controller() const { return m_controller; }
    void setController(MarketplaceHomeController *controller);
    QVariantList slides() const;
    int currentIndex() const { return m_currentIndex; }
    // A settled swipe: the next turn continues from here.
    void setCurrentIndex(int index);
    bool running() const { return m_running; }
    // Started while the band is shown; stopping cancels the timer, and the
    // next start begins again at the first slide.
    void setRunning(bool running);

    // One turn of the show.
    Q_INVOKABLE void tick();
    // The slide's button.
    Q_INVOKABLE void activate(int index);

    // The slide of one featured ad ("kind" "ad").
    static QVariantMap adSlide(const QVariantMap &ad);

Q_SIGNALS:
    void slidesChanged();
    void currentIndexChanged();
    void runningChanged();

private:
    static QCoro::Task<> turnEvery(QPointer<FeaturedCarouselState> state, quint64 epoch);

    QPointer<MarketplaceHomeController> m_controller;
    int m_currentIndex = 0;
    bool m_running = false;
    quint64 m_epoch = 0;
};
