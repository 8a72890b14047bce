// The one table of the game screen's pages and windows: the routes' pages in route order with the
// windows their sections open, then the screen's own windows, then the feature windows it opens by
// id (the warm-up's among them), then the windows only other screens open. A new screen adds a row.

#include "combat/paperdoll_look.h"
#include "debug/oaths_scene.h"
#include "debug/support_scene.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "relics/runes.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/adventure/sealed_mine_ui.h"
#include "screens/beasts/beasts_ui.h"
#include "screens/cloud/arena_ui.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/community_ui.h"
#include "screens/cloud/guild_ui.h"
#include "screens/cloud/invite_ui.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/league_ui.h"
#include "screens/cloud/name_picker_ui.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/push_prompt_ui.h"
#include "screens/cloud/world_boss_ui.h"
#include "screens/combat/battle_analysis.h"
#include "screens/combat/defeat_panel.h"
#include "screens/companions/familiar_extras_ui.h"
#include "screens/companions/familiars_ui.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "screens/companions/witness_support_duel_ui.h"
#include "screens/companions/witness_support_options_ui.h"
#include "screens/companions/witness_support_ui.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/equipment_detail_ui.h"
#include "screens/equipment/essence_ui.h"
#include "screens/equipment/hero_profile_ui.h"
#include "screens/equipment/look_preview_ui.h"
#include "screens/equipment/soul_forge_ui.h"
#include "screens/events/monthly_event_ui.h"
#include "screens/events/novice_diary_ui.h"
#include "screens/growth/drill_ledger_ui.h"
#include "screens/growth/morvane_lore_ui.h"
#include "screens/growth/promotion_page.h"
#include "screens/growth/promotion_ui.h"
#include "screens/growth/sealed_shrine_ui.h"
#include "screens/growth/wyrmblood_awakening_ui.h"
#include "screens/growth/wyrmblood_ui.h"
#include "screens/mantles/class_summons_ui.h"
#include "screens/mantles/constellation_ui.h"
#include "screens/mantles/memory_tree_ui.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "screens/presets/battle_presets_ui.h"
#include "screens/presets/skill_stones_ui.h"
#include "screens/quests/attendance_ui.h"
#include "screens/quests/quest_board_ui.h"
#include "screens/quests/wanted_ui.h"
#include "screens/relics/heros_legacy_ui.h"
#include "screens/relics/runes_ui.h"
#include "screens/relics/umbral_orb_ui.h"
#include "screens/rewards/new_path_ui.h"
#include "screens/rewards/rewards_hub.h"
#include "screens/shop/ad_items_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/shop/mailbox_ui.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_detail.h"
#include "screens/shop/shop_packs_seal.h"
#include "screens/skills/skill_brands_ui.h"
#include "screens/skills/skill_detail_ui.h"
#include "screens/skills/skill_grounds_ui.h"
#include "screens/skills/skill_mastery_ui.h"
#include "screens/skills/skill_mods_ui.h"
#include "screens/skills/skill_summons_ui.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "screens/spirits/spirit_evolution_ui.h"
#include "screens/spirits/spirit_summon_ui.h"
#include "screens/trials/dungeons_ui.h"
#include "screens/trials/morvane_chronicle_ui.h"
#include "screens/trials/raven_errands_ui.h"
#include "screens/trials/vigil_font_ui.h"
#include "screens/tutorial/help_library_ui.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_library_ui.h"
#include "shell/main_screen.h"
#include "shell/route_pages.h"
#include "ui/claim_reveal.h"
#include "ui/dungeon_kit.h"
#include "ui/help_layer.h"
#include "ui/help_sheet.h"
#include "ui/host_routes.h"
#include "ui/reward_reveal.h"
#include "ui/screen_registry.h"
#include "ui/summon_reveal.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A full ten-and-one draw of every rarity, with no sound: what the reveal shows when no draw made it.
void open_sample_summon(ScreenHost &host) {
    // The table's length and the `i % 5` below belong together: another rarity here needs a larger
    // divisor, or its name is never picked. `static constexpr` keeps the pointers to the literals
    // valid after the function returns.
    static constexpr const char *RARITIES[] = {"Common", "Rare", "Epic", "Legendary", "Mythic"};
    std::vector<summon_reveal::Row> rows;
    // Eleven rows cycle through the five names: i = 0, 5 and 10 give Common, so it appears three
    // times, and each other rarity appears twice. The draw is fixed, with no random numbers, so
    // the window shows the same rows at each opening.
    for (int i = 0; i < 11; ++i) {
        summon_reveal::Row row;
        row.rarity = RARITIES[i % 5];
        rows.push_back(row);
    }
    summon_reveal::Options options;
    options.skip = true;
    // A callable that takes the cue name and does nothing. The reveal is handed this silent hook
    // in place of its default, so a sample opened for its layout makes no noise.
    options.sound = [](std::string_view) {};
    summon_reveal::open(host, rows, options);
}

// A claimed spirit in the first slot, for the spirit views the layout walk opens.
void spirit_sample(ScreenHost &host) {
    // The sample is made in the session's own GameState, through a mutable reference, and not in a
    // copy. With no game loaded there is nothing to write to, so the step is left out and the view
    // opens on whatever it finds.
    if (host.session().game())
        bound_lanterns_ui::sample(*host.session().game());
}

