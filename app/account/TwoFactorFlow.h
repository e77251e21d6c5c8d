#pragma once

#include "account/TwoFactorLoginDialog.h"
#include "account/TwoFactorSetupDialog.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

class Controller;
class UserProfile;

// Two-factor sign-in of the account: whether it is on (from the profile
// document), and the flows that switch it on (setup request, the setup
// dialog with the secret, verify request) and off (the code dialog, disable
// request). The profile screen runs the flows; the settings screen reads the
// flag to decide whether deleting the account asks for a code.
class TwoFactorFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen controller")
    Q_PROPERTY(bool is2FAEnabled READ is2FAEnabled NOTIFY is2FAEnabledChanged)

public:
    // `page` is the screen the flows run for (they end when it leaves);
    // `setBusy` is its busy flag, up while a request runs.
    TwoFactorFlow(Controller *page, std::function<void(bool)> setBusy, QObject *parent = nullptr);

    // The switch's new value: starts the setup flow (on) or the disable flow
    // (off). Each flip starts its own flow; the switch itself follows the flag.
    void toggle(bool enable);

    // The backend's "is_2fa_enabled" of a profile document (raises on a
    // value of the wrong type), or the value already read from it.
    void readFrom(const UserProfile &profile);
    void setEnabled(bool enabled);

    // Closes an open dialog, so its flow ends (the screen is leaving).
    void dismissDialogs();

    bool is2FAEnabled() const { return m_enabled; }
    TwoFactorSetupDialog *setupDialog() { return &m_setupDialog; }
    TwoFactorLoginDialog *disableDialog() { return &m_disableDialog; }

Q_SIGNALS:
    void is2FAEnabledChanged();

private:
    QCoro::Task<> setupAndVerify();
    QCoro::Task<> disable();

    Controller *m_page;
    std::function<void(bool)> m_setBusy;
    bool m_enabled = false;
    TwoFactorSetupDialog m_setupDialog;
    TwoFactorLoginDialog m_disableDialog;
};
