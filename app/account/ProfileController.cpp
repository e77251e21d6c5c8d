#include "account/ProfileController.h"

#include "core/Observable.h"
#include "core/Async.h"
#include "account/AuthApi.h"
#include "account/KycApi.h"
#include "account/ProfileNotices.h"
#include "net/SessionManager.h"
#include "platform/ImagePicker.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QTemporaryFile>
#include <QUrl>

#include <stdexcept>

namespace {

const QString statusKey = QStringLiteral("status");
const QString dataKey = QStringLiteral("data");
const QString connectFailure = QStringLiteral("Failed to connect to server");

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Typed reads of a backend document: an absent or null key gives the default,
// a value of another type raises (and abandons the reading).
QString textOf(const QVariantMap &map, const QString &key, const QString &fallback = {})
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return fallback;
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
    return value.toString();
}

bool flagOf(const QVariantMap &map, const QString &key, bool fallback)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return fallback;
    if (value.typeId() != QMetaType::Bool)
        throw std::runtime_error(QStringLiteral("\"%1\" is not a boolean").arg(key).toStdString());
    return value.toBool();
}

qint64 wholeNumberOf(const QVariantMap &map, const QString &key, qint64 fallback)
{
    const QVariant value = map.value(key);
    if (isAbsent(value))
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    const bool numeric = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
        || value.typeId() == QMetaType::Double;
    if (!numeric || !ok || number != double(qint64(number)))
        throw std::runtime_error(QStringLiteral("\"%1\" is not a whole number").arg(key).toStdString());
    return qint64(number);
}

bool isSuccessStatus(const QVariantMap &reply)
{
    return reply.value(statusKey).toString() == QLatin1String("success");
}

// The "data" object of a reply, when it is one.
std::optional<QVariantMap> dataOf(const QVariantMap &reply)
{
    const QVariant data = reply.value(dataKey);
    if (data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return data.toMap();
}

// Only web addresses from the backend are handed to the system's opener: any
// other scheme could start a local program or read a local file.
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

QString feeText(const QString &currency, qint64 feeCents)
{
    const QString usd = QStringLiteral("$1.50 USD");
    if (currency.isEmpty())
        return usd;
    QString text = currency + u' ' + QString::number(double(feeCents) / 100.0, 'f', 2);
    if (currency != QLatin1String("USD"))
        text += QStringLiteral(" (") + usd + u')';
    return text;
}

// The picture as the profile keeps it: at most 512 pixels on a side. A larger
// one is scaled down into a JPEG of quality 85 in `copy`; a smaller one (or a
// file that is no image the toolkit reads) goes as picked.
QString uploadablePicture(const QString &picked, QTemporaryFile &copy)
{
    constexpr int maxSide = 512;
    QImageReader reader(picked);
    const QSize size = reader.size();
    if (!size.isValid() || (size.width() <= maxSide && size.height() <= maxSide))
        return picked;
    const QImage image = reader.read();
    if (image.isNull() || !copy.open())
        return picked;
    const QImage scaled = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(&copy, "JPEG", 85))
        return picked;
    copy.close();
    return copy.fileName();
}

} // namespace

ProfileController::ProfileController(QObject *parent) : Controller(parent)
{
    connect(this, &ProfileController::firstNameChanged, this, &ProfileController::initialsChanged);
    connect(this, &ProfileController::lastNameChanged, this, &ProfileController::initialsChanged);
    connect(&m_dialCodePicker, &PhoneCountryPicker::selectionChanged, this, [this] {
        const QString dialCode = m_dialCodePicker.dialCode();
        setPhoneCountryCode(dialCode.isEmpty() ? defaultDialCode : dialCode);
    });
}

void ProfileController::init()
{
    loadProfileLocal();
    // Once per opening of the screen: a fetch must not race the user's edits.
    runDetached(fetchProfileRemote(), QStringLiteral("Failed to fetch remote profile"));
}

void ProfileController::close()
{
    // A dialog still open waits for an answer that will never come: its flow
    // would stay suspended, and its coroutines never freed, after the screen.
    m_setupDialog.dismiss();
    m_disableDialog.dismiss();
    m_kycDialog.cancel();
    setFirstName({});
    setLastName({});
    setEmail({});
    setPhone({});
}

