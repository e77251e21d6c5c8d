/*
 * Keeps three copies of the profile in step: the fields on screen, the stored values in
 * SessionManager and the header of an open marketplace home. init() fills the fields from the
 * store and then launches a fetch, whose reply goes through applyProfile() to all three. A save
 * sends the edited fields first and updates the store and header only once the backend has
 * accepted them. Cancelling an edit reloads the fields from the store, so the store must hold the
 * last accepted values.
 */
#include "account/ProfileController.h"

#include "account/AuthApi.h"
#include "account/MarketplaceHeader.h"
#include "account/ProfileNotices.h"
#include "account/UserProfile.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/SessionManager.h"

#include <QDebug>

#include <stdexcept>

namespace {

const QString connectFailure = QStringLiteral("Failed to connect to server");

// Looks only at the text in the body and not at the HTTP code, unlike the checks made with
// AuthApi::isSuccess(reply, 200).
bool isSuccessStatus(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

} // namespace

// The two-factor and avatar parts receive a setter for this controller's loading flag, so their
// work shows as the same isLoading as a fetch or a save. The identity check gets none and reports
// through isKycLoading.
ProfileController::ProfileController(QObject *parent)
    : Controller(parent)
    , m_twoFactor(this, busySetter(&ProfileController::setLoading))
    , m_identity(this)
    , m_avatar(this, busySetter(&ProfileController::setLoading))
{
    // The getters for these values read straight from the parts, so the parts' signals have to be
    // passed on; without that, bindings on this controller would not update.
    connect(&m_twoFactor, &TwoFactorFlow::is2FAEnabledChanged, this, &ProfileController::is2FAEnabledChanged);
    connect(&m_identity, &IdentityCheckFlow::kycStatusChanged, this, &ProfileController::kycStatusChanged);
    connect(&m_identity, &IdentityCheckFlow::isKycLoadingChanged, this, &ProfileController::isKycLoadingChanged);
    // A new picture reaches the screen, the store and the open header here, without waiting for
    // the next profile fetch.
    connect(&m_avatar, &AvatarUpload::uploaded, this, [this](const QString &url) {
        setAvatarUrl(url);
        SessionManager::setUserAvatarUrl(url);
        if (auto *header = Services::find<MarketplaceHeader>())
            header->setUserAvatarUrl(url);
    });
    // The initials have no field of their own; they are computed from both names, so a change of
    // either one has to announce them.
    connect(this, &ProfileController::firstNameChanged, this, &ProfileController::initialsChanged);
    connect(this, &ProfileController::lastNameChanged, this, &ProfileController::initialsChanged);
    // The picker writes the dial code through this handler; an empty selection falls back to the
    // default, so it never blanks the field.
    connect(&m_dialCodePicker, &PhoneCountryPicker::selectionChanged, this, [this] {
        const QString dialCode = m_dialCodePicker.dialCode();
        setPhoneCountryCode(dialCode.isEmpty() ? defaultDialCode : dialCode);
    });
}

void ProfileController::init()
{
    // Must run before the fetch is launched: the stored values then show at once, and the reply
    // overwrites them instead of being overwritten.
    loadProfileLocal();
    // Once per opening of the screen: a fetch must not race the user's edits.
    launch(fetchProfileRemote(), QStringLiteral("Failed to fetch remote profile"));
}

void ProfileController::close()
{
    // A dialog still open waits for an answer that will never come: its flow
    // would stay suspended, and its coroutines never freed, after the screen.
    m_twoFactor.dismissDialogs();
    m_identity.cancelDialog();
    // Only the shown fields are emptied; the stored profile is untouched and fills them again when
    // loadProfileLocal() next runs.
    setFirstName({});
    setLastName({});
    setEmail({});
    setPhone({});
}

QString ProfileController::initialsOf(const QString &firstName, const QString &lastName)
{
    // left(1) of an empty string is empty, so a missing name needs no case of its own: "ada" and
    // "obi" give "AO", "ada" alone gives "A".
    const QString initials = (firstName.left(1) + lastName.left(1)).toUpper();
    return initials.isEmpty() ? QStringLiteral("U") : initials;
}

QString ProfileController::displayName(const QString &firstName, const QString &lastName)
{
    // The space is added in every case and trimmed off when one name is missing: an empty first
    // name with "Obi" gives " Obi", then "Obi".
    return (firstName + u' ' + lastName).trimmed();
}

// The picker opens on the country of the current dial code (the first one
// listed when several share it, as "+1" does).
void ProfileController::selectDialCodeInPicker()
{
    // A dial code that no listed country has leaves the picker on its previous selection.
    for (const PhoneCountry &country : PhoneCountryPicker::countries()) {
        if (country.dialCode == m_phoneCountryCode) {
            if (country.isoCode != m_dialCodePicker.isoCode())
                m_dialCodePicker.choose(country.isoCode);
            return;
        }
    }
}

void ProfileController::loadProfileLocal()
{
    QString firstName = SessionManager::getUserFirstName();
    QString lastName = SessionManager::getUserLastName();
    const QString storedName = SessionManager::getUserName();
    // Used when only the full name was stored. The first word becomes the first name and the rest
    // the last name, so "Ada Mary Obi" gives "Ada" and "Mary Obi", replacing any stored last name.
    // takeFirst() has something to take because splitting a non-empty string gives at least one
    // piece.
    if (firstName.isEmpty() && !storedName.isEmpty()) {
        QStringList pieces = storedName.split(u' ');
        firstName = pieces.takeFirst();
        lastName = pieces.join(u' ');
    }
    setFirstName(firstName);
    setLastName(lastName);
    setEmail(SessionManager::getUserEmail());
    setPhone(SessionManager::getUserPhone());
    const QString dialCode = SessionManager::getUserPhoneCountryCode();
    setPhoneCountryCode(dialCode.isEmpty() ? defaultDialCode : dialCode);
    setAvatarUrl(SessionManager::getUserAvatarUrl());
    setEmailVerified(SessionManager::getIsEmailVerified());
}

QCoro::Task<> ProfileController::fetchProfileRemote()
{
    auto busy = holdBusy(&ProfileController::setLoading);
    try {
        const QVariantMap reply = co_await guarded(AuthApi::getProfile());
        const QVariant data = reply.value(QStringLiteral("data"));
        // A reply without a data map, or one that is not a success, is dropped silently and the
        // stored copy stays on screen. A value of the wrong type thrown by applyProfile() ends in
        // the handler below, which only logs it.
        if (data.typeId() == QMetaType::QVariantMap && AuthApi::isSuccess(reply, 200))
            applyProfile(data.toMap());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Failed to fetch remote profile: ") + QString::fromUtf8(error.what());
    }
}

void ProfileController::applyProfile(const QVariantMap &data)
{
    // Everything is read before anything is applied: a value of the wrong
    // type abandons the whole update. A key sent as null leaves what is
    // stored (and shown) as it is.
    const UserProfile profile(data);
    const std::optional<QString> firstName = profile.firstName();
    const std::optional<QString> lastName = profile.lastName();
    const std::optional<QString> email = profile.email();
    const std::optional<QString> phone = profile.phone();
    const std::optional<QString> dialCode = profile.phoneCountryCode();
    const std::optional<QString> avatarUrl = profile.avatarUrl();
    const std::optional<bool> emailVerified = profile.isEmailVerified();
    // These two are not optional, so unlike the values above they are applied on every update,
    // whatever the reply held.
    const bool twoFactor = profile.is2faEnabled();
    const QString kycStatus = profile.kycStatus();

    // Text the user is editing is theirs until they save or cancel.
    if (!m_isEditing) {
        if (firstName)
            setFirstName(*firstName);
        if (lastName)
            setLastName(*lastName);
        if (phone)
            setPhone(*phone);
        // An empty code does not replace the shown one, though it is stored below;
        // loadProfileLocal() shows the default when it finds an empty stored code.
        if (dialCode && !dialCode->isEmpty())
            setPhoneCountryCode(*dialCode);
    }
    // The e-mail and the avatar are not part of the edit form, so they are refreshed even during
    // an edit.
    if (email)
        setEmail(*email);
    if (avatarUrl)
        setAvatarUrl(*avatarUrl);
    m_twoFactor.setEnabled(twoFactor);
    if (emailVerified)
        setEmailVerified(*emailVerified);
    m_identity.setKycStatus(kycStatus);

    // The store is updated even while the user is editing. Cancelling then reloads from it and
    // brings up the fetched values, not those from before the fetch.
    if (firstName)
        SessionManager::setUserFirstName(*firstName);
    if (lastName)
        SessionManager::setUserLastName(*lastName);
    if (email)
        SessionManager::setUserEmail(*email);
    if (phone)
        SessionManager::setUserPhone(*phone);
    if (dialCode)
        SessionManager::setUserPhoneCountryCode(*dialCode);
    if (firstName || lastName) {
        // A half missing from the reply is taken from the store: with "Ada Obi" stored and only
        // the last name "Eze" sent, the result is "Ada Eze".
        SessionManager::setUserName(displayName(firstName.value_or(SessionManager::getUserFirstName()),
                                                lastName.value_or(SessionManager::getUserLastName())));
    }
    if (avatarUrl)
        SessionManager::setUserAvatarUrl(*avatarUrl);
    if (emailVerified)
        SessionManager::setIsEmailVerified(*emailVerified);
    if (auto *header = Services::find<MarketplaceHeader>()) {
        // Read back from the store and not from the reply, so values the reply left out still
        // reach the header.
        header->setUserName(SessionManager::getUserName());
        header->setUserAvatarUrl(SessionManager::getUserAvatarUrl());
    }
}

void ProfileController::toggleEditMode()
{
    // Remembered before the flip, since m_isEditing has already changed by the time the branch is
    // chosen.
    const bool leaving = m_isEditing;
    setEditing(!m_isEditing);
    if (leaving)
        loadProfileLocal(); // Cancel drops the unsaved edits
    else
        selectDialCodeInPicker();
}

void ProfileController::saveProfile()
{
    runOnce(QStringLiteral("saveProfile"), [&] { return runSave(); });
}

QCoro::Task<> ProfileController::runSave()
{
    // Copies are taken before the request suspends, because the fields can change while it runs;
    // the values stored afterwards are exactly the ones that were sent.
    const QString firstName = m_firstName.trimmed();
    const QString lastName = m_lastName.trimmed();
    const QString phone = m_phone.trimmed();
    const QString dialCode = m_phoneCountryCode.trimmed();
    // Names made only of spaces are empty after trimming and stop here, before the loading flag is
    // taken. The phone and dial code may be empty.
    if (firstName.isEmpty() || lastName.isEmpty()) {
        ProfileNotices::failure(QStringLiteral("Validation Error"),
                                QStringLiteral("First name and last name cannot be empty"));
        co_return;
    }
    auto busy = holdBusy(&ProfileController::setLoading);
    const std::optional<QVariantMap> reply =
        co_await request(AuthApi::updateProfile(firstName, lastName, phone, dialCode),
                         RequestFlow{.succeeded = [](const QVariantMap &r) { return AuthApi::isSuccess(r, 200); },
                                     .fallback = QStringLiteral("Failed to update profile"),
                                     .raisedText = connectFailure,
                                     .notify = &ProfileNotices::failure});
    // Without a reply to use, nothing is stored and edit mode stays on, so the typed text is kept
    // for another try.
    if (!reply)
        co_return;
    SessionManager::setUserFirstName(firstName);
    SessionManager::setUserLastName(lastName);
    SessionManager::setUserName(displayName(firstName, lastName));
    if (auto *header = Services::find<MarketplaceHeader>())
        header->setUserName(SessionManager::getUserName());
    SessionManager::setUserPhone(phone);
    SessionManager::setUserPhoneCountryCode(dialCode);
    // Switched off directly and not through toggleEditMode(), which would treat it as a cancel and
    // reload the fields.
    setEditing(false);
    ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Profile updated successfully"));
}

void ProfileController::resendVerificationEmail()
{
    launch(runResend(), QStringLiteral("Failed to resend the verification e-mail"));
}

QCoro::Task<> ProfileController::runResend()
{
    // Has a flag of its own, so resending the e-mail does not mark the whole profile as loading.
    auto busy = holdBusy(&ProfileController::setResendingEmail);
    // Either sign of success is enough: a reply whose status text is "success" counts even when
    // the 200 check fails.
    const std::optional<QVariantMap> reply = co_await request(
        AuthApi::resendEmailVerification(),
        RequestFlow{.succeeded = [](const QVariantMap &r) { return AuthApi::isSuccess(r, 200) || isSuccessStatus(r); },
                    .refusedTitle = QStringLiteral("Verification Request Failed"),
                    .fallback = QStringLiteral("Failed to send verification email."),
                    .raisedText = QStringLiteral("An unexpected error occurred: "),
                    .withErrorText = true,
                    .notify = &ProfileNotices::failure});
    if (reply) {
        ProfileNotices::success(QStringLiteral("Verification Email Sent"),
                                messageOr(*reply, QStringLiteral("Please check your inbox to verify your email address.")));
    }
}

void ProfileController::selectAndUploadAvatar()
{
    m_avatar.selectAndUpload();
}

void ProfileController::toggle2FA(bool enable)
{
    m_twoFactor.toggle(enable);
}

void ProfileController::initiateUserKyc()
{
    m_identity.initiateUserKyc();
}

// Fields with a change signal are written through these setters, each paired with its own signal;
// assigning a member directly would leave the bindings on it stale.
void ProfileController::setLoading(bool v) { assignAndNotify(this, m_isLoading, v, &ProfileController::isLoadingChanged); }
void ProfileController::setEditing(bool v) { assignAndNotify(this, m_isEditing, v, &ProfileController::isEditingChanged); }
void ProfileController::setEmailVerified(bool v) { assignAndNotify(this, m_isEmailVerified, v, &ProfileController::isEmailVerifiedChanged); }
void ProfileController::setResendingEmail(bool v) { assignAndNotify(this, m_isResendingEmail, v, &ProfileController::isResendingEmailChanged); }
void ProfileController::setPhoneCountryCode(const QString &v) { assignAndNotify(this, m_phoneCountryCode, v, &ProfileController::phoneCountryCodeChanged); }
void ProfileController::setAvatarUrl(const QString &v) { assignAndNotify(this, m_avatarUrl, v, &ProfileController::avatarUrlChanged); }
void ProfileController::setFirstName(const QString &v) { assignAndNotify(this, m_firstName, v, &ProfileController::firstNameChanged); }
void ProfileController::setLastName(const QString &v) { assignAndNotify(this, m_lastName, v, &ProfileController::lastNameChanged); }
void ProfileController::setEmail(const QString &v) { assignAndNotify(this, m_email, v, &ProfileController::emailChanged); }
void ProfileController::setPhone(const QString &v) { assignAndNotify(this, m_phone, v, &ProfileController::phoneChanged); }
