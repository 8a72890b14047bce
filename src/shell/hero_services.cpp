// The game screen's hero services: the stat table and the bust the status sheet is made of, the
// window that opens a skill slot early, the live assignment that places a skill in the next slot
// tapped, the picker of an empty slot and the base skill detail the skill screens grow.

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/hero_portrait.h"
#include "screens/equipment/hero_profile_ui.h"
#include "screens/skills/skill_brief_ui.h"
#include "screens/skills/skill_detail_ui.h"
#include "screens/skills/skill_mods_ui.h"
#include "screens/skills/skill_rules_cards_ui.h"
#include "shell/main_screen.h"
#include "skills/skill_rarity.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <array>

namespace {

// The page index _show_skill_slots needs to be on before a slot can be tapped; from another page
// it navigates here first.
constexpr int HERO_SERVICES_ROUTE_SKILLS = 2;

// One block of the stat table. Groups with fewer than six stats are padded with nullptr, which
// rows_of skips; a seventh stat needs a larger array.
struct HeroStatGroup {
    const char *title;
    std::array<const char *, 6> keys;
};
// Sets the order of groups and rows in both forms of the table. A stat missing from this list is
// not shown by _build_stat_table, even if the caller passes it.
constexpr HeroStatGroup HERO_STAT_GROUPS[] = {
    {"Attack",
     {"attack", "attack_speed", "crit_chance", "crit_multiplier", "death_strike_chance", "accuracy"}},
    {"Defense", {"health", "defense", "dodge", "damage_resist", "skill_resist", "affliction_resist"}},
    {"Rewards", {"inscription_gold", "inscription_xp", "ad_gold", "ad_xp", "memory_ember", nullptr}},
    {"Elements", {"element_power", nullptr, nullptr, nullptr, nullptr, nullptr}},
};

// What a stat is called on the sheet: its id with blanks and a capital.
std::string hero_stat_title(std::string_view key) {
    std::string out(key);
    std::replace(out.begin(), out.end(), '_', ' ');
    // Only the first letter is raised: "inscription_xp" becomes "Inscription xp". The empty check
    // must come before out[0] is read.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// Picks the number format from the key alone. "attack" and "health" must match whole, so
// "attack_speed" falls through to the plain number, as do "defense" and "crit_multiplier".
// "crit_chance" and "skill_resist" become percentages by their endings, and a new stat named that
// way does too.
std::string hero_stat_text(std::string_view key, double value) {
    if (key == "attack" || key == "health")
        return MainScreen::_stat_value(value);
    if (key.ends_with("_chance") || key == "dodge" || key.ends_with("_resist"))
        return window_kit::fmt_pct(value);
    return window_kit::fmt_num(value);
}

} // namespace

// Builds a named column under `parent`: with `grouped` a heading and a grid for each group that
// has rows, otherwise one grid of all stats without headings. The node names derive from `name`
// and the group titles, so changing a title also renames its nodes.
void MainScreen::_build_stat_table(VBoxContainer &parent, const Dict &stats, const std::string &name,
                                   bool grouped) {
    auto *table = parent.make_child<VBoxContainer>(name);
    table->add_theme_constant_override("separation", 8);
    // Takes a pointer and a count so that both a group's array and the flat list fit. The null
    // test has to stand first, since padding entries would otherwise be used as keys. Stats that
    // are absent or not numbers yield no row.
    auto rows_of = [&stats](const char *const *keys, size_t count) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (size_t i = 0; i < count; ++i)
            if (keys[i] && stats.contains(keys[i]) && stats.at(keys[i]).is_number())
                rows.emplace_back(hero_stat_title(keys[i]),
                                  hero_stat_text(keys[i], json::num(stats, keys[i])));
        return rows;
    };
    if (!grouped) {
        std::vector<const char *> keys;
        for (const HeroStatGroup &g : HERO_STAT_GROUPS)
            for (const char *k : g.keys)
                keys.push_back(k);
        // The flat list carries the padding along: 24 entries for 18 stats, of which rows_of drops
        // the six nulls. This grid is made even when no row is left.
        window_kit::stat_grid(*table, rows_of(keys.data(), keys.size()))->set_name(name + "Grid");
        return;
    }
    for (const HeroStatGroup &g : HERO_STAT_GROUPS) {
        const auto rows = rows_of(g.keys.data(), g.keys.size());
        // Skipped before the heading is made, so a group without values leaves no lone title.
        if (rows.empty())
            continue;
        auto title = widgets::label(kit(), g.title, ui_kit::FONT_BODY, ui_kit::GOLD, "heading");
        title->set_name(fill("StatGroup_%s", {g.title}));
        table->add_child(std::move(title));
        window_kit::stat_grid(*table, rows)->set_name(fill("StatGrid_%s", {g.title}));
    }
}

