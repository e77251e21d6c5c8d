/*
 * Turns names and states into the colours that screens draw with. The scheme-dependent getters
 * pass their own name through current() to token(), which scans the palette for the light or dark
 * value that Theme asks for at that moment. The other lookups (statuses, events, badges, wallets)
 * use fixed tables and ignore the scheme. Everything is computed per call and nothing is cached,
 * so the single instance only has to relay Theme's change signal for QML bindings to read fresh
 * values.
 */
#include "ui/AppColor.h"

#include "ui/Theme.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// One row per token: light value, dark value (0xAARRGGBB).
constexpr AppColor::Token palette[] = {
    {"background", 0xFFF5F6FC, 0xFF060812},
    {"label", 0xFF384050, 0xFFE8EAF0},
    {"sublabel", 0xFF727986, 0xFF9BA3AF},
    {"hint", 0xFF9E9E9E, 0xFF6B7280},
    {"surface", 0xFFFFFFFF, 0xFF1A1D2E},
    {"inputBackground", 0xFFF5F5F5, 0xFF12151F},
    {"textSecondary", 0xFF5C6370, 0xFFA9B1BD},
    {"primary", 0xFF35A79C, 0xFF35A79C},
    {"accent", 0xFF1F7A70, 0xFF35A79C},
    {"onAccent", 0xFFFFFFFF, 0xFF000000},
    {"link", 0xFF1F7A70, 0xFF4FC3B6},
    {"danger", 0xFFC62828, 0xFFFF8A80},
    {"onDanger", 0xFFFFFFFF, 0xFF000000},
    {"success", 0xFF2E7D32, 0xFF81C784},
    {"warning", 0xFFB45309, 0xFFFFB74D},
    {"warningSurface", 0xFFFFF8E1, 0xFF2A2413},
    {"onWarningSurface", 0xFF5D4037, 0xFFFFE0B2},
    {"info", 0xFF1565C0, 0xFF90CAF9},
    {"onInfo", 0xFFFFFFFF, 0xFF000000},
    {"border", 0xFF7D8491, 0xFF6B7280},
    {"divider", 0xFFE3E5EA, 0xFF2A2E40},
    {"focus", 0xFF2F65F6, 0xFF8AB4FF},
    {"scrim", 0x66000000, 0x99000000},
    {"frameStart", 0xFFE8F6F4, 0xFF0B1A24},
    {"frameEnd", 0xFFF5F6FC, 0xFF060812},
    {"brandStart", 0xFF35A79C, 0xFF35A79C},
    {"brandEnd", 0xFF2F65F6, 0xFF2F65F6},
    {"onBrand", 0xFFFFFFFF, 0xFFFFFFFF},
    {"glassFill", 0x1AFFFFFF, 0x1AFFFFFF},
    {"glassBorder", 0x33FFFFFF, 0x33FFFFFF},
    {"glassOnBrand", 0x4D000000, 0x4D000000},
    {"mapBackground", 0xFFE0E0E0, 0xFF2A2E40},
    {"noticeError", 0xFFC62828, 0xFFC62828},
    {"noticeSuccess", 0xFF2E7D32, 0xFF2E7D32},
    {"noticeInfo", 0xFF384050, 0xFF384050},
    // Dark orange: the warnings' orange that still carries white text at 4.5:1.
    {"noticeWarning", 0xFFBF360C, 0xFFBF360C},
    {"onNotice", 0xFFFFFFFF, 0xFFFFFFFF},
    {"shadow", 0xFF000000, 0xFF000000},
    {"codeBackground", 0xFFFFFFFF, 0xFFFFFFFF},
};

struct StatusColor
{
    const char *status;
    QRgb text;
    QRgb background;
};

constexpr StatusColor statusColors[] = {
    {"PENDING", 0xFFE65100, 0xFFFFE0B2},
    {"PAID", 0xFF1565C0, 0xFFBBDEFB},
    {"SHIPPED", 0xFF6A1B9A, 0xFFE1BEE7},
    {"DELIVERED", 0xFF2E7D32, 0xFFC8E6C9},
    {"CANCELLED", 0xFFC62828, 0xFFFFCDD2},
};
// Kept outside the array so that the search never visits it; statusColor() returns it when no row
// matches.
constexpr StatusColor otherStatus{"", 0xFF424242, 0xFFEEEEEE};

