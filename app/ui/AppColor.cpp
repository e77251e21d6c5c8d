#include "ui/AppColor.h"

#include "ui/Theme.h"

#include <QQmlEngine>

#include <algorithm>

namespace {

struct ThemeColor
{
    QRgb dark;
    QRgb light;

    QColor current() const { return QColor::fromRgba(Theme::instance().isDark() ? dark : light); }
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

QColor AppColor::background() { return ThemeColor{0xFF060812, 0xFFF5F6FC}.current(); }
QColor AppColor::label() { return ThemeColor{0xFFE8EAF0, 0xFF384050}.current(); }
QColor AppColor::sublabel() { return ThemeColor{0xFF9BA3AF, 0xFF727986}.current(); }
QColor AppColor::hint() { return ThemeColor{0xFF6B7280, 0xFF9E9E9E}.current(); }
QColor AppColor::surface() { return ThemeColor{0xFF1A1D2E, 0xFFFFFFFF}.current(); }
QColor AppColor::inputBackground() { return ThemeColor{0xFF12151F, 0xFFF5F5F5}.current(); }

QColor AppColor::getStatusTextColor(const QString &status)
{
    return QColor::fromRgba(statusColor(status).text);
}

QColor AppColor::getStatusBgColor(const QString &status)
{
    return QColor::fromRgba(statusColor(status).background);
}
