#pragma once

#include "ui/Controller.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// One page of the first-launch introduction.
struct OnboardingSlide
{
    QString title;
    QString description;
    QString image;      // one picture
    QStringList images; // several pictures shown together; used instead of image when given
    QColor backgroundColor;

    QStringList pictures() const { return images.isEmpty() ? QStringList{image} : images; }
};

// The first-launch introduction: four slides the user pages through or skips.
// Either way the end marks onboarding done, so it never shows again.
class OnboardingController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(QVariantList slides READ slideList CONSTANT)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(bool onLastPage READ isOnLastPage NOTIFY currentPageChanged)
    // The ring around the round button: (current page + 1) / number of slides.
    Q_PROPERTY(qreal progress READ progress NOTIFY currentPageChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY currentPageChanged)

public:
    explicit OnboardingController(QObject *parent = nullptr);

    static QList<OnboardingSlide> standardSlides();

    int currentPage() const { return m_currentPage; }
    QList<OnboardingSlide> slides() const { return m_slides; }
    QVariantList slideList() const;
    int pageCount() const { return int(m_slides.size()); }
    bool isOnLastPage() const { return m_currentPage + 1 == pageCount(); }
    qreal progress() const { return qreal(m_currentPage + 1) / pageCount(); }
    QColor backgroundColor() const { return m_slides.value(m_currentPage).backgroundColor; }

    // The round button: the next slide, or the end on the last one.
    Q_INVOKABLE void nextPage();
    // The page view settled on a page (after nextPage or a swipe).
    Q_INVOKABLE void onPageChanged(int page);
    // "Skip", and the round button on the last slide.
    Q_INVOKABLE void finishOnboarding();

Q_SIGNALS:
    void currentPageChanged();
    // Asks the page view to scroll to a page; it reports back through onPageChanged.
    void pageRequested(int page);

private:
    QCoro::Task<> finish();

    QList<OnboardingSlide> m_slides;
    int m_currentPage = 0;
    bool m_finishing = false;
};
