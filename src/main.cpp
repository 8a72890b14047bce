// dravik: the game. Opens a portrait window, or with --headless runs a number of frames on the
// software renderer; either can run a counted number of frames and save the last one as a PNG.

#include "base/log.h"
#include "cloud/emulated_config.h"
#include "cloud/emulated_plugin.h"
#include "cloud/plugin.h"
#include "debug/ad_gold_scene.h"
#include "debug/ad_items_scene.h"
#include "debug/ally_kit_scene.h"
#include "debug/arena_scenes.h"
#include "debug/debug_test_panel.h"
#include "debug/developer_tools.h"
#include "debug/liquid_orbs_scene.h"
#include "debug/monthly_event_scene.h"
#include "debug/oaths_scene.h"
#include "debug/online_scenes.h"
#include "debug/portrait_frames_scene.h"
#include "debug/relic_scenes.h"
#include "debug/reward_reveal_scene.h"
#include "debug/rewards_hub_scene.h"
#include "debug/runes_scene.h"
#include "debug/shop_kit_scene.h"
#include "debug/shrine_scene.h"
#include "debug/summon_reveal_scene.h"
#include "debug/support_scene.h"
#include "debug/toolkit_gallery.h"
#include "debug/tutorial_overlay_scene.h"
#include "debug/umbral_scene.h"
#include "engine/app.h"
#include "engine/engine_check.h"
#include "engine/input.h"
#include "i18n/i18n.h"
#include "shell/dev_report.h"
#include "shell/shell.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Printed on stdout for --help and on stderr after a usage error. It is kept by hand: a new
// option, scene or size limit has to be entered here as well as in the code that handles it.
constexpr const char *USAGE =
    "usage: dravik [--headless] [--frames N] [--shot out.png] [--size WxH] [--scene NAME] [--realtime]\n"
    "              [--data-dir DIR] [--pack-dir DIR] [--fake-plugin] [--emulated-plugin] [--offline] [--dev] "
    "[--screen-tour]\n"
    "              [--server-store FILE] [--language CODE] [--help]\n"
    "              [-- game arguments...]\n"
    "  --headless      run without a window on the software renderer\n"
    "  --frames N      run N frames, then exit (default: until closed; 1 with --headless or --shot)\n"
    "  --shot FILE     write the last frame as a PNG (FILE ends in .png)\n"
    "  --size WxH      window or frame size in pixels, each side 16 to 8192 (default 720x1280)\n"
    "  --scene NAME    the scene to start with: boot (default: the loading screen, then the game), game\n"
    "                  (the game at once), loading_view, engine_check, toolkit_gallery, page_cache,\n"
    "                  change_body, special_battle, arena_rival, ally_kit, story_scene, portrait_frames,\n"
    "                  arena_duel (an arena duel played back from a recorded reply of the server),\n"
    "                  arena_fight, arena_shop, arena_ranking (the ARENA window on that tab, signed in\n"
    "                  on the emulated store),\n"
    "                  ad_items (the AD ITEMS window with one running blessing),\n"
    "                  rewards_hub (the REWARDS hub over sample mail, a play chest and advert chests),\n"
    "                  monthly_event (the PALE MOON VIGIL window of a sample event open now),\n"
    "                  monthly_event:pass (its VIGIL PASS page, the pass half filled),\n"
    "                  shop_kit (the pack kit's price buttons, offer tiles and pouch window on\n"
    "                  sample packs that are not saved),\n"
    "                  ad_gold (the battle page with the advert gold pill up),\n"
    "                  debug_panel (the tester panel; with --dev only),\n"
    "                  tutorial_overlay (the tutorial overlay pointing at a sample button),\n"
    "                  battle_settings (the battle settings window over the game),\n"
    "                  help_layer (the online screens' rules layer on a sample), mailbox (the mailbox\n"
    "                  over the game), attendance, new_path (the daily check-in or the 7-day path over\n"
    "                  the game),\n"
    "                  novice_diary (the novice diary on its third day over the game),\n"
    "                  shop_packs (the shop's packs tab with three stage caches on the banner),\n"
    "                  summon:mantles, summon:spirits, summon:spirit_odds, summon:talismans,\n"
    "                  summon:talisman_odds, summon:weapon_odds, summon:relics, summon:relic_odds,\n"
    "                  summon:milestones, summon:talisman_milestones, summon:skill_cards, summon:card_odds\n"
    "                  (a summon window on a fixed summoning state that is not saved),\n"
    "                  mantles, mantles:batch, mantles:daily, mantles:detail:mantle_ash_linen,\n"
    "                  mantles:detail:mantle_cinderstitch_cape, mantles:detail:mantle_bellbound_shroud,\n"
    "                  mantles:combine:mantle_ash_linen, mantles:combine:mantle_cinderstitch_cape,\n"
    "                  mantles:combine:mantle_bellbound_shroud (a seal mantle window on a sample of three\n"
    "                  mantles that is not saved),\n"
    "                  beasts, beasts:collection, beasts:mount, beasts:call, beasts:shop, beasts:scouting,\n"
    "                  beasts:detail:1, beasts:feeder:1, beasts:detail:2, beasts:feeder:2 (a beast window\n"
    "                  on a sample of two beasts that is not saved),\n"
    "                  shop_page, shop_page:relic, shop_page:goods, shop_page:packs, shop_page:keys\n"
    "                  (the shop page on a tab, a favour's wait running, a spent good greyed),\n"
    "                  familiars, familiars:summon, familiars:combine, familiars:odds, familiars:kinship,\n"
    "                  familiars:ossuary, familiars:crypt, familiars:covens (a wraithkin page on a fixed\n"
    "                  collection that is not saved),\n"
    "                  spirits, spirits:picker0, spirits:picker1, spirits:development,\n"
    "                  spirits:detail:spirit_ember_moth, spirits:detail:spirit_dawn_halo,\n"
    "                  spirits:catalogue, spirits:copies, spirits:merge_all,\n"
    "                  spirits:inventory, spirits:sync (a spirit view on a fixed collection that is\n"
    "                  not saved),\n"
    "                  summon_reveal:<n>[:low], reward_reveal, reward_purchase (the reward sheet and its\n"
    "                  purchase look), liquid_orbs (the hero's resource row), forge:soul,\n"
    "                  forge:engraving or forge:essence (a forge screen on a fixed state that is not\n"
    "                  saved), or oaths, oaths:page2, oaths:content, oaths:odds, oaths:auto or\n"
    "                  oaths:running (an oath inscriptions window on a fixed state that is not saved),\n"
    "                  runes, runes:blade, runes:bag, runes:words, runes:altar or runes:picker (the\n"
    "                  runes window on a fixed state that is not saved),\n"
    "                  support:mara_bellwatch, support:mara_bellwatch:options,\n"
    "                  support:mara_bellwatch:auto, support:mara_bellwatch:odds, support:veyra,\n"
    "                  support:veyra:options, support:veyra:auto, support:veyra:odds, support:neral,\n"
    "                  support:neral:options, support:neral:auto, support:neral:odds, support:sera,\n"
    "                  support:sera:options, support:sera:auto or support:sera:odds (the companion\n"
    "                  support window on INFO, OPTIONS, the automatic change or the odds, on a fixed\n"
    "                  state that is not saved), camp (the companions page on that state),\n"
    "                  advancement, advancement:tier1, advancement:tier2, advancement:tier3,\n"
    "                  advancement:tier4, advancement:tier5, advancement:tier6 or advancement:tier7\n"
    "                  (the Advancement board at its own tier or at that one),\n"
    "                  wyrmblood, wyrmblood:choice, awakening, font or evolution (a relic window or\n"
    "                  the spirit evolution window on a fixed state that is not saved),\n"
    "                  shrine, shrine:effigy0, shrine:effigy1, shrine:effigy2, shrine:effigy3 or\n"
    "                  shrine:compare (the Hushed Reliquary, an effigy window or its comparison on a\n"
    "                  fixed state that is not saved),\n"
    "                  umbral, umbral:pending, umbral:dismantle, umbral:level, umbral:mana,\n"
    "                  umbral:resonance or umbral:filter (the Umbral Orb window, its first new piece,\n"
    "                  its dismantle window or a panel over its sample, not saved),\n"
    "                  online_gate:connecting, online_gate:reconnecting, online_gate:offline,\n"
    "                  online_gate:signin, online_gate:update_required or online_gate:update_available\n"
    "                  (the online gate in that mode over the game), reset_chip:daily or\n"
    "                  reset_chip:weekly (the reset countdown chip over the game), chat_rival (signed in\n"
    "                  on the emulated server, a rival device's message in the open chat panel),\n"
    "                  chat_panel or chat_strip (rival devices' text, sticker and skill set in the\n"
    "                  panel, or the strip's preview),\n"
    "                  name_picker or push_prompt (signed in on the emulated server, the first-time\n"
    "                  name picker or the notice pre-prompt), ranking_stage, league or player_card\n"
    "                  (signed in on the emulated server, the ranking window's stage or league tab\n"
    "                  or the player card over samples), community or invite\n"
    "                  (signed in with invites on, the FRIENDS window or the invite window),\n"
    "                  guild_list, guild_hall or guild_members (signed in with guilds on over sample\n"
    "                  guilds, the GUILD window's search list, hall or member menu)\n"
    "  --realtime      counted frames take real frame times instead of a fixed 1/60 s step\n"
    "  --data-dir DIR  folder for saves (also DRAVIK_DATA_DIR)\n"
    "  --pack-dir DIR  folder holding data/, scenes/ and assets/ with assets/fonts/ (default: beside\n"
    "                  the program)\n"
    "  --fake-plugin   register a scripted stand-in for the native plugin (adverts, share, review, update)\n"
    "  --emulated-plugin  put the server emulation behind the plugin path: the online gate runs as on a "
    "phone\n"
    "  --offline       play without a server: every online feature reads \"unavailable\"\n"
    "  --server-store FILE  keep the emulated server in FILE instead of the data folder's\n"
    "                  emulated_server.sqlite3: two games given one file meet there as two players\n"
    "  --dev           development switch (also DRAVIK_DEV=1): print the layout of the buttons and the\n"
    "                  frame count at exit, write a screenshot on SIGUSR1 (into DRAVIK_SHOT_DIR, default .)\n"
    "  --screen-tour   with --dev, over a saved game: photograph every screen into screen_tour/ of the\n"
    "                  data folder, then quit (also after --; headless it runs until done)\n"
    "  --language CODE play this run in one language (en, tr, es, pt_BR, de, fr, ru, ja, ko, zh_CN,\n"
    "                  zh_TW, id, th, vi); the language chosen in the settings stays saved\n"
    "  --help          this text\n"
    "  --              what follows is left to the game\n"
    "Closing the window quits; so do Ctrl-C and SIGTERM.\n";

