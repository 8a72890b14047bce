/*
 * Turns a help page from the content into a modal window: `open` finds the page by id, puts a
 * picture lead with the page's goal on top and adds one numbered card per row. Goal and card texts
 * go through `say`, which translates, fills `{key}` places and formats long numbers, while picture
 * paths go through the stricter `fill_icon`. The values for the places come from the caller or,
 * for a `button` made without them, from `topic_args` at the moment of the press. A missing page
 * still gives a window, titled "?".
 */
#include "ui/help_sheet.h"

#include "base/files.h"
#include "base/log.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/growth_points.h"
#include "mantles/class_summons.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_stats.h"
#include "trials/dungeons.h"
#include "tutorial/help_pages.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace help_sheet {

namespace {

// Metadata key set on the buttons that `button` makes, whatever their name, so that a later call
// can tell that the header already has one.
constexpr std::string_view HELP_MARK = "help_sheet_button";
constexpr std::string_view TITLE_TAIL = " · ?";
constexpr std::string_view SYSTEM_BACKDROPS = "assets/presentation/system_backdrops/";
constexpr std::string_view DEPTH_FAR = "assets/presentation/world/depth_v1/dungeon_";
// Goal strips narrower than the first value are not fitted yet; the lead picture ignores size
// changes smaller than the second.
constexpr float GOAL_STRIP_FIT_MIN = 80, LEAD_STEP_MIN = 8;

struct SceneRow {
    std::string_view path; // under the system backdrops unless it starts with "assets/"
    std::string_view ids;  // blank-separated
};
// Searched from the top, and the first row listing the id wins, so an id belongs in one row only.
constexpr SceneRow SCENES[] = {
    {"runes.png", "runes"},
    {"engraving.png", "engraving"},
    {"soul_forge.png", "soul_forge"},
    {"assets/presentation/world/beast_lair_v1.png", "beasts"},
    {"spirits.png", "spirits spirit_catalogue spirit_detail spirit_development spirit_sync"},
    {"mantle.png", "class_summons seal_mantles"},
    {"firmament.png", "firmament ember_cradle"},
    {"drill_ledger.png", "drill_ledger"},
    {"character_status.png", "growth_enhance growth_points"},
    {"heros_legacy.png", "heros_legacy"},
    {"memory_tree.png", "memory_tree"},
    {"assets/presentation/sealed_shrine/backdrop.png", "sealed_shrine"},
    {"relics.png", "relics"},
    {"mastery.png", "skill_mastery"},
    {"assets/presentation/menu_backdrops/skill_rune_sanctum.png", "skill_mods"},
    {"skill_stones.png", "skill_stones"},
    {"vigil_font.png", "vigil_font"},
    {"wyrmblood.png", "wyrmblood wyrmblood_awakening"},
    {"companions.png", "companion_support companions"},
};

// Compares whole words, so "spirit_detail" is found in the spirits row but "spirit" is not. For
// the last word `gap` is npos, which makes `substr` take the rest and then ends the loop.
bool help_lists_id(std::string_view ids, std::string_view id) {
    while (!ids.empty()) {
        const size_t gap = ids.find(' ');
        if (ids.substr(0, gap) == id)
            return true;
        if (gap == std::string_view::npos)
            break;
        ids.remove_prefix(gap + 1);
    }
    return false;
}

// Knows ASCII letters only. The bytes of other scripts do not count as letters, so a number
// written directly against such text is still formatted by `group_digit_runs`.
bool help_latin(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool help_digit(char c) {
    return c >= '0' && c <= '9';
}
// Guards the part of a dungeon id that goes into a file path: with no slash, dot or capital
// allowed, the id can only name a file in the intended folder.
bool help_plain_id(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return help_digit(c) || (c >= 'a' && c <= 'z') || c == '_';
    });
}

// Replaces every `{key}` of `args` in `text`; `value` writes one argument.
template <typename Write> std::string help_fill(std::string_view text, const Dict &args, Write value) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Without a complete pair of braces the rest is copied unchanged. With n = 5, "Gain {n} of
        // {x" becomes "Gain 5 of {x".
        const size_t open = text.find('{', i);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        // An unknown key, or a value the writer refuses, keeps its place with the braces. A writer
        // that returns false must therefore not have appended anything.
        const Value *v = args.if_contains(text.substr(open + 1, close - open - 1));
        if (!v || !value(*v, out))
            out.append(text.substr(open, close - open + 1));
        // Scanning resumes behind the brace in the source text, so braces inside an inserted value
        // are not filled again.
        i = close + 1;
    }
    return out;
}

