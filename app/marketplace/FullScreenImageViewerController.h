#pragma once

#include "ui/Controller.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The pictures of a listing, one at a time, full screen on black. Not a named
// route: the listing page pushes it. The page animates to the index that
// nextIndex() / previousIndex() give; at either end they give the current one.
class FullScreenImageViewerController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pushed by the listing page")
    Q_PROPERTY(QStringList imageUrls READ imageUrls CONSTANT)
    Q_PROPERTY(int initialIndex READ initialIndex CONSTANT)
    Q_PROPERTY(bool showsArrows READ showsArrows CONSTANT)
    Q_PROPERTY(int stepDuration READ stepDuration CONSTANT)

public:
    static constexpr int stepMilliseconds = 300;

    FullScreenImageViewerController(QStringList imageUrls, int initialIndex, QObject *parent = nullptr);

    // Pushes the viewer over the current page.
    static void open(const QStringList &imageUrls, int initialIndex);

    QStringList imageUrls() const { return m_imageUrls; }
    int initialIndex() const { return m_initialIndex; }
    bool showsArrows() const { return m_imageUrls.size() > 1; }
    int stepDuration() const { return stepMilliseconds; }

    // Where the arrows lead from `current` (inert at the ends).
    Q_INVOKABLE int nextIndex(int current) const;
    Q_INVOKABLE int previousIndex(int current) const;
    Q_INVOKABLE void goBack();

private:
    QStringList m_imageUrls;
    int m_initialIndex = 0;
};
