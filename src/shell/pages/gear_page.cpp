// The gear page, route 1: the category tabs, the Soul Splinters wallet, and either the equipment
// collection (the worn piece, which may be a bag weapon, a slot per type, the combine-all plate and
// the overflow claim) or the bag of legacy items with its filter. The last two tabs are doors, not
// categories: they open the relic hall and the soul forge. What the page shows is chosen by the host's page
// inputs, so the page cache keys it by them; a kept page is brought up to date in place by the host.

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "equipment/best_gear.h"
#include "equipment/equipment_collection.h"
#include "equipment/worn_weapon.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presets/skill_stones.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "screens/equipment/equipment_collection_slot.h"
#include "screens/equipment/equipment_detail_ui.h"
#include "screens/equipment/soul_forge_ui.h"
#include "screens/presets/skill_stones_ui.h"
#include "screens/relics/runes_ui.h"
#include "screens/relics/umbral_orb_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "shell/atlas_main.h"
#include "shell/route_pages.h"
#include "ui/gear_category_chrome.h"
#include "ui/locked_entry.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>

namespace {

// The grid breaks after this many pieces, so nine pieces fill two lines and leave one on a third.
constexpr int GEAR_COLUMNS = 4;

// The page inputs live on the game screen; a bare host shows the collection's weapons.
struct GearInputs {
    bool collection_open = true;
    // Either "weapon" or "accessory" as the tabs here set it; the tab captioned "Talisman" stores
    // "accessory".
    std::string category = "weapon";
    // Id of the collection piece last tapped; while it is empty, no piece that has an id is drawn
    // as selected.
    std::string selected;
    // Holds "all", "weapons" or "talismans"; gear_filter_passes treats another word like "all".
    std::string filter = "all";
};

// Copies the inputs out of the host, so one build works from a single snapshot while the handlers
// it installs write to the host's own fields.
GearInputs gear_inputs(ScreenHost &host) {
    GearInputs in;
    if (auto *atlas = dynamic_cast<AtlasMain *>(&host)) {
        in.collection_open = atlas->_collection_open;
        in.category = atlas->_collection_category;
        in.selected = atlas->_collection_selected;
        in.filter = atlas->_inventory_filter;
    }
    return in;
}

// Changes the inputs, then builds the page again after the tap that asked has finished.
void gear_change(ScreenHost &host, std::function<void(AtlasMain &)> change) {
    // A host that is not an AtlasMain has no inputs to change, so the tap then does nothing, not
    // even the click sound.
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    if (!atlas)
        return;
    change(*atlas);
    host.feedback().play_ui_cue("click");
    // The input is already changed at this point; only the rebuild waits. With no tree nothing is
    // queued, and the new input shows at the next build.
    if (Tree *tree = host.tree())
        tree->defer(&host, [atlas] { atlas->_rebuild_page(); });
}

// The wallet's figure: abbreviated as the settings ask, grouped otherwise.
std::string gear_wallet_text(int64_t cubes) {
    // The formatters work on a double, which holds whole numbers exactly up to 2^53; above that
    // the last digits shown may differ from the count.
    const double value = double(cubes);
    // The conditional binds looser than the "or", so either test alone picks the short text: a
    // value equal to FULL_LIMIT is shortened even with abbreviation off.
    return BigNumber::abbreviate || value >= BigNumber::FULL_LIMIT ? BigNumber::short_text(value, true)
                                                                   : BigNumber::grouped(value);
}

// The common ending of combining and claiming. The "ok" flag of the result picks the sound, while
// the page signature is cleared and the HUD updated after a failure as well.
void gear_after(ScreenHost &host, const Dict &result) {
    host.feedback().play_ui_cue(json::flag(result, "ok") ? "upgrade" : "error");
    host.session().clear_page_signature();
    host.session()._update_hud();
}

// Serves the category tabs, the doors and the bag's filters. One flag feeds the button's look, its
// pressed state and its "selected" meta, so the three agree when the tab is made.
std::unique_ptr<Button> gear_tab(ScreenHost &host, const char *caption, const char *name, bool selected,
                                 std::function<void()> action) {
    auto tab = widgets::small_button(host.kit(), caption, std::move(action), selected, 0, ui_kit::CONTROL_SM);
    tab->set_name(name);
    tab->set_toggle_mode(true);
    tab->set_pressed_no_signal(selected);
    tab->set_meta("selected", selected);
    tab->set_h_size_flags(EXPAND_FILL);
    return tab;
}

// A tab that opens a window: it never stays lit, since the category shown does not change. A door
// behind a content gate stays locked until the gate opens.
void gear_door(ScreenHost &host, HBoxContainer &tabs, const char *caption, const char *name,
               void (*open)(ScreenHost &), std::string_view gate = {}) {
    // The strip holds the tab, so it is there whenever the tab is pressed.
    Node *tab = tabs.add_child(
        gear_tab(host, caption, name, false, [&host, strip = &tabs, id = std::string(name), open] {
            // Looked up by name at the press, because the button does not exist yet while its own
            // handler is being made. As a toggle it would stay down after the tap, so it is put
            // back up without a signal.
            if (auto *tab = dynamic_cast<Button *>(strip->find_child(id)))
                tab->set_pressed_no_signal(false);
            host.feedback().play_ui_cue("click");
            open(host);
        }));
    // An empty gate adds no lock here. The Runes door relies on that: it is made open and
    // build_gear then locks it with a test of its own.
    if (!gate.empty())
        locked_entry::gate(host, static_cast<Control &>(*tab), gate);
}

// Lays out the worn piece, the actions and the grid, in that order, from one reading of the
// category's rows. The handlers copy the ids they need, since rows, inputs and locals are gone by
// the time of a tap.
void build_collection(ScreenHost &host, VBoxContainer &page, GameState &game, const GearInputs &in) {
    const List rows = game.equipment_collection_rows(in.category);
    auto *worn = page.make_child<HBoxContainer>("EquippedPiece");
    worn->add_theme_constant_override("separation", 12);
    // The weapon in the hero's hand may be a bag item: the page names it, never "Nothing equipped".
    const worn_weapon::Worn weapon = in.category == "weapon" ? worn_weapon::of(game) : worn_weapon::Worn{};
    // Points into rows, which is const and lives to the end of this function. The loop does not
    // stop at a match, so if several rows match, the last one is shown.
    const Dict *equipped = nullptr;
    for (const Value &row : rows) {
        if (!row.is_object())
            continue;
        const Dict &r = row.get_object();
        // Weapons are matched by the type of the weapon in hand, not by the row's own "equipped"
        // flag; other categories go by the flag. The test for an empty type_id keeps a row without
        // an id from counting as worn when no weapon is held.
        if (in.category == "weapon" ? !weapon.type_id.empty() && json::text(r, "id") == weapon.type_id
                                    : json::flag(r, "equipped"))
            equipped = &r;
    }
    // The order of the tests matters: a weapon whose type has a row is shown through that row, and
    // from_bag() is asked only when no row matched. The label is called "EquippedName" in all
    // three branches, so it can be found by one name.
    if (equipped) {
        const std::string id = json::text(*equipped, "id");
        auto slot = std::make_unique<EquipmentCollectionSlot>(*equipped, false, &host);
        slot->set_name("EquippedSlot");
        slot->pressed.connect([&host, id] { equipment_detail_ui::show(host, id, 0); });
        worn->add_child(std::move(slot));
        // The id stands in for a row that has no name.
        auto name =
            widgets::label(host.kit(), json::text(*equipped, "name", id), ui_kit::FONT_BODY, ui_kit::GOLD);
        name->set_name("EquippedName");
        name->set_h_size_flags(EXPAND_FILL);
        name->set_v_size_flags(SizeFlags{Place::Center, false});
        worn->add_child(std::move(name));
    } else if (weapon.from_bag()) {
        // A bag item is opened by its uid through show_item, where a collection piece is opened by
        // its id through show.
        auto view = widgets::small_button(
            host.kit(), "VIEW", [&host, uid = weapon.uid] { equipment_detail_ui::show_item(host, uid); },
            false, 0, ui_kit::CONTROL_SM);
        view->set_name("EquippedBagItem");
        view->set_v_size_flags(SizeFlags{Place::Center, false});
        worn->add_child(std::move(view));
        std::string caption = weapon.name;
        // The rank is read from the inventory entry with the same uid: a weapon named "Blade" with
        // upgrade 3 reads "Blade +3", and with rank 0 or no such entry the name stands alone. The
        // scan runs to the end, so uids must be unique or the suffix would be added twice.
        for (const Value &v : json::list(game.state(), "inventory"))
            if (v.is_object() && json::text(v.get_object(), "uid") == weapon.uid)
                if (const int64_t rank = json::whole(v.get_object(), "upgrade"); rank > 0)
                    caption += fill(" +%d", {rank});
        auto name = widgets::label(host.kit(), caption, ui_kit::FONT_BODY, ui_kit::GOLD);
        name->set_name("EquippedName");
        name->set_h_size_flags(EXPAND_FILL);
        name->set_v_size_flags(SizeFlags{Place::Center, false});
        worn->add_child(std::move(name));
    } else {
        auto none = widgets::label(host.kit(), "Nothing equipped", ui_kit::FONT_BODY, ui_kit::MUTED);
        none->set_name("EquippedName");
        worn->add_child(std::move(none));
    }

    auto *actions = page.make_child<HBoxContainer>("CollectionActions");
    actions->add_theme_constant_override("separation", 8);
    // An own copy for the tap handler, because in refers to a local of build_gear.
    const std::string category = in.category;
    // This only chooses the colours of the plate. The button takes taps either way, and the result
    // of batch_combine then decides between the upgrade and the error sound.
    const bool ready = game.part<EquipmentCollection>().can_batch_combine(game.state(), category);
    auto *combine = actions->make_child<PanelContainer>("BatchCombine");
    combine->set_h_size_flags(EXPAND_FILL);
    combine->set_custom_minimum_size({0, ui_kit::CONTROL});
    const Color orange = ui_kit::ORANGE;
    // Each colour channel is halved and the alpha kept, so a channel of 0.8 becomes 0.4 and the
    // plate stays the same hue, only darker.
    const Color fill_color =
        ready ? orange : Color(orange.r * 0.5f, orange.g * 0.5f, orange.b * 0.5f, orange.a);
    combine->add_theme_stylebox_override(
        "panel", ui_kit::flat(fill_color, *Color::from_hex(ready ? "ffd27a" : "5a4030"), 2, 4));
    auto caption = ui_kit::label(host, "COMBINE ALL", ui_kit::FONT_BODY, ready ? WHITE : ui_kit::MUTED);
    caption->set_name("BatchCombineCaption");
    caption->set_horizontal_alignment(TextAlign::Center);
    caption->set_vertical_alignment(TextVAlign::Center);
    // The caption takes no mouse input, which leaves the press to the button that shares the plate
    // with it.
    caption->set_mouse_filter(MouseFilter::Ignore);
    combine->add_child(std::move(caption));
    // The plate is a panel, so a button without text or colour is laid in it to take the tap.
    auto *tap = combine->make_child<Button>("BatchCombineTap");
    // The clear box is set for each of these states, or the theme's own look for that state could
    // cover the plate.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"})
        tap->add_theme_stylebox_override(state, ui_kit::flat(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 0));
    // The button carries no text, so its name has to be given separately.
    tap->accessible_name = "Combine all";
    // The game is fetched again from the session at the tap instead of being held from the build.
    tap->pressed.connect([&host, category] {
        gear_after(host, host.session().game()->part<EquipmentCollection>().batch_combine(
                             *host.session().game(), category));
    });

    // The claim button is made only while loot is waiting; with none, the combine plate has the
    // row to itself.
    const int64_t overflow = int64_t(json::list(game.state(), "overflow_items").size());
    if (overflow > 0) {
        auto claim = widgets::small_button(
            host.kit(), fill("CLAIM LOOT · %d", {overflow}),
            [&host] { gear_after(host, host.session().game()->claim_overflow()); }, true, 0, ui_kit::CONTROL);
        claim->set_name("ClaimOverflowLoot");
        actions->add_child(std::move(claim));
    }

    // The piece the best-gear card would offer: the one the first weapon's tutorial points at.
    List stronger;
    // For talismans the list stays empty, so better is empty too and no slot of the grid is
    // marked.
    if (in.category == "weapon")
        best_gear::suggest_collection_weapon(game, best_gear::visual(game), stronger);
    // Only the first suggestion counts, and front() is reached only once the list is known to hold
    // something.
    const std::string better =
        stronger.empty() ? std::string() : json::text(stronger.front().get_object(), "id");
    auto *grid = page.make_child<GridContainer>("CollectionGrid");
    grid->set_columns(GEAR_COLUMNS);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    for (const Value &row : rows) {
        if (!row.is_object())
            continue;
        const std::string id = json::text(row.get_object(), "id");
        auto slot = std::make_unique<EquipmentCollectionSlot>(row.get_object(), id == in.selected, &host);
        // Without the test for an empty better, a row that has no id would equal it and be marked.
        slot->set_meta("tutorial_ok", !better.empty() && id == better);
        // The selection is stored but no rebuild is asked for here, unlike a change of category;
        // the detail window opens over the page as it stands.
        slot->pressed.connect([&host, id] {
            if (auto *atlas = dynamic_cast<AtlasMain *>(&host))
                atlas->_collection_selected = id;
            host.feedback().play_ui_cue("click");
            equipment_detail_ui::show(host, id, 0);
        });
        grid->add_child(std::move(slot));
    }
}

// The bag's filter and whether an item's slot passes it.
bool gear_filter_passes(const std::string &filter, const std::string &slot) {
    // The filter's words are plural and the item's slot is singular, so "weapons" lets the slot
    // "weapon" through. With "all", every slot passes, even an empty one.
    if (filter == "weapons")
        return slot == "weapon";
    if (filter == "talismans")
        return slot == "talisman";
    return true;
}

// Makes one row per catalogue entry that passes the filter, in the catalogue's order, however many
// copies the entry counts. The category is not looked at, so the bag reads the same under either
// category tab.
void build_bag(ScreenHost &host, VBoxContainer &page, GameState &game, const GearInputs &in) {
    struct Filter {
        const char *caption, *value, *name;
    };
    // The value goes into _inventory_filter and has to match the words gear_filter_passes tests;
    // the name is that of the tab's node and must differ within the strip.
    constexpr Filter FILTERS[] = {{"All", "all", "BagFilterAll"},
                                  {"Weapons", "weapons", "BagFilterWeapons"},
                                  {"Talismans", "talismans", "BagFilterTalismans"}};
    auto *filters = page.make_child<HBoxContainer>("BagFilter");
    filters->add_theme_constant_override("separation", 6);
    for (const Filter &f : FILTERS) {
        const std::string value = f.value;
        filters->add_child(gear_tab(host, f.caption, f.name, in.filter == value, [&host, value] {
            gear_change(host, [value](AtlasMain &a) { a._inventory_filter = value; });
        }));
    }
    auto *list = page.make_child<VBoxContainer>("BagItems");
    list->add_theme_constant_override("separation", 6);
    int shown = 0;
    for (const Value &v : game.legacy_equipment_catalogue()) {
        if (!v.is_object())
            continue;
        const Dict &entry = v.get_object();
        const Dict &item = json::rec(entry, "item");
        const std::string item_id = json::text(entry, "item_id");
        // The slot and the English name come from the content tables, the uid and rank from the
        // item itself. A definition without a slot shows only under "All", and one without a name
        // is captioned by its item_id.
        const Dict &definition = json::rec(host.session().db()->items, item_id);
        if (!gear_filter_passes(in.filter, json::text(definition, "slot")))
            continue;
        const std::string uid = json::text(item, "uid");
        const bool worn = game.is_item_equipped(uid);
        std::string caption = json::text(definition, "name_en", item_id);
        // A worn "Blade" of rank 2 with three copies reads "Blade +2  ×3  · E". The rank is left
        // out at 0, while the copies are written even when there is one.
        if (const int64_t rank = json::whole(item, "upgrade"); rank > 0)
            caption += fill(" +%d", {rank});
        caption += fill("  ×%d", {json::whole(entry, "copies")});
        if (worn)
            caption += "  · E";
        auto row =
            widgets::button(host.kit(), caption, [&host, uid] { equipment_detail_ui::show_item(host, uid); });
        // The uid in the name lets one row be found among the others.
        row->set_name(fill("BagItem_%s", {uid}));
        row->set_custom_minimum_size({0, ui_kit::CONTROL});
        list->add_child(std::move(row));
        ++shown;
    }
    // This counts the rows made, not the catalogue, so a filter that lets nothing through gives
    // the same message as an empty bag.
    if (shown == 0) {
        auto empty = widgets::label(host.kit(), "The bag is empty.", ui_kit::FONT_BODY, ui_kit::MUTED);
        empty->set_name("BagEmpty");
        empty->set_horizontal_alignment(TextAlign::Center);
        list->add_child(std::move(empty));
    }
}

} // namespace