QString ProfileController::initialsOf(const QString &firstName, const QString &lastName)
{
    const QString initials = (firstName.left(1) + lastName.left(1)).toUpper();
    return initials.isEmpty() ? QStringLiteral("U") : initials;
}

QString ProfileController::displayName(const QString &firstName, const QString &lastName)
{
    return (firstName + u' ' + lastName).trimmed();
}

// The picker opens on the country of the current dial code (the first one
// listed when several share it, as "+1" does).
void ProfileController::selectDialCodeInPicker()
{
    for (const PhoneCountry &country : PhoneCountryPicker::countries()) {
        if (country.dialCode == m_phoneCountryCode) {
            if (country.isoCode != m_dialCodePicker.isoCode())
                m_dialCodePicker.choose(country.isoCode);
            return;
        }
    }
}

// Exact comparison: a lower-case "pending" is shown like any unknown status.
ProfileController::BadgeColors ProfileController::kycBadge() const
{
    auto colors = [](QRgb background, QRgb border, QRgb text) {
        return BadgeColors{QColor::fromRgba(background), QColor::fromRgba(border), QColor::fromRgba(text)};
    };
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return colors(0xFFE8F5E9, 0xFFA5D6A7, 0xFF388E3C);
    if (m_kycStatus == QLatin1String("PENDING"))
        return colors(0xFFE3F2FD, 0xFF90CAF9, 0xFF1976D2);
    return colors(0xFFFFF3E0, 0xFFFFCC80, 0xFFF57C00);
}

void ProfileController::loadProfileLocal()
{
    QString firstName = SessionManager::getUserFirstName();
    QString lastName = SessionManager::getUserLastName();
    const QString storedName = SessionManager::getUserName();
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
    auto alive = guard(this);
    setLoading(true);
    try {
        const QVariantMap reply = co_await AuthApi::getProfile();
        if (!alive)
            co_return;
        if (const std::optional<QVariantMap> data = dataOf(reply); data && AuthApi::isSuccess(reply, 200))
            applyProfile(*data);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Failed to fetch remote profile: ") + QString::fromUtf8(error.what());
    }
    if (alive)
        setLoading(false);
}

void ProfileController::applyProfile(const QVariantMap &data)
{
    // Everything is read before anything is applied: a value of the wrong
    // type leaves the screen and the store as they were.
    const QString firstName = textOf(data, QStringLiteral("first_name"));
    const QString lastName = textOf(data, QStringLiteral("last_name"));
    const QString email = textOf(data, QStringLiteral("email"));
    const QString phone = textOf(data, QStringLiteral("phone"));
    const QString dialCode = textOf(data, QStringLiteral("phone_country_code"));
    const QString avatarUrl = textOf(data, QStringLiteral("avatar_url"));
    const bool twoFactor = flagOf(data, QStringLiteral("is_2fa_enabled"), false);
    const bool emailVerified = flagOf(data, QStringLiteral("is_email_verified"), false);
    const QString kycStatus = textOf(data, QStringLiteral("kyc_status"), QStringLiteral("UNVERIFIED"));

    // Text the user is editing is theirs until they save or cancel.
    if (!m_isEditing) {
        setFirstName(firstName);
        setLastName(lastName);
        setPhone(phone);
        if (!dialCode.isEmpty())
            setPhoneCountryCode(dialCode);
    }
    setEmail(email);
    setAvatarUrl(avatarUrl);
    set2FAEnabled(twoFactor);
    setEmailVerified(emailVerified);
    setKycStatus(kycStatus);

    SessionManager::setUserFirstName(firstName);
    SessionManager::setUserLastName(lastName);
    SessionManager::setUserEmail(email);
    SessionManager::setUserPhone(phone);
    SessionManager::setUserPhoneCountryCode(dialCode);
    SessionManager::setUserName(displayName(firstName, lastName));
    SessionManager::setUserAvatarUrl(avatarUrl);
    SessionManager::setIsEmailVerified(emailVerified);
}

