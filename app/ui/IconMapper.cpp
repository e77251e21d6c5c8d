/*
 * Resolves icon names to characters of an icon font through two constant tables, one searched from
 * front to back and one by binary search. The category lookup always gives a row: a name it
 * doesn't know gets the fallback entry, which getIcon and glyph pass on as it is. symbol tries the
 * interface table first, then the category lookup, and tells a real hit from the fallback so that
 * an unknown name yields an empty string. No state is kept between calls, so they may come in any
 * order.
 */
#include "ui/IconMapper.h"

#include <algorithm>

namespace {

struct Icon
{
    // Plain ASCII, since the lookups compare and convert it as Latin-1.
    const char *name;
    // A single UTF-16 unit, so a row can hold a codepoint up to 0xffff; a higher one would need a
    // surrogate pair, while glyph and symbol build their text from one QChar.
    char16_t codepoint; // in the "Material Icons" font
};

// Stands outside categoryIcons so that its address marks a miss, which symbol tests for. The name
// "category" is in neither table and reaches this entry as a miss too.
constexpr Icon fallback{"category", 0xe574};

// Rows may stand in any order here, unlike those of interfaceIcons, because iconOf looks at them
// one by one.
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

// The interface's own icons (buttons, fields, rows, states), sorted by name.
// Names are the font's own; a name missing here draws nothing, never a box.
constexpr Icon interfaceIcons[] = {
    {"account_balance_wallet", 0xe850},
    {"account_circle", 0xe853},
    {"add", 0xe145},
    {"add_box", 0xe146},
    {"add_business", 0xe729},
    {"add_shopping_cart", 0xe854},
    {"admin_panel_settings", 0xef3d},
    {"alternate_email", 0xe0e6},
    {"arrow_back", 0xe5c4},
    {"arrow_back_ios", 0xe5e0},
    {"arrow_downward", 0xe5db},
    {"arrow_drop_down", 0xe5c5},
    {"arrow_forward", 0xe5c8},
    {"arrow_forward_ios", 0xe5e1},
    {"arrow_upward", 0xe5d8},
    {"attach_file", 0xe226},
    {"attach_money", 0xe227},
    {"auto_awesome", 0xe65f},
    {"badge", 0xea67},
    {"bar_chart", 0xe26b},
    {"broken_image", 0xe3ad},
    {"business", 0xe0af},
    {"calendar_today", 0xe935},
    {"camera_front", 0xe3b1},
    {"camera_rear", 0xe3b2},
    {"campaign", 0xef49},
    {"cancel", 0xe5c9},
    {"chat", 0xe0b7},
    {"chat_bubble_outline", 0xe0cb},
    {"check", 0xe5ca},
    {"check_circle", 0xe86c},
    {"chevron_left", 0xe5cb},
    {"chevron_right", 0xe5cc},
    {"close", 0xe5cd},
    {"cloud_off", 0xe2c1},
    {"content_copy", 0xe14d},
    {"dark_mode", 0xe51c},
    {"dashboard", 0xe871},
    {"delete", 0xe872},
    {"delete_forever", 0xe92b},
    {"delete_outline", 0xe92e},
    {"description", 0xe873},
    {"done", 0xe876},
    {"download", 0xf090},
    {"edit", 0xe3c9},
    {"email", 0xe0be},
    {"error_outline", 0xe001},
    {"event", 0xe878},
    {"event_busy", 0xe615},
    {"expand_less", 0xe5ce},
    {"expand_more", 0xe5cf},
    {"favorite", 0xe87d},
    {"favorite_border", 0xe87e},
    {"fingerprint", 0xe90d},
    {"flag", 0xe153},
    {"flash_off", 0xe3e6},
    {"flash_on", 0xe3e7},
    {"gavel", 0xe90e},
    {"gpp_good", 0xf013},
    {"gpp_maybe", 0xf014},
    {"grid_view", 0xe9b0},
    {"help_outline", 0xe8fd},
    {"history", 0xe889},
    {"home", 0xe88a},
    {"hourglass_empty", 0xe88b},
    {"image", 0xe3f4},
    {"image_not_supported", 0xf116},
    {"inbox", 0xe156},
    {"info", 0xe88e},
    {"info_outline", 0xe88f},
    {"inventory", 0xe179},
    {"inventory_2", 0xe1a1},
    {"key", 0xe73c},
    {"language", 0xe894},
    {"light_mode", 0xe518},
    {"local_offer", 0xe54e},
    {"local_shipping", 0xe558},
    {"location_on", 0xe0c8},
    {"lock", 0xe897},
    {"lock_clock", 0xef57},
    {"lock_outline", 0xe899},
    {"lock_reset", 0xeade},
    {"login", 0xea77},
    {"logout", 0xe9ba},
    {"mail", 0xe158},
    {"mail_outline", 0xe0e1},
    {"map", 0xe55b},
    {"mark_email_read", 0xf18c},
    {"mark_email_unread", 0xf18a},
    {"menu", 0xe5d2},
    {"menu_book", 0xea19},
    {"monetization_on", 0xe263},
    {"more_time", 0xea5d},
    {"my_location", 0xe55c},
    {"new_releases", 0xe031},
    {"notifications", 0xe7f4},
    {"open_in_new", 0xe89e},
    {"pan_tool", 0xe925},
    {"password", 0xf042},
    {"payment", 0xe8a1},
    {"payments", 0xef63},
    {"people", 0xe7fb},
    {"people_outline", 0xe7fc},
    {"person", 0xe7fd},
    {"person_add", 0xe7fe},
    {"person_outline", 0xe7ff},
    {"phone", 0xe0cd},
    {"photo_camera", 0xe412},
    {"photo_library", 0xe413},
    {"picture_as_pdf", 0xe415},
    {"place", 0xe55f},
    {"point_of_sale", 0xf17e},
    {"policy", 0xea17},
    {"print", 0xe8ad},
    {"privacy_tip", 0xf0dc},
    {"public", 0xe80b},
    {"radio_button_checked", 0xe837},
    {"radio_button_unchecked", 0xe836},
    {"rate_review", 0xe560},
    {"receipt_long", 0xef6e},
    {"redeem", 0xe8b1},
    {"refresh", 0xe5d5},
    {"remove", 0xe15b},
    {"request_quote", 0xf1b6},
    {"save", 0xe161},
    {"schedule", 0xe8b5},
    {"search", 0xe8b6},
    {"search_off", 0xea76},
    {"security", 0xe32a},
    {"send", 0xe163},
    {"settings", 0xe8b8},
    {"share", 0xe80d},
    {"shield", 0xe9e0},
    {"shopping_bag", 0xf1cc},
    {"shopping_cart", 0xe8cc},
    {"short_text", 0xe261},
    {"smart_toy", 0xf06c},
    {"smartphone", 0xe32c},
    {"sort", 0xe164},
    {"star", 0xe838},
    {"star_border", 0xe83a},
    {"store", 0xe8d1},
    {"storefront", 0xea12},
    {"sync", 0xe627},
    {"system_update", 0xe62a},
    {"task_alt", 0xe2e6},
    {"thumb_up", 0xe8dc},
    {"timer", 0xe425},
    {"timer_off", 0xe426},
    {"touch_app", 0xe913},
    {"update", 0xe923},
    {"upload_file", 0xe9fc},
    {"verified", 0xef76},
    {"verified_user", 0xe8e8},
    {"videocam", 0xe04b},
    {"view_list", 0xe8ef},
    {"visibility", 0xe8f4},
    {"visibility_off", 0xe8f5},
    {"warning", 0xe002},
    {"wifi_off", 0xe648},
    {"zoom_in", 0xe8ff},
    {"zoom_out", 0xe900},
};

// Gives a reference into static data, so it stays valid and its address can be compared by the
// caller. An empty name matches no row and ends at the fallback.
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

// Knows the category rows alone: glyph("save") gives the fallback's 0xe574, while symbol("save")
// gives 0xe161.
QString IconMapper::glyph(const QString &name)
{
    return QString(QChar(iconOf(name).codepoint));
}

QString IconMapper::symbol(const QString &name)
{
    const auto *end = std::end(interfaceIcons);
    // The binary search works only while interfaceIcons is sorted the way this comparison orders
    // names, by character code: an underscore comes before the lowercase letters, so smart_toy
    // stands before smartphone. A row out of place can make names impossible to find.
    const auto *found = std::lower_bound(std::begin(interfaceIcons), end, name, [](const Icon &icon, const QString &n) {
        return QLatin1String(icon.name) < n;
    });
    // lower_bound gives the first row not less than the name, which need not be a match:
    // "search_of" lands on search_off. For a name after the last row, such as "zzz", it gives the
    // end, which must not be read, so that test comes first.
    if (found != end && name == QLatin1String(found->name))
        return QString(QChar(found->codepoint));
    // Category names draw their own icon too.
    const Icon &category = iconOf(name);
    // Comparing addresses tells a miss from a hit; the name test then lets through "category"
    // itself, which is a valid request for the fallback's glyph.
    if (&category == &fallback && name != QLatin1String(fallback.name))
        return {};
    return QString(QChar(category.codepoint));
}

// Lists the interface names in table order; the category names and "category" are left out,
// although symbol draws them as well.
QStringList IconMapper::symbolNames()
{
    QStringList names;
    for (const Icon &icon : interfaceIcons)
        names << QString::fromLatin1(icon.name);
    return names;
}