// An hour of mailed earnings when none are pending, so the offline window has something to show.
void prepare_sample_offline(ScreenHost &host) {
    // Needs a loaded game, because both the check for pending earnings and the grant work on its
    // state. Without one this returns and grants nothing.
    GameState *game = host.session().game();
    if (!game)
        return;
    const Value *pending = game->state().if_contains("offline_pending");
    // The tests run from left to right: the pointer is checked before it is followed, and the
    // value's kind before it is read as an object. An absent key, a value of another kind and an
    // empty object all count as nothing pending and lead to the one-hour grant. Earnings already
    // waiting are left as they are, so preparing the window twice does not add a second hour while
    // the first is still pending.
    if (!pending || !pending->is_object() || pending->get_object().empty())
        game->grant_offline_hours(1);
}

// A boss fight's damage by every kind of source, for the analysis window when no fight left one.
void open_sample_analysis(ScreenHost &host) {
    // Fixed figures that add up to 62300, so `normal` is about 77% of the whole and `other` about
    // 1%. The wide spread shows the window with both a dominant source and a very small one.
    const Dict book{{"normal", 48200.0}, {"beast", 9100.0}, {"familiar", 4300.0}, {"other", 700.0}};
    battle_analysis::open(host, book, 42.0);
}

// A cleared run's result sheet with a row of every common wallet, its depth and the doubling offer,
// as a dungeon's end shows it.
void open_sample_result(ScreenHost &host) {
    // The sheet is filled in field by field and moved into `present` at the end, so nothing here
    // may read it after that call. It is built from constants and reads no game state, so the
    // sample shows the same result whatever the player has done.
    ResultSheet sheet;
    sheet.outcome = "clear";
    sheet.name = "dungeon_result";
    // The rewards start as a wallet record, a name with an amount, and `rows_from_wallet` turns
    // that into the rows a sheet takes. The purchase sample below writes its rows directly, as
    // records with `type` and `amount`.
    sheet.rewards =
        reward_reveal::rows_from_wallet(Dict{{"gold", 12500}, {"xp", 3400}, {"cubes", 40}, {"diamonds", 5}});
    sheet.sub = "Vigil Grove · DEPTH 7";
    // Setting `bonus`, even to a default value, is what gives this sheet its doubling offer. The
    // purchase sample leaves the field alone and so has no such offer.
    sheet.bonus = ResultSheet::Bonus{};
    reward_reveal::present(host, std::move(sheet));
}

// An opened pack's contents in the purchase look, and a screenful of rewards in the normal one.
void open_sample_purchase(ScreenHost &host) {
    // Unlike the dungeon sample, this sheet sets no `outcome`, `sub` or `bonus`: a purchase is
    // neither won nor lost. The `name` is the only field besides the rewards that sets it apart.
    ResultSheet sheet;
    sheet.name = "offer_opened";
    // Three reward records, with amounts from 10 to 250000, so short and long numbers stand side
    // by side in one sheet.
    sheet.rewards =
        List{Dict{{"type", "diamond"}, {"amount", 300}}, Dict{{"type", "skill_ticket"}, {"amount", 10}},
             Dict{{"type", "gold"}, {"amount", 250000}}};
    reward_reveal::present(host, std::move(sheet));
}
// Goes through `claim_reveal::show` with a list of rows, where the two samples above build a
// `ResultSheet` for `reward_reveal::present`. It therefore exercises the claim path, under the
// `mail_claim` name, with more rows than a usual result has.
void open_sample_many_rewards(ScreenHost &host) {
    List rows;
    // Even i gives ash_iron and odd i gives gold, eight rows of each. The amount grows with the
    // square of the position: i = 0 gives 1250, i = 1 gives 5000 and i = 15 gives 1250 x 256 =
    // 320000. The rows so cover amounts of four to six digits. The factor 1250.0 makes the product
    // a double.
    for (int i = 0; i < 16; ++i)
        rows.push_back(Dict{{"type", i % 2 ? "gold" : "ash_iron"}, {"amount", 1250.0 * (i + 1) * (i + 1)}});
    claim_reveal::show(host, "mail_claim", std::move(rows));
}

// The detail of the worn weapon, else of the first type of the collection.
void open_first_equipment(ScreenHost &host, int tab = 0) {
    // `tab` goes on to the detail window unchanged. The table below calls this with 0 for the
    // plain detail and with 1 for the combine view, so both rows open on the same piece. With no
    // game no window opens.
    GameState *game = host.session().game();
    if (!game)
        return;
    // Holds its own copy of the id, because the rows it is read from belong to the loop and may be
    // gone when `show` is called after it.
    std::string id;
    // The first row that is an object fills the empty id, and after that only a worn one replaces
    // it. With the rows A, B (worn) and C, the id goes to A, then to B, and C is passed over. When
    // nothing is worn it stays at A. The loop has no early exit, so of several worn rows the last
    // would win.
    for (const Value &row : game->equipment_collection_rows("weapon"))
        if (row.is_object() && (id.empty() || json::flag(row.get_object(), "equipped")))
            id = json::text(row.get_object(), "id");
    // Reached for an empty collection too, in which case the id is still empty. `show` has to
    // accept an empty id.
    equipment_detail_ui::show(host, id, tab);
}

