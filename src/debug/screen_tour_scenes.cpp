/*
 * Turns a table of row names into actions that open screens for the tour. register_entries fills a
 * registry of callable screen functions under "module.method" keys; scenes looks entries up there,
 * binds their arguments and returns the rows in shooting order, and filter_rows and settle_frames
 * then choose among rows and say how long one needs before its picture. An action takes the game
 * screen and returns a Task. Wrappers such as with_help and below_top_rank build a new action
 * around another, and a key the registry lacks yields an action that does nothing.
 */
#include "debug/screen_tour_scenes.h"

#include "base/log.h"
#include "composition/scene_seed.h"
#include "debug/online_scenes.h"
#include "debug/screen_tour.h"
#include "shop/offers.h"

#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/companions/familiar_extras_ui.h"
#include "screens/companions/familiars_ui.h"
#include "screens/quests/wanted_ui.h"
#include "screens/shop/shop_packs.h"
#include "screens/tutorial/help_library_ui.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"

#include <sstream>

namespace screen_tour {

namespace {

// The written rows of the table's two halves, in order; the generated groups go between and after.
constexpr const char *TOUR_FIRST_HALF =
    "battle hero_enhance hero_enhance_exp hero_growth hero_growth_exp hero_promotion hero_promotion_exp "
    "skill_page skill_page_exp gear_weapon gear_accessory ally_page shop_summon_equipment shop_summon_relic "
    "shop_goods rewards_hub shop_packs shop_keys map_adventure map_dungeon menu_settings menu_guide "
    "guide_library profile char_status hero_profile skill_detail skill_slots skill_info skill_mods "
    "skill_stones skill_mastery skill_grounds skill_summons skill_card_odds familiars familiar_summon "
    "familiar_combine familiar_strike familiar_odds familiar_reveal proficiency_info "
    "collection_detail_enhance collection_detail_combine weapon_summon weapon_summon_error weapon_odds "
    "weapon_milestones talisman_summon talisman_milestones relic_summon relic_from_gear relic_odds "
    "task_rewards runes runes_bag runes_words runes_altar soul_forge soul_weapons engraving shrine mantles "
    "mantle_detail mantle_batch mantle_daily heros_legacy umbral_orb memory_tree constellation "
    "ally_oath_dice ally_oath_auto ally_spirits ally_spirits_picked ally_spirit_summon spirit_odds "
    "leave_encounter hero_appearance menu_language leaderboard_offline power_saving defeat_panel "
    "skill_auto umbral_level shop_gift_box shop_ad_popup shop_diary_pass chronicle_episodes "
    "chronicle_chapters chronicle_sub ally_beasts beast_collection beast_detail beast_detail_flying "
    "beast_detail_unowned beast_feed beast_mount beast_call beast_call_result beast_shop_daily "
    "beast_shop_weekly beast_shop_monthly beast_shop_tokens beast_scouting beast_scout_team ally_lanterns "
    "ally_lanterns_catalogue ally_lanterns_growth ally_lanterns_sync spirit_detail_owned "
    "spirit_detail_partner ally_lanterns_equipped spirit_detail_wick skill_stone_picker "
    "inspect_offer_spirit companion_advancement battle_presets class_summons promotion_intro "
    "promotion_codex promotion_ceremony drill_ledger drill_ledger_open vigil_font wyrmblood "
    "wyrmblood_awakening quest_board quest_weekly event_hud event_tasks event_pass event_shop event_packs "
    "quest_repeat quest_achievement diary errands mail ad_items attendance chronicle_main lore stages "
    "sealed_mine cinder_entry promotion_intro chronicle_start stage_drops essences essence_exchange offline "
    "reveal_offline reveal_boss_win reveal_mine reveal_mail reveal_offer reveal_attendance reveal_defeat "
    "creation slot_unlock equip_slot_picker quit_confirm toast encounter_victory encounter_defeat";

// Adjacent literals join with nothing between them, so each line but the last must end in a space,
// or two row names would run together into one.
constexpr const char *TOUR_SECOND_HALF =
    "familiar_kinship familiar_ossuary familiar_crypt familiar_covens event_help reveal_event_task "
    "reveal_event_pass hud_ash_hour_buff hud_ash_hour_info hud_event_buff_info hud_best_gear unlock_notice "
    "icon_help_card inspect_diamond inspect_skill inspect_weapon tutorial_opt_in first_use_hint story_intro "
    "new_path patch_notes mail_letter help_library settings_licences delete_account delete_account_final "
    "change_body rename_confirm growth_reset errand_recharge battle_analysis stage_efficiency skill_lore "
    "gate_signin gate_connecting gate_reconnecting gate_offline gate_update_required gate_update_available "
    "name_picker push_prompt sign_out_confirm settings_signed_in ranking_stage ranking_rewards league "
    "league_help world_boss world_boss_help arena_fight arena_shop arena_ranking arena_help "
    "arena_sides_help arena_picker reveal_arena_win reveal_arena_loss guild_list guild_create guild_members "
    "guild_boss guild_shop guild_ranking guild_help guild_donate guild_notice guild_emblem guild_rename "
    "guild_member_menu guild_confirm guild_info player_card chat chat_skill_picker chat_skill_card "
    "chat_preset_ask friends invite invite_help shop_offer_popup shop_pack_detail shop_pack_confirm "
    "shop_promotion_pass shop_frame_confirm shop_packs_help shop_goods_help shop_keys_help "
    "shop_ad_popup_help shop_diary_pass_help summon_reveal_weapon summon_reveal_talisman summon_reveal_skill "
    "summon_reveal_spirit summon_reveal_umbral reveal_dungeon_win reveal_chronicle reveal_x2 lore_detail "
    "lanterns_choose_partner lanterns_choose_slot lanterns_assign lanterns_sync_pick lanterns_copy_detail "
    "lanterns_merge_all lanterns_expand lanterns_expand_help firmament_sign firmament_slot firmament_cradle "
    "legacy_inheritor legacy_relic oath_star_pages oath_odds oath_companions_help promotion_trial_help "
    "rune_detail rune_transmute rune_pick shrine_effigy shrine_compare grounds_pick grounds_result "
    "grounds_help mastery_tree umbral_help umbral_dismantle umbral_pending umbral_mana umbral_resonance "
    "umbral_filter wyrmblood_odds mantle_daily_help skill_card_odds_help weapon_odds_help "
    "weapon_milestones_help talisman_odds_help talisman_odds essences_help skill_auto_help offline_help "
    "proficiency_help appearance_garb_help guide_library_help sealed_mine_help";

// Ids for the generated rows. Each is used twice, in the row's name and as an argument to the
// entry, so a change here also renames the pictures.
const char *const TOUR_DUNGEONS[] = {"hollow_cave", "mourning_rift", "unslain_ember", "vigil_grove"};
const int TOUR_WANTED_REGIONS[] = {0, 4};
const char *const TOUR_WITNESSES[] = {"mara_bellwatch", "veyra"};
const char *const TOUR_WITNESS_PAGES[] = {"training", "options", "duel"};

std::vector<std::string> tour_words(const char *text) {
    std::vector<std::string> words;
    // Splits on any run of whitespace, so extra spaces between names give no empty words.
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(std::move(w));
    return words;
}

// An already finished task, for actions that do all their work before they return.
Task tour_nothing() {
    co_return;
}

// The coroutines here are free functions with parameters taken by value, which are copied into the
// coroutine's frame. A lambda that was itself a coroutine would reach its captures through the
// lambda object, and that may be gone when the task resumes. The screen comes as a NodeRef, which
// is checked before use.
Task tour_page(NodeRef ref, int index, int tab, bool expanded) {
    if (auto *host = ref.as<MainScreen>())
        HostAccess::open_route(*host, index, tab, expanded);
    co_return;
}

Task tour_entry(NodeRef ref, EntryRegistry::Entry entry, List extra) {
    if (auto *host = ref.as<MainScreen>())
        entry(*host, extra);
    co_return;
}

// Runs fn with the hero one rank lower, for a screen that needs a next rank to show, then puts the
// rank back. With rank 9 the state holds 8 while fn runs and 9 again afterwards.
Task tour_below_top_rank(NodeRef ref, Action fn) {
    auto *host = ref.as<MainScreen>();
    if (!host || !host->game())
        co_return;
    Dict promotion = json::rec(host->game()->state(), "promotion");
    const double rank = json::num(promotion, "rank", 0.0);
    // Rank 0, or a missing record, has nothing below it, so the action runs on the state as it is.
    if (rank <= 0.0) {
        co_await fn(*host);
        co_return;
    }
    promotion["rank"] = rank - 1.0;
    scene_seed::apply(*host->game(), Dict{{"promotion", promotion}});
    co_await fn(*host);
    // The record is read again after fn has finished, so changes fn made to other promotion fields
    // survive and just the rank is restored. If the screen is gone or the record is empty, nothing
    // is written.
    if (auto *still = ref.as<MainScreen>(); still && still->game()) {
        Dict shown = json::rec(still->game()->state(), "promotion");
        if (!shown.empty()) {
            shown["rank"] = rank;
            scene_seed::apply(*still->game(), Dict{{"promotion", std::move(shown)}});
        }
    }
}

std::string tour_trimmed(std::string_view text) {
    const size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos)
        return "";
    const size_t b = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(a, b - a + 1));
}