// Short texts without a space, and short headings, keep to one line.
void help_wrap(Label &label, const std::string &text, bool heading) {
    // Counts bytes, not characters: twelve ASCII letters fit, but only four characters of three
    // UTF-8 bytes each.
    const bool short_text = text.size() <= 12;
    const bool one_line = short_text && (heading || text.find(' ') == std::string::npos);
    label.set_autowrap(one_line ? TextWrap::None : TextWrap::Word);
}

std::unique_ptr<Label> help_text_label(const Node &near, const std::string &text, int size, Color color,
                                       bool heading) {
    auto label = ui_kit::label(near, text, size, color);
    // The text arrives already translated and filled, so the label must not look it up a second
    // time.
    label->set_auto_translate(AutoTranslate::Off);
    help_wrap(*label, text, heading);
    return label;
}

// The backdrop lead: the picture covering at least `SCENE_MIN_H`, the goal on a dark strip along its
// bottom, fitted into two lines whenever the strip's width changes.
void help_scene_lead(ScreenHost &host, VBoxContainer &box, TextureRef picture, const std::string &goal) {
    auto *lead = box.make_child<Control>("HelpLead");
    lead->set_custom_minimum_size({0, SCENE_MIN_H});
    lead->set_h_size_flags(EXPAND_FILL);
    lead->set_v_size_flags(EXPAND_FILL);
    // The covering picture keeps its aspect and so can be larger than the lead; clipping cuts off
    // what hangs over.
    lead->set_clip_contents(true);
    lead->set_mouse_filter(MouseFilter::Ignore);
    auto *art = lead->make_child<TextureRect>("HelpLeadSceneArt");
    art->set_texture(std::move(picture));
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCovered);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art->set_anchors_preset(LayoutPreset::FullRect);
    art->set_mouse_filter(MouseFilter::Ignore);
    if (goal.empty())
        return;
    auto *strip = lead->make_child<PanelContainer>("HelpGoalStrip");
    strip->add_theme_stylebox_override(
        "panel", window_kit::_cell_style(Color::bytes(0x0c, 0x09, 0x07, 0xc8), Color::bytes(0, 0, 0, 0), 0));
    strip->set_anchors_preset(LayoutPreset::BottomWide);
    strip->set_mouse_filter(MouseFilter::Ignore);
    auto label = ui_kit::label(host, goal, ui_kit::FONT_HEADER, ui_kit::GOLD);
    label->set_name("HelpGoal");
    label->set_auto_translate(AutoTranslate::Off);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::Word);
    label->set_max_lines(2);
    Label *shown = strip->add(std::move(label));
    // Shared so that the handler remembers the last fitted width between calls. The start value of
    // -1 matches no real width, so the first usable resize always fits the text.
    auto fitted = std::make_shared<float>(-1.0f);
    strip->resized.connect([strip, shown, goal, fitted] {
        const float width = strip->size().x;
        // A new font size can change the strip's height and raise the signal again; with the width
        // unchanged that second call stops here.
        if (width < GOAL_STRIP_FIT_MIN || width == *fitted)
            return;
        *fitted = width;
        ui_kit::fit_lines(*shown, goal, width - 16, 2, ui_kit::FONT_HEADER, ui_kit::FONT_SMALL);
    });
}