void ProfileController::toggleEditMode()
{
    const bool leaving = m_isEditing;
    setEditing(!m_isEditing);
    if (leaving)
        loadProfileLocal(); // Cancel drops the unsaved edits
    else
        selectDialCodeInPicker();
}

void ProfileController::saveProfile()
{
    runDetached(runSave(), QStringLiteral("Failed to save the profile"));
}

QCoro::Task<> ProfileController::runSave()
{
    auto alive = guard(this);
    const QString firstName = m_firstName.trimmed();
    const QString lastName = m_lastName.trimmed();
    const QString phone = m_phone.trimmed();
    const QString dialCode = m_phoneCountryCode.trimmed();
    if (firstName.isEmpty() || lastName.isEmpty()) {
        ProfileNotices::failure(QStringLiteral("Validation Error"),
                                QStringLiteral("First name and last name cannot be empty"));
        co_return;
    }
    setLoading(true);
    try {
        const QVariantMap reply = co_await AuthApi::updateProfile(firstName, lastName, phone, dialCode);
        if (!alive)
            co_return;
        if (AuthApi::isSuccess(reply, 200)) {
            SessionManager::setUserFirstName(firstName);
            SessionManager::setUserLastName(lastName);
            SessionManager::setUserName(displayName(firstName, lastName));
            SessionManager::setUserPhone(phone);
            SessionManager::setUserPhoneCountryCode(dialCode);
            setEditing(false);
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Profile updated successfully"));
        } else {
            ProfileNotices::failure(QStringLiteral("Error"),
                                    AuthApi::messageOr(reply, QStringLiteral("Failed to update profile")));
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        ProfileNotices::failure(QStringLiteral("Error"), connectFailure);
    }
    setLoading(false);
}

void ProfileController::resendVerificationEmail()
{
    runDetached(runResend(), QStringLiteral("Failed to resend the verification e-mail"));
}

QCoro::Task<> ProfileController::runResend()
{
    auto alive = guard(this);
    setResendingEmail(true);
    try {
        const QVariantMap reply = co_await AuthApi::resendEmailVerification();
        if (!alive)
            co_return;
        if (AuthApi::isSuccess(reply, 200) || isSuccessStatus(reply)) {
            ProfileNotices::success(QStringLiteral("Verification Email Sent"),
                                    AuthApi::messageOr(reply, QStringLiteral("Please check your inbox to verify your email address.")));
        } else {
            ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                    AuthApi::messageOr(reply, QStringLiteral("Failed to send verification email.")));
        }
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        ProfileNotices::failure(QStringLiteral("Error"), QStringLiteral("An unexpected error occurred: ")
                                                             + QString::fromUtf8(error.what()));
    }
    setResendingEmail(false);
}

void ProfileController::selectAndUploadAvatar()
{
    runDetached(runAvatarUpload(), QStringLiteral("Failed to upload the avatar"));
}