// A button counts as a question mark by its own text or by a child label named "GlyphCaption";
// both are trimmed first, so " ? " matches too.
bool tour_is_question(const Button &button) {
    if (tour_trimmed(button.text()) == "?")
        return true;
    const auto *glyph = dynamic_cast<const Label *>(button.find_child("GlyphCaption"));
    return glyph && tour_trimmed(glyph->text()) == "?";
}

// Depth first, with a button listed before the buttons inside it. This order matters to
// tour_help_button, where a later match can replace an earlier one.
void tour_collect(Node &node, std::vector<Button *> &out) {
    for (Node *child : node.children()) {
        if (auto *button = dynamic_cast<Button *>(child))
            out.push_back(button);
        tour_collect(*child, out);
    }
}

// The help button of what is open: in the modal window when one shows and no name is given,
// otherwise anywhere on the host.
Button *tour_help_button(MainScreen &host, const std::string &name) {
    Node *scope = &host;
    // A given name is looked for across the whole host, even while a modal is open.
    if (name.empty() && host.overlay())
        scope = host.overlay();
    std::vector<Button *> all;
    tour_collect(*scope, all);
    Button *pick = nullptr;
    for (Button *b : all) {
        if (b->disabled())
            continue;
        // Without a name a button must be visible and look like help. With a name, only the name
        // has to match and visibility is not asked; disabled buttons are out in both cases.
        if (name.empty()) {
            if (!b->is_visible_in_tree() || !(tour_is_question(*b) || b->name() == "WindowHelp"))
                continue;
        } else if (b->name() != name) {
            continue;
        }
        // A later match replaces an earlier one until a "WindowHelp" is held, which only another
        // "WindowHelp" can replace. For "?", "WindowHelp", "?" the middle one is picked; for two
        // plain "?" buttons the second is.
        if (!pick || pick->name() != "WindowHelp" || b->name() == "WindowHelp")
            pick = b;
    }
    return pick;
}