void route_pages::build_gear(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "GEAR");
    GameState *game = host.session().game();
    // With no game, or an empty state, the page ends after its heading, so the code below can use
    // the game without further tests.
    if (!game || game->state().empty())
        return;
    const GearInputs in = gear_inputs(host);

    // The tabs are built alike; the category chrome lights the one named here.
    auto *tabs = page.make_child<HBoxContainer>(gear_category_chrome::TABS);
    tabs->add_theme_constant_override("separation", 6);
    // A category other than "accessory" counts as weapons for the lit tab and the entries, though
    // build_collection still receives the word as it is.
    const bool talisman = in.category == "accessory";
    tabs->set_meta("current", talisman ? "GearTabTalisman" : "GearTabWeapon");
    // Only the category changes, not _collection_open: with the bag showing, a tap here leaves the
    // player in the bag.
    tabs->add_child(gear_tab(host, "Weapon", "GearTabWeapon", false, [&host] {
        gear_change(host, [](AtlasMain &a) { a._collection_category = "weapon"; });
    }));
    tabs->add_child(gear_tab(host, "Talisman", "GearTabTalisman", false, [&host] {
        gear_change(host, [](AtlasMain &a) { a._collection_category = "accessory"; });
    }));
    gear_door(host, *tabs, "Relic", "RelicHallEntry", economy_summon_panel::show_relic_hall);
    gear_door(host, *tabs, "Soul Forge", "GearTabSoulForge", soul_forge_ui::show, "soul_forge");
    gear_door(host, *tabs, "Runes", "GearTabRunes", runes_ui::show);
    // The door is found by the name given just above, so the two must stay the same; otherwise it
    // would be left without its lock.
    if (auto *door = dynamic_cast<Control *>(tabs->find_child("GearTabRunes")))
        locked_entry::lock(
            host, *door,
            [&host] {
                // The test asks the session for the game each time it runs, and a missing game
                // counts as locked. The unlock text beside it is made once, at the build.
                const GameState *now = host.session().game();
                return now && runes::unlocked(*now);
            },
            runes::unlock_text(*game));

    // The weapons category's entries; the page cache key holds the stones' gate.
    if (!talisman && skill_stones::is_open(*game)) {
        auto *entries = page.make_child<HBoxContainer>("GearWeaponEntries");
        auto stones = widgets::small_button(
            host.kit(), "Skill Stones", [&host] { skill_stones_ui::show(host); }, false, 0,
            ui_kit::CONTROL_SM);
        stones->set_name("GearSkillStones");
        entries->add_child(std::move(stones));
    }

    // The talismans category's entry, behind the orb's gate; the page cache key holds its gate and dot.
    if (talisman) {
        auto *entries = page.make_child<HBoxContainer>("GearTalismanEntries");
        // The button is made without an action, because the gate below is handed the one that
        // opens the orb.
        auto orb = widgets::small_button(host.kit(), "Umbral Orb", nullptr, false, 0, ui_kit::CONTROL_SM);
        orb->set_name("GearUmbralOrb");
        Button *entry = entries->add(std::move(orb));
        // The answer is kept, since it also decides about the dot.
        const bool locked =
            locked_entry::gate(host, *entry, umbral_orb::KEY, [&host] { umbral_orb_ui::show(host); });
        const Dict orb_record = umbral_orb::view(game->state());
        // The lock is tested first, so a locked orb shows no dot whatever its mana or its
        // "pending" list hold.
        if (!locked && (umbral_orb::mana_ready(*game) || !json::list(orb_record, "pending").empty()))
            ui_kit::red_dot(*entry);
    }

    auto *bar = page.make_child<HBoxContainer>("GearWalletRow");
    bar->add_theme_constant_override("separation", 8);
    auto *wallet = bar->make_child<HBoxContainer>("EmberWallet");
    wallet->set_h_size_flags(EXPAND_FILL);
    const int64_t cubes = json::whole(json::rec(game->state(), EquipmentCollection::KEY), "cubes");
    const std::string language = json::text(json::rec(game->state(), "settings"), "language", "en");
    const std::string material = game->part<EquipmentCollection>().material_name(language);
    // The accessible name carries the whole count, while the visible figure may be shortened by
    // gear_wallet_text.
    wallet->accessible_name = fill("%s: %d", {material, cubes});
    wallet->tooltip = material;
    auto title = widgets::label(host.kit(), material, ui_kit::FONT_SMALL, ui_kit::MUTED);
    title->set_name("SealEmberTitle");
    title->set_v_size_flags(SizeFlags{Place::Center, false});
    wallet->add_child(std::move(title));
    auto count = widgets::label(host.kit(), gear_wallet_text(cubes), ui_kit::FONT_BODY, ui_kit::GOLD);
    count->set_name("SealEmberCount");
    count->set_v_size_flags(SizeFlags{Place::Center, false});
    wallet->add_child(std::move(count));
    // The toggle's handler keeps this value and stores its opposite, so a second tap before the
    // rebuild writes the same choice again instead of flipping it back.
    const bool open = in.collection_open;
    // The caption names where the tap leads, not what is on show: "OPEN BAG" stands over the
    // collection.
    auto toggle = widgets::small_button(
        host.kit(), open ? "OPEN BAG" : "EQUIPMENT",
        [&host, open] { gear_change(host, [open](AtlasMain &a) { a._collection_open = !open; }); }, false, 0,
        ui_kit::CONTROL_SM);
    toggle->set_name("GearBagToggle");
    bar->add_child(std::move(toggle));

    if (open)
        build_collection(host, page, *game, in);
    else
        build_bag(host, page, *game, in);
}