// The first item of the bag.
void open_first_bag_item(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The bag is read straight from the saved state and in its stored order, so "first" means the
    // first stored entry and not the first that a sorted bag page would show.
    const List &inventory = json::list(game->state(), "inventory");
    // The emptiness test has to come before `front()`, which is undefined on an empty list. An
    // empty bag, or a first entry that is not an object, opens nothing. Bag pieces are named by
    // their `uid`, where the collection rows above use `id`, and the two go to different
    // functions: `show_item` here and `show` there.
    if (!inventory.empty() && inventory.front().is_object())
        equipment_detail_ui::show_item(host, json::text(inventory.front().get_object(), "uid"));
}

// The preview of the first sword look that is ready.
void open_first_look(ScreenHost &host) {
    // The looks come from the session's database and not from the saved game, so this opener needs
    // no GameState and has no check for one.
    const Dict &ready = paperdoll_look::swords(paperdoll_look::look(host.session().db()));
    // `begin()` may be followed only when there is an entry, hence the test. With no sword look
    // ready the preview is still opened, with an empty name. Both branches build a `std::string`,
    // which gives the conditional a single type.
    look_preview_ui::show(host, ready.empty() ? std::string() : std::string(ready.begin()->key()));
}

// The promotion tab's page on its own, in a window of the page's width, for the layout walk.
void open_promotion_page(ScreenHost &host) {
    // `window` can answer null, and then there is no box to build into and nothing is drawn. The
    // page builder is the one that fills the box, so this window and the tab's page share their
    // content.
    if (VBoxContainer *box = window_kit::window(host, "PROMOTION", "PromotionPageWindow"))
        promotion_page::build(host, *box);
}

} // namespace