// The action, four frames for the page to settle, then `then` on the screen if it still stands.
Task tour_then(NodeRef ref, Action fn, std::function<void(MainScreen &)> then) {
    auto *host = ref.as<MainScreen>();
    if (!host)
        co_return;
    co_await fn(*host);
    co_await wait_frames(4);
    // The action and the frames after it may have closed the game screen, so the old pointer is
    // not used again.
    host = ref.as<MainScreen>();
    if (!host)
        co_return;
    then(*host);
}

Task tour_with_help(NodeRef ref, Action fn, std::string name) {
    return tour_then(ref, std::move(fn), [name = std::move(name)](MainScreen &host) {
        Button *pick = tour_help_button(host, name);
        // Logged before the press, with "none" when no button was found, so the log tells a
        // missing help button from a help page that failed to open.
        log_line::write_line(log_line::Level::Info,
                             "TOUR_HELP_PRESS " + (pick ? pick->name() : std::string("none")));
        if (pick)
            pick->press();
    });
}

Task tour_then_press(NodeRef ref, Action fn, std::string name) {
    return tour_then(ref, std::move(fn), [name = std::move(name)](MainScreen &host) {
        // A name that is not found, or that belongs to something other than a button, is passed
        // over without a log line.
        if (auto *button = dynamic_cast<Button *>(host.find(name)))
            button->press();
    });
}