// Finds the row for a status in any letter case: "paid" becomes "PAID" and gives 0xFF1565C0 on
// 0xFFBBDEFB. The returned reference points at a constant with static lifetime, so callers may
// hold it.
const StatusColor &statusColor(const QString &status)
{
    const QString upper = status.toUpper();
    const auto *end = std::end(statusColors);
    const auto *found = std::find_if(std::begin(statusColors), end, [&](const StatusColor &c) {
        return upper == QLatin1String(c.status);
    });
    return found == end ? otherStatus : *found;
}

AppColor::Tone tone(QRgb ink, QRgb tint, QRgb border)
{
    return {QColor::fromRgba(ink), QColor::fromRgba(tint), QColor::fromRgba(border)};
}

// A row of the small tables that callers write inline for pick().
struct Named
{
    const char *name;
    QRgb value;
};

// The colour named `key` in the table, else `otherwise`.
QColor pick(const QString &key, std::initializer_list<Named> table, QRgb otherwise)
{
    // The first match wins and case counts, so a caller that accepts any case must upper-case the
    // key first, as actorColor() does. The list's backing array lives only until the calling
    // expression ends, so the table must not be stored.
    for (const Named &entry : table) {
        if (key == QLatin1String(entry.name))
            return QColor::fromRgba(entry.value);
    }
    return QColor::fromRgba(otherwise);
}

// One look shared by one or more event types. Copying an EventLook copies only the view of its
// types, not the array behind it, so the rows are best read by reference.
struct EventLook
{
    std::initializer_list<const char *> types;
    QRgb ink;
    QRgb tint;
    QRgb border;
};

// Each type stands in a single row, so the order of the rows does not matter; a type repeated
// further down would never be reached.
const EventLook eventLooks[] = {
    {{"ORDER_PLACED"}, 0xFF2563EB, 0xFFEFF6FF, 0xFFBFDBFE},
    {{"ORDER_PAID", "RECEIPT_CONFIRMED"}, 0xFF059669, 0xFFECFDF5, 0xFFA7F3D0},
    {{"ORDER_SHIPPED"}, 0xFF0284C7, 0xFFF0F9FF, 0xFFBAE6FD},
    {{"PIN_VERIFIED"}, 0xFF16A34A, 0xFFF0FDF4, 0xFFBBF7D0},
    {{"ORDER_COMPLETED", "AUTO_COMPLETED"}, 0xFF047857, 0xFFECFDF5, 0xFFA7F3D0},
    {{"EXTENSION_REQUESTED", "EXTENSION_2_REQUESTED"}, 0xFFD97706, 0xFFFFFBEB, 0xFFFDE68A},
    {{"EXTENSION_ACCEPTED", "EXTENSION_2_ACCEPTED", "EXTENSION_AUTO_ACCEPTED"}, 0xFF0D9488, 0xFFF0FDFA, 0xFF99F6E4},
    {{"EXTENSION_REJECTED", "EXTENSION_2_REJECTED"}, 0xFFE11D48, 0xFFFFF1F2, 0xFFFECDD3},
    {{"DISPUTE_OPENED"}, 0xFFDC2626, 0xFFFEF2F2, 0xFFFCA5A5},
    {{"DISPUTE_EVIDENCE_SUBMITTED"}, 0xFF4338CA, 0xFFEEF2FF, 0xFFC7D2FE},
    {{"DISPUTE_AI_DECISION"}, 0xFF7C3AED, 0xFFF5F3FF, 0xFFDDD6FE},
    {{"DISPUTE_HUMAN_ESCALATED"}, 0xFFC026D3, 0xFFFDF4FF, 0xFFF5D0FE},
    {{"ORDER_CANCELLED"}, 0xFF4B5563, 0xFFF9FAFB, 0xFFE5E7EB},
};

