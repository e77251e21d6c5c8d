#include "ui/AppColor.h"

#include "ui/Theme.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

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
constexpr StatusColor otherStatus{"", 0xFF424242, 0xFFEEEEEE};

const StatusColor &statusColor(const QString &status)
{
    const QString upper = status.toUpper();
    const auto *end = std::end(statusColors);
    const auto *found = std::find_if(std::begin(statusColors), end, [&](const StatusColor &c) {
        return upper == QLatin1String(c.status);
    });
    return found == end ? otherStatus : *found;
}

QColor current(const char *name)
{
    return AppColor::token(name, Theme::instance().isDark());
}

qreal relativeLuminance(const QColor &color)
{
    auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

AppColor::AppColor(QObject *parent)
    : QObject(parent)
{
    connect(&Theme::instance(), &Theme::changed, this, &AppColor::themeChanged);
}

AppColor &AppColor::instance()
{
    static AppColor *colors = new AppColor(&Theme::instance());
    return *colors;
}

AppColor *AppColor::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

const AppColor::Token *AppColor::tokens(int *count)
{
    *count = int(std::size(palette));
    return palette;
}

QColor AppColor::token(const char *name, bool dark)
{
    for (const Token &t : palette) {
        if (std::strcmp(t.name, name) == 0)
            return QColor::fromRgba(dark ? t.dark : t.light);
    }
    return {};
}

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

QColor AppColor::getStatusBgColor(const QString &status)
{
    return QColor::fromRgba(statusColor(status).background);
}

qreal AppColor::contrast(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AppColor::alpha(const QColor &color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(std::clamp(c.alphaF() * opacity, 0.0, 1.0));
    return c;
}
