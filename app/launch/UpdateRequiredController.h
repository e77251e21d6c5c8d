#pragma once

#include "ui/Controller.h"

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The forced-update screen: it has no way out but the download page.
class UpdateRequiredController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    // Empty when the platform cannot tell: the page then hides the chip.
    Q_PROPERTY(QString installedVersion READ installedVersion CONSTANT)
    Q_PROPERTY(bool opening READ isOpening NOTIFY openingChanged)

public:
    using Controller::Controller;

    QString title() const;
    QString message() const;
    QString installedVersion() const;
    bool isOpening() const { return m_opening; }

    // "Update App Now"; ignored while an opening is under way.
    Q_INVOKABLE void updateApp();
    // The back action (Escape, a mouse's back button) is refused here.
    Q_INVOKABLE void back() {}

Q_SIGNALS:
    void openingChanged();

private:
    QCoro::Task<> openDownloadPage();
    void setOpening(bool opening);

    bool m_opening = false;
};