// The id is ignored: the bust depends on the gender in the game state. Without a game the texture
// is empty.
TextureRef MainScreen::_profile_avatar_texture(const std::string & /*id*/) {
    return game() ? hero_portrait::bust(*this, hero_portrait::gender_of(game()->state())) : TextureRef();
}

// `index` counts from zero and the title from one, so index 2 reads "SKILL SLOT 3". The quote
// supplies the cost, an optional note and whether the slot can be opened now.
void MainScreen::_show_slot_unlock(int index) {
    if (!game())
        return;
    VBoxContainer *box = _modal(fill("SKILL SLOT %d", {index + 1}), true);
    if (!box)
        return;
    box->set_name("SlotUnlockBox");
    // Read once, as the window opens. The button does not rely on it later: it judges the press by
    // the result of open_active_slot_early.
    const Dict quote = game()->active_slot_early_quote(index);
    auto need = widgets::label(kit(), fill("Opens at %s", {game()->active_slot_requirement(index)}),
                               ui_kit::FONT_BODY, ui_kit::BONE);
    need->set_name("SlotUnlockLevel");
    need->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(need));
    const std::string message = json::text(quote, "message");
    if (!message.empty()) {
        auto note = widgets::label(kit(), message, ui_kit::FONT_SMALL, ui_kit::MUTED);
        note->set_name("SlotUnlockNote");
        note->set_horizontal_alignment(TextAlign::Center);
        note->set_autowrap(TextWrap::Word);
        box->add_child(std::move(note));
    }
    const bool ready = json::flag(quote, "ok");
    window_kit::action_row(*this, *box,
                           {{fill("OPEN NOW · %d Hollow Jade", {json::whole(quote, "cost")}),
                             [this, index] {
                                 // Success closes the window; a refusal leaves it open with the
                                 // error sound, so the player still sees the requirement and cost.
                                 const Dict r = game()->open_active_slot_early(index);
                                 if (json::flag(r, "ok")) {
                                     play_ui_cue("upgrade");
                                     _close_modal();
                                 } else {
                                     play_ui_cue("error");
                                 }
                                 // Done after success and refusal alike. Dropping the stored
                                 // signature makes _page_signature_check see a difference and
                                 // rebuild the page, which it puts off while a window is open.
                                 _signature.clear();
                                 _update_hud();
                             },
                             "SlotUnlockEarly", true, !ready}});
}

// Offers a button for each available skill that is neither slotted nor passive. Pressing one
// closes the window and puts that skill into slot `index` through _perform.
void MainScreen::_show_skill_picker(int index) {
    if (!game())
        return;
    VBoxContainer *box = _modal("CHOOSE A SKILL", true);
    if (!box)
        return;
    box->set_name("SkillPickerBox");
    const List &slots = json::list(game()->state(), "skill_slots");
    int offered = 0;
    for (const std::string &id : game()->available_skills()) {
        // A slot entry need not be a string, so the type is tested before the text is read; other
        // entries match no skill.
        const bool held = std::any_of(slots.begin(), slots.end(), [&id](const Value &v) {
            return v.is_string() && v.get_string() == id;
        });
        // A passive skill works from the passive row, never from an active slot.
        if (held || game()->is_passive_skill(id))
            continue;
        auto pick = widgets::small_button(
            kit(), game()->skill_name(id),
            [this, index, id] {
                // The press comes long after the loop has ended, so the lambda owns copies of
                // `index` and `id` instead of the loop's reference.
                _close_modal();
                _perform([this, index, id] { return game()->set_skill_slot(index, id); },
                         ResultShown::OnWindow, "upgrade");
            },
            false, 0, ui_kit::CONTROL);
        pick->set_name(fill("SkillPick_%s", {id}));
        box->add_child(std::move(pick));
        ++offered;
    }
    // Without this line a list with nothing to offer would open as a bare window.
    if (offered == 0) {
        auto none = widgets::label(kit(), "Every skill you know is already in a slot.", ui_kit::FONT_BODY,
                                   ui_kit::MUTED);
        none->set_name("SkillPickerEmpty");
        none->set_autowrap(TextWrap::Word);
        none->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(none));
    }
}

