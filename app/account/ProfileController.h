/*
 * Presents the profile screen to QML as one object, although part of its state lives in the
 * members it owns. Personal details and their flags are held here, while two-factor and identity
 * values are read through to their parts and have no second copy. QML can write only the editable
 * texts; everything else changes through the invokable actions or a fetched profile.
 */
#pragma once

#include "account/AvatarUpload.h"
#include "account/IdentityCheckFlow.h"
#include "account/TwoFactorFlow.h"
#include "ui/Controller.h"
#include "ui/PhoneCountryPicker.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The profile screen (route "/profile"): the personal details with their edit
// mode and the e-mail verification reminder, here; the avatar upload
// (AvatarUpload), two-factor sign-in (TwoFactorFlow) and the identity check
// (IdentityCheckFlow) are parts it owns and shows. The stored copy of the
// profile shows at once; the backend's copy is fetched once per opening and
// never replaces text the user is editing.
class ProfileController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool is2FAEnabled READ is2FAEnabled NOTIFY is2FAEnabledChanged)
    Q_PROPERTY(bool isEmailVerified READ isEmailVerified NOTIFY isEmailVerifiedChanged)
    Q_PROPERTY(QString kycStatus READ kycStatus NOTIFY kycStatusChanged)
    // The identity badge's colours for the status.
    Q_PROPERTY(QColor kycBadgeBackground READ kycBadgeBackground NOTIFY kycStatusChanged)
    Q_PROPERTY(QColor kycBadgeBorder READ kycBadgeBorder NOTIFY kycStatusChanged)
    Q_PROPERTY(QColor kycBadgeText READ kycBadgeText NOTIFY kycStatusChanged)
    Q_PROPERTY(bool isKycVerified READ isKycVerified NOTIFY kycStatusChanged)
    Q_PROPERTY(bool isKycLoading READ isKycLoading NOTIFY isKycLoadingChanged)
    Q_PROPERTY(bool isResendingEmail READ isResendingEmail NOTIFY isResendingEmailChanged)
    Q_PROPERTY(QString phoneCountryCode READ phoneCountryCode WRITE setPhoneCountryCode NOTIFY phoneCountryCodeChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY avatarUrlChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY initialsChanged)
    Q_PROPERTY(PhoneCountryPicker *dialCodePicker READ dialCodePicker CONSTANT)
    Q_PROPERTY(TwoFactorSetupDialog *setupDialog READ setupDialog CONSTANT)
    Q_PROPERTY(TwoFactorLoginDialog *disableDialog READ disableDialog CONSTANT)
    Q_PROPERTY(ProfileConfirmDialog *kycDialog READ kycDialog CONSTANT)

