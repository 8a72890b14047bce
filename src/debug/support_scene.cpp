/*
 * Lists, registers and opens the companion support scenes on a fixed state. register_scenes gives
 * each name from scenes() a callback that seeds the game and then opens the view. seed turns
 * saving off before sample builds and applies the records. open takes apart the names that
 * scenes() puts together, so a change to their form has to be made in both.
 */
#include "debug/support_scene.h"

#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "screens/companions/witness_support_duel_ui.h"
#include "screens/companions/witness_support_options_ui.h"
#include "screens/companions/witness_support_ui.h"
#include "ui/host_routes.h"
#include "ui/screen_host.h"

#include <cstdlib>

namespace support_scene {

namespace {

// Makes one option line in the shape that sample stores under a member's "lines".
Dict support_scene_line(const char *stat, int64_t tier, bool locked) {
    return Dict{{"stat", stat}, {"tier", tier}, {"locked", locked}};
}

} // namespace

std::vector<std::string> scenes() {
    std::vector<std::string> out;
    // The variant is appended as it stands, so one that is not empty must bring its own colon for
    // open to split on.
    for (std::string_view id : witness_support::IDS)
        for (std::string_view variant : VARIANTS)
            out.push_back("support:" + std::string(id) + std::string(variant));
    out.emplace_back(CAMP);
    out.emplace_back(ADVANCEMENT);
    // Names count tiers from 1, while open passes an index from 0.
    for (int tier = 1; tier <= witness_support_duel_ui::TIERS; ++tier)
        out.push_back(std::string(ADVANCEMENT) + ":tier" + std::to_string(tier));
    return out;
}

void seed(GameState &game) {
    game.set_auto_save_enabled(false);
    // The services may hold no save mode; auto save is already off by then either way.
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    sample(game);
}

void sample(GameState &game) {
    const Dict &saved = game.state();
    List clears = json::list(saved, "first_clears");
    for (int64_t stage : {int64_t(10), int64_t(15), int64_t(20)})
        clears.push_back(stage);
    // A copy of the player's wallets, in which only the three amounts below change.
    Dict wallets = json::rec(saved, "wallets");
    wallets["hollow_jade"] = 400;
    wallets["galestone"] = 300;
    wallets["barrowstone"] = 12;
    // Only the first of the seven lines is unlocked; the last five are locked at tier 0.
    List lines{support_scene_line("attack", 3, false), support_scene_line("dodge", 2, true),
               support_scene_line("attack", 0, true),  support_scene_line("attack", 0, true),
               support_scene_line("attack", 0, true),  support_scene_line("attack", 0, true),
               support_scene_line("attack", 0, true)};
    // A game without this record gives an empty Dict, so the sample then starts from the module's
    // own empty record. An existing one keeps everything but its balance.
    Dict sigils = json::rec(saved, oath_inscriptions::KEY);
    if (sigils.empty())
        sigils = oath_inscriptions::empty();
    sigils["balance"] = 500;
    // The clears, wallets and sigils build on what the player had, while the companion records are
    // written from scratch with just the members named here. The highest stage is a floor: 5
    // becomes 21, and 40 stays 40.
    scene_seed::apply(
        game,
        Dict{
            {"first_clears", clears},
            {"highest_stage", std::max<int64_t>(21, json::whole(saved, "highest_stage"))},
            {"oath_companions", Dict{{"version", 1}, {"revision", 1}, {"owned", true}, {"rank", 1}}},
            {witness_support::KEY,
             Dict{{"version", 1},
                  {"revision", 1},
                  {"members", Dict{{"veyra", Dict{{"joined", true},
                                                  {"tracks", Dict{{"accuracy", 1}, {"attack", 1}}}}}}}}},
            {"wallets", wallets},
            {companions_v2::KEY,
             Dict{{"version", 1},
                  {"revision", 1},
                  {"levels",
                   Dict{{"veyra", Dict{{"gale_aim", 12}, {"scout_step", 8}, {"wind_understanding", 3}}},
                        {"mara_bellwatch", Dict{{"bell_edge", 4}}}}}}},
            {companion_options::KEY, Dict{{"version", 1},
                                          {"revision", 1},
                                          {"members", Dict{{"veyra", Dict{{"lines", lines}, {"step", 2}}}}}}},
            {oath_inscriptions::KEY, sigils}});
}

void open(ScreenHost &host, std::string_view scene) {
    // The camp and advancement names are tested first, because the code after them takes whatever
    // follows "support:" as a member's id.
    if (scene == CAMP) {
        host.routes()._navigate(COMPANIONS_ROUTE);
        return;
    }
    if (scene.starts_with(ADVANCEMENT)) {
        const std::string_view tier = scene.substr(std::string_view(ADVANCEMENT).size());
        // ":tier3" gives 3 - 1 = 2, and a name without a tier gives -1. Text that does not start
        // with a number reads as 0 in atoi and so gives -1 too.
        const int asked = tier.starts_with(":tier") ? std::atoi(std::string(tier.substr(5)).c_str()) - 1 : -1;
        witness_support_duel_ui::advancement(host, asked);
        return;
    }
    // The name must be at least as long as the prefix, or substr throws; the member names from
    // scenes() all begin with it.
    std::string_view rest = scene.substr(std::string_view("support:").size());
    const size_t colon = rest.find(':');
    const std::string id(rest.substr(0, colon));
    // "support:veyra:odds" splits into the id "veyra" and the variant "odds". Without a second
    // colon the variant is empty, which opens the member's plain page, as an unknown variant does.
    const std::string_view variant = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    if (variant == "options")
        witness_support_ui::show_page(host, id, "options");
    else if (variant == "auto")
        witness_support_options_ui::option_auto_window(host, id);
    else if (variant == "odds")
        witness_support_options_ui::option_odds(host, id);
    else
        witness_support_ui::show_page(host, id);
}

void register_scenes(Tree &tree) {
    // The list lives only as long as this loop, so each callback keeps its own copy of the name.
    for (const std::string &name : scenes())
        host_scene::register_playing_scene(tree, name, "SupportScene", SETTLE_FRAMES,
                                           [name](ScreenHost &host, GameState &game) {
                                               // Seeding comes first so that the view is opened on
                                               // the sample and with saving already off.
                                               seed(game);
                                               open(host, name);
                                           });
}

} // namespace support_scene