// The icon lead: the first card's picture over the goal; the picture grows into the room left.
void help_icon_lead(ScreenHost &host, VBoxContainer &box, TextureRef picture, const std::string &goal) {
    if (!picture && goal.empty())
        return;
    auto *lead = box.make_child<VBoxContainer>("HelpLead");
    lead->set_h_size_flags(EXPAND_FILL);
    lead->set_v_size_flags(EXPAND_FILL);
    lead->set_alignment(BoxAlign::Center);
    lead->set_mouse_filter(MouseFilter::Ignore);
    if (picture) {
        auto *art = lead->make_child<TextureRect>("HelpLeadArt");
        art->set_texture(std::move(picture));
        art->set_ignore_texture_size(true);
        art->set_stretch_mode(StretchMode::KeepAspectCentered);
        art->set_custom_minimum_size({LEAD_ART, LEAD_ART});
        art->set_h_size_flags(SizeFlags{Place::Center});
        art->set_mouse_filter(MouseFilter::Ignore);
        lead->resized.connect([lead, art] {
            // The room for the picture is its present side plus the lead's unused height. With a
            // side of 100 and 55 unused, 90 % of 155 rounds down to 139, within the two limits.
            // After that step 16 are unused, the sum is still 155 and the result is again 139, so
            // the resizing settles.
            const float side = art->custom_minimum_size().y;
            const float free = std::max(0.0f, lead->size().y - lead->combined_minimum_size().y);
            const float want = std::clamp(std::floor(0.9f * (free + side)), LEAD_ART, LEAD_ART_MAX);
            // Small differences are dropped so that minor layout changes do not start another
            // round of resizing.
            if (std::fabs(want - side) >= LEAD_STEP_MIN)
                art->set_custom_minimum_size({want, want});
        });
    }
    if (!goal.empty()) {
        auto label = help_text_label(host, goal, ui_kit::FONT_HEADER, ui_kit::GOLD, false);
        label->set_name("HelpGoal");
        label->set_horizontal_alignment(TextAlign::Center);
        // Reserves two lines at 1.25 times the font size even for a one-line goal.
        label->set_custom_minimum_size({0, 2.0f * ui_kit::FONT_HEADER * 1.25f});
        lead->add_child(std::move(label));
    }
}

} // namespace

// Without a content database the shared empty set is returned, so the reference is valid in both
// cases and a lookup simply finds no page.
const help_pages::Pages &pages(const ScreenHost &host) {
    static const help_pages::Pages none;
    return host.session().db() ? help_pages::pages(*host.session().db()) : none;
}

// Looks in the table first, then tries the dungeon pattern: "runes" gives the system backdrop
// "runes.png", and "dungeon_ember" gives the far picture "dungeon_ember_far.png". Whether the file
// exists is not checked; `open` falls back to the icon lead when the picture does not load.
std::string scene_of(std::string_view id) {
    for (const SceneRow &row : SCENES)
        if (help_lists_id(row.ids, id))
            return row.path.starts_with("assets/") ? std::string(row.path)
                                                   : std::string(SYSTEM_BACKDROPS) + std::string(row.path);
    constexpr std::string_view DUNGEON = "dungeon_";
    if (id.starts_with(DUNGEON) && help_plain_id(id.substr(DUNGEON.size())))
        return std::string(DEPTH_FAR) + std::string(id.substr(DUNGEON.size())) + "_far.png";
    return "";
}

// The tail is matched before blanks are trimmed, so it has to end the string exactly: "Runes · ?"
// becomes "Runes".
std::string clean_title(std::string_view title) {
    if (title.ends_with(TITLE_TAIL))
        title.remove_suffix(TITLE_TAIL.size());
    while (!title.empty() && title.back() == ' ')
        title.remove_suffix(1);
    while (!title.empty() && title.front() == ' ')
        title.remove_prefix(1);
    return std::string(title);
}

// Strings go in as they are and numbers through the window kit's formatter. Values of other kinds
// are refused, which leaves their `{key}` visible.
std::string fill_places(std::string_view text, const Dict &args) {
    return help_fill(text, args, [](const Value &v, std::string &out) {
        if (v.is_string())
            out.append(v.get_string());
        else if (v.is_number())
            out.append(window_kit::fmt_num(v.to_number<double>()));
        else
            return false;
        return true;
    });
}

