#pragma once

#include "ui/Controller.h"

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QVariantAnimation;

// The first screen: shows the product mark while the update gate is asked,
// then decides where the user goes, never before the splash has been seen for
// 2.5 s.
class SplashController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(qreal opacity READ opacity NOTIFY animationChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY animationChanged)

public:
    explicit SplashController(QObject *parent = nullptr);

    void init() override;
    void close() override;

    // The entrance: over the first 60 % of 1.5 s the mark fades in (easing in)
    // and grows from 80 % with a slight overshoot.
    qreal opacity() const;
    qreal scale() const;

Q_SIGNALS:
    void animationChanged();

private:
    QCoro::Task<> decideAfterDelay();

    QVariantAnimation *m_animation;
};