// Beyond this --frames is taken for a slip of the keyboard.
constexpr int MAX_FRAMES = 1'000'000'000;
// At the fixed step of 1/60 s that the usage text names, 30,000 frames are 500 seconds of game
// time.
constexpr int SCREEN_TOUR_FRAMES = 30'000;

// Returns the exit code so that main can leave with `return usage_error(...)`. Code 2 marks a bad
// command line, while a failed folder check or start gives 1. The length is passed to "%.*s"
// because a string_view need not end in a zero byte.
int usage_error(std::string_view why) {
    std::fprintf(stderr, "dravik: %.*s\n%s", int(why.size()), why.data(), USAGE);
    return 2;
}

// The environment variable wins over the system's folder even when it is set to nothing. The empty
// string then travels back to main, which refuses it instead of quietly choosing another place for
// the saves.
std::string default_data_dir() {
    if (const char *env = std::getenv("DRAVIK_DATA_DIR"))
        return env;
    std::string dir;
    // SDL hands over a string the caller must release with SDL_free, or null when it has no folder
    // to offer; the null case falls through to the current folder.
    if (char *pref = SDL_GetPrefPath("Dravik", "dravik")) {
        dir = pref;
        SDL_free(pref);
    }
    return dir.empty() ? "." : dir;
}

