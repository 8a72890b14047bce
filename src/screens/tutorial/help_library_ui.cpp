/*
 * Lays out a grid of help topics and routes each press to the feature's own help window or to the
 * shared help sheet. For every id from page_ids, open asks caption and icon_of for the tile's face
 * and binds open_page to the press. The way back is a single action on the host's modals: open
 * points it at the settings, and open_page points it at open again. Each sets it only after its
 * window has been opened.
 */
#include "screens/tutorial/help_library_ui.h"

#include "adventure/cinder_mine_trial.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "mantles/memory_tree.h"
#include "tutorial/help_pages.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>

namespace help_library_ui {

namespace {

struct LibraryName {
    std::string_view id, caption;
};
// These captions win over the page's own title in the grid; an id without a row keeps the title.
constexpr LibraryName LIST_NAME[] = {
    {"spirits", "ACTIVE SPIRITS"},      {"spirit_catalogue", "SPIRIT CATALOGUE"},
    {"spirit_detail", "SPIRIT"},        {"spirit_development", "DEVELOPMENT"},
    {"spirit_sync", "LEVEL SYNC"},      {"growth_enhance", "ENHANCE"},
    {"growth_points", "GROWTH POINTS"},
};
struct LibraryIcon {
    std::string_view id, path;
};
// Preferred icons, tried before those of the page's own rows. A row whose picture cannot be found
// is passed over, not shown as a gap.
constexpr LibraryIcon TILE_ICON_OF[] = {
    {"beasts", "assets/presentation/icons/beast_ui/paw.png"},
    {"spirit_catalogue", "assets/presentation/icons/spirit_ui/spirit_partner.png"},
    {"spirit_development", "assets/presentation/icons/spirit_ui/spirit_kept.png"},
    {"spirit_sync", "assets/presentation/icons/spirit_ui/spirit_sync.png"},
    {"growth_enhance", "assets/presentation/growth_stats_v01/stat_attack_v02.png"},
    {"growth_points", "assets/presentation/growth_stats_v01/stat_vitality_v01.png"},
    {"wyrmblood", "assets/presentation/icons/boss_bell.png"},
    {"morvane_lore", "assets/presentation/icons/morvane_lore/lore_might.png"},
};
constexpr int CAPTION_OUTLINE = 4;

// Asks for the picture itself, so a path counts only if it yields one; an empty path is turned
// down before the lookup.
bool library_has_art(ScreenHost &host, const std::string &path) {
    return !path.empty() && static_cast<bool>(widgets::hud_picture(host.kit(), path));
}

// The pages whose feature shows its own help, by the window that shows it.
struct FeatureHelp {
    std::string_view id, window;
};
constexpr FeatureHelp FEATURE_HELP[] = {
    {"ember_cradle", "ember_cradle_help"},
    {"drill_ledger", "drill_ledger_help"},
    {"heros_legacy", "heros_legacy_help"},
    {"class_summons", "class_summons_help"},
};

// The feature's own help for the ids that have one; false for the rest.
bool library_feature_help(ScreenHost &host, std::string_view id) {
    constexpr std::string_view DUNGEON = "dungeon_";
    if (id.starts_with(DUNGEON)) {
        // The rest of the id names the dungeon: "dungeon_vigil_grove" opens the help with the
        // record "vigil_grove".
        screen_registry::open(host, "dungeon_help", {.record = std::string(id.substr(DUNGEON.size()))});
        return true;
    }
    for (const FeatureHelp &help : FEATURE_HELP)
        if (help.id == id) {
            screen_registry::open(host, help.window);
            return true;
        }
    return false;
}

} // namespace

std::vector<std::string> page_ids(const ScreenHost &host) {
    std::vector<std::string> ids;
    for (const help_pages::Page &page : help_sheet::pages(host).pages)
        ids.push_back(page.id);
    return ids;
}

// Each source overwrites the one before: the id, then the page title, then the list name.
// Translation comes before the title is cleaned, so the cut is made on the text that will be
// shown.
std::string caption(const ScreenHost &host, std::string_view id) {
    std::string text(id);
    if (const help_pages::Page *page = help_sheet::pages(host).find(id))
        text = page->title;
    for (const LibraryName &row : LIST_NAME)
        if (row.id == id)
            text = std::string(row.caption);
    return help_sheet::clean_title(ui_kit::tr_text(host, text));
}

// Walks from the most specific picture to the most general and returns the first that exists. An
// empty result is valid, and open then draws a glyph in place of the icon tile.
std::string icon_of(ScreenHost &host, std::string_view id) {
    for (const LibraryIcon &row : TILE_ICON_OF)
        if (row.id == id && library_has_art(host, std::string(row.path)))
            return std::string(row.path);
    if (const help_pages::Page *page = help_sheet::pages(host).find(id)) {
        const Dict icon_args{{"el", "fire"}};
        for (const help_pages::Row &row : page->rows)
            if (std::string path = help_sheet::fill_icon(row.icon, icon_args); library_has_art(host, path))
                return path;
    }
    return library_has_art(host, ICON) ? std::string(ICON) : "";
}

Dict args_for(const ScreenHost &host, std::string_view id) {
    // The seconds come from the trial's own limit, rounded to a whole number, so the help text
    // follows a change of the rule.
    if (id == "cinder_mine")
        return Dict{{"seconds", int64_t(std::lround(CinderMineTrial::TIME_LIMIT))}};
    // Without a running game this page falls through to the general arguments below.
    if (id == "memory_tree" && host.session().game()) {
        const memory_tree::Tree &tree = memory_tree::doc(host.session().db());
        return Dict{{"ads", tree.ad_daily}, {"minutes", tree.ad_minutes}};
    }
    return help_sheet::topic_args(host, id);
}

// Works in two passes: the first only looks for a hyphenated word that is too wide, the second
// inserts the breaks. Without a font or a hyphen there is nothing to measure, and the text comes
// back as it was.
std::string hyphen_breaks(const Label &near, std::string_view text, float room, int size) {
    FontRef font = ui_kit::face(near);
    if (!font)
        font = near.theme_font();
    if (!font || text.find('-') == std::string_view::npos)
        return std::string(text);
    bool wide = false;
    size_t start = 0;
    while (start <= text.size() && !wide) {
        // The min turns "no more spaces" into the end of the text, so the last word is measured
        // too. For "ONE-TWO AB", 10 bytes long, the gaps are 7 and 10, and start then becomes 11,
        // which ends the loop.
        const size_t gap = std::min(text.find(' ', start), text.size());
        const std::string word = upper_case(text.substr(start, gap - start), near.language());
        wide = word.find('-') != std::string::npos && font->string_width(word, size) > room;
        start = gap + 1;
    }
    if (!wide)
        return std::string(text);
    // One word that is too wide breaks the text at every hyphen, even in words that would have
    // fitted. Going byte by byte is fine in UTF-8, where a hyphen's byte never occurs inside a
    // longer character.
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '-')
            out.push_back('\n');
    }
    return out;
}