// Calls fn up to three times, for a window that may not stay open at the first try: once at the
// start, then again after each of two checks, four frames apart, that finds no visible modal. The
// last call is not checked.
Task tour_reopen(NodeRef ref, Action fn) {
    auto *host = ref.as<MainScreen>();
    if (!host)
        co_return;
    co_await fn(*host);
    for (int i = 0; i < 2; ++i) {
        co_await wait_frames(4);
        host = ref.as<MainScreen>();
        if (!host || (host->overlay() && host->overlay()->is_visible_in_tree()))
            co_return;
        co_await fn(*host);
    }
}

// The entry is looked up when the action is made, not when it runs, so entries must be registered
// before scenes is called. An unknown key gives an action that does nothing, without any message.
Action tour_entry_action(const EntryRegistry &entries, std::string module, std::string method, List extra) {
    const EntryRegistry::Entry *entry = entries.find(module, method);
    if (!entry)
        return [](MainScreen &) { return tour_nothing(); };
    // The entry is copied out of the registry, so the action does not depend on the registry still
    // being there when its row comes up. Each run copies the arguments again into its own task.
    return [entry = *entry, extra = std::move(extra)](MainScreen &host) {
        return tour_entry(NodeRef(&host), entry, extra);
    };
}

} // namespace

void EntryRegistry::add(std::string_view module, std::string_view method, Entry entry) {
    // Adding under a key that is already taken replaces the earlier entry.
    entries_[std::string(module) + "." + std::string(method)] = std::move(entry);
}

const EntryRegistry::Entry *EntryRegistry::find(std::string_view module, std::string_view method) const {
    auto it = entries_.find(std::string(module) + "." + std::string(method));
    // The pointer leads into the registry, so a caller that keeps the entry for longer must copy
    // it, as tour_entry_action does.
    return it == entries_.end() ? nullptr : &it->second;
}