// Rewrites runs of four or more digits with the window kit's number format. In "Costs 12500 at
// level 300" only 12500 is touched.
std::string group_digit_runs(std::string_view text) {
    std::string out(text);
    // From the last run to the first, so the places found stay valid.
    size_t end = out.size();
    while (end > 0) {
        size_t last = end;
        while (last > 0 && !help_digit(out[last - 1]))
            --last;
        if (last == 0)
            break;
        size_t first = last;
        while (first > 0 && help_digit(out[first - 1]))
            --first;
        // Moved before the checks below, so a run that is skipped still brings the loop forward.
        end = first;
        if (last - first < 4)
            continue;
        // A run at either end of the text is treated as if a blank stood there. Runs that belong
        // to something larger stay as written: "x1000", "1000x", "#2024", or the decimals of
        // "0.12345".
        const char before = first > 0 ? out[first - 1] : ' ';
        const char after = last < out.size() ? out[last] : ' ';
        if (help_latin(before) || before == '.' || before == ',' || before == ':' || before == '#' ||
            help_latin(after))
            continue;
        // Summed as a double, so a very long run loses precision instead of overflowing an
        // integer.
        double value = 0;
        for (size_t k = first; k < last; ++k)
            value = value * 10.0 + double(out[k] - '0');
        out.replace(first, last - first, window_kit::fmt_num(value));
    }
    return out;
}

// Translation must come first, because the text is looked up with its `{key}` places still open.
// Grouping comes last and so also reaches digits that arrived inside string arguments.
std::string say(const Control &near, std::string_view text, const Dict &args) {
    return group_digit_runs(fill_places(ui_kit::tr_text(near, text), args));
}

// Writes numbers as bare digits, since a formatted number would not match a file name: with tier =
// 3 or 3.0, "rune_{tier}.png" becomes "rune_3.png". The 1e15 bound keeps the cast to int64_t in
// range and the whole number exact.
std::string fill_icon(std::string_view path, const Dict &args) {
    const std::string filled = help_fill(path, args, [](const Value &v, std::string &out) {
        if (v.is_string())
            out.append(v.get_string());
        else if (v.is_int64())
            out.append(std::to_string(v.get_int64()));
        else if (v.is_uint64())
            out.append(std::to_string(v.get_uint64()));
        else if (v.is_double() && std::isfinite(v.get_double()) &&
                 v.get_double() == std::floor(v.get_double()) && std::fabs(v.get_double()) < 1e15)
            out.append(std::to_string(int64_t(v.get_double())));
        else
            return false;
        return true;
    });
    // Also catches places that were not filled: with tier = 2.5 the braces remain, fail this test
    // and give "", which callers take as no picture. Capitals and blanks are refused too.
    const bool plain = std::all_of(filled.begin(), filled.end(), [](char c) {
        return help_digit(c) || (c >= 'a' && c <= 'z') || c == '_' || c == '/' || c == '.' || c == '-';
    });
    return plain && path_ok(filled) ? filled : "";
}

// Does nothing when no modal header is there, so the window must be opened first. The header is
// tidied after the button is in, so that the new button is included.
void header_button(ScreenHost &host, const std::string &name, std::function<void()> open) {
    HBoxContainer *header = host.modals().modal_header();
    if (!header)
        return;
    auto button = widgets::small_button(host.kit(), "?", std::move(open), false, window_kit::HELP_SIDE,
                                        window_kit::HELP_SIDE);
    button->set_name(name);
    button->tooltip = "Help";
    header->add_child(std::move(button));
    window_kit::tidy_header(*header);
}

