/*
 * Builds two equipment windows and runs the actions pressed in them. `show` reads a collection row
 * and the collection revision, lays out the head, fills one of two tabs and ends with EQUIP; the
 * buttons keep that revision and send it with their call. `equipment_detail_after` then plays the
 * cue, brings the page and HUD up to date and calls `show` again, so the next press carries the
 * revision of the new state. `show_item` follows the same loop for a bag item, but its actions go
 * by uid alone, with no revision.
 */
#include "screens/equipment/equipment_detail_ui.h"

#include "base/format.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/hero_stat_record.h"
#include "screens/equipment/equipment_collection_slot.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/rarity_tones.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/stat_icons.h"
#include "ui/stat_names.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <array>
#include <memory>
#include <utility>

namespace equipment_detail_ui {

namespace {

std::unique_ptr<Label> equipment_detail_text(const Node &near, const std::string &text, Color color,
                                             const char *name) {
    return _detail_text(near, text, color, name);
}

// A message or an explanation: wrapped to the window's width.
void equipment_detail_note(VBoxContainer &box, const std::string &text, const char *name,
                           Color color = ui_kit::MUTED) {
    auto label = ui_kit::label(box, text, ui_kit::FONT_SMALL, color, 3);
    label->set_name(name);
    label->set_autowrap(TextWrap::Word);
    label->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(label));
}

// A bag item's stat value; a fraction reads as a percentage.
std::string item_stat_text(const stat_names::StatName &stat, double value) {
    // Fractions are scaled here, so a stored 0.25 goes to `fmt_pct` as 25. The collection effects
    // further down are passed to it unscaled, because their values are already percentages.
    return stat.fraction ? window_kit::fmt_pct(value * 100.0) : window_kit::fmt_num(value);
}

int64_t equipment_detail_revision(const GameState &game) {
    return json::whole(json::rec(game.state(), EquipmentCollection::KEY), "revision");
}

// The effects a row lists, in the order players read them: title and stat icon.
struct EquipmentEffectName {
    const char *key, *title, *stat;
};
// The table is also the filter: an effect with no entry here gets no line, even when the row
// carries it, and an entry the row lacks is skipped.
constexpr EquipmentEffectName EQUIPMENT_EFFECT_NAMES[] = {
    {"equipped_percent", "Equipped Attack", "attack"},
    {"owned_percent", "Owned Attack", "attack"},
    {"critical_percent", "Critical Damage", "crit_multiplier"},
    {"gold_percent", "Gold", "gold"},
    {"exp_percent", "EXP", "xp"},
    {"mana_percent", "Mana", "mana_max"},
    {"mana_regen_percent", "Mana Regen", "focus_regen"},
};

// After an action: a refusal because the window was stale or a save failed brings the page and
// the window back from the state; a success redraws what moved in place.
void equipment_detail_after(ScreenHost &host, const Dict &result, const std::string &id, int tab,
                            bool page_changes) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    // EQUIP passes `page_changes` as true, so it takes this path even on success. ENHANCE, AWAKEN,
    // REFINE and COMBINE pass false and come here just on a refusal.
    if (!ok || page_changes)
        host.session().clear_page_signature();
    else
        host.session()._refresh_page_in_place();
    host.session()._update_hud();
    // The window is rebuilt after success and refusal alike. The old buttons hold their revision
    // by value, so without this a second press would send an outdated number.
    show(host, id, tab);
}