QCoro::Task<> ProfileController::runAvatarUpload()
{
    auto alive = guard(this);
    try {
        const QString path = co_await Platform::get<ImagePicker>().pickImage();
        if (!alive || path.isEmpty())
            co_return;
        setLoading(true);
        QTemporaryFile scaledCopy(QDir::tempPath() + QStringLiteral("/avatar-XXXXXX.jpg"));
        const QVariantMap reply = co_await AuthApi::uploadAvatar(uploadablePicture(path, scaledCopy));
        if (!alive)
            co_return;
        const QVariant url = reply.value(QStringLiteral("url"));
        if (AuthApi::isSuccess(reply, 200) && url.typeId() == QMetaType::QString) {
            setAvatarUrl(url.toString());
            SessionManager::setUserAvatarUrl(url.toString());
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Profile picture updated successfully"));
        } else {
            ProfileNotices::failure(QStringLiteral("Upload Failed"),
                                    AuthApi::messageOr(reply, QStringLiteral("Failed to upload profile picture")));
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        ProfileNotices::failure(QStringLiteral("Error"), QStringLiteral("An error occurred while picking/uploading image"));
    }
    setLoading(false);
}

void ProfileController::toggle2FA(bool enable)
{
    if (enable)
        runDetached(_setupAndVerify2FA(), QStringLiteral("Two-factor setup failed"));
    else
        runDetached(_disable2FA(), QStringLiteral("Two-factor disable failed"));
}

QCoro::Task<> ProfileController::_setupAndVerify2FA()
{
    auto alive = guard(this);
    const QString raised = QStringLiteral("Failed to set up two-factor authentication");
    try {
        setLoading(true);
        const QVariantMap setup = co_await AuthApi::setup2fa();
        if (!alive)
            co_return;
        setLoading(false);
        if (AuthApi::isUndecodable(setup))
            throw std::runtime_error("unreadable setup reply");
        const std::optional<QVariantMap> data = dataOf(setup);
        if (!isSuccessStatus(setup) || !data) {
            ProfileNotices::failure(QStringLiteral("Error"),
                                    AuthApi::messageOr(setup, QStringLiteral("Failed to initiate 2FA setup")));
            co_return;
        }
        const std::optional<QString> code = co_await m_setupDialog.exec(
            data->value(QStringLiteral("secret")).toString(), data->value(QStringLiteral("provisioning_uri")).toString());
        if (!alive || !code)
            co_return;
        setLoading(true);
        const QVariantMap verified = co_await AuthApi::verify2fa(*code);
        if (!alive)
            co_return;
        setLoading(false);
        if (AuthApi::isUndecodable(verified))
            throw std::runtime_error("unreadable verify reply");
        if (isSuccessStatus(verified)) {
            set2FAEnabled(true);
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Two-factor authentication is now active."));
        } else {
            ProfileNotices::failure(QStringLiteral("Verification Failed"),
                                    AuthApi::messageOr(verified, QStringLiteral("Invalid code. Try again.")));
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        setLoading(false);
        ProfileNotices::failure(QStringLiteral("Error"), raised);
    }
}

QCoro::Task<> ProfileController::_disable2FA()
{
    auto alive = guard(this);
    const QString failed = QStringLiteral("Failed to disable 2FA");
    try {
        const std::optional<QString> code = co_await m_disableDialog.exec();
        if (!alive || !code)
            co_return;
        setLoading(true);
        const QVariantMap reply = co_await AuthApi::disable2fa(*code);
        if (!alive)
            co_return;
        setLoading(false);
        if (AuthApi::isUndecodable(reply))
            throw std::runtime_error("unreadable disable reply");
        if (isSuccessStatus(reply)) {
            set2FAEnabled(false);
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Two-factor authentication has been disabled."));
        } else {
            ProfileNotices::failure(QStringLiteral("Error"), AuthApi::messageOr(reply, failed));
        }
    } catch (const std::exception &) {
        if (!alive)
            co_return;
        setLoading(false);
        ProfileNotices::failure(QStringLiteral("Error"), failed);
    }
}

void ProfileController::initiateUserKyc()
{
    // Busy from the first press to the end of the flow: a second press must
    // not open a second charged session.
    if (m_isKycLoading)
        return;
    setKycLoading(true);
    runDetached(runKyc(), QStringLiteral("Identity verification failed"));
}

QCoro::Task<> ProfileController::runKyc()
{
    auto alive = guard(this);
    bool hasWallet = false;
    bool canVerify = false;
    QString fee = feeText({}, 0);
    try {
        const QVariantMap status = co_await KycApi::getKycStatus();
        if (!alive)
            co_return;
        if (const std::optional<QVariantMap> data = dataOf(status); data && isSuccessStatus(status)) {
            hasWallet = flagOf(*data, QStringLiteral("user_has_wallet"), false);
            canVerify = flagOf(*data, QStringLiteral("user_can_verify"), false);
            const qint64 cents = wholeNumberOf(*data, QStringLiteral("user_verification_fee_cents"), 150);
            fee = feeText(textOf(*data, QStringLiteral("user_currency")), cents);
        }
    } catch (const std::exception &) {
        // A status that cannot be read ends as "no wallet" below.
    }
    if (!alive)
        co_return;

    if (!hasWallet) {
        ProfileNotices::failure(QStringLiteral("Wallet Required"),
                                QStringLiteral("You do not have an active wallet. You must set up and fund a wallet "
                                               "before verifying your identity."));
    } else if (!canVerify) {
        ProfileNotices::failure(QStringLiteral("Insufficient Balance"),
                                QStringLiteral("Your wallet balance is insufficient to cover the verification fee (")
                                    + fee + QStringLiteral("). Please top up your wallet first."));
    } else {
        const bool confirmed = co_await m_kycDialog.exec(
            QStringLiteral("Smile ID identity verification costs ") + fee
                + QStringLiteral(". This fee will be deducted directly from your personal wallet balance."),
            QStringLiteral("Proceed & Pay ") + fee);
        if (!alive)
            co_return;
        if (confirmed)
            co_await _executeUserKyc();
        if (!alive)
            co_return;
    }
    setKycLoading(false);
}

QCoro::Task<> ProfileController::_executeUserKyc()
{
    auto alive = guard(this);
    setKycLoading(true);
    try {
        const QVariantMap reply = co_await KycApi::initiateVerification();
        if (!alive)
            co_return;
        const std::optional<QVariantMap> data = dataOf(reply);
        if (!isSuccessStatus(reply) || !data) {
            ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                    AuthApi::messageOr(reply, QStringLiteral("Failed to initiate verification session.")));
        } else if (const QString address = data->value(QStringLiteral("url")).toString(); !address.isEmpty()) {
            const QUrl url(address);
            auto *launcher = Platform::find<UrlLauncher>();
            if (!isWebAddress(url)) {
                ProfileNotices::failure(QStringLiteral("Verification Request Failed"),
                                        QStringLiteral("Failed to initiate verification session."));
            } else if (launcher && co_await launcher->canLaunch(url)) {
                if (!alive)
                    co_return;
                co_await launcher->launch(url);
            } else if (alive) {
                ProfileNotices::plain(QStringLiteral("Verification Link"),
                                      QStringLiteral("Open URL to complete verification: ") + address);
            }
        }
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        ProfileNotices::failure(QStringLiteral("Error"), QStringLiteral("An error occurred initiating verification: ")
                                                             + QString::fromUtf8(error.what()));
    }
    if (alive)
        setKycLoading(false);
}

void ProfileController::setLoading(bool v) { assignAndNotify(this, m_isLoading, v, &ProfileController::isLoadingChanged); }
void ProfileController::setEditing(bool v) { assignAndNotify(this, m_isEditing, v, &ProfileController::isEditingChanged); }
void ProfileController::set2FAEnabled(bool v) { assignAndNotify(this, m_is2FAEnabled, v, &ProfileController::is2FAEnabledChanged); }
void ProfileController::setEmailVerified(bool v) { assignAndNotify(this, m_isEmailVerified, v, &ProfileController::isEmailVerifiedChanged); }
void ProfileController::setKycStatus(const QString &v) { assignAndNotify(this, m_kycStatus, v, &ProfileController::kycStatusChanged); }
void ProfileController::setKycLoading(bool v) { assignAndNotify(this, m_isKycLoading, v, &ProfileController::isKycLoadingChanged); }
void ProfileController::setResendingEmail(bool v) { assignAndNotify(this, m_isResendingEmail, v, &ProfileController::isResendingEmailChanged); }
void ProfileController::setPhoneCountryCode(const QString &v) { assignAndNotify(this, m_phoneCountryCode, v, &ProfileController::phoneCountryCodeChanged); }
void ProfileController::setAvatarUrl(const QString &v) { assignAndNotify(this, m_avatarUrl, v, &ProfileController::avatarUrlChanged); }
void ProfileController::setFirstName(const QString &v) { assignAndNotify(this, m_firstName, v, &ProfileController::firstNameChanged); }
void ProfileController::setLastName(const QString &v) { assignAndNotify(this, m_lastName, v, &ProfileController::lastNameChanged); }
void ProfileController::setEmail(const QString &v) { assignAndNotify(this, m_email, v, &ProfileController::emailChanged); }
void ProfileController::setPhone(const QString &v) { assignAndNotify(this, m_phone, v, &ProfileController::phoneChanged); }