VBoxContainer *open(ScreenHost &host, std::string_view id, const Dict &args, std::function<void()> back) {
    const help_pages::Page *page = pages(host).find(id);
    // The mark on the host limits the log line to one per missing id, however often the button is
    // pressed.
    const std::string missing_mark = "help_missing_" + std::string(id);
    if (!page && !host.has_meta(missing_mark)) {
        host.set_meta(missing_mark, true);
        log_line::info("HELP", "no help page " + std::string(id));
    }
    VBoxContainer *box = window_kit::window(host, page ? clean_title(page->title) : "?", NAME);
    if (!box)
        return nullptr;
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", 10);
    // The help window is closed before `back` runs, so that a window opened by `back` is not the
    // one that gets closed. Without a `back` the modal's own behaviour is left alone.
    if (back) {
        ScreenHost *h = &host;
        host.modals().set_modal_back([h, back = std::move(back)] {
            h->modals()._close_modal();
            back();
        });
    }
    // Each card's picture, filled and packaged, or none.
    std::vector<TextureRef> icons;
    TextureRef lead_icon;
    if (page)
        for (const help_pages::Row &row : page->rows) {
            const std::string path = row.icon.empty() ? "" : fill_icon(row.icon, args);
            // A row without a picture still adds an empty entry, because the cards below read
            // `icons` by row number. The first picture that loads also serves as the lead.
            icons.push_back(path.empty() ? TextureRef{} : widgets::hud_picture(host.kit(), path));
            if (!lead_icon)
                lead_icon = icons.back();
        }
    const std::string goal = page && !page->goal.empty() ? say(host, page->goal, args) : "";
    const std::string scene = scene_of(id);
    // A backdrop that loads wins over the icon lead and is used even when the page is missing,
    // then with an empty goal.
    if (TextureRef backdrop = scene.empty() ? TextureRef{} : widgets::hud_picture(host.kit(), scene))
        help_scene_lead(host, *box, std::move(backdrop), goal);
    else if (page)
        help_icon_lead(host, *box, std::move(lead_icon), goal);
    if (!page)
        return box;
    for (size_t k = 0; k < page->rows.size(); ++k) {
        const help_pages::Row &row = page->rows[k];
        const std::string number = std::to_string(k + 1);
        auto card = window_kit::row_card();
        card->set_name("HelpCard" + number);
        auto *line = card->make_child<HBoxContainer>("HelpCardLine");
        line->add_theme_constant_override("separation", 12);
        line->set_mouse_filter(MouseFilter::Ignore);
        // The number badge sits on the icon tile, so a card without a picture shows no number.
        if (icons[k]) {
            auto tile = window_kit::icon_tile(host, window_kit::Icon(icons[k]), window_kit::TILE_RIM, ICON);
            window_kit::corner_badge(host, *tile, number);
            tile->set_v_size_flags(SizeFlags{Place::Center});
            line->add_child(std::move(tile));
        }
        auto *column = line->make_child<VBoxContainer>("HelpCardText");
        column->set_h_size_flags(EXPAND_FILL);
        column->set_v_size_flags(SizeFlags{Place::Center});
        column->set_mouse_filter(MouseFilter::Ignore);
        if (!row.head.empty()) {
            auto head =
                help_text_label(host, say(host, row.head, args), ui_kit::FONT_BODY + 2, ui_kit::GOLD, true);
            head->set_name("HelpHead");
            column->add_child(std::move(head));
        }
        if (!row.text.empty()) {
            auto text =
                help_text_label(host, say(host, row.text, args), ui_kit::FONT_BODY, ui_kit::BONE, false);
            text->set_name("HelpText");
            column->add_child(std::move(text));
        }
        box->add_child(std::move(card));
    }
    return box;
}

namespace {

// Whole numbers without a fraction; the rest as the formatter writes them.
std::string rule_number(double value) {
    // The tolerance absorbs floating point residue: 29.999999999999996 is written as 30, while 2.5
    // keeps its fraction.
    if (std::fabs(value - std::round(value)) < 1e-9)
        return fill("%d", {int64_t(std::round(value))});
    return fill("%s", {value});
}

} // namespace

Dict spirit_args(const BoundLanterns &runtime) {
    const Dict &content = runtime.content();
    // The content keeps the partner's share as the added fraction (0.1); a factor (1.1) reads the same.
    const double partner = json::num(content, "partner_bonus", 0.1);
    // Both forms give whole percent: 0.1 becomes 10, and 1.1 becomes a value just off 10 that the
    // rounding below brings back to 10. From 1.0 on the value is read as a factor, so 1.0 means no
    // bonus.
    const double bonus = partner >= 1.0 ? (partner - 1.0) * 100.0 : partner * 100.0;
    // Slot rules count from 0, so index 1 feeds `s2` and `p2`, and index 2 feeds `s3` and `p3`.
    const Dict second = runtime.slot_rule(1), third = runtime.slot_rule(2);
    return Dict{{"bonus", int64_t(std::round(bonus))},
                {"s2", json::whole(second, "stage")},
                {"s3", json::whole(third, "stage")},
                {"p2", rule_number(json::num(second, "price"))},
                {"p3", rule_number(json::num(third, "price"))},
                {"mana", rule_number(json::num(content, "mana_restore"))},
                {"cd", rule_number(json::num(content, "cooldown_seconds"))},
                {"pstat", rule_number(spirit_stats::doc(runtime.data()).partner_effect)}};
}