// Asks Theme on every call, so a getter read after themeChanged already gives the new scheme's
// value. The name is checked only at run time: a misspelt one compiles and yields an invalid
// colour.
QColor current(const char *name)
{
    return AppColor::token(name, Theme::instance().isDark());
}

// The WCAG relative luminance, from 0 for black to 1 for white, as the three weights add up to 1.
// Alpha is ignored, so the result only describes opaque colours.
qreal relativeLuminance(const QColor &color)
{
    // Undoes the sRGB gamma before weighting: a channel of 0x80 is about 0.502 as stored but only
    // about 0.216 as light.
    auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

AppColor::AppColor(QObject *parent)
    : QObject(parent)
{
    // Signal to signal: a scheme change reaches every token property through this one
    // notification.
    connect(&Theme::instance(), &Theme::changed, this, &AppColor::themeChanged);
}

AppColor &AppColor::instance()
{
    // Created on first use and parented to Theme, which therefore deletes it; no static destructor
    // runs for it at exit.
    static AppColor *colors = new AppColor(&Theme::instance());
    return *colors;
}

AppColor *AppColor::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the object returned here and delete it
    // with itself, although C++ code shares the same instance.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

// The count must point to a valid int. The array is static, so the caller must not free it.
const AppColor::Token *AppColor::tokens(int *count)
{
    *count = int(std::size(palette));
    return palette;
}

QColor AppColor::token(const char *name, bool dark)
{
    // fromRgba keeps the alpha byte, which the translucent tokens need; fromRgb would make them
    // opaque.
    for (const Token &t : palette) {
        if (std::strcmp(t.name, name) == 0)
            return QColor::fromRgba(dark ? t.dark : t.light);
    }
    // An invalid QColor, which isValid() tells apart from a real black.
    return {};
}

// Each getter's name must match both its palette row and its property in the header. A new token
// needs all of these: the row, the property, the declaration and the getter.
QColor AppColor::background() { return current("background"); }
QColor AppColor::label() { return current("label"); }
QColor AppColor::sublabel() { return current("sublabel"); }
QColor AppColor::hint() { return current("hint"); }
QColor AppColor::surface() { return current("surface"); }
QColor AppColor::inputBackground() { return current("inputBackground"); }
QColor AppColor::textSecondary() { return current("textSecondary"); }
QColor AppColor::primary() { return current("primary"); }
QColor AppColor::accent() { return current("accent"); }
QColor AppColor::onAccent() { return current("onAccent"); }
QColor AppColor::link() { return current("link"); }
QColor AppColor::danger() { return current("danger"); }
QColor AppColor::onDanger() { return current("onDanger"); }
QColor AppColor::success() { return current("success"); }
QColor AppColor::warning() { return current("warning"); }
QColor AppColor::warningSurface() { return current("warningSurface"); }
QColor AppColor::onWarningSurface() { return current("onWarningSurface"); }
QColor AppColor::info() { return current("info"); }
QColor AppColor::onInfo() { return current("onInfo"); }
QColor AppColor::border() { return current("border"); }
QColor AppColor::divider() { return current("divider"); }
QColor AppColor::focus() { return current("focus"); }
// Translucent by the palette's alpha: 0x66 is 102/255, or 40%, in light and 0x99 is 60% in dark.
QColor AppColor::scrim() { return current("scrim"); }
QColor AppColor::frameStart() { return current("frameStart"); }
QColor AppColor::frameEnd() { return current("frameEnd"); }
QColor AppColor::brandStart() { return current("brandStart"); }
QColor AppColor::brandEnd() { return current("brandEnd"); }
QColor AppColor::onBrand() { return current("onBrand"); }
QColor AppColor::glassFill() { return current("glassFill"); }
QColor AppColor::glassBorder() { return current("glassBorder"); }
QColor AppColor::glassOnBrand() { return current("glassOnBrand"); }
QColor AppColor::mapBackground() { return current("mapBackground"); }
QColor AppColor::noticeError() { return current("noticeError"); }
QColor AppColor::noticeSuccess() { return current("noticeSuccess"); }
QColor AppColor::noticeInfo() { return current("noticeInfo"); }
QColor AppColor::noticeWarning() { return current("noticeWarning"); }
QColor AppColor::onNotice() { return current("onNotice"); }
QColor AppColor::shadow() { return current("shadow"); }
QColor AppColor::codeBackground() { return current("codeBackground"); }

QColor AppColor::getStatusTextColor(const QString &status)
{
    return QColor::fromRgba(statusColor(status).text);
}

// Reads the same row as getStatusTextColor(), so text and fill stay a matching pair, also for
// unknown statuses.
QColor AppColor::getStatusBgColor(const QString &status)
{
    return QColor::fromRgba(statusColor(status).background);
}

QColor AppColor::accentOf(Accent accent)
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added accent. Grey leaves the switch and shares the final return with any value outside the
    // enum.
    switch (accent) {
    case Accent::Blue:
        return QColor(0x2F, 0x65, 0xF6);
    case Accent::Teal:
        return QColor(0x35, 0xA7, 0x9C);
    case Accent::Orange:
        return QColor(0xE6, 0x7E, 0x22);
    case Accent::Purple:
        return QColor(0x8E, 0x44, 0xAD);
    case Accent::Red:
        return QColor(0xE7, 0x4C, 0x3C);
    case Accent::Green:
        return QColor(0x27, 0xAE, 0x60);
    case Accent::Indigo:
        return QColor(0x5C, 0x6B, 0xC0);
    case Accent::Slate:
        return QColor(0x60, 0x7D, 0x8B);
    case Accent::Grey:
        break;
    }
    return QColor(0x72, 0x79, 0x86);
}