// Starts an assignment without equipping anything: it stores the skill, brings up the skills page
// and lays the hint over it. The stored id marks the assignment as running until it is cleared.
void MainScreen::_show_skill_slots(std::string_view id) {
    if (!game() || id.empty())
        return;
    // Tested before the window closes, so a refusal shows the toast and leaves everything else as
    // it was.
    if (game()->skills_locked()) {
        _toast_message(GameState::SKILLS_LOCKED_MESSAGE);
        return;
    }
    _close_modal();
    // Must be set before `show` runs on either path below, because `show` gives up when it is
    // empty.
    _pending_skill_assignment = std::string(id);
    const bool moved = _page_index != HERO_SERVICES_ROUTE_SKILLS;
    if (moved)
        _navigate(HERO_SERVICES_ROUTE_SKILLS);
    // A dim layer that lets touches through to the lit slots; its CANCEL ends the assignment.
    auto show = [this] {
        // The call may come two frames late, when the assignment has already been ended. A layer
        // that is already up is kept, so two never stack.
        if (_pending_skill_assignment.empty() || find_child(LIVE_ASSIGNMENT))
            return;
        auto *layer = make_child<Control>(LIVE_ASSIGNMENT);
        layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        layer->set_mouse_filter(MouseFilter::Ignore);
        // One step under OVERLAY_Z, so whatever sits at that level draws above the dim.
        layer->set_z_index(OVERLAY_Z - 1);
        auto *dim = layer->make_child<ColorRect>("LiveAssignmentDim", Color(0, 0, 0, 0.35f));
        dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        dim->set_mouse_filter(MouseFilter::Ignore);
        auto *bar = layer->make_child<VBoxContainer>("LiveAssignmentBar");
        bar->set_anchors_and_offsets_preset(LayoutPreset::CenterBottom);
        // Measured from the bottom centre: 240 to each side makes the bar 480 wide, and from 260
        // up to 160 up makes it 100 high.
        bar->set_offsets(Sides(-240, -260, 240, -160));
        bar->set_mouse_filter(MouseFilter::Ignore);
        auto hint =
            widgets::label(kit(), fill("Tap a slot for %s", {game()->skill_name(_pending_skill_assignment)}),
                           ui_kit::FONT_BODY, ui_kit::BONE);
        hint->set_name("LiveAssignmentHint");
        hint->set_horizontal_alignment(TextAlign::Center);
        hint->set_autowrap(TextWrap::Word);
        bar->add_child(std::move(hint));
        auto cancel = widgets::small_button(
            kit(), "CANCEL", [this] { _end_skill_assignment(); }, false, 200);
        cancel->set_name("LiveAssignmentCancel");
        cancel->set_h_size_flags(SizeFlags{Place::Center, false});
        bar->add_child(std::move(cancel));
    };
    // After a page change the layer waits two frames; on a page that was already open it appears
    // at once.
    if (moved && tree())
        tree()->after_frames(this, 2, show);
    else
        show();
}

// Clearing the id first also stops a `show` that is still waiting. The layer is queued for
// freeing, not destroyed on the spot, since CANCEL sits inside it and its handler may be the
// caller. With no layer up this just clears the id.
void MainScreen::_end_skill_assignment() {
    _pending_skill_assignment.clear();
    if (Node *layer = find_child(LIVE_ASSIGNMENT))
        layer->queue_free();
}

