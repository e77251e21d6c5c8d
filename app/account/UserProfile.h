#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The user profile document: the "data" object of GET /auth/profile, read by
// the profile and the settings screens. Each getter reads its key with the
// documented default for an absent key and raises std::runtime_error for a
// value of another type (the caller abandons what it was reading).
//
// The stored copies (name, e-mail, phone, dial code, avatar, e-mail flag) are
// optional: a key the backend sent as null gives nullopt, and the stored value
// stays as it is rather than being wiped by a reply that knew nothing of it.
class UserProfile
{
public:
    explicit UserProfile(QVariantMap data) : m_data(std::move(data)) {}

    std::optional<QString> firstName() const { return storedText("first_name"); }
    std::optional<QString> lastName() const { return storedText("last_name"); }
    std::optional<QString> email() const { return storedText("email"); }
    std::optional<QString> phone() const { return storedText("phone"); }
    std::optional<QString> phoneCountryCode() const { return storedText("phone_country_code"); }
    std::optional<QString> avatarUrl() const { return storedText("avatar_url"); }
    std::optional<bool> isEmailVerified() const;

    bool is2faEnabled() const { return flag("is_2fa_enabled", false); }
    QString kycStatus() const;
    bool emailNotifications() const { return flag("email_notifications", true); }
    bool pushNotifications() const { return flag("push_notifications", true); }

private:
    std::optional<QString> storedText(const char *key) const;
    bool flag(const char *key, bool fallback) const;

    QVariantMap m_data;
};
