/*
 * Reads version texts and orders them by semantic versioning rules. Numbers stay as digit strings
 * from parsing to comparison, so a long one cannot overflow. This works because the pattern in
 * fromText refuses leading zeros, which compareNumbers relies on when it compares lengths.
 */
#include "launch/SemVer.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isNumeric(const QString &field)
{
    return !field.isEmpty() && std::all_of(field.begin(), field.end(), [](QChar c) { return c.isDigit(); });
}

// Digits without leading zeros: the longer one is the bigger number.
std::strong_ordering compareNumbers(const QString &a, const QString &b)
{
    // "10" is above "9" by length alone; "19" and "21" have equal length, so character order
    // decides.
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return QString::compare(a, b) <=> 0;
}

// Numeric fields compare numerically and below text fields; text fields
// compare character by character (ASCII order).
std::strong_ordering compareField(const QString &a, const QString &b)
{
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric)
        return compareNumbers(a, b);
    if (aNumeric != bNumeric)
        return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return QString::compare(a, b, Qt::CaseSensitive) <=> 0;
}

} // namespace

std::optional<SemVer> SemVer::fromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?$)"));

    // Build data after the plus sign is dropped and plays no part in the order: "1.2.0-beta.2+45"
    // leaves "1.2.0-beta.2", whose pre-release fields become "beta" and "2". A text such as "1.2"
    // gives none, as all three numbers are required.
    const QString version = text.section(u'+', 0, 0).trimmed();
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    SemVer result;
    result.m_major = match.captured(1);
    result.m_minor = match.captured(2);
    result.m_patch = match.captured(3);
    if (match.hasCaptured(4))
        result.m_preRelease = match.captured(4).split(u'.');
    return result;
}

QString SemVer::toString() const
{
    QString text = m_major + u'.' + m_minor + u'.' + m_patch;
    if (!m_preRelease.isEmpty())
        text += u'-' + m_preRelease.join(u'.');
    return text;
}

std::strong_ordering operator<=>(const SemVer &a, const SemVer &b)
{
    for (auto order : {compareNumbers(a.m_major, b.m_major), compareNumbers(a.m_minor, b.m_minor),
                       compareNumbers(a.m_patch, b.m_patch)}) {
        if (order != 0)
            return order;
    }
    // A pre-release comes before its release.
    const bool aReleased = a.m_preRelease.isEmpty();
    const bool bReleased = b.m_preRelease.isEmpty();
    // Two releases with the same numbers are equal; with one release, the other side is a
    // pre-release and lower.
    if (aReleased || bReleased) {
        if (aReleased == bReleased)
            return std::strong_ordering::equal;
        return aReleased ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    // This gives 2.1.0-rc, then 2.1.0-rc.2, then 2.1.0-rc.10: "rc" ties, 2 is below 10 as a
    // number, and the shortest list comes first.
    const qsizetype common = std::min(a.m_preRelease.size(), b.m_preRelease.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const auto order = compareField(a.m_preRelease.at(i), b.m_preRelease.at(i)); order != 0)
            return order;
    }
    // More fields win when all the shared ones are equal.
    return a.m_preRelease.size() <=> b.m_preRelease.size();
}