// There is no environment variable for the pack. The result is the folder of the program itself,
// or "." when SDL cannot tell it.
std::string default_pack_dir() {
    std::string dir;
    if (char *base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir.empty() ? "." : dir;
}

// Takes the text only if all of it is a number: "720" passes, while "720px", " 720" and "+720"
// fail. `out` may have been written even on failure, as "720px" stores 720 before the check of the
// end, so callers should read it only after a true result.
bool parse_int(std::string_view text, int &out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The --frames value, or the complaint about it.
std::string parse_frames(std::string_view text, int &out) {
    // Read as a wider type than the result, so that a number too large for an int can be answered
    // as too large rather than as no number.
    long long n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // On overflow from_chars still moves past all the digits and leaves n at 0. A run of thirty
    // digits therefore counts as a whole number here and gets the "too large" answer below.
    bool whole = !text.empty() && end == text.data() + text.size() &&
                 (ec == std::errc() || ec == std::errc::result_out_of_range);
    // Looked at in the text, not in n, because an overflowing negative number leaves n at 0 and
    // would otherwise be called too large.
    bool negative = !text.empty() && text.front() == '-';
    // The n < 1 test is bound to a successful read: after an overflow n is 0 and says nothing
    // about the number typed.
    if (!whole || negative || (ec == std::errc() && n < 1))
        return "--frames needs a whole number of at least 1, not \"" + std::string(text) + "\"";
    if (ec == std::errc::result_out_of_range || n > MAX_FRAMES)
        return "--frames " + std::string(text) + " is too large: at most " + std::to_string(MAX_FRAMES);
    // The limit of 1,000,000,000 is below the largest 32-bit int, so the cast loses nothing. `out`
    // is left alone in the two failing cases above.
    out = int(n);
    return {};
}

// Compares the last four bytes without regard to case, so "SHOT.PNG" passes, and so does a file
// named just ".png".
bool ends_with_png(std::string_view path) {
    if (path.size() < 4)
        return false;
    std::string tail(path.substr(path.size() - 4));
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of a non-English file name can have as plain char.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".png";
}

// "WxH", each side from 16 to 8192 pixels.
bool parse_size(std::string_view text, Vec2i &out) {
    // The first lower-case "x" divides the text. In "720x1280x2" the second half is "1280x2",
    // which parse_int refuses; "720X1280" has no divider at all.
    size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    // Filled on the side, so a text with one good half, such as "800xabc", does not leave the
    // caller's size half changed.
    Vec2i v;
    if (!parse_int(text.substr(0, x), v.x) || !parse_int(text.substr(x + 1), v.y))
        return false;
    // The lower bound also turns away zero and negative sides, which parse_int lets through.
    if (v.x < 16 || v.y < 16 || v.x > 8192 || v.y > 8192)
        return false;
    out = v;
    return true;
}

} // namespace

// Reads the options, fills in the folders, registers plugins and scenes, checks the folders and
// then runs the app. The order of the locals is part of the design: they are destroyed in reverse,
// so whatever is used by another object has to be declared above it.
int main(int argc, char **argv) {
    AppOptions options;
    bool fake_plugin = false;
    bool emulated_plugin = false;
    bool offline = false;
    bool development = false;
    // Just the value "1" switches development on; "true" or "yes" does not. The command line can
    // add the switch but has no option to take it away.
    if (const char *env = std::getenv("DRAVIK_DEV"); env && std::string_view(env) == "1")
        development = true;
    // Set by a bare "--" and not reset, so everything after it belongs to the game, including a
    // second "--" or a word that looks like one of the options below.
    bool game_args = false;
    std::string language;
    std::string server_store;
    bool frames_given = false;
    // Read by the game screen from the arguments; here it only lets a headless run go on to the end.
    bool screen_tour = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (game_args) {
            // The tour may be asked for on either side of "--". Behind it, this is the one word
            // that is looked at, and it is still passed on with the others.
            screen_tour = screen_tour || arg == "--screen-tour";
            options.user_arguments.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            game_args = true;
            continue;
        }
        // Records what was typed, before it is known to be valid; the value of an option is added
        // right after it by the helper below.
        options.arguments.emplace_back(arg);
        // Takes the next argument as the option's value and moves the loop past it, whatever it
        // looks like: in "--scene --dev" the scene is named "--dev" and development stays off. At
        // the end of the list it returns false and leaves `out` as it was.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            options.arguments.push_back(out);
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--dev") {
            development = true;
        } else if (arg == "--screen-tour") {
            screen_tour = true;
        } else if (arg == "--fake-plugin") {
            fake_plugin = true;
        } else if (arg == "--emulated-plugin") {
            emulated_plugin = true;
        } else if (arg == "--offline") {
            offline = true;
        } else if (arg == "--frames") {
            // Remembered apart from the number, so that the bound for a screen tour further down
            // does not replace a count the player asked for.
            frames_given = true;
            if (!value(v))
                return usage_error("--frames needs a whole number of at least 1");
            // An empty answer means the number was accepted and stored. An option given twice is
            // read twice, and the later value stays.
            if (std::string why = parse_frames(v, options.frames); !why.empty())
                return usage_error(why);
        } else if (arg == "--size") {
            if (!value(v) || !parse_size(v, options.size))
                return usage_error("--size needs WxH, each from 16 to 8192 pixels");
        } else if (arg == "--scene") {
            // Two different slips end here: "--scene" as the last word, where value fails, and an
            // empty string given on purpose or through an unset variable.
            if (!value(options.scene) || options.scene.empty())
                return usage_error("--scene needs a name");
        } else if (arg == "--shot") {
            if (!value(options.shot) || options.shot.empty())
                return usage_error("--shot needs a file name");
            // Refused while still reading the command line, so a wrong file name is reported
            // before any frame is run.
            if (!ends_with_png(options.shot))
                return usage_error("--shot writes PNG: its file name must end in .png, not " + options.shot);
        } else if (arg == "--data-dir") {
            // An empty value is refused rather than taken for the default: a script passing an unset
            // variable would otherwise write into the player's own saves.
            if (!value(options.data_dir) || options.data_dir.empty())
                return usage_error("--data-dir needs a folder");
        } else if (arg == "--pack-dir") {
            if (!value(options.pack_dir) || options.pack_dir.empty())
                return usage_error("--pack-dir needs a folder");
        } else if (arg == "--server-store") {
            if (!value(server_store) || server_store.empty())
                return usage_error("--server-store needs a file");
        } else if (arg == "--language") {
            // The name is checked at once, and the list in the complaint is built from the
            // translation module's own codes, so it follows that module when a language is added.
            // Without the option the string stays empty.
            if (!value(language) || !i18n::known_code(language)) {
                std::string codes;
                for (const std::string &code : i18n::codes())
                    codes += " " + code;
                return usage_error("--language needs one of" + codes);
            }
        } else if (arg == "--help" || arg == "-h") {
            // Answers as soon as it is reached: options to its left have been checked by then,
            // those to its right are not read. Going to stdout with code 0, the text can be piped
            // like normal output.
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            return usage_error("unknown option " + std::string(arg));
        }
    }
    // The tour quits the app itself when its last picture is written; the bound (about three whole
    // tours) ends a run whose tour never began, on the character creation.
    if (screen_tour && development && options.headless && !frames_given)
        options.frames = SCREEN_TOUR_FRAMES;
    // The lookup is done only when --data-dir gave nothing, so an option on the command line also
    // beats an empty DRAVIK_DATA_DIR.
    if (options.data_dir.empty())
        options.data_dir = default_data_dir();
    // Reached with an empty folder in one case, the variable being set to nothing; every other way
    // through default_data_dir gives at least ".".
    if (options.data_dir.empty())
        return usage_error("DRAVIK_DATA_DIR is set but empty: name a folder or unset it");
    // Settled before the plugins, because the emulated server reads its configuration from this
    // folder.
    if (options.pack_dir.empty())
        options.pack_dir = default_pack_dir();
    // The game starts on its loading screen, which hands over to the game screen.
    if (options.scene.empty())
        options.scene = Shell::BOOT_SCENE;

    // Declared before the registry that holds the plugin using them.
    SystemClock emulated_clock;
    // Stays empty unless --emulated-plugin is given. It is declared out here, not in the branch
    // that fills it, because the plugin made there is handed this object by reference and is kept
    // after the branch ends.
    std::unique_ptr<RealFileSystem> emulated_data;
    // Declared before the app: its tree keeps a pointer to the registry.
    PluginRegistry plugins;
    // The server emulation answers through the plugin path, one frame late, as a phone's plugin does:
    // the online gate, the session and its timers run as on a phone.
    if (emulated_plugin) {
        // Built on the final data folder, so the defaults above have to be in place by now.
        emulated_data = std::make_unique<RealFileSystem>(options.data_dir);
        std::string error;
        // A null result means failure, with the reason in `error`. `server_store` is empty when
        // the option was not given. The pack's configuration is read here already, well before
        // check_pack_dir looks at the pack as a whole.
        if (std::shared_ptr<EmulatedPlugin> plugin = EmulatedPlugin::on_folder(
                *emulated_data, emulated_clock, &error,
                cloud_backend::EmulatedFiles{
                    server_store, RealFileSystem(options.pack_dir).read_text(emulated_config::PATH)})) {
            // The registry takes over the pointer; the local one is not used after this.
            plugins.add(std::move(plugin));
            log_line::info("DRAVIK_START", "emulated server registered as " + std::string(MORVANE_CLOUD));
        } else {
            // As without the plugin when the server's file cannot be opened: the game plays offline.
            log_line::warn("MORVANE_CLOUD", "server emulation off: " + error);
            // With --fake-plugin also given, a plugin will still be registered below and the game
            // is not forced offline. Without it the run becomes offline, and an --offline from the
            // command line stays in force either way.
            offline = offline || !fake_plugin;
        }
    }
    // Independent of the branch above: with both options given, the scripted plugin is added after
    // the emulated one.
    if (fake_plugin) {
        plugins.add(ScriptedPlugin::with_preset());
        log_line::info("DRAVIK_START", "scripted plugin registered as " + std::string(MORVANE_CLOUD));
    }
    App app(options);
    // Works on the app's tree, so it stands after the app and is gone before it.
    InputRouter input(app.tree(), &app);
    // The tree gets the address of the local registry, which by this point holds all the plugins
    // this run will add here.
    app.tree().set_service<PluginRegistry>(&plugins);
    // After the app: the game screen goes before the app's tree.
    ShellOptions shell_options;
    // The folders are the resolved ones, not the raw options, so the shell checks and uses the
    // same paths that the log line below reports.
    shell_options.data_dir = options.data_dir;
    shell_options.pack_dir = options.pack_dir;
    shell_options.development = development;
    shell_options.offline = offline;
    shell_options.server_store = server_store;
    shell_options.language = language;
    // Built on the app and destroyed before it. The later checks of the pack and data folders go
    // through this object, so it has to exist before they run.
    Shell shell(app, shell_options);
    developer_tools::install(shell);
    // From here to the name check every scene has to be entered in the tree. One registered after
    // that check would be answered as unknown when asked for with --scene.
    shell.register_scene();
    shell.register_boot_scenes();
    engine_check::register_scene(app.tree());
    toolkit_gallery::register_scene(app.tree());
    ally_kit_scene::register_scene(app.tree());
    liquid_orbs_scene::register_scene(app.tree());
    // This one also receives the requested name. The usage text gives its form as
    // summon_reveal:<n>[:low], and the open number means its names cannot all be listed in
    // advance.
    summon_reveal_scene::register_scene(app.tree(), options.scene);
    reward_reveal_scene::register_scenes(app.tree());
    portrait_frames_scene::register_scene(app.tree());
    tutorial_overlay_scene::register_scene(app.tree());
    oaths_scene::register_scenes(app.tree());
    runes_scene::register_scenes(app.tree());
    support_scene::register_scenes(app.tree());
    relic_scenes::register_scenes(app.tree());
    shrine_scene::register_scenes(app.tree());
    umbral_scene::register_scenes(app.tree());
    ad_items_scene::register_scene(app.tree());
    rewards_hub_scene::register_scene(app.tree());
    monthly_event_scene::register_scene(app.tree());
    shop_kit_scene::register_scene(app.tree());
    ad_gold_scene::register_scene(app.tree());
    online_scenes::register_scenes(app.tree());
    arena_scenes::register_scenes(app.tree());
    debug_test_panel::register_scene(app.tree());
    // Asked after the last registration and before the folder checks, so a misspelt name ends the
    // run with code 2 without the save folder being looked at.
    if (!options.scene.empty() && !app.tree().has_scene(options.scene)) {
        // Built from the tree itself, so the names shown are those this build really registered,
        // even where the usage text differs.
        std::string known;
        for (const std::string &name : app.tree().scene_names())
            known += " " + name;
        return usage_error("no scene named " + options.scene + "; known:" + known);
    }
    // Every scene but the engine's own check draws with the pack and may write saves. The pack goes
    // first, so a broken one leaves no save folder behind.
    if (options.scene != engine_check::NAME) {
        // The check returns its complaint as text, and an empty one means the pack will do. This
        // ends with code 1 and without the long usage text, since the command line itself was well
        // formed.
        if (std::string why = shell.check_pack_dir(); !why.empty()) {
            std::fprintf(stderr, "dravik: %s; choose another with --pack-dir DIR\n", why.c_str());
            return 1;
        }
        // Comes second on purpose, as the comment above explains; swapping the two checks would
        // let a run with a bad pack touch the save folder first.
        if (std::string why = shell.check_data_dir(); !why.empty()) {
            std::fprintf(stderr, "dravik: %s; choose another with --data-dir DIR or DRAVIK_DATA_DIR\n",
                         why.c_str());
            return 1;
        }
    }
    // When the cause is a missing display, the message names the headless way to run. For other
    // causes nothing is printed at this point, and code 1 is the only sign given here.
    if (!app.start()) {
        if (!app.no_display().empty())
            std::fprintf(stderr, "dravik: %s; to run without one: dravik --headless --frames N --shot FILE\n",
                         app.no_display().c_str());
        return 1;
    }
    // Written once the start has succeeded, so the folders in the log are the ones the run really
    // works with, whether they came from an option, the environment or a default.
    log_line::info("DRAVIK_START",
                   "saves in " + options.data_dir + ", packaged files in " + options.pack_dir);
    // Declared after the app and the shell it refers to, so it is destroyed before them. It stays
    // empty outside development, and the check after the run relies on that.
    std::unique_ptr<DevReport> report;
    if (development) {
        // getenv returns null for an unset variable, so the pointer is tested before its first
        // character. An empty value is treated like an unset one and gives the current folder,
        // unlike an empty DRAVIK_DATA_DIR, which is refused.
        const char *dir = std::getenv("DRAVIK_SHOT_DIR");
        report = std::make_unique<DevReport>(app, shell, dir && *dir ? dir : ".");
    }
    // Holds control until the run is over, whether by a frame count or by quitting, so the frame
    // report that follows sees the final numbers.
    int code = app.run();
    if (report)
        report->print_frames();
    // The app's own result becomes the exit code of the program.
    return code;
}