QColor AppColor::appBar() { return QColor(0x38, 0x40, 0x50); }
QColor AppColor::onAppBar() { return QColor(Qt::white); }

// Compared as sent, unlike the order statuses: "verified" in lower case gets the orange fallback.
AppColor::Tone AppColor::identityTone(const QString &kycStatus)
{
    if (kycStatus == QLatin1String("VERIFIED"))
        return tone(0xFF388E3C, 0xFFE8F5E9, 0xFFA5D6A7);
    if (kycStatus == QLatin1String("PENDING"))
        return tone(0xFF1976D2, 0xFFE3F2FD, 0xFF90CAF9);
    return tone(0xFFF57C00, 0xFFFFF3E0, 0xFFFFCC80);
}

AppColor::Tone AppColor::deliveryTone(const QString &urgency)
{
    if (urgency == QLatin1String("expired"))
        return tone(0xFF616161, 0xFFF5F5F5, 0xFFE0E0E0);
    if (urgency == QLatin1String("soon"))
        return tone(0xFFD32F2F, 0xFFFFEBEE, 0xFFEF9A9A);
    if (urgency == QLatin1String("under48"))
        return tone(0xFFEF6C00, 0xFFFFF3E0, 0xFFFFCC80);
    return tone(0xFF0D9488, 0xFFF0FDFA, 0xFF99F6E4);
}

// An empty result lets the caller tell an unlisted type from a listed one and turn to
// unlistedEventTone() and actorColor() instead.
std::optional<AppColor::Tone> AppColor::timelineTone(const QString &eventType)
{
    for (const EventLook &look : eventLooks) {
        for (const char *type : look.types) {
            if (eventType == QLatin1String(type))
                return tone(look.ink, look.tint, look.border);
        }
    }
    return std::nullopt;
}

// The ink here equals actorColor()'s fallback, so an event by an unknown actor looks the same
// whichever of the two supplies it.
AppColor::Tone AppColor::unlistedEventTone() { return tone(0xFF616161, 0xFFFAFAFA, 0xFFEEEEEE); }

QColor AppColor::actorColor(const QString &actorType)
{
    return pick(actorType.toUpper(),
                {{"BUYER", 0xFF2563EB}, {"SELLER", 0xFF059669}, {"AI", 0xFF7C3AED}, {"ADMIN", 0xFFD97706}}, 0xFF616161);
}

