#pragma once

#include "core/Money.h"

#include <QString>
#include <QVariant>

// The identity-check status document ("data" of the status reply), read once
// for every screen that asks: the profile's start flow reads whether the
// user can pay the check, the business settings the check's state, the
// revenue wallet the user's state (the gate of a withdrawal).
//
// Two readings, each with its own rule for a field of the wrong type:
// - The start flow's fields are read in order (has a wallet, can verify,
//   fee, currency). The first of the wrong type ends that reading: what was
//   read before it stays, the rest keep their defaults, and `fault` says
//   which field it was.
// - A state is a non-empty text; anything else (absent, null, empty, not a
//   text) reads as "UNVERIFIED", so a broken document never unlocks a
//   withdrawal.
struct KycStatus
{
    static inline const QString kUnverified = QStringLiteral("UNVERIFIED");

    // Whether the reply carried a document at all ("data" present and not
    // null). Without one every field keeps its default.
    bool hasDocument = false;

    bool userHasWallet = false;
    bool userCanVerify = false;
    // The check's fee, in the user's currency (empty when none is given).
    Money userVerificationFee{150};
    QString userCurrency;

    // The state the business settings show.
    QString kycStatus = kUnverified;
    // The user's own state: "user_kyc_status", else "kyc_status".
    QString userKycStatus = kUnverified;
    QString businessKycStatus = kUnverified;

    // The field that ended the start flow's reading, with what it should be;
    // empty when every field could be read.
    QString fault;

    bool isUserVerified() const { return userKycStatus == QLatin1String("VERIFIED"); }

    // A document that is not an object reads as one without fields.
    static KycStatus from(const QVariant &data);
};
