#include "ui/IconMapper.h"

#include <algorithm>

namespace {

struct Icon
{
    const char *name;
    char16_t codepoint; // in the "Material Icons" font
};

constexpr Icon fallback{"category", 0xe574};

constexpr Icon categoryIcons[] = {
    {"computer", 0xe30a},
    {"checkroom", 0xf19e},
    {"work", 0xe8f9},
    {"chair", 0xefed},
    {"spa", 0xeb4c},
    {"devices", 0xe1b1},
    {"electrical_services", 0xf102},
    {"design_services", 0xf10a},
    {"business_center", 0xeb3f},
    {"house", 0xea44},
    {"yard", 0xf089},
    {"health_and_safety", 0xe1d5},
    {"local_pharmacy", 0xe550},
    {"dry_cleaning", 0xea58},
    {"restaurant", 0xe56c},
    {"fastfood", 0xe57a},
    {"directions_car", 0xe531},
};

const Icon &iconOf(const QString &name)
{
    const auto *end = std::end(categoryIcons);
    const auto *found = std::find_if(std::begin(categoryIcons), end,
                                     [&](const Icon &icon) { return name == QLatin1String(icon.name); });
    return found == end ? fallback : *found;
}

} // namespace

QString IconMapper::getIcon(const QString &name)
{
    return QString::fromLatin1(iconOf(name).name);
}

QString IconMapper::glyph(const QString &name)
{
    return QString(QChar(iconOf(name).codepoint));
}