// Gathers the values for the pages that need live numbers; other ids get an empty Dict, which
// leaves any `{key}` in their text as written.
Dict topic_args(const ScreenHost &host, std::string_view id) {
    const GameState *game = host.session().game();
    if (id.starts_with(DUNGEON_PAGE)) {
        const std::string_view dungeon = id.substr(DUNGEON_PAGE.size());
        // Without a game the page still gets values, with 2 free entries and 10 lines as
        // stand-bys. With a game but no such dungeon, only the fields read through `d` fall back.
        const dungeons::Dungeon *d = game ? dungeons::find(*game, dungeon) : nullptr;
        return Dict{{"free", game ? dungeons::free_entries(*game, dungeon) : 2},
                    {"line", d ? d->line_seconds.value_or(0.0) : 0.0},
                    {"lines", d ? d->lines_to_advance.value_or(10.0) : 10.0},
                    {"waves", d ? d->waves.value_or(0) : 0},
                    {"shards", d ? d->per_wave.value_or(0) : 0},
                    {"layers", d ? d->layers.value_or(0) : 0}};
    }
    if (id == "class_summons") {
        if (!game)
            return {};
        const Dict &content = game->part<ClassSummons>().content();
        const Dict &pity = json::rec(content, "pity");
        // `x10` is the total of a tenfold summon, the ten plus the bonus: 20 with the default
        // bonus of 10.
        return Dict{{"cost", json::whole(content, "diamond_unit_cost", class_summons::DIAMOND_UNIT_COST)},
                    {"x10", 10 + json::whole(content, "x10_bonus", 10)},
                    {"pity", json::whole(pity, "limit", class_summons::PITY_LIMIT)},
                    {"grade", json::whole(pity, "guarantee_grade", class_summons::PITY_GRADE)}};
    }
    if (id == "spirits" || id == "spirit_catalogue" || id == "spirit_detail" || id == "spirit_development")
        return game ? spirit_args(game->part<BoundLanterns>()) : Dict{};
    if (id != "growth_points" && id != "growth_enhance")
        return {};
    const growth_points::Rules &rules = growth_points::rules_of(host.session().db());
    return Dict{{"points", rules.points_per_level}, {"reset", rules.reset_cost_diamond}};
}

Button *button(ScreenHost &host, Control &parent, std::string id, std::function<void()> back, Dict args,
               const std::string &name) {
    ScreenHost *h = &host;
    auto made = widgets::small_button(
        host.kit(), "?",
        [h, id, back = std::move(back), args = std::move(args)] {
            // With no arguments given, the values are read at each press and so follow the game.
            // Arguments passed in are fixed when the button is made.
            open(*h, id, args.empty() ? topic_args(*h, id) : args, back);
        },
        false, window_kit::HELP_SIDE, window_kit::HELP_SIDE);
    made->set_name(name);
    made->set_meta(HELP_MARK, true);
    made->tooltip = "Help";
    made->accessible_name = "Help";
    HBoxContainer *header = host.modals().modal_header();
    // Hidden buttons do not count. The lambda reads `header` unchecked, so the condition below has
    // to test the pointer before calling it.
    auto shown = [header] {
        for (Node *n : header->children())
            if (auto *c = dynamic_cast<Control *>(n);
                c && c->is_visible() && (c->name() == BUTTON || c->has_meta(HELP_MARK)))
                return true;
        return false;
    };
    // The button joins the header only when `parent` is the modal's own box and no help button
    // shows there yet. Otherwise, as for a section inside a window or a second call, it gets a
    // right-aligned row of its own in `parent`.
    if (header && &parent == host.modals().modal_box() && !shown()) {
        Node *close = header->find_child("WindowClose");
        // Placed just before the close button, which thus stays behind it; without one, it goes to
        // the end.
        const int at = close ? close->index() : header->child_count();
        return static_cast<Button *>(header->insert_child(at, std::move(made)));
    }
    auto *row = parent.make_child<HBoxContainer>("WindowHelpRow");
    row->set_alignment(BoxAlign::End);
    row->set_mouse_filter(MouseFilter::Ignore);
    return row->add(std::move(made));
}

} // namespace help_sheet
