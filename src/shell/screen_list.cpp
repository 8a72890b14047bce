// The one list of the game screen's pages and windows, in route order, then the screen's own
// windows, then the feature windows it opens by id (the warm-up's among them).

#include "combat/paperdoll_look.h"
#include "debug/oaths_scene.h"
#include "debug/support_scene.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/adventure/sealed_mine_ui.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/invite_ui.h"
#include "screens/combat/battle_analysis.h"
#include "screens/combat/defeat_panel.h"
#include "screens/companions/familiar_extras_ui.h"
#include "screens/companions/familiars_ui.h"
#include "screens/companions/oath_inscriptions_ui.h"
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
#include "screens/growth/promotion_page.h"
#include "screens/growth/promotion_ui.h"
#include "screens/mantles/constellation_ui.h"
#include "screens/mantles/memory_tree_ui.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "screens/presets/battle_presets_ui.h"
#include "screens/quests/attendance_ui.h"
#include "screens/quests/quest_board_ui.h"
#include "screens/quests/wanted_ui.h"
#include "screens/relics/heros_legacy_ui.h"
#include "screens/rewards/new_path_ui.h"
#include "screens/shop/ad_items_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/shop/mailbox_ui.h"
#include "screens/shop/shop_packs_detail.h"
#include "screens/shop/shop_packs_seal.h"
#include "screens/skills/skill_mastery_ui.h"
#include "screens/trials/dungeons_ui.h"
#include "screens/trials/morvane_chronicle_ui.h"
#include "screens/trials/raven_errands_ui.h"
#include "screens/tutorial/help_library_ui.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_library_ui.h"
#include "shell/main_screen.h"
#include "shell/route_pages.h"
#include "ui/dungeon_kit.h"
#include "ui/help_layer.h"
#include "ui/help_sheet.h"
#include "ui/reward_reveal.h"
#include "ui/summon_reveal.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A full ten-and-one draw of every rarity, with no sound: what the reveal shows when no draw made it.
void open_sample_summon(ScreenHost &host) {
    static constexpr const char *RARITIES[] = {"Common", "Rare", "Epic", "Legendary", "Mythic"};
    std::vector<summon_reveal::Row> rows;
    for (int i = 0; i < 11; ++i) {
        summon_reveal::Row row;
        row.rarity = RARITIES[i % 5];
        rows.push_back(row);
    }
    summon_reveal::Options options;
    options.skip = true;
    options.sound = [](std::string_view) {};
    summon_reveal::open(host, rows, options);
}

// An hour of mailed earnings when none are pending, so the offline window has something to show.
void prepare_sample_offline(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Value *pending = game->state().if_contains("offline_pending");
    if (!pending || !pending->is_object() || pending->get_object().empty())
        game->grant_offline_hours(1);
}

// A boss fight's damage by every kind of source, for the analysis window when no fight left one.
void open_sample_analysis(ScreenHost &host) {
    const Dict book{{"normal", 48200.0}, {"beast", 9100.0}, {"familiar", 4300.0}, {"other", 700.0}};
    battle_analysis::open(host, book, 42.0);
}

// A cleared run's result sheet with a row of every common wallet, its depth and the doubling offer,
// as a dungeon's end shows it.
void open_sample_result(ScreenHost &host) {
    ResultSheet sheet;
    sheet.outcome = "clear";
    sheet.name = "dungeon_result";
    sheet.rewards =
        reward_reveal::rows_from_wallet(Dict{{"gold", 12500}, {"xp", 3400}, {"cubes", 40}, {"diamonds", 5}});
    sheet.sub = "Vigil Grove · DEPTH 7";
    sheet.bonus = ResultSheet::Bonus{};
    reward_reveal::present(host, std::move(sheet));
}

// An opened pack's contents in the purchase look, and a screenful of rewards in the normal one.
void open_sample_purchase(ScreenHost &host) {
    ResultSheet sheet;
    sheet.name = "offer_opened";
    sheet.rewards =
        List{Dict{{"type", "diamond"}, {"amount", 300}}, Dict{{"type", "skill_ticket"}, {"amount", 10}},
             Dict{{"type", "gold"}, {"amount", 250000}}};
    reward_reveal::present(host, std::move(sheet));
}
void open_sample_many_rewards(ScreenHost &host) {
    ResultSheet sheet;
    sheet.outcome = "claimed";
    sheet.name = "mail_claim";
    for (int i = 0; i < 16; ++i)
        sheet.rewards.push_back(
            Dict{{"type", i % 2 ? "gold" : "ash_iron"}, {"amount", 1250.0 * (i + 1) * (i + 1)}});
    reward_reveal::present(host, std::move(sheet));
}

