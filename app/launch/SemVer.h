#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

// A semantic version (major.minor.patch with an optional pre-release part),
// ordered by the precedence rules of Semantic Versioning 2.0.0.
class SemVer
{
public:
    // Reads version text the way the backend and the platform write it:
    // anything from the first "+" on is build metadata and dropped, blanks
    // around the rest are ignored, and the rest must be a strict semantic
    // version. "2.0", "v1.2.3" and "01.2.3" give none.
    static std::optional<SemVer> fromText(const QString &text);

    QString toString() const;

    friend bool operator==(const SemVer &, const SemVer &) = default;
    friend std::strong_ordering operator<=>(const SemVer &a, const SemVer &b);

private:
    // Numbers are kept as their digits (no leading zeros), so that any length
    // compares correctly: a longer number is the bigger one.
    QString m_major;
    QString m_minor;
    QString m_patch;
    QStringList m_preRelease;
};