// The keys written here must match the module and method texts used in scenes letter for letter. A
// mismatch does not fail; the row just opens nothing.
void register_entries(EntryRegistry &entries) {
    // A missing argument, or one that is not a string, reads as empty text. The lambdas below
    // capture this helper by value because it is local to this function while the entries live on
    // in the registry.
    const auto text_of = [](const List &extra, size_t i) {
        return i < extra.size() && extra[i].is_string() ? std::string(extra[i].get_string()) : std::string();
    };
    entries.add("host", "_show_settings", [](MainScreen &h, const List &) { h._show_settings(); });
    entries.add("host", "_show_player_profile",
                [](MainScreen &h, const List &) { h._show_player_profile(); });
    entries.add("host", "_show_character_status",
                [](MainScreen &h, const List &) { h._show_character_status(); });
    entries.add("host", "_show_attribute_info",
                [](MainScreen &h, const List &) { h._show_attribute_info(); });
    entries.add("host", "_show_skill_detail",
                [text_of](MainScreen &h, const List &x) { h._show_skill_detail(text_of(x, 0)); });
    entries.add("host", "_show_skill_slots",
                [text_of](MainScreen &h, const List &x) { h._show_skill_slots(text_of(x, 0)); });
    entries.add("host", "_confirm_quit_encounter",
                [](MainScreen &h, const List &) { h._confirm_quit_encounter(); });
    entries.add("host", "_show_stages", [](MainScreen &h, const List &) { h._show_stages(); });
    entries.add("host", "_show_creation", [](MainScreen &h, const List &) { h._show_creation(false); });
    // The slot is the first argument when that is an integer; otherwise slot 0 is used.
    entries.add("host", "_show_slot_unlock", [](MainScreen &h, const List &x) {
        h._show_slot_unlock(!x.empty() && x[0].is_int64() ? int(x[0].get_int64()) : 0);
    });
    entries.add("host", "_show_quit_confirm", [](MainScreen &h, const List &) { h._show_quit_confirm(); });
    entries.add("host", "first_use_hint", [](MainScreen &h, const List &) { h.first_use_hint(); });
    entries.add("tutorial_director_ui", "open_opt_in",
                [](MainScreen &h, const List &) { tutorial_director_ui::open_opt_in(h); });
    entries.add("host", "_show_offline", [](MainScreen &h, const List &) { h._show_offline(); });
    entries.add("host", "_toast_message",
                [text_of](MainScreen &h, const List &x) { h._toast_message(text_of(x, 0)); });
    entries.add("help_library", "open", [](MainScreen &h, const List &) { help_library_ui::open(h); });
    entries.add("help_library", "open_page",
                [text_of](MainScreen &h, const List &x) { help_library_ui::open_page(h, text_of(x, 0)); });
    entries.add("familiars_ui", "open_tab",
                [text_of](MainScreen &h, const List &x) { familiars_ui::open_tab(h, text_of(x, 0)); });
    entries.add("familiars_ui", "odds", [](MainScreen &h, const List &) { familiars_ui::odds(h); });
    entries.add("familiar_extras_ui", "mastery",
                [](MainScreen &h, const List &) { familiar_extras_ui::mastery(h); });
    entries.add("familiar_extras_ui", "altar",
                [](MainScreen &h, const List &) { familiar_extras_ui::altar(h); });
    entries.add("familiar_extras_ui", "sanctuary",
                [](MainScreen &h, const List &) { familiar_extras_ui::sanctuary(h); });
    entries.add("familiar_extras_ui", "presets",
                [](MainScreen &h, const List &) { familiar_extras_ui::presets(h); });
    // The argument is the region, with 0 when it is missing or not an integer, so an empty list
    // opens region 0.
    entries.add("wanted_ui", "show", [](MainScreen &h, const List &x) {
        wanted_ui::show(h, !x.empty() && x[0].is_int64() ? x[0].get_int64() : 0);
    });
}

Action page(int index, int tab, bool expanded) {
    // The numbers are copied into the action, and the screen is bound only when the action runs,
    // so one action can serve several runs.
    return [=](MainScreen &host) { return tour_page(NodeRef(&host), index, tab, expanded); };
}

// Binds an entry and its arguments into an action; like inst and host_call it goes through
// tour_entry_action and shares its handling of unknown keys.
Action stat(const EntryRegistry &entries, std::string module, std::string method, List extra) {
    return tour_entry_action(entries, std::move(module), std::move(method), std::move(extra));
}

Action inst(const EntryRegistry &entries, std::string module, std::string method, List extra) {
    // A fresh instance per call is the entry's own business; the registry names it the same way.
    return tour_entry_action(entries, std::move(module), std::move(method), std::move(extra));
}

Action host_call(const EntryRegistry &entries, std::string method, List extra) {
    // Short form for the screen's own functions, which are all registered under the module "host".
    return tour_entry_action(entries, "host", std::move(method), std::move(extra));
}

Action economy(const EntryRegistry &entries, std::string method, List extra) {
    return tour_entry_action(entries, "economy_summon_panel", std::move(method), std::move(extra));
}