// Notes go straight into the box while the buttons collect in `actions`, so the buttons end up in
// one row below the notes: ENHANCE first, then AWAKEN and REFINE where the piece has them.
void equipment_detail_enhance_tab(ScreenHost &host, VBoxContainer &box, const Dict &row, int64_t revision) {
    GameState &game = *host.session().game();
    const std::string id = json::text(row, "id");
    const bool owned = json::flag(row, "discovered");
    const int64_t level = json::whole(row, "enhancement_level");
    const Dict &now = json::rec(row, "effects");
    const Dict &quote = json::rec(row, "enhance_quote");
    // The awakening step is held at its present value, so the second figure shows what the
    // enhancement level alone changes. With no quote there is no next level to ask about, and the
    // empty dictionary leaves the second figures blank.
    const Dict next = quote.empty()
                          ? Dict{}
                          : game.part<EquipmentCollection>().effects_at(id, json::whole(quote, "next_level"),
                                                                        json::whole(row, "awakening"));
    auto *lines = box.make_child<VBoxContainer>("EffectLines");
    for (const EquipmentEffectName &e : EQUIPMENT_EFFECT_NAMES) {
        if (!now.contains(e.key))
            continue;
        auto *line = lines->make_child<HBoxContainer>(fill("Effect_%s", {e.key}));
        const std::string after = next.contains(e.key) ? window_kit::fmt_pct(json::num(next, e.key)) : "";
        _effect_line(host, *line, e.title, window_kit::fmt_pct(json::num(now, e.key)), after, e.stat);
    }
    const int64_t cubes = json::whole(json::rec(game.state(), EquipmentCollection::KEY), "cubes");
    const std::string material = game.part<EquipmentCollection>().material_name();
    // An empty quote has two readings, told apart by `owned`: a discovered piece is at its top
    // level, an undiscovered one cannot be enhanced yet.
    if (quote.empty()) {
        equipment_detail_note(box, owned ? fill("+%d · MAX", {level}) : "Not yet discovered.", "EnhanceNote");
    } else {
        const int64_t price = json::whole(quote, "cubes");
        // Having exactly the price counts as enough: 50 / 50 is drawn in the normal tone, 49 / 50
        // in red. ENHANCE is not closed when cubes are short; the outcome is left to
        // `enhance_collection`.
        equipment_detail_note(box, fill("%s: %d / %d", {material, cubes, price}), "EnhanceNote",
                              cubes >= price ? ui_kit::BONE : ui_kit::RED);
    }
    std::vector<window_kit::ButtonSpec> actions;
    actions.push_back({"ENHANCE",
                       [&host, id, revision] {
                           Dict r = host.session().game()->enhance_collection(id, revision);
                           equipment_detail_after(host, r, id, 0, false);
                       },
                       "EquipmentEnhance", true, !owned || quote.empty()});
    // A row without this key gets neither the note nor the button. A `reason` of "max" replaces
    // the step text, since there is no next step to name, while `ok` alone decides whether AWAKEN
    // can be pressed.
    if (row.contains("awaken_quote")) {
        const Dict &awaken = json::rec(row, "awaken_quote");
        const bool at_max = json::text(awaken, "reason") == "max";
        equipment_detail_note(
            box,
            at_max ? "MAX"
                   : fill("Awakening %d → %d. %s", {json::whole(awaken, "step"), json::whole(awaken, "next"),
                                                    json::text(awaken, "message")}),
            "AwakenNote");
        actions.push_back({"AWAKEN",
                           [&host, id, revision] {
                               Dict r = host.session().game()->part<EquipmentCollection>().awaken(
                                   *host.session().game(), id, revision);
                               equipment_detail_after(host, r, id, 0, false);
                           },
                           "EquipmentAwaken", false, !json::flag(awaken, "ok")});
    }
    if (!game.part<EquipmentCollection>().refine_table(id).empty()) {
        const Dict preview = game.part<EquipmentCollection>().refine_preview(game.state(), id);
        equipment_detail_note(box, json::text(preview, "message"), "RefineNote");
        actions.push_back({"REFINE",
                           [&host, id, revision] {
                               Dict r = host.session().game()->part<EquipmentCollection>().refine(
                                   *host.session().game(), id, revision);
                               equipment_detail_after(host, r, id, 0, false);
                           },
                           "EquipmentRefine", false, !json::flag(preview, "ok")});
    }
    window_kit::action_row(host, box, actions);
}

