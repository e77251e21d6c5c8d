#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// A referral link as it travels on the clipboard: "tradvale://ref?data="
// followed by a percent-encoded base64url JSON object {"ref", "biz", "listing"}.
struct ReferralLinkPayload
{
    static constexpr auto prefix = "tradvale://ref?data=";

    QString ref;     // the affiliate code
    QString biz;     // the business the referral is for
    QString listing; // a listing of that business to open; may be empty

    // Decodes the text after the prefix. Raises on data that cannot be
    // decoded or that does not have the shape of a referral (an id that is not
    // a plain id, a code that is not a short plain code): it is outside input.
    // A JSON value that is not an object gives none.
    static std::optional<ReferralLinkPayload> decode(const QString &link);
};

// Recovers, once per installation, a referral link copied before the app was
// installed.
class DeferredAttributionService
{
public:
    // Never raises: an error is logged and the check runs again next launch.
    static QCoro::Task<> checkDeferredAttribution();
};