namespace {

// Takes the first pack of the shop's list that only a store sells, where no store can sell it, so
// the tour shows the refusal and never delivers anything.
void tour_confirm_store_pack(MainScreen &host) {
    GameState *game = host.game();
    if (!game || shop_packs::store_ready(host))
        return;
    // The packs tab opens what is due before it lists anything.
    if (auto *atlas = dynamic_cast<AtlasMain *>(&host))
        atlas->shop.tab = "packs";
    // Set before navigating, so that the shop page is built on the packs tab; the rebuild then
    // lists the packs as they stand after anything due has opened.
    host._navigate(7);
    host._rebuild_page();
    for (const std::string &id : offers::shop_list(*game, {"starter", "periodic", "special"})) {
        const Dict *offer = offers::catalogue(*game).find(id);
        // Leaves out packs that can be had without a store, free ones and those with a "cost", and
        // also kinds that end in "pass", such as a "pass" itself. The first pack left is confirmed
        // and the search ends; if none is left, nothing opens.
        if (!offer || json::flag(*offer, "free") || offer->contains("cost") ||
            json::text(*offer, "kind").ends_with("pass"))
            continue;
        shop_packs::confirm(host, id);
        return;
    }
}

} // namespace

Action below_top_rank(Action fn) {
    // The captured action is copied into each task, so the wrapper can run more than once and does
    // not have to outlive its task.
    return [fn = std::move(fn)](MainScreen &host) { return tour_below_top_rank(NodeRef(&host), fn); };
}

Action with_help(Action fn, std::string button_name) {
    // With an empty button name the help button is searched by its look, inside the modal if one
    // is open; with a name it is searched by that name alone.
    return [fn = std::move(fn), button_name = std::move(button_name)](MainScreen &host) {
        return tour_with_help(NodeRef(&host), fn, button_name);
    };
}

Action then_press(Action fn, std::string button_name) {
    // The button is pressed four frames after the inner action ends, so that a window it opens has
    // time to build.
    return [fn = std::move(fn), button_name = std::move(button_name)](MainScreen &host) {
        return tour_then_press(NodeRef(&host), fn, button_name);
    };
}

Action reopen(Action fn) {
    return [fn = std::move(fn)](MainScreen &host) { return tour_reopen(NodeRef(&host), fn); };
}

