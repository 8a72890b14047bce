/*
 * Drives an unattended walk through the game's screens and saves a picture of each. requested and
 * start decide whether a tour runs and collect its options in the tree's shared AppTour; start
 * then adds a ScreenTour node whose run coroutine prepares the game, builds and filters the rows,
 * and awaits _shoot for one row at a time. Each shot begins with cleanup, so a row does not
 * inherit the windows of the one before. HostAccess does the work that needs the game screen's
 * private members.
 */
#include "debug/screen_tour.h"

#include "base/log.h"
#include "composition/scene_seed.h"
#include "engine/platform.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "shell/main_screen.h"
#include "tutorial/help_pages.h"
#include "ui/encounter_presentation.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace screen_tour {

namespace {

void tour_say(const std::string &line) {
    log_line::write_line(log_line::Level::Info, line);
}

// A development build that is not playing a shipped one.
bool tour_enabled(MainScreen &host) {
    // The order matters: the tree is checked for null before its shared value is read.
    return host.services().development && host.tree() && !of(*host.tree()).simulate_release;
}

std::string tour_trim(std::string_view text) {
    const size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos)
        return "";
    const size_t b = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(a, b - a + 1));
}

bool tour_has_argument(const std::vector<std::string> &args) {
    return std::find(args.begin(), args.end(), ARGUMENT) != args.end();
}

constexpr int TOUR_FIRST_WAIT = 150;
constexpr int TOUR_LAST_WAIT = 10;
constexpr int HERO_ROUTE = 5;

} // namespace

AppTour &of(Tree &tree) {
    return tree.shared<AppTour>();
}

void parse_options(Options &options, std::string_view text) {
    size_t at = 0;
    // The loop runs while at equals the size, so a last piece without a comma is still read; at
    // then becomes size + 1 and ends it. Empty text makes one pass over an empty piece and sets
    // nothing.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view piece = text.substr(at, comma - at);
        at = comma + 1;
        const size_t eq = piece.find('=');
        if (piece.empty() || eq == std::string_view::npos)
            continue;
        // "only=shop;chat,quiet=1" sets "only" to "shop;chat" and "quiet" to "1". A value stops at
        // a second "=", so "k=a=b" stores "a". A key given twice keeps its last value.
        const std::string_view rest = piece.substr(eq + 1);
        options[std::string(piece.substr(0, eq))] = std::string(rest.substr(0, rest.find('=')));
    }
}

std::string shot_name(std::string_view prefix, int n, std::string_view row_name) {
    std::string safe(row_name);
    for (char &c : safe)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            c = '_';
    char number[16];
    // Three digits keep the files in table order when sorted by name: row 7, "battle", with prefix
    // "a" becomes "a007_battle.png".
    std::snprintf(number, sizeof number, "%03d", n);
    return std::string(prefix) + number + "_" + safe + ".png";
}

bool requested(MainScreen &host) {
    if (!tour_enabled(host))
        return false;
    FileSystem *files = host.services().files;
    if (files && files->exists(REQUEST_FILE)) {
        AppTour &app = of(*host.tree());
        parse_options(app.options, tour_trim(files->read_text(REQUEST_FILE).value_or("")));
        // A one-off request is deleted so that the next launch is a normal one; a play request
        // stays. Indexing also adds an empty "play" entry when the key is missing, so after a
        // request file start finds options that are not empty and leaves the environment's unread.
        if (app.options["play"] != "1")
            files->remove(REQUEST_FILE);
        return true;
    }
    const Platform &platform = host.tree()->platform();
    return tour_has_argument(platform.arguments()) || tour_has_argument(platform.user_arguments());
}

void start(MainScreen &host) {
    if (!tour_enabled(host))
        return;
    if (host.find_child(NODE_NAME)) {
        log_line::warn("SCREEN_TOUR", "a tour is already running; this start is refused");
        return;
    }
    AppTour &app = of(*host.tree());
    // The environment is a fallback: it is read only when no option has been set yet.
    if (app.options.empty())
        if (auto env = host.tree()->platform().env("SCREEN_TOUR_OPTIONS"); env && !env->empty())
            parse_options(app.options, *env);
    auto *tour = host.add(std::make_unique<ScreenTour>(host));
    // The node is already a child of the host when its task starts, so run sees the tour among the
    // host's children when it records them.
    host.tree()->defer(tour, [tour] { tour->tree()->start_task(tour, tour->run()); });
}