// Opens only for a skill that has an entry in skill_ranks; for others it returns without a
// message. The contents are built once from the current state and do not follow later changes.
void MainScreen::_show_skill_detail(std::string_view id) {
    if (!game() || !json::rec(game()->state(), "skill_ranks").contains(id))
        return;
    // The button lambdas run after this call, when the view may no longer be valid, so they copy
    // this string.
    const std::string skill(id);
    VBoxContainer *box = _modal(game()->skill_name(skill), true);
    if (!box)
        return;
    box->set_name(skill_detail_ui::NAME);
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(*game(), skill);
    // The title keeps its usual colour when there is no catalogue row, the rarity is not listed or
    // the colour does not parse. The padding keeps six digits: 0x00ff00 gives "00ff00", where
    // plain hex would give "ff00".
    if (Label *title = modal_title_text(); title && row && skill_rarity::listed(row->rarity))
        if (const auto tone = Color::from_hex(fill("%06x", {int64_t(skill_rarity::color(row->rarity))})))
            title->set_font_color(*tone);
    // Already in the player's language: the patterns were translated before they were filled.
    skill_rules_cards_ui::build_brief(*this, *box, skill);
    skill_rules_cards_ui::build_details(*this, *box, skill);
    const List &slots = json::list(game()->state(), "skill_slots");
    const bool slotted = std::any_of(slots.begin(), slots.end(), [&skill](const Value &v) {
        return v.is_string() && v.get_string() == skill;
    });
    // The next rank's price in cards and Hollow Jade, or why there is none.
    const Dict quote = game()->skill_upgrade_quote(skill);
    // Steers the quote's second line and the flags of two buttons. UPGRADE's first flag and
    // EQUIP's are opposites, so exactly one of the two carries it.
    const bool payable = json::flag(quote, "ok");
    // At rank 3 with 4 of 10 cards this begins "Lv.3 · Cards 4 / 10". Jade amounts are shortened,
    // card counts are written in full.
    const std::string price =
        fill("Lv.%d · Cards %d / %d · Hollow Jade %s / %s",
             {json::whole(quote, "rank"), json::whole(quote, "owned_cards"), json::whole(quote, "cards"),
              BigNumber::short_text(json::num(quote, "owned_jade")),
              BigNumber::short_text(json::num(quote, "jade"))});
    Label *quoted =
        box->add(ui_kit::label(*box, payable ? price : price + "\n" + json::text(quote, "message")));
    quoted->set_name("SkillDetailUpgradeQuote");
    quoted->set_autowrap(TextWrap::WordSmart);
    std::vector<window_kit::ButtonSpec> actions{
        {"UPGRADE",
         [this, skill] {
             _close_modal();
             _perform([this, skill] { return game()->upgrade_skill(skill); }, ResultShown::OnWindow,
                      "upgrade");
             // Opens the window anew so that rank, price and buttons come from the state after the
             // attempt, whether or not the upgrade went through.
             _show_skill_detail(skill);
         },
         "SkillDetailUpgrade", payable, !payable},
        {"EQUIP", [this, skill] { _show_skill_slots(skill); }, "SkillDetailEquip", !payable},
        {"REMOVE",
         [this, skill] {
             // The slot is looked up by skill here, while the picker addresses it by index. The
             // window is not reopened afterwards.
             _close_modal();
             _perform([this, skill] { return game()->clear_skill_slot(skill); }, ResultShown::OnWindow);
         },
         "SkillDetailRemove", false, !slotted}};
    // MODS is added only for a skill with a catalogue row, which is why the actions are a growing
    // vector; it comes last in the row.
    if (row)
        actions.push_back(
            {"MODS", [this, skill] { skill_mods_ui::show(*this, skill); }, "SkillDetailMods", false});
    window_kit::action_row(*this, *box, actions);
}

void MainScreen::_show_player_profile() {
    hero_profile_ui::show(*this, 0);
}