std::vector<SceneRow> scenes(const EntryRegistry &entries, const std::vector<std::string> &help_page_ids,
                             const std::string &skill_id, const std::string &weapon_id) {
    (void)weapon_id;
    // An empty id, passed when the hero has no skills, is still handed on as an argument, so the
    // skill windows receive empty text.
    const List skill{Value(skill_id)};
    // The rows whose screens exist today; every other row opens nothing.
    std::map<std::string, Action> known = {
        {"battle", page(0)},
        {"hero_enhance", page(5, 0)},
        {"hero_enhance_exp", page(5, 0, true)},
        {"hero_growth", page(5, 1)},
        {"hero_growth_exp", page(5, 1, true)},
        {"hero_promotion", page(5, 2)},
        {"hero_promotion_exp", page(5, 2, true)},
        {"skill_page", page(2)},
        {"skill_page_exp", page(2, 0, true)},
        {"ally_page", page(6)},
        {"map_adventure", page(8)},
        {"menu_settings", host_call(entries, "_show_settings")},
        {"help_library", stat(entries, "help_library", "open", List{})},
        {"profile", host_call(entries, "_show_player_profile")},
        {"char_status", host_call(entries, "_show_character_status")},
        {"skill_detail", host_call(entries, "_show_skill_detail", skill)},
        {"skill_slots", host_call(entries, "_show_skill_slots", skill)},
        {"proficiency_info", host_call(entries, "_show_attribute_info")},
        {"proficiency_help", with_help(host_call(entries, "_show_attribute_info"), "WindowHelp")},
        {"leave_encounter", host_call(entries, "_confirm_quit_encounter")},
        {"stages", host_call(entries, "_show_stages")},
        {"creation", host_call(entries, "_show_creation")},
        {"slot_unlock", host_call(entries, "_show_slot_unlock", List{Value(3)})},
        {"quit_confirm", host_call(entries, "_show_quit_confirm")},
        {"first_use_hint", host_call(entries, "first_use_hint")},
        {"tutorial_opt_in", stat(entries, "tutorial_director_ui", "open_opt_in", List{})},
        {"offline", host_call(entries, "_show_offline")},
        {"toast", host_call(entries, "_toast_message", List{Value("Not enough Diamonds to summon.")})},
        {"promotion_intro", below_top_rank(stat(entries, "promotion_intro", "show"))},
        {"familiars", stat(entries, "familiars_ui", "open_tab", List{Value("kin")})},
        {"familiar_summon", stat(entries, "familiars_ui", "open_tab", List{Value("summon")})},
        {"familiar_combine", stat(entries, "familiars_ui", "open_tab", List{Value("combine")})},
        {"familiar_odds", stat(entries, "familiars_ui", "odds", List{})},
        {"familiar_kinship", stat(entries, "familiar_extras_ui", "mastery", List{})},
        {"familiar_ossuary", stat(entries, "familiar_extras_ui", "altar", List{})},
        {"familiar_crypt", stat(entries, "familiar_extras_ui", "sanctuary", List{})},
        {"familiar_covens", stat(entries, "familiar_extras_ui", "presets", List{})},
        {"shop_pack_detail",
         [](MainScreen &host) {
             // The window opens right here, within the call; the finished task is returned because
             // an action must return one.
             shop_packs::show_detail(host, "growth_fund");
             return tour_nothing();
         }},
        {"shop_offer_popup",
         [](MainScreen &host) {
             // A direct call like this bypasses the registry, so it needs no entry in
             // register_entries.
             shop_packs::popup_sample(host, 4);
             return tour_nothing();
         }},
        {"shop_promotion_pass",
         [](MainScreen &host) {
             shop_packs::promotion_pass(host, "promotion_pass_footman");
             return tour_nothing();
         }},
        {"shop_pack_confirm",
         [](MainScreen &host) {
             tour_confirm_store_pack(host);
             return tour_nothing();
         }},
        // Signed in on the emulated store: the first-time name picker and the notice pre-prompt.
        {"name_picker",
         [](MainScreen &host) {
             online_scenes::social_window(host, online_scenes::NAME_PICKER_SCENE);
             return tour_nothing();
         }},
        {"push_prompt",
         [](MainScreen &host) {
             online_scenes::social_window(host, online_scenes::PUSH_PROMPT_SCENE);
             return tour_nothing();
         }},
        // Signs in on the emulated store and has a rival device speak into the open chat panel.
        {"chat",
         [](MainScreen &host) {
             online_scenes::chat_with_rival(host);
             return tour_nothing();
         }},
    };
    // A name without an action still becomes a row that is shot and counted. So giving an action
    // to a name later does not shift the numbers of the rows after it.
    const auto row = [&](const std::string &name) {
        auto it = known.find(name);
        return SceneRow{name,
                        it == known.end() ? Action([](MainScreen &) { return tour_nothing(); }) : it->second};
    };
    // The order of the rows is the order of the shots and sets their numbers: the first half,
    // dungeons, regions, witness pages, the second half, further witness windows, then the help
    // pages.
    std::vector<SceneRow> rows;
    // A name listed twice, as "promotion_intro" is, gets two rows; the number in the picture's
    // name keeps the files apart. The action is copied from the map for each, so the second row
    // still finds it.
    for (const std::string &name : tour_words(TOUR_FIRST_HALF))
        rows.push_back(row(name));
    // Gives "dungeon_hollow_cave" and so on, a row for each id with the id as the argument.
    for (const char *id : TOUR_DUNGEONS)
        rows.push_back({std::string("dungeon_") + id, stat(entries, "dungeons_ui", "show", List{Value(id)})});
    // Regions 0 and 4 give "wanted_region_0" and "wanted_region_4".
    for (int region : TOUR_WANTED_REGIONS)
        rows.push_back({"wanted_region_" + std::to_string(region),
                        stat(entries, "wanted_ui", "show", List{Value(region)})});
    // Two witnesses with three pages each make six rows, from "witness_mara_bellwatch_training" to
    // "witness_veyra_duel".
    for (const char *id : TOUR_WITNESSES)
        for (const char *pg : TOUR_WITNESS_PAGES)
            rows.push_back({std::string("witness_") + id + "_" + pg,
                            inst(entries, "witness_support_ui", "show_page", List{Value(id), Value(pg)})});
    for (const std::string &name : tour_words(TOUR_SECOND_HALF))
        rows.push_back(row(name));
    // Four more windows for each witness, eight rows in all, placed after the second half so that
    // the rows before them keep their numbers.
    for (const char *id : TOUR_WITNESSES) {
        const std::string base = std::string("witness_") + id;
        rows.push_back({base + "_option_auto",
                        inst(entries, "witness_support_ui", "option_auto_window", List{Value(id)})});
        rows.push_back(
            {base + "_option_odds", inst(entries, "witness_support_ui", "option_odds", List{Value(id)})});
        rows.push_back({base + "_costume",
                        inst(entries, "witness_support_ui", "duel_window", List{Value(id), Value(1)})});
        rows.push_back({base + "_help", inst(entries, "witness_support_ui", "help_page",
                                             List{Value(id), Value("training"), Value("")})});
    }
    // One row per help page the caller passes in; an empty list adds none.
    for (const std::string &id : help_page_ids)
        rows.push_back({"help_" + id, stat(entries, "help_library", "open_page", List{Value(id)})});
    return rows;
}