// Fills `_screens`, the registry `open_window` looks ids up in, so it has to run before the first
// window is opened by id. Rows for this screen's own windows capture `this` and call its methods,
// so they must not be called once the screen is gone. The other rows work on the host they are
// given and hold no screen.
void MainScreen::_register_screens() {
    namespace rows = screen_rows;
    using Args = WindowArgs;
    // The inscriptions' windows over a sample of lines (which also opens their gate).
    auto oath_sample = [](ScreenHost &host) {
        // This sample is the prepare step of `oath_inscriptions` and is called again inside that
        // of `oath_running`. The content, odds and auto rows do not use it and open on the game as
        // it stands.
        if (host.session().game())
            oaths_scene::sample(*host.session().game());
    };
    // The companion support windows over the sample companions (Veyra joined, Neral waiting).
    auto support_sample = [](ScreenHost &host) {
        // Shared by the companion support rows, the advancement window and the camp, so they all
        // show the same companions. A change to the sample changes each of those views.
        if (host.session().game())
            support_scene::sample(*host.session().game());
    };
    // The runes windows over a bag of runes and Grave Salt (which also opens their gate).
    auto rune_sample = [](ScreenHost &host) {
        // Shared by the four tab rows and the picker. The picker relies on it most: it asks for
        // the equipped weapon when it opens, and the sample is what gives it runes to offer.
        if (host.session().game())
            runes_ui::sample(*host.session().game());
    };
    // A row's functions run when its window is opened and not while the table is built, so
    // anything about the game has to be read inside the lambda. A `window` row takes the id, the
    // plain opener, an optional step that prepares sample data, and an optional opener that takes
    // a caller's `WindowArgs`. An empty `{}` holds the place of the prepare step where only the
    // last is given. The table is local to this call, so whatever the registry keeps must be its
    // own copy.
    const ScreenEntry table[] = {
        // The routes' pages and the windows their sections open.
        rows::page("battle", ROUTE_BATTLE,
                   [this](ScreenHost &, VBoxContainer &page) { _build_battle_page(page); }),
        rows::page("gear", 1, route_pages::build_gear),
        rows::window("skill_stones", [](ScreenHost &host) { skill_stones_ui::show(host); }),
        rows::page("skills", 2, route_pages::build_skills),
        rows::window("skill_mods", skill_mods_ui::show_sample),
        rows::window("skill_brand", skill_brands_ui::show_sample),
        rows::window("skill_grounds", skill_grounds_ui::show),
        rows::window("skill_grounds_pick", skill_grounds_ui::_pick),
        rows::window("skill_summons", [](ScreenHost &host) { skill_summons_ui::show_page(host); }),
        rows::window("skill_card_odds", skill_summons_ui::details),
        rows::page("hero", 5, route_pages::build_hero),
        rows::window("drill_ledger", drill_ledger_ui::show),
        rows::window("morvane_lore", morvane_lore_ui::show),
        rows::window("morvane_lore_detail",
                     [](ScreenHost &host) { morvane_lore_ui::_detail(host, "might", 1); }),
        rows::window("wyrmblood", wyrmblood_ui::show),
        rows::window("wyrmblood_choice", wyrmblood_ui::show_choice_sample),
        rows::window("wyrmblood_awakening", wyrmblood_awakening_ui::show),
        rows::window("wyrmblood_odds", wyrmblood_awakening_ui::_odds),
        rows::window("sealed_shrine", sealed_shrine_ui::show),
        rows::window("sealed_shrine_effigy", sealed_shrine_ui::show_effigy_sample),
        rows::window("vigil_font", vigil_font_ui::show),
        rows::page("companions", 6, route_pages::build_companions),
        rows::page("shop", 7, route_pages::build_shop),
        rows::page("adventure", 8, route_pages::build_adventure),
        rows::window("pack_detail", [](ScreenHost &host) { shop_packs::pack_detail(host, "growth_fund"); }),
        rows::window("pack_card_detail", [](ScreenHost &host) { shop_packs::pack_detail(host, "card_30"); }),
        rows::window("pack_adfree_detail",
                     [](ScreenHost &host) { shop_packs::pack_detail(host, "remove_ads"); }),

        rows::window("settings", [](ScreenHost &host) { host.routes()._show_settings(); }),
        rows::window("help_library", [](ScreenHost &host) { help_library_ui::open(host); }),
        rows::window("invite", [](ScreenHost &host) { invite_ui::show(host); }),
        rows::window("community", community_ui::show),
        rows::window("chat", chat_panel::open),
        rows::window("name_picker", name_picker_ui::show_sample),
        rows::window("push_prompt", push_prompt_ui::show_sample),
        rows::window("ranking_stage", leaderboard_ui::show_sample),
        rows::window("league", league_ui::show_sample),
        rows::window("player_card", player_info_ui::show_sample),
        rows::window("arena_fight", arena_ui::show_fight_sample),
        rows::window("arena_shop", arena_ui::show_shop_sample),
        rows::window("arena_ranking", arena_ui::show_ranking_sample),
        rows::window("guild_list", guild_ui::show_list_sample),
        rows::window("guild_hall", guild_ui::show_hall_sample),
        rows::window("guild_members", guild_ui::show_members_sample),
        rows::window("tutorial_opt_in", [](ScreenHost &host) { tutorial_director_ui::open_opt_in(host); }),
        rows::window("tutorial_library", [](ScreenHost &host) { tutorial_library_ui::open(host); }),
        rows::window("help_sheet", [](ScreenHost &host) { help_sheet::open(host, "soul_forge"); }),
        rows::window("help_layer", help_layer::show_sample),
        rows::window("stages", [this](ScreenHost &) { _show_stages(); }),
        rows::window("stage_drop_info",
                     [this](ScreenHost &) {
                         // The stage is read at the moment of opening, so the window follows the
                         // fight as it stands then. With no game there is no combat to ask, and
                         // nothing opens.
                         if (game())
                             _show_stage_drop_info(game()->combat().stage);
                     }),
        rows::window("stage_efficiency", [this](ScreenHost &) { _show_stage_efficiency(); }),
        rows::window("character_status", [this](ScreenHost &) { _show_character_status(); }),
        rows::window("attribute_info", [](ScreenHost &host) { host.routes()._show_attribute_info(); }),
        // The spirit window over a claimed spirit in the first slot (which also opens its gate).
        rows::window(
            "bound_lanterns", [this](ScreenHost &) { _show_bound_lanterns(); },
            [](ScreenHost &host) {
                // The same step as `spirit_sample`, which the spirit rows below use. Keep the two
                // alike, or this window and the others stop showing the same spirit.
                if (host.session().game())
                    bound_lanterns_ui::sample(*host.session().game());
            }),
        // The evolution window over the same claimed spirit.
        rows::window("spirit_evolution", spirit_evolution_ui::show, spirit_sample),
        // The spirit views over the same sample: the catalogue, the sample spirit's detail (a caller's
        // spirit, previewed at `number` above 0), the copy inventory with spares to merge, Level Sync.
        rows::window("spirit_catalogue", bound_lanterns_ui::_catalogue, spirit_sample),
        rows::window(
            "spirit_detail",
            [](ScreenHost &host) {
                // The id is asked for at opening, from the game the prepare step has worked on,
                // because it is not known when the table is built. With no game nothing opens.
                if (GameState *game = host.session().game())
                    bound_lanterns_ui::_pet_detail(host, bound_lanterns_ui::sample_id(*game));
            },
            spirit_sample,
            [](ScreenHost &host, const Args &a) {
                // A caller's number below 0 counts as 0, so -3 opens the same view as no preview
                // at all, while 4 stays 4. `std::max` is given its type because the literal 0 is
                // an int and the number is not, and the result is then narrowed to the int that
                // `_pet_detail` takes.
                bound_lanterns_ui::_pet_detail(host, a.record, int(std::max<int64_t>(0, a.number)));
            }),
        rows::window("spirit_inventory", bound_lanterns_ui::expand_window,
                     [](ScreenHost &host) {
                         // The extra `true` asks the sample for the spares this window merges.
                         // `spirit_sample` does not pass it, which is why this row has a prepare
                         // step of its own.
                         if (host.session().game())
                             bound_lanterns_ui::sample(*host.session().game(), true);
                     }),
        rows::window("spirit_sync", bound_lanterns_ui::_level_sync, spirit_sample),
        rows::window("quit_confirm", [this](ScreenHost &) { _show_quit_confirm(); }),
        rows::window("language_list", [this](ScreenHost &) { _show_language_list(); }),
        // A lost boss fight of the stage the player stands on, when no fight has lost one.
        rows::window("defeat",
                     [this](ScreenHost &host) {
                         // Falls back to stage 1 in two cases: when there is no game, and when the
                         // state holds no `selected_stage`. The panel so always gets a stage to
                         // name.
                         const int64_t stage = game() ? json::whole(game()->state(), "selected_stage", 1) : 1;
                         // The record is made here and describes no real fight: it holds only
                         // `success` and `stage`, so the panel has to manage without any other
                         // figure of a fight.
                         defeat_panel::open(host, Dict{{"success", false}, {"stage", stage}});
                     }),

        // The map's doors and the side modes' windows.
        rows::window("map", [](ScreenHost &host) { AdventureStoryMap::open(host); }),
        rows::window(
            "dungeon", [](ScreenHost &host) { dungeons_ui::show(host, "mourning_rift"); }, {},
            [](ScreenHost &host, const Args &a) { dungeons_ui::show(host, a.record, a.on_enter); }),
        rows::window("sealed_mine", [](ScreenHost &host) { SealedMineScreen::open(host); }),
        rows::window("chronicle_main", [](ScreenHost &host) { morvane_chronicle_ui::show(host); }),
        rows::window("chronicle_sub", [](ScreenHost &host) { morvane_chronicle_ui::show(host, "sub"); }),
        rows::window("chronicle_episodes",
                     [](ScreenHost &host) { morvane_chronicle_ui::episodes(host, "easy"); }),
        rows::window("chronicle_chapters",
                     [](ScreenHost &host) { morvane_chronicle_ui::chapters(host, "easy", 1); }),
        rows::window("chronicle_start",
                     [](ScreenHost &host) { morvane_chronicle_ui::start_window(host, "easy", 1); }),
        rows::window("chronicle_tale",
                     [](ScreenHost &host) { morvane_chronicle_ui::tale_chapters(host, "veyra"); }),
        rows::window("chronicle_tale_start",
                     [](ScreenHost &host) { morvane_chronicle_ui::tale_start(host, "veyra", 1); }),
        // A region's hunt: `number` is the region's index.
        rows::window(
            "wanted", [](ScreenHost &host) { wanted_ui::show(host, 0); }, {},
            [](ScreenHost &host, const Args &a) {
                // The arguments go by position: the -1 fills the third place so that the two
                // callbacks can follow it. The plain opener above gives only region 0 and leaves
                // the rest to the defaults, so a hunt opened that way carries no callbacks from a
                // caller.
                wanted_ui::show(host, a.number, -1, a.on_enter, a.on_resolve);
            }),
        rows::window("mail", mailbox_ui::show, mailbox_ui::prepare_sample),
        rows::window("mail_letter", mailbox_ui::open_sample_letter),
        rows::window(attendance_ui::PARK_ID, attendance_ui::show),
        rows::window("new_path", new_path_ui::show),
        rows::window("rewards_hub", rewards_hub::show, rewards_hub::prepare_sample),
        rows::window("quests", [](ScreenHost &host) { quest_board_ui::show(host); }),
        rows::window("monthly_event", monthly_event_ui::show, monthly_event_ui::prepare_sample),
        rows::window(
            "monthly_event_pass",
            [](ScreenHost &host) {
                // The tab is chosen first because `show` is given only the host and has no tab
                // argument. In the other order the window would be built before the pass tab was
                // selected.
                monthly_event_ui::set_tab(host, "pass");
                monthly_event_ui::show(host);
            },
            monthly_event_ui::prepare_sample),
        rows::window("task_rewards", [this](ScreenHost &) { _show_quest_rewards(); }),
        rows::window("morvane_guide", [this](ScreenHost &) { _show_morvane_guide(); }),
        rows::window("diary", [](ScreenHost &host) { novice_diary_ui::show(host); }),
        rows::window("ember_seal", [](ScreenHost &host) { shop_packs::diary_pass(host); }),
        // The offer popup on the timed session pack, with four rewards and with nine.
        rows::window(
            "offer_popup", [](ScreenHost &host) { shop_packs::popup_sample(host, 4); }, {},
            [](ScreenHost &host, const Args &a) {
                // The record decides which popup opens. An empty one gives the sample, with
                // `number` as its count of rewards: 9 gives nine, while 0 or a negative number
                // gives four, as the plain opener does. Any other record names a real offer, and
                // `number` is then ignored.
                if (a.record.empty())
                    shop_packs::popup_sample(host, a.number > 0 ? int(a.number) : 4);
                else
                    shop_packs::popup(host, a.record);
            }),
        rows::window("offer_popup_9", [](ScreenHost &host) { shop_packs::popup_sample(host, 9); }),
        rows::window("promotion_pass",
                     [](ScreenHost &host) { shop_packs::promotion_pass(host, "promotion_pass_footman"); }),
        rows::window("errands", [](ScreenHost &host) { raven_errands_ui::show(host); }),
        rows::window("errand_recharge", [](ScreenHost &host) { raven_errands_ui::_recharge(host); }),
        rows::window("summon", open_sample_summon),
        // The crypt's scene as it plays before its boss, shown without being reserved.
        rows::window("story_scene", [this](ScreenHost &) { _present_story_scene("scene_crypt_pre"); }),

        // The offline earnings, the screen's confirmations and the feature windows the battle page opens.
        rows::window(
            "offline", [this](ScreenHost &) { _show_offline(); }, prepare_sample_offline),
        rows::window("leave_encounter", [this](ScreenHost &) { _confirm_quit_encounter(); }),
        // The body the hero does not have, as the change would offer it.
        rows::window("change_body",
                     [this](ScreenHost &) {
                         // Only the exact value `female` leads to an offer of `male`. Every other
                         // value leads to `female`, so the choice always has a result. The gender
                         // is read at opening, so after a change the same row offers the way back.
                         if (game())
                             _change_gender(json::text(game()->state(), "gender") == "female" ? "male"
                                                                                              : "female");
                     }),
        rows::window(
            "blessings", [](ScreenHost &host) { ad_items_ui::show(host); }, ad_items_ui::prepare_sample),
        rows::window(
            "battle_presets", [](ScreenHost &host) { battle_presets_ui::show(host); }, {},
            [](ScreenHost &host, const Args &a) { battle_presets_ui::show(host, a.z); }),
        rows::window("battle_analysis", open_sample_analysis),
        rows::window("result_sheet", open_sample_result),
        rows::window("result_purchase", open_sample_purchase),
        rows::window("result_sheet_many", open_sample_many_rewards),
        // The hero and equipment windows; a piece's detail on the tab `number` names.
        rows::window(
            "equipment_detail", [](ScreenHost &host) { open_first_equipment(host, 0); }, {},
            [](ScreenHost &host, const Args &a) {
                // A number below 0 is raised to 0, the tab the plain opener uses, so -1 and 0 both
                // open the plain detail and 1 opens the combine view. The record is the id of the
                // equipment type, as in `open_first_equipment`.
                equipment_detail_ui::show(host, a.record, int(std::max<int64_t>(0, a.number)));
            }),
        rows::window("bag_item", open_first_bag_item),
        rows::window("equipment_combine", [](ScreenHost &host) { open_first_equipment(host, 1); }),
        rows::window("hero_profile", [](ScreenHost &host) { hero_profile_ui::show(host, 0); }),
        rows::window("hero_appearance", [](ScreenHost &host) { hero_profile_ui::show(host, 1); }),
        rows::window("hero_frames", [](ScreenHost &host) { hero_profile_ui::show(host, 2); }),
        rows::window(
            "rename_confirm",
            [](ScreenHost &host) { hero_profile_ui::_rename_confirm(host, "Ashwalker", 300, [] {}); }),
        rows::window(
            "slot_unlock",
            [this](ScreenHost &) { _show_slot_unlock(game() ? int(game()->active_skill_capacity()) : 0); }),
        rows::window("skill_picker", [this](ScreenHost &) { _show_skill_picker(0); }),
        rows::window(
            "skill_detail",
            [this](ScreenHost &) {
                // One branch of the conditional is a temporary `Dict{}`, so the whole expression
                // yields a temporary, and binding it to a const reference keeps it alive to the
                // end of the lambda. The ranks are thus a snapshot: a later change to the state
                // does not show in them.
                const Dict &ranks = game() ? json::rec(game()->state(), "skill_ranks") : Dict{};
                // An empty record has no first key to read, so a player with no ranked skill gets
                // no window from this opener. The opener with arguments is not limited in this
                // way, as it takes the skill from the caller.
                if (!ranks.empty())
                    _show_skill_detail(ranks.begin()->key());
            },
            {}, [](ScreenHost &host, const Args &a) { skill_detail_ui::show(host, a.record); }),
        rows::window("relic_hall", [](ScreenHost &host) { economy_summon_panel::show_relic_hall(host); }),
        rows::window("relic_odds", economy_summon_panel::_relic_odds),
        rows::window("talismans", [](ScreenHost &host) { economy_summon_panel::show_talisman(host); }),
        rows::window("weapon_odds",
                     [](ScreenHost &host) { economy_summon_panel::_weapon_odds(host, "weapon"); }),
        rows::window("talisman_odds",
                     [](ScreenHost &host) { economy_summon_panel::_weapon_odds(host, "accessory"); }),
        rows::window("weapon_milestones",
                     [](ScreenHost &host) { economy_summon_panel::show_milestones(host, "weapon"); }),
        rows::window("talisman_milestones",
                     [](ScreenHost &host) { economy_summon_panel::show_milestones(host, "accessory"); }),
        rows::window("soul_forge", soul_forge_ui::show),
        rows::window("engraving", engraving_ui::show),
        rows::window("essences", [](ScreenHost &host) { essence_ui::show(host); }),
        rows::window("heros_legacy", heros_legacy_ui::show),
        rows::window("legacy_inheritor", heros_legacy_ui::inheritor_panel),
        rows::window("legacy_relic",
                     [](ScreenHost &host) { heros_legacy_ui::relic_card(host, "relic_cinder"); }),
        rows::window("umbral_orb", umbral_orb_ui::show, umbral_orb_ui::_sample),
        rows::window(
            "umbral_pending", [](ScreenHost &host) { umbral_orb_ui::pending_detail(host, 0); },
            umbral_orb_ui::_sample),
        rows::window("umbral_dismantle", umbral_orb_ui::dismantle_window, umbral_orb_ui::_sample),
        rows::window("umbral_level", umbral_orb_ui::level_panel, umbral_orb_ui::_sample),
        rows::window("umbral_mana", umbral_orb_ui::mana_panel, umbral_orb_ui::_sample),
        rows::window("umbral_resonance", umbral_orb_ui::resonance_panel, umbral_orb_ui::_sample),
        rows::window(
            "umbral_filter", [](ScreenHost &host) { umbral_orb_ui::filter_panel(host); }, umbral_orb_ui::_sample),
        rows::window("runes", [](ScreenHost &host) { runes_ui::show_tab(host, "blade"); }, rune_sample),
        rows::window("runes_bag", [](ScreenHost &host) { runes_ui::show_tab(host, "bag"); }, rune_sample),
        rows::window("runes_words", [](ScreenHost &host) { runes_ui::show_tab(host, "words"); }, rune_sample),
        rows::window("runes_altar", [](ScreenHost &host) { runes_ui::show_tab(host, "altar"); }, rune_sample),
        rows::window(
            "runes_picker",
            [](ScreenHost &host) {
                // The pointer is const because this step only reads: it asks which weapon is
                // equipped and hands that to the picker. Any change to the bag is made earlier, by
                // `rune_sample`.
                if (const GameState *game = host.session().game())
                    runes_ui::_pick(host, runes::equipped_weapon(*game), 0);
            },
            rune_sample),
        // The promotion tab's windows, and its page.
        rows::window("memory_tree", memory_tree_ui::show),
        rows::window("constellation", constellation_ui::show),
        rows::window("ember_cradle", constellation_ui::cradle_window, constellation_ui::_sample),
        rows::window(
            "constellation_sign", [](ScreenHost &host) { constellation_ui::sign_window(host, 1); },
            constellation_ui::_sample),
        rows::window(
            "constellation_slot", [](ScreenHost &host) { constellation_ui::slot_window(host, 101); },
            constellation_ui::_sample),
        rows::window(
            "seal_mantles", [](ScreenHost &host) { seal_mantles_ui::show(host); }, seal_mantles_ui::_sample),
        rows::window("seal_mantles_detail", seal_mantles_ui::_detail, seal_mantles_ui::_sample),
        rows::window("seal_mantles_combine", seal_mantles_ui::_combine, seal_mantles_ui::_sample),
        rows::window("seal_mantles_batch", seal_mantles_ui::_batch, seal_mantles_ui::_sample),
        rows::window("seal_mantles_daily", seal_mantles_ui::_acquisition, seal_mantles_ui::_sample),
        rows::window("class_summons", class_summons_ui::show),
        rows::window("spirit_summon", [](ScreenHost &host) { spirit_summon_ui::show(host); }),
        rows::window("spirit_summon_odds", spirit_summon_ui::odds),
        rows::window("spirit_summon", [](ScreenHost &host) { spirit_summon_ui::show(host); }),
        rows::window("spirit_summon_odds", spirit_summon_ui::odds),
        rows::window(
            "oath_inscriptions", [](ScreenHost &host) { oath_inscriptions_ui::show_page(host); },
            oath_sample),
        rows::window("oath_content", [](ScreenHost &host) { oath_inscriptions_ui::content_pages(host, ""); }),
        rows::window("oath_odds", [](ScreenHost &host) { oath_inscriptions_ui::details(host, ""); }),
        rows::window("oath_auto", [](ScreenHost &host) { oath_inscriptions_ui::auto_window(host, ""); }),
        rows::window(
            "oath_running", [](ScreenHost &host) { oath_inscriptions_ui::show_page(host); },
            [oath_sample](ScreenHost &host) {
                // The sample has to come first, since the automatic run works on the lines it sets
                // up. The lambda is captured by copy because `oath_sample` is a local of this
                // method and is gone by the time the row is used.
                oath_sample(host);
                // The run is started in the prepare step and not in the opener. The opener is
                // therefore the same as that of `oath_inscriptions`, and the two rows differ only
                // in the state the page finds: at rest there, running here.
                oath_inscriptions_ui::start_auto(host, "", oath_inscriptions::TOP_TIER, "", 50);
            }),
        rows::window(
            "witness_support", [](ScreenHost &host) { witness_support_ui::show_page(host, "veyra"); },
            support_sample),
        rows::window(
            "witness_support_recruit", [](ScreenHost &host) { witness_support_ui::show_page(host, "neral"); },
            support_sample),
        rows::window(
            "witness_support_options",
            [](ScreenHost &host) { witness_support_ui::show_page(host, "veyra", "options"); },
            support_sample),
        rows::window(
            "witness_support_auto",
            [](ScreenHost &host) { witness_support_options_ui::option_auto_window(host, "veyra"); },
            support_sample),
        rows::window(
            "witness_support_odds",
            [](ScreenHost &host) { witness_support_options_ui::option_odds(host, "veyra"); }, support_sample),
        rows::window(
            "witness_support_duel", [](ScreenHost &host) { witness_support_ui::show_page(host, "veyra", "duel"); },
            support_sample),
        rows::window(
            "witness_support_appearance",
            [](ScreenHost &host) { witness_support_ui::show_page(host, "veyra", "look"); }, support_sample),
        rows::window(
            "companion_advancement", [](ScreenHost &host) { witness_support_duel_ui::advancement(host); },
            support_sample),
        // The camp is the allies page itself, over the sample companions.
        rows::window(
            "companion_camp", [](ScreenHost &host) { host.routes()._navigate(support_scene::COMPANIONS_ROUTE); },
            support_sample),
        rows::window("promotion_page", open_promotion_page),
        rows::window("promotion_trial_intro", promotion_ui::show_intro),
        rows::window("promotion_trial_help", promotion_ui::show_next_trial_help),
        rows::window("promotion_codex", promotion_ui::show_codex),
        // The ceremony of the rank the hero holds, as though just won (the first rank for a new hero).
        rows::window("promotion_ceremony",
                     [](ScreenHost &host) {
                         // A rank of 0, the hero with no promotion yet, is raised to 1 so that
                         // there is a ceremony to show, while a rank of 3 stays 3. The ceremony
                         // needs a rank, so without a game nothing opens.
                         if (host.session().game())
                             promotion_ui::show_ceremony(
                                 host, std::max<int64_t>(1, promotion::rank_of(*host.session().game())));
                     }),
        // The wraithkin window's pages and the extras' windows.
        rows::window("familiars", [](ScreenHost &host) { familiars_ui::open_tab(host, "kin"); }),
        rows::window("familiars_slot", [](ScreenHost &host) { familiars_ui::open_slot(host, "battle"); }),
        rows::window("familiars_summon", [](ScreenHost &host) { familiars_ui::open_tab(host, "summon"); }),
        rows::window("familiars_combine", [](ScreenHost &host) { familiars_ui::open_tab(host, "combine"); }),
        rows::window("familiars_odds", familiars_ui::odds),
        rows::window("familiar_kinship", familiar_extras_ui::mastery),
        rows::window("familiar_ossuary", familiar_extras_ui::altar),
        rows::window("familiar_crypt", familiar_extras_ui::sanctuary),
        rows::window("familiar_covens", familiar_extras_ui::presets),
        // The beast windows, over two owned beasts.
        rows::window(
            "beasts", [](ScreenHost &host) { beasts_ui::show(host); }, beasts_ui::_sample),
        rows::window(
            "beasts_collection", [](ScreenHost &host) { beasts_ui::collection(host); }, beasts_ui::_sample),
        rows::window("beasts_detail", beasts_ui::_sample_detail, beasts_ui::_sample),
        rows::window(
            "beasts_mount", [](ScreenHost &host) { beasts_ui::mount_window(host); }, beasts_ui::_sample),
        rows::window("beasts_feeder", beasts_ui::_sample_feeder, beasts_ui::_sample),
        rows::window("beasts_call", beasts_ui::call_window, beasts_ui::_sample),
        rows::window("beasts_shop", beasts_ui::shop, beasts_ui::_sample),
        rows::window("beasts_scouting", beasts_ui::scouting, beasts_ui::_sample),
        rows::window("beasts_team", beasts_ui::_sample_picker, beasts_ui::_sample),
        rows::window("skill_mastery_tree", skill_mastery_ui::show),
        rows::window("skill_mastery_pages", skill_mastery_ui::show_pages),
        rows::window("look_preview", open_first_look, {},
                     [](ScreenHost &host, const Args &a) { look_preview_ui::show(host, a.record); }),

        // Windows only other screens open, on what they hand in or not built yet: not walked.
        rows::record("dungeon_help",
                     [](ScreenHost &host, const Args &a) { dungeons_ui::_help(host, a.record); }),
        rows::record("ember_cradle_help",
                     [](ScreenHost &host, const Args &) { constellation_ui::_cradle_rules(host); }),
        rows::record("drill_ledger_help",
                     [](ScreenHost &host, const Args &) { drill_ledger_ui::_help(host); }),
        rows::record("heros_legacy_help",
                     [](ScreenHost &host, const Args &) { heros_legacy_ui::_help(host); }),
        rows::record("class_summons_help",
                     [](ScreenHost &host, const Args &) { class_summons_ui::_help(host); }),
        rows::record(
            "world_boss", [](ScreenHost &host, const Args &) { world_boss_ui::show(host); },
            world_boss_ui::prefetch),
        rows::record("arena", [](ScreenHost &host, const Args &) { arena_ui::show(host); }),
        rows::record("guild", [](ScreenHost &host, const Args &) { guild_ui::show(host); }),
        // The share sheet and the community's page, which pay their one-time rewards on return.
        rows::record("share_game", [this](ScreenHost &, const Args &) { _share_game_link(); }),
        rows::record("community_link", [this](ScreenHost &, const Args &) { _open_discord(); }),
    };
    // Rows are added from top to bottom, so the registry receives them in the order of the table.
    // A row's place above is thus its place in the registration, which matters when one is moved.
    for (const ScreenEntry &row : table)
        _screens.add(row);
}

// Opens a window by its id alone, with no arguments from the caller. The answer true means that an
// opener was found and called, not that a window is now on screen: `bag_item` with an empty bag
// opens nothing and still answers true. A caller that needs to be sure has to look for the window
// itself.
bool MainScreen::open_window(std::string_view id) {
    const ScreenEntry *entry = _screens.find(id);
    // Two cases answer false: an id that is not in the registry, and a row that has no plain
    // opener because it can only be opened with a caller's arguments. The pointer is tested first,
    // as the second test reads through it.
    if (!entry || !entry->open_window)
        return false;
    // The screen passes itself as the host. Only the plain opener is called from here. This method
    // does not itself ask for the row's sample data, so a caller that wants the sample has to see
    // to that step before the window opens.
    entry->open_window(*this);
    return true;
}