public:
    // Used as the field's initial value and again whenever the store or the picker has no dial
    // code, so the three cases cannot drift apart.
    static inline const QString defaultDialCode = QStringLiteral("+234");

    explicit ProfileController(QObject *parent = nullptr);

    // Starts a fetch as well as filling the fields, so each call costs a request.
    void init() override;
    // Releases flows that are waiting on a dialog before it empties the fields.
    void close() override;

    // "U" without names; both initials when both names are given; otherwise
    // the first letter of whichever name there is.
    static QString initialsOf(const QString &firstName, const QString &lastName);
    // The name shown elsewhere: first and last name, trimmed as a whole.
    static QString displayName(const QString &firstName, const QString &lastName);

    // Overwrites the shown details with the stored ones, so unsaved edits are lost; cancelling an
    // edit relies on exactly that.
    Q_INVOKABLE void loadProfileLocal();
    // Turning editing on also moves the picker to the current dial code; turning it off counts as
    // a cancel, not as a save.
    Q_INVOKABLE void toggleEditMode();
    // Needs a first and a last name that are not blank. Edit mode ends only when the backend
    // accepts the change.
    Q_INVOKABLE void saveProfile();
    Q_INVOKABLE void resendVerificationEmail();
    Q_INVOKABLE void selectAndUploadAvatar();
    Q_INVOKABLE void toggle2FA(bool enable);
    Q_INVOKABLE void initiateUserKyc();

    // Standard exceptions are caught and logged inside, so an awaiting caller sees the task
    // complete normally and cannot tell a failed fetch from a good one.
    QCoro::Task<> fetchProfileRemote();

    bool isLoading() const { return m_isLoading; }
    bool isEditing() const { return m_isEditing; }
    // Read from the part on each call; the constructor forwards the part's signal so that the
    // property still notifies.
    bool is2FAEnabled() const { return m_twoFactor.is2FAEnabled(); }
    bool isEmailVerified() const { return m_isEmailVerified; }
    QString kycStatus() const { return m_identity.kycStatus(); }
    QColor kycBadgeBackground() const { return m_identity.badgeBackground(); }
    QColor kycBadgeBorder() const { return m_identity.badgeBorder(); }
    QColor kycBadgeText() const { return m_identity.badgeText(); }
    bool isKycVerified() const { return m_identity.isKycVerified(); }
    bool isKycLoading() const { return m_identity.isKycLoading(); }
    bool isResendingEmail() const { return m_isResendingEmail; }
    QString phoneCountryCode() const { return m_phoneCountryCode; }
    // Takes any text without checking it, both from QML and from the picker's handler; runSave()
    // trims it before sending.
    void setPhoneCountryCode(const QString &code);
    QString avatarUrl() const { return m_avatarUrl; }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &name);
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &name);
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    // Computed on each read, so it cannot fall out of step with the names.
    QString initials() const { return initialsOf(m_firstName, m_lastName); }
    // Points into this object, so the address stays the same for the controller's life, which is
    // what lets the property be CONSTANT. The pointer must not be deleted or kept after the
    // controller is gone.
    PhoneCountryPicker *dialCodePicker() { return &m_dialCodePicker; }
    TwoFactorSetupDialog *setupDialog() { return m_twoFactor.setupDialog(); }
    TwoFactorLoginDialog *disableDialog() { return m_twoFactor.disableDialog(); }
    ProfileConfirmDialog *kycDialog() { return m_identity.dialog(); }

Q_SIGNALS:
    void isLoadingChanged();
    void isEditingChanged();
    void is2FAEnabledChanged();
    void isEmailVerifiedChanged();
    void kycStatusChanged();
    void isKycLoadingChanged();
    void isResendingEmailChanged();
    void phoneCountryCodeChanged();
    void avatarUrlChanged();
    void firstNameChanged();
    void lastNameChanged();
    void emailChanged();
    void phoneChanged();
    // Emitted through connections made in the constructor whenever either name changes, even if
    // the resulting letters are the same.
    void initialsChanged();

private:
    QCoro::Task<> runSave();
    QCoro::Task<> runResend();

    // Throws when a value has the wrong type, before any field or stored value has been touched;
    // the caller has to catch it.
    void applyProfile(const QVariantMap &data);
    void setLoading(bool loading);
    void setEditing(bool editing);
    void setEmailVerified(bool verified);
    void setResendingEmail(bool resending);
    // Private, as is setEmail(), because QML may only read these two: the address comes from the
    // store, the backend or a finished upload.
    void setAvatarUrl(const QString &url);
    void setEmail(const QString &email);
    void selectDialCodeInPicker();

    // Shared by the fetch, the save, the two-factor flow and the avatar upload, so it does not
    // tell which of them is running.
    bool m_isLoading = false;
    // While true, a fetched profile leaves the shown names, phone and dial code alone.
    bool m_isEditing = false;
    bool m_isEmailVerified = false;
    bool m_isResendingEmail = false;
    // Starts on the default, so the field already has a dial code before init() runs.
    QString m_phoneCountryCode = defaultDialCode;
    QString m_avatarUrl;
    QString m_firstName;
    QString m_lastName;
    QString m_email;
    QString m_phone;
    PhoneCountryPicker m_dialCodePicker;
    // The parts are declared after the flags and texts above. Members are built in this order and
    // destroyed in reverse, so that state exists before the parts receive this controller and
    // outlives them.
    TwoFactorFlow m_twoFactor;
    IdentityCheckFlow m_identity;
    AvatarUpload m_avatar;
};