// Previews a single combination and shows either the trade or the preview's message. The count 1
// is given both to the preview and to the COMBINE call and has to match, or the note would
// describe a different trade from the one made.
void equipment_detail_combine_tab(ScreenHost &host, VBoxContainer &box, const Dict &row, int64_t revision) {
    GameState &game = *host.session().game();
    const std::string id = json::text(row, "id");
    const Dict preview = game.part<EquipmentCollection>().combine_preview(game.state(), id, 1);
    const bool ok = json::flag(preview, "ok");
    if (ok) {
        const Dict target = game.part<EquipmentCollection>().definition(json::text(preview, "destination"));
        equipment_detail_note(
            box,
            fill("%d × %s → 1 × %s", {json::whole(preview, "consume"), json::text(row, "name", id),
                                      json::text(target, "name", json::text(preview, "destination"))}),
            "CombineNote", ui_kit::BONE);
    } else {
        equipment_detail_note(box, json::text(preview, "message"), "CombineNote");
    }
    window_kit::action_row(host, box,
                           {{"COMBINE",
                             [&host, id, revision] {
                                 Dict r = host.session().game()->combine_collection(id, 1, revision);
                                 // The 1 keeps the Combine tab open after the rebuild; the actions
                                 // of the Enhance tab pass 0 there.
                                 equipment_detail_after(host, r, id, 1, false);
                             },
                             "EquipmentCombine", true, !ok}});
}

} // namespace

void show(ScreenHost &host, const std::string &id, int tab) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict row = game->equipment_collection_row(id);
    if (row.empty()) {
        // An id the collection does not hold (an old reward row) is described as a reward.
        window_kit::reward_info(host, Dict{{"type", "weapon"}, {"item", id}}, NAME);
        return;
    }
    const int64_t revision = equipment_detail_revision(*game);
    // Any value but 1 becomes 0, so a caller's 7 or -1 opens Enhance, and the tab strip and the
    // branch below agree.
    tab = tab == 1 ? 1 : 0;
    VBoxContainer *box = window_kit::window(host, json::text(row, "name", id), NAME);
    box->set_meta("revision", revision);
    box->set_meta("equipment_id", Value(id));

    auto *head = box->make_child<HBoxContainer>("EquipmentHead");
    head->add_theme_constant_override("separation", 12);
    auto slot = std::make_unique<EquipmentCollectionSlot>(row, false, &host);
    slot->set_name("EquipmentDetailSlot");
    slot->set_mouse_filter(MouseFilter::Ignore);
    head->add_child(std::move(slot));
    auto *facts = head->make_child<VBoxContainer>("EquipmentFacts");
    facts->set_h_size_flags(EXPAND_FILL);
    const std::string rarity = json::text(row, "rarity");
    auto rarity_text = equipment_detail_text(host, rarity_tones::display(rarity), rarity_tones::tone(rarity),
                                             "EquipmentRarity");
    facts->add_child(std::move(rarity_text));
    facts->add_child(equipment_detail_text(host, fill("Level +%d", {json::whole(row, "enhancement_level")}),
                                           ui_kit::BONE, "EquipmentLevel"));
    facts->add_child(equipment_detail_text(host, fill("Copies: %d", {json::whole(row, "copies")}),
                                           ui_kit::MUTED, "EquipmentCopies"));

    // The order matches the tab titles, so the first entry must open tab 0. A switch goes through
    // `show` and so also picks up the current revision.
    std::vector<std::function<void()>> switches = {[&host, id] { show(host, id, 0); },
                                                   [&host, id] { show(host, id, 1); }};
    auto tabs = ui_kit::tab_strip({"Enhance", "Combine"}, tab, switches);
    tabs->set_name("EquipmentDetailTabs");
    box->add_child(std::move(tabs));
    if (tab == 0)
        equipment_detail_enhance_tab(host, *box, row, revision);
    else
        equipment_detail_combine_tab(host, *box, row, revision);

    const bool owned = json::flag(row, "discovered");
    const bool worn = json::flag(row, "equipped");
    const bool talisman = json::text(row, "category") == "accessory";
    // EQUIP sits below both tabs. It is closed for an undiscovered piece and for one already worn,
    // whose button reads EQUIPPED. Accessories go through the talisman call, the rest through the
    // weapon call.
    window_kit::action_row(host, *box,
                           {{worn ? "EQUIPPED" : "EQUIP",
                             [&host, id, revision, talisman, tab] {
                                 GameState &g = *host.session().game();
                                 Dict r = talisman ? g.equip_collection_talisman(id, revision)
                                                   : g.equip_collection_weapon(id, revision);
                                 equipment_detail_after(host, r, id, tab, true);
                             },
                             "EquipmentEquip", true, !owned || worn}});
}