// Keeps the rows whose name contains at least one of the comma-separated parts. A part may match
// anywhere, so "shop" keeps "shop_goods" and also "beast_shop_daily". The rows stay in table
// order, whatever the order of the parts.
std::vector<SceneRow> filter_rows(std::vector<SceneRow> rows, std::string_view parts) {
    std::vector<std::string> wanted;
    size_t at = 0;
    while (at <= parts.size()) {
        const size_t comma = std::min(parts.find(',', at), parts.size());
        // Empty parts are dropped, because an empty text is found in every name and would keep the
        // whole table: "shop,,chat" gives two parts. Spaces are not trimmed and count as part of
        // the text.
        if (comma > at)
            wanted.emplace_back(parts.substr(at, comma - at));
        at = comma + 1;
    }
    // No filter means the whole table, not an empty tour.
    if (wanted.empty())
        return rows;
    std::vector<SceneRow> kept;
    for (SceneRow &r : rows)
        for (const std::string &part : wanted)
            if (r.name.find(part) != std::string::npos) {
                // The row is moved out, so the search over the parts must stop here: going on
                // would read a name already moved from, and a row matching two parts could be kept
                // twice.
                kept.push_back(std::move(r));
                break;
            }
    return kept;
}

// Tells how many frames pass between starting a row's action and preparing its shot; the name
// alone decides, by the words it contains.
int settle_frames(std::string_view name) {
    const auto has = [&](std::string_view part) { return name.find(part) != std::string_view::npos; };
    // Must come before the next test, since "familiar_reveal" also contains "reveal" and would
    // otherwise get 90 frames. "beast_call_result" takes this branch as well.
    if (has("familiar_reveal") || has("call_result"))
        return 240;
    // "summon" matches inside longer words too, so "class_summons" and "shop_summon_relic" both
    // wait 90 frames, while "battle" takes the 14 below.
    if (has("reveal") || has("ceremony") || has("summon"))
        return 90;
    return 14;
}

} // namespace screen_tour