QColor AppColor::countdownPill(bool expired, const QString &part)
{
    if (expired)
        return pick(part,
                    {{"background", 0xFFFFEBEE}, {"border", 0xFFEF9A9A}, {"icon", 0xFFD32F2F}, {"label", 0xFFB71C1C}},
                    0xFFC62828);
    // "label" has no row of its own while time is left, so it takes the same orange as the time;
    // once expired, the two differ.
    return pick(part, {{"background", 0xFFFFF8E1}, {"border", 0xFFFFD54F}, {"icon", 0xFFFF8F00}}, 0xFFFF6F00);
}

QColor AppColor::reasoningColor(const QString &part)
{
    return pick(part, {{"background", 0xFFF5F3FF}, {"border", 0xFFDDD6FE}, {"icon", 0xFF7C3AED}, {"title", 0xFF6D28D9}},
                0xFF4C1D95);
}

// Codes are matched exactly, so "usd" gets the last gradient, like any other currency. The USD
// pair repeats the values of brandStart and brandEnd, and a change to those does not carry over.
std::pair<QColor, QColor> AppColor::walletGradient(const QString &currency)
{
    if (currency == QLatin1String("USD"))
        return {QColor::fromRgba(0xFF35A79C), QColor::fromRgba(0xFF2F65F6)};
    if (currency == QLatin1String("NGN"))
        return {QColor::fromRgba(0xFF11998E), QColor::fromRgba(0xFF38EF7D)};
    if (currency == QLatin1String("EUR"))
        return {QColor::fromRgba(0xFF1F4068), QColor::fromRgba(0xFF162447)};
    return {QColor::fromRgba(0xFF8E2DE2), QColor::fromRgba(0xFF4A00E0)};
}

namespace {
// The quotes' and the campaigns' badges share their hues.
constexpr QRgb badgeRed = 0xFFEF777B;
constexpr QRgb badgeGreen = 0xFF69C87D;
constexpr QRgb badgeBlue = 0xFF2F65F6;
constexpr QRgb badgeAmber = 0xFFFBBC52;
constexpr QRgb badgeGrey = 0xFF727986;
} // namespace

// Matched in exact case, unlike getStatusTextColor(): "pending" comes out grey here.
QColor AppColor::quoteStatusColor(const QString &status)
{
    return pick(status,
                {{"REJECTED", badgeRed},
                 {"ACCEPTED", badgeGreen},
                 {"REPLIED", badgeBlue},
                 {"PRICE_QUOTED", badgeBlue},
                 {"PENDING", badgeAmber}},
                badgeGrey);
}

QColor AppColor::campaignStatusColor(const QString &status)
{
    return pick(status, {{"COMPLETED", badgeBlue}, {"PAUSED", badgeAmber}, {"ACTIVE", badgeGreen}}, badgeGrey);
}

QColor AppColor::readableOn(const QColor &fill)
{
    const qreal luminance = relativeLuminance(fill);
    // Compares the contrast with black, whose luminance is 0, to that with white, whose luminance
    // is 1. For 0xFF35A79C the luminance is about 0.308, giving 7.2 against 2.9, so black wins.
    // The switch lies near 0.179, and a tie goes to white.
    return (luminance + 0.05) / 0.05 > 1.05 / (luminance + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

// Slides count from 0, so slides 0 and 2 are mint and slide 1 is blue.
QColor AppColor::onboardingBackdrop(int slide) { return QColor::fromRgba(slide % 2 == 0 ? 0xFFE5F5F3 : 0xFFEBF0FE); }

qreal AppColor::contrast(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant. Black and white give
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AppColor::alpha(const QColor &color, qreal opacity)
{
    QColor c = color;
    // Scales the existing alpha rather than replacing it: 0.4 at opacity 0.5 becomes 0.2. The
    // clamp keeps an opacity above 1 or below 0 within the range setAlphaF accepts.
    c.setAlphaF(std::clamp(c.alphaF() * opacity, 0.0, 1.0));
    return c;
}