void show_item(ScreenHost &host, const std::string &uid) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The search runs through the whole list without stopping, so if a uid occurred twice the
    // later entry would be shown. Entries that are not objects are passed over.
    const Dict *item = nullptr;
    for (const Value &v : json::list(game->state(), "inventory"))
        if (v.is_object() && json::text(v.get_object(), "uid") == uid)
            item = &v.get_object();
    if (!item) {
        host.feedback()._toast_message("Item not found.");
        return;
    }
    // `item` points into the state's own inventory; the copy keeps the values as they were when
    // the window opened.
    const Dict held = *item;
    const std::string item_id = json::text(held, "item_id");
    const Dict definition = host.session().db() ? json::rec(host.session().db()->items, item_id) : Dict{};
    const std::string name = json::text(definition, "name_en", item_id);
    const int64_t rank = json::whole(held, "upgrade");
    VBoxContainer *box = window_kit::window(host, rank > 0 ? fill("%s +%d", {name, rank}) : name, ITEM_NAME);
    box->set_meta("uid", Value(uid));

    // The item's own stats, then the hero with it worn beside the hero now.
    const Dict stats = game->item_stats(held);
    auto *own = box->make_child<VBoxContainer>("ItemStats");
    for (const auto &kv : stats) {
        const stat_names::StatName *stat = stat_names::find(kv.key());
        if (!kv.value().is_number() || !stat)
            continue;
        const std::string key(kv.key());
        auto *line = own->make_child<HBoxContainer>(fill("ItemStat_%s", {key}));
        _effect_line(host, *line, std::string(stat->name), item_stat_text(*stat, json::num(stats, key)), "",
                     key);
    }
    const bool worn = game->is_item_equipped(uid);
    // A worn item already counts in the hero's stats, so a comparison would have nothing to add.
    if (!worn) {
        const Dict now = to_json(game->hero_stats());
        const Dict with = game->preview_equip_stats(uid);
        auto *compare = box->make_child<VBoxContainer>("ItemComparison");
        // The line shows two totals, not the difference: an attack of 100 now and 120 in the
        // preview appears as 100 and 120.
        for (const char *key : {"attack", "health", "defense", "crit_chance"}) {
            const stat_names::StatName *stat = stat_names::find(key);
            if (!with.contains(key) || !stat)
                continue;
            auto *line = compare->make_child<HBoxContainer>(fill("Compare_%s", {key}));
            _effect_line(host, *line, std::string(stat->name), item_stat_text(*stat, json::num(now, key)),
                         item_stat_text(*stat, json::num(with, key)), key);
        }
    }
    const Dict cost = game->upgrade_cost(uid);
    const bool locked = json::flag(held, "locked");
    // Wraps an operation in the steps the three buttons share. The page signature is cleared after
    // a failure too. Reopening looks the uid up again, so if the item has left the bag the player
    // gets the "Item not found." message instead of a window.
    auto act = [&host, uid](std::function<Dict(GameState &)> op) {
        return [&host, uid, op] {
            Dict r = op(*host.session().game());
            host.feedback().play_ui_cue(json::flag(r, "ok") ? "upgrade" : "error");
            host.session().clear_page_signature();
            host.session()._update_hud();
            show_item(host, uid);
        };
    };
    // The lock button sends the opposite of the state read at opening, a fixed target rather than
    // a toggle: a window that showed the item unlocked asks for locked, whatever has happened
    // since.
    window_kit::action_row(
        host, *box,
        {{worn ? "EQUIPPED" : "EQUIP", act([uid](GameState &g) { return g.equip(uid); }), "ItemEquip", true,
          worn},
         {fill("UPGRADE · %d", {json::whole(cost, "gold")}),
          act([uid](GameState &g) { return g.upgrade(uid); }), "ItemUpgrade"},
         {locked ? "UNLOCK" : "LOCK / PROTECT",
          act([uid, locked](GameState &g) { return g.set_locked(uid, !locked); }), "ItemLock"}});
}

} // namespace equipment_detail_ui