ScreenTour::ScreenTour(MainScreen &host) : Node(NODE_NAME), host_(&host) {}

std::string ScreenTour::arg(const std::string &key, const std::string &fallback) const {
    const Options &options = of(*tree()).options;
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

void ScreenTour::_clear_output() {
    FileSystem *files = host_.as<MainScreen>()->services().files;
    // If the folder cannot be made, nothing is listed or deleted.
    if (!files || !files->make_dirs(OUTPUT_DIR))
        return;
    // Plain files directly inside only: a folder or a link there is the developer's own.
    for (const FolderEntry &e : files->entries(OUTPUT_DIR).value_or(std::vector<FolderEntry>{}))
        if (e.regular)
            files->remove(std::string(OUTPUT_DIR) + "/" + e.name);
}

void ScreenTour::_apply_late_seed() {
    GameState &game = *host_.as<MainScreen>()->game();
    const Dict &saved = game.state();
    constexpr int64_t WALLET = 2'147'000'000;
    // Wallets and collection start as copies of the saved records, so their other keys carry over.
    // The promotion record is built anew and holds just the rank and the revision.
    Dict wallets = json::rec(saved, "wallets");
    for (const char *key : {"diamond", "hollow_jade", "skill_ticket", "class_ticket", "essence_pale"})
        wallets[key] = WALLET;
    Dict collection = json::rec(saved, "equipment_collection");
    collection["cubes"] = WALLET;
    const double revision = json::num(json::rec(saved, "promotion"), "revision", 0.0);
    Dict promotion;
    // Ranks count from 0, so the top one is the size minus one: ten ranks give rank 9.
    promotion["rank"] = int64_t(promotion::ranks(game.data().get()).size()) - 1;
    promotion["revision"] = revision + 1;
    // Stage and level are floors: level 1200 becomes 3000 and level 4000 stays. Gold and
    // experience are set outright, whatever the hero had.
    scene_seed::apply(game, Dict{{"highest_stage", std::max(json::num(saved, "highest_stage", 0.0), 260.0)},
                                 {"level", std::max(json::num(saved, "level", 0.0), 3000.0)},
                                 {"gold", 9.01218189563704e+22},
                                 {"xp", 6946592364380000.0},
                                 {"wallets", wallets},
                                 {"equipment_collection", collection},
                                 {"promotion", std::move(promotion)}});
}

Task ScreenTour::run() {
    NodeRef self(this);
    auto *host = host_.as<MainScreen>();
    if (!host || !host->game())
        co_return;
    GameState &game = *host->game();
    // Both switches come before the fixture, the late seed and the rows, since all of these can
    // change the state and none of it belongs in the player's save.
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    _clear_output();
    FileSystem *files = host->services().files;
    if (on("fixture") && files && files->exists(FIXTURE_FILE)) {
        game.set_save_path(FIXTURE_FILE);
        const Dict loaded = game.load_game(false);
        tour_say(std::string("SCREEN_TOUR fixture loaded=") + (json::flag(loaded, "ok") ? "true" : "false"));
        game.begin_stage(int64_t(json::num(game.state(), "selected_stage", 1.0)));
    }
    if (on("huge"))
        _apply_late_seed();
    // Play mode stops here, after the fixture and the late seed have been applied: no rows, no
    // cleanup and no quit, just a label that ignores the mouse.
    if (on("play")) {
        game.recalculate();
        tour_say("SCREEN_TOUR play mode");
        auto label = std::make_unique<Label>("PLAY MODE: saving off");
        label->set_name(PLAY_LABEL);
        label->set_top_layer(90);
        label->set_mouse_filter(MouseFilter::Ignore);
        host->add_child(std::move(label));
        co_return;
    }
    // These two lists are what cleanup spares. They must be taken before the first row opens
    // anything, or that row's windows would count as part of the screen and stay in later shots.
    for (Node *child : host->children())
        base_children_.emplace_back(child);
    if (Node *root = tree() ? &tree()->root() : nullptr)
        for (Node *child : root->children())
            root_children_.emplace_back(child);

    const std::vector<std::string> skills = game.available_skills();
    const List weapons = game.equipment_collection_rows("weapon");
    std::string weapon_id;
    if (!weapons.empty() && weapons.front().is_object())
        weapon_id = json::text(weapons.front().get_object(), "id");
    std::vector<std::string> help_ids;
    if (const ContentDB *db = host->db())
        for (const help_pages::Page &p : help_pages::pages(*db).pages)
            help_ids.push_back(p.id);
    EntryRegistry entries;
    register_entries(entries);
    std::vector<SceneRow> rows = scenes(entries, help_ids, skills.empty() ? "" : skills.front(), weapon_id);

    std::string only = arg("only");
    // Commas already separate the options, so a list inside "only" is written with semicolons:
    // "only=shop;chat" reaches filter_rows as "shop,chat".
    std::replace(only.begin(), only.end(), ';', ',');
    if (only.empty())
        only = tree()->platform().env("SCREEN_TOUR_ONLY").value_or("");
    rows = filter_rows(std::move(rows), only);

    co_await wait_frames(TOUR_FIRST_WAIT);
    // With "both_abbrev" the whole table is walked twice, first with large numbers abbreviated
    // ("a"), then written in full ("f"). Ten rows then give a total of 20; index runs from 1 to 20
    // while n starts again at 1, so "a003_" and "f003_" show the same row.
    const std::vector<std::string> prefixes =
        on("both_abbrev") ? std::vector<std::string>{"a", "f"} : std::vector<std::string>{""};
    const int total = int(rows.size() * prefixes.size());
    int index = 0;
    for (const std::string &prefix : prefixes) {
        if (!prefix.empty()) {
            host = host_.as<MainScreen>();
            if (!host)
                co_return;
            Dict settings = json::rec(host->game()->state(), "settings");
            settings["abbreviate_large_numbers"] = prefix == "a";
            scene_seed::apply(*host->game(), Dict{{"settings", std::move(settings)}});
            HostAccess::apply_settings(*host);
        }
        int n = 0;
        for (const SceneRow &row : rows)
            co_await _shoot(row, prefix, ++n, ++index, total);
    }
    // The number counts the rows begun, including one whose shot ended early because the game
    // screen was gone.
    tour_say("SCREEN_TOUR_DONE " + std::to_string(index));
    co_await wait_frames(TOUR_LAST_WAIT);
    tree()->quit(0);
}

// The row and the prefix are taken by value, so they live in the coroutine's own frame across its
// waits.
Task ScreenTour::_shoot(SceneRow row, std::string prefix, int n, int index, int total) {
    cleanup();
    co_await wait_frames(3);
    auto *host = host_.as<MainScreen>();
    if (!host)
        co_return;
    // The action runs as a task of its own and is not awaited, so the settle time must cover any
    // waiting it does: the four frames in tour_then, for example, fit into the default of 14.
    tree()->start_task(this, row.action(*host));
    co_await wait_frames(settle_frames(row.name));
    // The screen can go away during any wait, so the pointer is fetched again from host_ after
    // each one and the shot is given up when it is null.
    if (!(host = host_.as<MainScreen>()))
        co_return;
    host->_update_hud();
    co_await wait_frames(4);
    if (!(host = host_.as<MainScreen>()))
        co_return;
    HostAccess::settle_page(*host);
    // Only names that begin with "encounter_" keep the encounter's presentation:
    // "encounter_victory" shows it, while "leave_encounter" has it faded out so that it does not
    // cover the window.
    if (row.name.rfind("encounter_", 0) != 0)
        if (EncounterPresentation *encounter = host->encounter_presentation()) {
            encounter->opacity = 0.0;
            encounter->veil = 0.0;
            encounter->queue_redraw();
        }
    if (on("quiet"))
        _quiet_tutorial();
    co_await wait_frames(2);
    if (!(host = host_.as<MainScreen>()))
        co_return;
    // Shared with the platform's callback, which may outlive this frame of the coroutine.
    auto written = std::make_shared<bool>(false);
    const std::string path =
        host->services().files
            ? host->services().files->absolute(std::string(OUTPUT_DIR) + "/" + shot_name(prefix, n, row.name))
            : "";
    if (!path.empty()) {
        tree()->platform().capture(path, [written](bool) { *written = true; });
        // Waits a frame at a time until the platform calls back. The result it passes is ignored,
        // so a failed capture ends the wait as well, but a callback that never comes would hold
        // the tour here.
        while (!*written)
            co_await wait_frames(1);
    }
    ++shots_;
    tour_say("SCREEN_TOUR " + std::to_string(index) + "/" + std::to_string(total) + " " + prefix + row.name);
}

// Brings the game screen back to a plain battle page: close the modal, free what earlier rows
// added, hide the toast and the reward sheet, reset leftovers, then navigate. Nodes are only
// queued for freeing, which is why _shoot waits a few frames afterwards.
void ScreenTour::cleanup() {
    auto *host = host_.as<MainScreen>();
    if (!host)
        return;
    if (host->overlay())
        host->_close_modal();
    const auto is_base = [&](Node *n) {
        return std::any_of(base_children_.begin(), base_children_.end(),
                           [&](const NodeRef &r) { return r.get() == n; }) ||
               n == this;
    };
    for (Node *child : host->children()) {
        // The host keeps its own overlay and toast nodes, so these are closed or hidden through
        // the host and not freed.
        if (is_base(child) || child == host->overlay() || child == host->toast())
            continue;
        if (dynamic_cast<CanvasItem *>(child) && !child->queued_for_freeing())
            child->queue_free();
    }
    if (Node *root = tree() ? &tree()->root() : nullptr)
        for (Node *child : root->children()) {
            // Under the root, whatever was not there at the start goes, drawn or not; among the
            // host's children only canvas items do. The host and its parent are spared by name as
            // well.
            const bool old = std::any_of(root_children_.begin(), root_children_.end(),
                                         [&](const NodeRef &r) { return r.get() == child; });
            if (!old && child != host && !child->queued_for_freeing() && child != host->parent())
                child->queue_free();
        }
    if (host->overlay())
        host->_close_modal();
    host->hide_toast();
    if (auto *reveal = dynamic_cast<CanvasItem *>(host->find_child("RewardReveal")))
        reveal->set_visible(false);
    HostAccess::reset_statics(*host);
    HostAccess::reset_to_battle(*host);
}

void ScreenTour::_quiet_tutorial() {
    // The director stops its frames and its overlay hides, so nothing of a tutorial is in the shot.
    MainScreen *host = host_.as<MainScreen>();
    if (TutorialDirector *director = host ? TutorialDirector::of(host) : nullptr) {
        director->set_process(false);
        if (TutorialOverlay *overlay = director->overlay())
            overlay->hide();
    }
}

void HostAccess::open_route(MainScreen &host, int index, int tab, bool expanded) {
    // Set before navigating, because the page is built from it; -1 means that no route is
    // expanded.
    host._expanded_panel_route = expanded ? index : -1;
    host._page_index = -99;
    // The hero route opens on the tab asked for; the others have one page.
    if (index == HERO_ROUTE)
        host._open_character_section(tab);
    else
        host._navigate(index);
}

void HostAccess::reset_to_battle(MainScreen &host) {
    host._pending_skill_assignment.clear();
    host._expanded_panel_route = -1;
    host._page_index = -99;
    host._navigate(MainScreen::ROUTE_BATTLE);
}

void HostAccess::settle_page(MainScreen &host) {
    if (host._page) {
        // Only the alpha changes, so a page caught in the middle of a fade is shot fully visible
        // in its own tint.
        Color c = host._page->modulate();
        c.a = 1.0f;
        host._page->set_modulate(c);
    }
}

void HostAccess::reset_statics(MainScreen &host) {
    host._story_active.clear();
    // The gate is freed, since a row adds it, while the defeat panel is merely hidden and stays
    // with the screen.
    if (Node *gate = host.find_child("OnlineGateTour"))
        gate->queue_free();
    if (auto *defeat = dynamic_cast<CanvasItem *>(host.find_child("DefeatPanel"));
        defeat && defeat->is_visible())
        defeat->set_visible(false);
}

void HostAccess::apply_settings(MainScreen &host) {
    host._apply_settings();
}

} // namespace screen_tour