VBoxContainer *open(ScreenHost &host) {
    VBoxContainer *box = window_kit::window(host, "HELP", NAME);
    if (!box)
        return nullptr;
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    ScreenHost *h = &host;
    // Set after the window is up, so that backing out of the library leads to the settings.
    host.modals().set_modal_back([h] { h->routes()._show_settings(); });
    auto *grid = box->make_child<GridContainer>("HelpGrid");
    grid->set_columns(COLUMNS);
    grid->add_theme_constant_override("h_separation", int(GRID_GAP));
    grid->add_theme_constant_override("v_separation", int(GRID_GAP));
    grid->set_h_size_flags(EXPAND_FILL);
    for (const std::string &id : page_ids(host)) {
        const std::string shown = caption(host, id);
        auto tile = widgets::button(host.kit(), "", [h, id] { open_page(*h, id); });
        tile->set_name("HelpPage_" + id);
        tile->set_custom_minimum_size({0, TILE_H});
        tile->set_h_size_flags(EXPAND_FILL);
        tile->accessible_name = shown;
        auto *stack = tile->make_child<VBoxContainer>("HelpPageStack");
        stack->set_anchors_preset(LayoutPreset::FullRect);
        stack->set_alignment(BoxAlign::Center);
        // The stack fills the tile, so it and the children on it ignore the pointer and leave the
        // press to the button.
        stack->set_mouse_filter(MouseFilter::Ignore);
        const std::string icon = icon_of(host, id);
        std::unique_ptr<Control> art = icon.empty() ? widgets::hud_glyph(host.kit(), ICON, TILE_ICON)
                                                    : window_kit::icon_tile(host, window_kit::Icon(icon),
                                                                            window_kit::TILE_RIM, TILE_ICON);
        art->set_name("HelpPageIcon");
        art->set_h_size_flags(SizeFlags{Place::Center});
        art->set_mouse_filter(MouseFilter::Ignore);
        stack->add_child(std::move(art));
        auto name = ui_kit::label(host, shown, ui_kit::FONT_SMALL, ui_kit::GOLD, CAPTION_OUTLINE);
        name->set_name("HelpPageName");
        name->set_auto_translate(AutoTranslate::Off);
        name->set_horizontal_alignment(TextAlign::Center);
        name->set_autowrap(TextWrap::Word);
        name->set_max_lines(2);
        name->set_overrun(TextOverrun::Ellipsis);
        name->set_h_size_flags(EXPAND_FILL);
        name->set_mouse_filter(MouseFilter::Ignore);
        Label *label = stack->add(std::move(name));
        ui_kit::keep_words(*label);
        // The width is known only after layout, so the breaks are worked out on each resize. They
        // start from `shown`, not from the label's current text; otherwise breaks would pile up,
        // and a wider tile could not get its unbroken caption back.
        label->resized.connect([label, shown] {
            const float width = label->size().x;
            if (width < 12)
                return;
            // The room leaves out one unit and the outline on both sides: a width of 150 gives 150
            // - 1 - 8 = 141.
            const std::string next =
                hyphen_breaks(*label, shown, width - 1 - 2 * CAPTION_OUTLINE, ui_kit::FONT_SMALL);
            // Setting the text can resize the label and bring us back here; skipping an equal text
            // ends that round.
            if (next != label->text())
                label->set_text(next);
        });
        grid->add_child(std::move(tile));
    }
    return box;
}

void open_page(ScreenHost &host, std::string_view id) {
    ScreenHost *h = &host;
    if (!library_feature_help(host, id))
        help_sheet::open(host, id, args_for(host, id));
    // Whatever the feature's own help set, closing the topic comes back here.
    host.modals().set_modal_back([h] {
        // The topic has to be closed before the library opens, or the close would hit the new
        // window.
        h->modals()._close_modal();
        open(*h);
    });
}

} // namespace help_library_ui