// The detail of the worn weapon, else of the first type of the collection.
void open_first_equipment(ScreenHost &host, int tab = 0) {
    GameState *game = host.session().game();
    if (!game)
        return;
    std::string id;
    for (const Value &row : game->equipment_collection_rows("weapon"))
        if (row.is_object() && (id.empty() || json::flag(row.get_object(), "equipped")))
            id = json::text(row.get_object(), "id");
    equipment_detail_ui::show(host, id, tab);
}

// The first item of the bag.
void open_first_bag_item(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const List &inventory = json::list(game->state(), "inventory");
    if (!inventory.empty() && inventory.front().is_object())
        equipment_detail_ui::show_item(host, json::text(inventory.front().get_object(), "uid"));
}

// The promotion tab's page on its own, in a window of the page's width, for the layout walk.
void open_promotion_page(ScreenHost &host) {
    if (VBoxContainer *box = window_kit::window(host, "PROMOTION", "PromotionPageWindow"))
        promotion_page::build(host, *box);
}

} // namespace

void MainScreen::_register_screens() {
    _screens.add_page("battle", ROUTE_BATTLE,
                      [this](ScreenHost &, VBoxContainer &page) { _build_battle_page(page); });
    route_pages::register_gear(_screens);
    route_pages::register_skills(_screens);
    route_pages::register_hero(_screens);
    route_pages::register_companions(_screens);
    route_pages::register_shop(_screens);
    route_pages::register_adventure(_screens);
    shop_packs::register_details(_screens);

    _screens.add_window("settings", [](ScreenHost &host) { host.routes()._show_settings(); });
    _screens.add_window("help_library", [](ScreenHost &host) { help_library_ui::open(host); });
    _screens.add_window("invite", [](ScreenHost &host) { invite_ui::show(host); });
    _screens.add_window("chat", chat_panel::open);
    _screens.add_window("tutorial_opt_in", [](ScreenHost &host) { tutorial_director_ui::open_opt_in(host); });
    _screens.add_window("tutorial_library", [](ScreenHost &host) { tutorial_library_ui::open(host); });
    _screens.add_window("help_sheet", [](ScreenHost &host) { help_sheet::open(host, "soul_forge"); });
    _screens.add_window("help_layer", help_layer::show_sample);
    _screens.add_window("stages", [this](ScreenHost &) { _show_stages(); });
    _screens.add_window("stage_drop_info", [this](ScreenHost &) {
        if (game())
            _show_stage_drop_info(game()->combat().stage);
    });
    _screens.add_window("stage_efficiency", [this](ScreenHost &) { _show_stage_efficiency(); });
    _screens.add_window("character_status", [this](ScreenHost &) { _show_character_status(); });
    _screens.add_window("attribute_info", [](ScreenHost &host) { host.routes()._show_attribute_info(); });
    _screens.add_window("bound_lanterns", [this](ScreenHost &) { _show_bound_lanterns(); });
    _screens.add_window("quit_confirm", [this](ScreenHost &) { _show_quit_confirm(); });
    _screens.add_window("language_list", [this](ScreenHost &) { _show_language_list(); });
    // A lost boss fight of the stage the player stands on, when no fight has lost one.
    _screens.add_window("defeat", [this](ScreenHost &host) {
        const int64_t stage = game() ? json::whole(game()->state(), "selected_stage", 1) : 1;
        defeat_panel::open(host, Dict{{"success", false}, {"stage", stage}});
    });

    _screens.add_window("map", [](ScreenHost &host) { AdventureStoryMap::open(host); });
    _screens.add_window("dungeon", [](ScreenHost &host) { dungeons_ui::show(host, "mourning_rift"); });
    _screens.add_window("sealed_mine", [](ScreenHost &host) { SealedMineScreen::open(host); });
    _screens.add_window("chronicle_main", [](ScreenHost &host) { morvane_chronicle_ui::show(host); });
    _screens.add_window("chronicle_sub", [](ScreenHost &host) { morvane_chronicle_ui::show(host, "sub"); });
    _screens.add_window("chronicle_episodes",
                        [](ScreenHost &host) { morvane_chronicle_ui::episodes(host, "easy"); });
    _screens.add_window("chronicle_chapters",
                        [](ScreenHost &host) { morvane_chronicle_ui::chapters(host, "easy", 1); });
    _screens.add_window("chronicle_start",
                        [](ScreenHost &host) { morvane_chronicle_ui::start_window(host, "easy", 1); });
    _screens.add_window("chronicle_tale",
                        [](ScreenHost &host) { morvane_chronicle_ui::tale_chapters(host, "veyra"); });
    _screens.add_window("chronicle_tale_start",
                        [](ScreenHost &host) { morvane_chronicle_ui::tale_start(host, "veyra", 1); });
    _screens.add_window("wanted", [](ScreenHost &host) { wanted_ui::show(host, 0); });
    _screens.add_window("mail", mailbox_ui::show, mailbox_ui::prepare_sample);
    _screens.add_window("mail_letter", mailbox_ui::open_sample_letter);
    _screens.add_window(attendance_ui::PARK_ID, attendance_ui::show);
    _screens.add_window("new_path", new_path_ui::show);
    _screens.add_window("quests", [](ScreenHost &host) { quest_board_ui::show(host); });
    _screens.add_window("monthly_event", monthly_event_ui::show, monthly_event_ui::prepare_sample);
    _screens.add_window("task_rewards", [this](ScreenHost &) { _show_quest_rewards(); });
    _screens.add_window("morvane_guide", [this](ScreenHost &) { _show_morvane_guide(); });
    _screens.add_window("diary", [](ScreenHost &host) { novice_diary_ui::show(host); });
    _screens.add_window("ember_seal", [](ScreenHost &host) { shop_packs::diary_pass(host); });
    _screens.add_window("errands", [](ScreenHost &host) { raven_errands_ui::show(host); });
    _screens.add_window("errand_recharge", [](ScreenHost &host) { raven_errands_ui::_recharge(host); });
    _screens.add_window("summon", open_sample_summon);
    // The crypt's scene as it plays before its boss, shown without being reserved.
    _screens.add_window("story_scene", [this](ScreenHost &) { _present_story_scene("scene_crypt_pre"); });

    // The offline earnings, the screen's confirmations and the feature windows the battle page opens.
    _screens.add_window(
        "offline", [this](ScreenHost &) { _show_offline(); }, prepare_sample_offline);
    _screens.add_window("leave_encounter", [this](ScreenHost &) { _confirm_quit_encounter(); });
    // The body the hero does not have, as the change would offer it.
    _screens.add_window("change_body", [this](ScreenHost &) {
        if (game())
            _change_gender(json::text(game()->state(), "gender") == "female" ? "male" : "female");
    });
    _screens.add_window(
        "blessings", [](ScreenHost &host) { ad_items_ui::show(host); }, ad_items_ui::prepare_sample);
    _screens.add_window("battle_presets", [](ScreenHost &host) { battle_presets_ui::show(host); });
    _screens.add_window("battle_analysis", open_sample_analysis);
    _screens.add_window("result_sheet", open_sample_result);
    _screens.add_window("result_purchase", open_sample_purchase);
    _screens.add_window("result_sheet_many", open_sample_many_rewards);
    // The hero and equipment windows.
    _screens.add_window("equipment_detail", [](ScreenHost &host) { open_first_equipment(host, 0); });
    _screens.add_window("bag_item", open_first_bag_item);
    _screens.add_window("equipment_combine", [](ScreenHost &host) { open_first_equipment(host, 1); });
    _screens.add_window("hero_profile", [](ScreenHost &host) { hero_profile_ui::show(host, 0); });
    _screens.add_window("hero_appearance", [](ScreenHost &host) { hero_profile_ui::show(host, 1); });
    _screens.add_window("hero_frames", [](ScreenHost &host) { hero_profile_ui::show(host, 2); });
    _screens.add_window("rename_confirm", [](ScreenHost &host) {
        hero_profile_ui::_rename_confirm(host, "Ashwalker", 300, [] {});
    });
    _screens.add_window("slot_unlock", [this](ScreenHost &) {
        _show_slot_unlock(game() ? int(game()->active_skill_capacity()) : 0);
    });
    _screens.add_window("skill_picker", [this](ScreenHost &) { _show_skill_picker(0); });
    _screens.add_window("skill_detail", [this](ScreenHost &) {
        const Dict &ranks = game() ? json::rec(game()->state(), "skill_ranks") : Dict{};
        if (!ranks.empty())
            _show_skill_detail(ranks.begin()->key());
    });
    _screens.add_window("relic_hall", [](ScreenHost &host) { economy_summon_panel::show_relic_hall(host); });
    _screens.add_window("soul_forge", soul_forge_ui::show);
    _screens.add_window("engraving", engraving_ui::show);
    _screens.add_window("essences", [](ScreenHost &host) { essence_ui::show(host); });
    _screens.add_window("heros_legacy", heros_legacy_ui::show);
    _screens.add_window("legacy_inheritor", heros_legacy_ui::inheritor_panel);
    _screens.add_window("legacy_relic",
                        [](ScreenHost &host) { heros_legacy_ui::relic_card(host, "relic_cinder"); });
    // The promotion tab's windows, and its page.
    _screens.add_window("memory_tree", memory_tree_ui::show);
    _screens.add_window("constellation", constellation_ui::show);
    _screens.add_window("ember_cradle", constellation_ui::cradle_window, constellation_ui::_sample);
    _screens.add_window(
        "constellation_sign", [](ScreenHost &host) { constellation_ui::sign_window(host, 1); },
        constellation_ui::_sample);
    _screens.add_window(
        "constellation_slot", [](ScreenHost &host) { constellation_ui::slot_window(host, 101); },
        constellation_ui::_sample);
    _screens.add_window("seal_mantles", [](ScreenHost &host) { seal_mantles_ui::show(host); });
    // The inscriptions' windows over a sample of lines (which also opens their gate).
    auto oath_sample = [](ScreenHost &host) {
        if (host.session().game())
            oaths_scene::sample(*host.session().game());
    };
    _screens.add_window(
        "oath_inscriptions", [](ScreenHost &host) { oath_inscriptions_ui::show_page(host); }, oath_sample);
    _screens.add_window("oath_content",
                        [](ScreenHost &host) { oath_inscriptions_ui::content_pages(host, ""); });
    _screens.add_window("oath_odds", [](ScreenHost &host) { oath_inscriptions_ui::details(host, ""); });
    _screens.add_window("oath_auto", [](ScreenHost &host) { oath_inscriptions_ui::auto_window(host, ""); });
    _screens.add_window(
        "oath_running", [](ScreenHost &host) { oath_inscriptions_ui::show_page(host); },
        [oath_sample](ScreenHost &host) {
            oath_sample(host);
            oath_inscriptions_ui::start_auto(host, "", oath_inscriptions::TOP_TIER, "", 50);
        });
    // The companion support windows over the sample companions (Veyra joined, Neral waiting).
    auto support_sample = [](ScreenHost &host) {
        if (host.session().game())
            support_scene::sample(*host.session().game());
    };
    _screens.add_window(
        "witness_support", [](ScreenHost &host) { witness_support_ui::show_page(host, "veyra"); },
        support_sample);
    _screens.add_window(
        "witness_support_recruit", [](ScreenHost &host) { witness_support_ui::show_page(host, "neral"); },
        support_sample);
    _screens.add_window(
        "witness_support_options",
        [](ScreenHost &host) { witness_support_ui::show_page(host, "veyra", "options"); }, support_sample);
    _screens.add_window(
        "witness_support_auto",
        [](ScreenHost &host) { witness_support_options_ui::option_auto_window(host, "veyra"); },
        support_sample);
    _screens.add_window(
        "witness_support_odds",
        [](ScreenHost &host) { witness_support_options_ui::option_odds(host, "veyra"); }, support_sample);
    _screens.add_window("promotion_page", open_promotion_page);
    _screens.add_window("promotion_trial_intro", promotion_ui::show_intro);
    _screens.add_window("promotion_trial_help", promotion_ui::show_next_trial_help);
    _screens.add_window("promotion_codex", promotion_ui::show_codex);
    // The ceremony of the rank the hero holds, as though just won (the first rank for a new hero).
    _screens.add_window("promotion_ceremony", [](ScreenHost &host) {
        if (host.session().game())
            promotion_ui::show_ceremony(host,
                                        std::max<int64_t>(1, promotion::rank_of(*host.session().game())));
    });
    // The wraithkin window's pages and the extras' windows.
    _screens.add_window("familiars", [](ScreenHost &host) { familiars_ui::open_tab(host, "kin"); });
    _screens.add_window("familiars_slot", [](ScreenHost &host) { familiars_ui::open_slot(host, "battle"); });
    _screens.add_window("familiars_summon", [](ScreenHost &host) { familiars_ui::open_tab(host, "summon"); });
    _screens.add_window("familiars_combine",
                        [](ScreenHost &host) { familiars_ui::open_tab(host, "combine"); });
    _screens.add_window("familiars_odds", familiars_ui::odds);
    _screens.add_window("familiar_kinship", familiar_extras_ui::mastery);
    _screens.add_window("familiar_ossuary", familiar_extras_ui::altar);
    _screens.add_window("familiar_crypt", familiar_extras_ui::sanctuary);
    _screens.add_window("familiar_covens", familiar_extras_ui::presets);
    _screens.add_window("skill_mastery_tree", skill_mastery_ui::show);
    _screens.add_window("skill_mastery_pages", skill_mastery_ui::show_pages);
    _screens.add_window("look_preview", [](ScreenHost &host) {
        const Dict &ready = paperdoll_look::swords(paperdoll_look::look(host.session().db()));
        look_preview_ui::show(host, ready.empty() ? std::string() : std::string(ready.begin()->key()));
    });
}

bool MainScreen::open_window(std::string_view id) {
    const ScreenEntry *entry = _screens.find(id);
    if (!entry || !entry->open_window)
        return false;
    entry->open_window(*this);
    return true;
}
