// The screenshot tour: its request and option rules, file names, the scene table, and short tours of
// a seeded save, headless, in a scratch data folder.

#include "debug/screen_tour.h"

#include "base/log.h"
#include "debug/developer_tools.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/promotion.h"
#include "save/game_saver.h"
#include "screens/quests/wanted_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "shop/offers.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace st = screen_tour;
namespace fs = std::filesystem;

TEST(ScreenTourOptions, PiecesWithAnEqualsSignSetOptionsAsWritten) {
    struct Case {
        const char *text;
        st::Options want;
    } cases[] = {
        {"", {}},
        {"huge=1", {{"huge", "1"}}},
        {"huge=1,,quiet=1", {{"huge", "1"}, {"quiet", "1"}}},
        {"huge", {}},
        {"huge = 1", {{"huge ", " 1"}}},
        {"only=a=b", {{"only", "a"}}},
        {"play=yes,fixture=true", {{"play", "yes"}, {"fixture", "true"}}},
        {"only=reveal;gate", {{"only", "reveal;gate"}}},
        {"=1,x=", {{"", "1"}, {"x", ""}}},
    };
    // Commas part the pieces, and a piece without an equals sign is dropped. The key is the text
    // before the first sign and the value runs to the next one, so only=a=b gives a. Nothing is
    // trimmed, and an empty key or value is kept.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        st::Options got;
        st::parse_options(got, c.text);
        EXPECT_EQ(got, c.want);
    }
    // Options set before under other keys stay.
    st::Options kept{{"rich", "1"}};
    // Parsing adds to the options it is given and does not clear them first, so requests and
    // options set by hand can be combined.
    st::parse_options(kept, "huge=1");
    EXPECT_EQ(kept, (st::Options{{"huge", "1"}, {"rich", "1"}}));
}

TEST(ScreenTourOptions, FileNamesKeepToPlainCharacters) {
    struct Case {
        const char *prefix;
        int n;
        const char *row;
        const char *want;
    } cases[] = {
        {"", 1, "battle", "001_battle.png"},     {"a", 12, "hero_enhance", "a012_hero_enhance.png"},
        {"f", 330, "help_x", "f330_help_x.png"}, {"", 2, "../../etc/passwd", "002_______etc_passwd.png"},
        {"", 3, "a/b", "003_a_b.png"},           {"", 4, "Help Page", "004__elp__age.png"},
    };
    // The number is padded to three digits after the prefix. Slashes, dots, blanks and capitals in
    // the row name each become one underscore: the six characters of ../../ give six, and the
    // separator makes seven. A row name therefore cannot lead out of the output folder.
    for (const Case &c : cases)
        EXPECT_EQ(st::shot_name(c.prefix, c.n, c.row), c.want) << c.row;
}

TEST(ScreenTourScenes, SettleWaitFollowsTheRowName) {
    const std::pair<const char *, int> cases[] = {
        {"familiar_reveal", 240},   {"beast_call_result", 240}, {"reveal_offline", 90},
        {"promotion_ceremony", 90}, {"weapon_summon", 90},      {"battle", 14},
        {"help_reveal_x", 90},
    };
    // The match may lie anywhere in the name, as help_reveal_x shows. The longer wait wins where
    // two would fit: familiar_reveal also contains reveal, yet it gets 240 frames and not 90.
    for (const auto &[name, frames] : cases)
        EXPECT_EQ(st::settle_frames(name), frames) << name;
}

// Keeps table order and repeated names; promotion_intro stands in the table twice.
std::vector<std::string> tour_names(const std::vector<st::SceneRow> &rows) {
    std::vector<std::string> names;
    for (const st::SceneRow &r : rows)
        names.push_back(r.name);
    return names;
}

TEST(ScreenTourScenes, TableKeepsItsOrderAndGrowsByTheHelpPages) {
    // The registry is left empty on purpose: the table has its full length even when no entry is
    // registered, so the numbering does not depend on it.
    st::EntryRegistry entries;
    const auto bare = st::scenes(entries, {}, "", "");
    ASSERT_EQ(bare.size(), 329u);
    const std::vector<std::string> names = tour_names(bare);
    const std::pair<int, const char *> fixed[] = {
        {1, "battle"},
        {119, "promotion_intro"},
        {146, "promotion_intro"},
        {165, "encounter_defeat"},
        {166, "dungeon_hollow_cave"},
        {171, "wanted_region_4"},
        {172, "witness_mara_bellwatch_training"},
        {177, "witness_veyra_duel"},
        {178, "familiar_kinship"},
        {321, "sealed_mine_help"},
        {322, "witness_mara_bellwatch_option_auto"},
        {329, "witness_veyra_help"},
    };
    // Row numbers count from 1, as in the file names, so row 119 is names[118]. A row put in or
    // taken out anywhere before a listed one shifts it and fails here.
    for (const auto &[number, name] : fixed)
        EXPECT_EQ(names[number - 1], name) << number;

    const auto with_help = st::scenes(entries, {"skill_mastery", "reveal_odds"}, "", "");
    // Help pages go on after the 329 fixed rows in the order given, so the earlier numbers stay:
    // the first page is index 329, which is row 330.
    ASSERT_EQ(with_help.size(), 331u);
    EXPECT_EQ(with_help[329].name, "help_skill_mastery");
    EXPECT_EQ(with_help[330].name, "help_reveal_odds");
}

// The tour's wanted rows open the bounty lodge of their region.
TEST(ScreenTourScenes, TheWantedRowsOpenTheLodgeOfTheirRegion) {
    game_run::Scratch data;
    game_run::GameRun run(data.str());
    game_run::create(run);
    st::EntryRegistry entries;
    st::register_entries(entries);
    // The entry is fetched and called directly, with no tour running, so that the region's window
    // can be checked by itself.
    const st::EntryRegistry::Entry *open = entries.find("wanted_ui", "show");
    ASSERT_TRUE(open);
    (*open)(run.screen(), List{Value(4)});
    run.frames(2);
    EXPECT_TRUE(run.visible(wanted_ui::WINDOW));
    auto *region = run.find<Label>("WantedRegionName");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->text(), "Hexfen Reach");
}

TEST(ScreenTourScenes, TheTourTakesAStorePackOnlyToShowTheRefusal) {
    game_run::Scratch data;
    game_run::GameRun run(data.str());
    game_run::create(run);
    run.frames(2);
    st::EntryRegistry entries;
    st::register_entries(entries);
    // The filter must leave exactly one row, since the next step runs rows[0] without looking at
    // its name.
    const auto rows = st::filter_rows(st::scenes(entries, {}, "", ""), "shop_pack_confirm");
    ASSERT_EQ(rows.size(), 1u);
    // Runs the row's own action on the live screen, the step that leads to the refusal shown
    // below.
    rows[0].action(run.screen());
    run.frames(2);
    ASSERT_TRUE(run.screen().toast());
    EXPECT_EQ(run.screen().toast()->text(), "Purchases are not available on this device.");
    // Opening the tab opens what is due; nothing is bought.
    EXPECT_TRUE(json::rec(json::rec(std::as_const(run.game()).state(), offers::KEY), "bought").empty());
}

TEST(ScreenTourScenes, FilterKeepsMatchingRowsInTableOrder) {
    st::EntryRegistry entries;
    // One help page is added so that the filter also meets a generated row: gate_help becomes
    // help_gate_help at the end of the table.
    const auto all = st::scenes(entries, {"gate_help"}, "", "");
    EXPECT_EQ(tour_names(st::filter_rows(all, "promotion_intro")),
              (std::vector<std::string>{"promotion_intro", "promotion_intro"}));
    const auto reveals = tour_names(st::filter_rows(all, "reveal"));
    ASSERT_EQ(reveals.size(), 20u);
    EXPECT_EQ(reveals.front(), "familiar_reveal");
    EXPECT_EQ(reveals.back(), "reveal_x2");
    const auto gates = tour_names(st::filter_rows(all, "gate"));
    EXPECT_EQ(gates.size(), 7u); // six gate cards and the help page row
    EXPECT_EQ(gates.back(), "help_gate_help");
    // A row stays if its name contains one of the pieces. The result follows the table and not the
    // filter, so battle_presets comes after hero_enhance_exp although battle was named first.
    EXPECT_EQ(tour_names(st::filter_rows(all, "battle,hero_enhance")),
              (std::vector<std::string>{"battle", "hero_enhance", "hero_enhance_exp", "battle_presets",
                                        "battle_analysis"}));
    EXPECT_TRUE(st::filter_rows(all, "nothing_like_it").empty());
    // An empty filter, or one with nothing between its commas, keeps the whole table and does not
    // match nothing.
    EXPECT_EQ(st::filter_rows(all, "").size(), all.size());
    EXPECT_EQ(st::filter_rows(all, ",,").size(), all.size());
}

// A picture as the tour wrote it: its size and whether it is more than one colour.
struct TourPicture {
    // Size 0 by 0 and not varied is also what a file that failed to load reports, so the size
    // checks catch a missing picture.
    int w = 0, h = 0;
    bool varied = false;
    // Owned by this object and freed in the destructor; null when the file could not be loaded or
    // converted.
    SDL_Surface *surface = nullptr;
    explicit TourPicture(const std::string &path) {
        if (SDL_Surface *loaded = IMG_Load(path.c_str())) {
            // Converted to four bytes a pixel whatever the file holds, because pixel() reads 32
            // bits at a time. The loaded surface is freed once the copy is made.
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
        if (!surface)
            return;
        w = surface->w;
        h = surface->h;
        // The top left pixel is the reference. Sampling every third pixel both ways stops at the
        // first difference, so a blank picture costs the full scan and a normal one ends early.
        const uint32_t first = pixel(0, 0);
        for (int y = 0; y < h && !varied; y += 3)
            for (int x = 0; x < w && !varied; x += 3)
                varied = pixel(x, y) != first;
    }
    ~TourPicture() {
        if (surface)
            SDL_FreeSurface(surface);
    }
    // The row offset uses the pitch, which is in bytes and may be more than w * 4. There is no
    // range check: the caller needs a loaded surface and a point inside it.
    uint32_t pixel(int x, int y) const {
        return *reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) +
                                                   y * surface->pitch + x * 4);
    }
    // Distinct colours in a rectangle, sampled.
    int colours_in(Rect2 r) const {
        std::vector<uint32_t> seen;
        // The right and bottom edges are cut to the picture, but the rectangle must not begin left
        // of it or above it. After a failed load h is 0, so the loop does not run and the count is
        // 0.
        for (int y = int(r.position.y); y < int(r.position.y + r.size.y) && y < h; y += 4)
            for (int x = int(r.position.x); x < int(r.position.x + r.size.x) && x < w; x += 4)
                if (std::find(seen.begin(), seen.end(), pixel(x, y)) == seen.end())
                    seen.push_back(pixel(x, y));
        return int(seen.size());
    }
};

// One development app over a data folder: headless, the game screen, and the tour's app value.
class TourApp {
public:
    // Everything is built and started here, so a test writes its request and fixture files before
    // making a TourApp. The arguments stand for the command line.
    TourApp(const std::string &data, std::vector<std::string> arguments = {}, bool release = false)
        : app_(app_options(std::move(arguments))), input_(app_.tree(), &app_),
          shell_(app_, shell_options(data)) {
        // Set before the tools are installed and the app starts, so that start-up already runs as
        // a shipped build when release is asked for.
        st::of(app_.tree()).simulate_release = release;
        developer_tools::install(shell_);
        shell_.register_scene();
        started_ = app_.start();
    }
    bool started() const { return started_; }
    App &app() { return app_; }
    MainScreen &screen() { return *shell_.screen(); }
    // Frames until the tour node is made (the end of start-up), at most `limit`; saves in flight done.
    bool until_tour(int limit = 200) {
        // Stops in the very frame that makes the node, so a caller sees the state as the tour
        // begins, before later frames change it.
        for (int i = 0; i < limit && !screen().find_child(st::NODE_NAME); ++i)
            app_.frame(FIXED_STEP);
        // A save may still be on its way to disk; waiting for it lets callers compare file
        // contents without a race. Without a game there is nothing to wait for.
        if (GameState *game = screen().game())
            game->saver().wait_for_save();
        // Looked up again, because the loop also ends when the limit is used up.
        return screen().find_child(st::NODE_NAME) != nullptr;
    }
    // Frames until the app asks to quit, at most `limit`; the frames run.
    int run_until_quit(int limit) {
        int n = 0;
        // A quit in the last allowed frame and no quit at all both return the limit, so callers
        // check quit_requested() themselves.
        while (n < limit && !app_.tree().quit_requested()) {
            app_.frame(FIXED_STEP);
            ++n;
        }
        return n;
    }
    // Runs the full count even if the app has asked to quit.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app_.frame(FIXED_STEP);
    }

private:
    static AppOptions app_options(std::vector<std::string> arguments) {
        AppOptions o;
        o.headless = true;
        o.arguments = std::move(arguments);
        return o;
    }
    static ShellOptions shell_options(const std::string &data) {
        ShellOptions s;
        s.data_dir = data;
        s.pack_dir = DRAVIK_PACK_DIR;
        // Stays on even for the release case, which is chosen by the tour's own simulate_release
        // value.
        s.development = true;
        return s;
    }
    // The order of these members matters: input_ and shell_ are constructed from app_, and
    // destruction runs in reverse, so app_ outlives both.
    App app_;
    InputRouter input_;
    Shell shell_;
    bool started_ = false;
};

std::string tour_read(const fs::path &p) {
    return game_run::read_file(p);
}

void tour_write(const fs::path &p, const std::string &text) {
    // Replaces an existing file. The stream is a temporary that closes at the end of the
    // statement, so the text can be read at once by the app under test.
    std::ofstream(p, std::ios::binary) << text;
}

// A scratch data folder holding a saved game: a new character, saved once.
class ScreenTourRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A local run that ends with SetUp, so it is gone before a test opens its own app over the
        // same folder.
        game_run::GameRun first(data_.str());
        ASSERT_TRUE(first.started());
        game_run::create(first);
        first.frames(3);
        ASSERT_TRUE(json::flag(first.game().save_game(), "ok"));
        // The save is finished in the background; without the wait the check for the file below
        // could come too early.
        first.game().saver().wait_for_save();
        // Kept so that the late seed test can show the revision going up by exactly one.
        saved_revision_ = json::num(json::rec(first.game().state(), "promotion"), "revision");
        save_ = data_.path / GameState::SAVE_FILE_NAME;
        ASSERT_TRUE(fs::exists(save_));
    }
    // Every save file and its safety copies as they lie.
    std::vector<std::pair<std::string, std::string>> saves() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const char *tail : {"", ".tmp", ".bak"}) {
            const fs::path p = save_.string() + tail;
            files.emplace_back(p.filename().string(), fs::exists(p) ? tour_read(p) : "<none>");
        }
        return files;
    }
    fs::path request() const { return data_.path / st::REQUEST_FILE; }
    fs::path out(const std::string &name) const { return data_.path / st::OUTPUT_DIR / name; }

    game_run::Scratch data_;
    fs::path save_;
    double saved_revision_ = 0;
};

TEST_F(ScreenTourRun, ShortTourShootsEachRowAndQuitsWithoutSaving) {
    log_line::TestSink log;
    // The rows are named out of table order on purpose; the numbers below follow the table, with
    // quit_confirm last.
    tour_write(request(), "only=quit_confirm;menu_settings;hero_profile,quiet=1");
    // What an earlier tour left: a plain file goes, a folder and a link stay.
    fs::create_directories(data_.path / "screen_tour" / "keep_dir");
    tour_write(out("old.png"), "old");
    tour_write(data_.path / "outside.txt", "mine");
    // The link points at a file outside the output folder, whose text is checked afterwards:
    // clearing old pictures must neither remove the link nor touch its target.
    fs::create_symlink(data_.path / "outside.txt", out("link.png"));

    TourApp run(data_.str());
    ASSERT_TRUE(run.started());
    // The start-up's own save comes before the tour; from then on nothing is written.
    ASSERT_TRUE(run.until_tour());
    // Taken once the start-up save has landed, and compared after the quit, so a write by the tour
    // itself would show.
    const auto before = saves();
    const int frames = run.run_until_quit(3000);
    ASSERT_TRUE(run.app().tree().quit_requested()) << "after " << frames << " frames";
    EXPECT_EQ(run.app().tree().exit_code(), 0);

    EXPECT_FALSE(fs::exists(request()));
    EXPECT_TRUE(log.contains("SCREEN_TOUR 1/3 menu_settings"));
    EXPECT_TRUE(log.contains("SCREEN_TOUR 2/3 hero_profile"));
    EXPECT_TRUE(log.contains("SCREEN_TOUR 3/3 quit_confirm"));
    EXPECT_TRUE(log.contains("SCREEN_TOUR_DONE 3"));
    // An unregistered entry still takes its number.
    for (const char *name : {"001_menu_settings.png", "002_hero_profile.png", "003_quit_confirm.png"}) {
        SCOPED_TRACE(name);
        TourPicture pic(out(name).string());
        EXPECT_EQ(pic.w, 720);
        EXPECT_EQ(pic.h, 1280);
        EXPECT_TRUE(pic.varied);
    }
    EXPECT_FALSE(fs::exists(out("old.png")));
    EXPECT_TRUE(fs::is_directory(data_.path / "screen_tour" / "keep_dir"));
    EXPECT_TRUE(fs::is_symlink(out("link.png")));
    EXPECT_EQ(tour_read(data_.path / "outside.txt"), "mine");
    EXPECT_EQ(saves(), before);

    // A row without a screen shows the battle page, its fight where the arena lies.
    auto *arena = dynamic_cast<Control *>(run.screen().find("CombatArena"));
    ASSERT_TRUE(arena);
    TourPicture battle(out("002_hero_profile.png").string());
    // The arena's rectangle is used as picture pixels without scaling. More than 8 sampled colours
    // tells a drawn fight from a flat or nearly flat area.
    EXPECT_GT(battle.colours_in(arena->global_rect()), 8);
}

TEST_F(ScreenTourRun, ArgumentTourTakesTheFilterFromTheOptionsWithSemicolons) {
    log_line::TestSink log;
    // No request file is written here; the argument alone brings the tour about.
    TourApp run(data_.str(), {"--screen-tour"});
    ASSERT_TRUE(run.started());
    st::of(run.app().tree()).options["only"] = "promotion_intro";
    // The options are set before the tour begins: the end of start-up is after the first frames.
    run.run_until_quit(3000);
    ASSERT_TRUE(run.app().tree().quit_requested());
    // Two rows of the same name do not overwrite each other, because the number is part of the
    // file name.
    EXPECT_TRUE(fs::exists(out("001_promotion_intro.png")));
    EXPECT_TRUE(fs::exists(out("002_promotion_intro.png")));
    EXPECT_TRUE(log.contains("SCREEN_TOUR_DONE 2"));
}

TEST_F(ScreenTourRun, BothPassesRestartTheNumbering) {
    log_line::TestSink log;
    // This option runs the rows twice, with the file prefixes a and f. File numbers begin again at
    // 001 in the second pass, while the progress and the final count run over both, hence 2/2.
    tour_write(request(), "only=hero_profile,both_abbrev=1");
    TourApp run(data_.str());
    run.run_until_quit(3000);
    ASSERT_TRUE(run.app().tree().quit_requested());
    EXPECT_TRUE(fs::exists(out("a001_hero_profile.png")));
    EXPECT_TRUE(fs::exists(out("f001_hero_profile.png")));
    EXPECT_TRUE(log.contains("SCREEN_TOUR 2/2 fhero_profile"));
    EXPECT_TRUE(log.contains("SCREEN_TOUR_DONE 2"));
}

TEST_F(ScreenTourRun, NoMatchingRowEndsAtOnceWithNothingShot) {
    log_line::TestSink log;
    // A filter that fits no row still goes through the tour's start and end. Later tests use the
    // same name to get those steps without waiting for pictures.
    tour_write(request(), "only=no_such_row");
    TourApp run(data_.str());
    run.run_until_quit(1000);
    ASSERT_TRUE(run.app().tree().quit_requested());
    EXPECT_TRUE(log.contains("SCREEN_TOUR_DONE 0"));
}

TEST_F(ScreenTourRun, LateSeedPushesTheHeroToTheLastRank) {
    tour_write(request(), "only=no_such_row,huge=1");
    TourApp run(data_.str());
    // The seed is written as the tour begins, in the frame that makes its node; the fight then goes on.
    ASSERT_TRUE(run.until_tour());
    const Dict &state = run.screen().game()->state();
    EXPECT_EQ(json::num(state, "gold"), 9.01218189563704e+22);
    EXPECT_EQ(json::num(state, "xp"), 6946592364380000.0);
    EXPECT_EQ(json::num(state, "level"), 3000.0);
    EXPECT_EQ(json::num(state, "highest_stage"), 260.0);
    for (const char *wallet : {"diamond", "hollow_jade", "skill_ticket", "class_ticket", "essence_pale"})
        EXPECT_EQ(json::num(json::rec(state, "wallets"), wallet), 2147000000.0) << wallet;
    EXPECT_EQ(json::num(json::rec(state, "equipment_collection"), "cubes"), 2147000000.0);
    const Dict &promotion = json::rec(state, "promotion");
    // Exactly rank and revision, so the seed leaves no other key in the promotion record.
    EXPECT_EQ(promotion.size(), 2u);
    // Ranks count from 0, so the last is the size less one: with five ranks it would be 4.
    EXPECT_EQ(json::num(promotion, "rank"), double(promotion::ranks(run.screen().db()).size() - 1));
    EXPECT_EQ(json::num(promotion, "revision"), saved_revision_ + 1);
    // More than one rank: the last one is a real change from the new hero's first.
    EXPECT_GT(promotion::ranks(run.screen().db()).size(), 1u);
}

// Only "1" counts, and blanks around the sign make other keys.
TEST_F(ScreenTourRun, OptionsWithBlanksOrWordsAreOff) {
    // The blanks make the key "huge " with a value of " 1", so huge itself is not set; rich is
    // set, but to a word and not to 1.
    tour_write(request(), "only=no_such_row,huge = 1,rich=yes");
    TourApp run(data_.str());
    ASSERT_TRUE(run.until_tour());
    // The bound lies far below the seeded gold of about 9e22, so the check does not depend on what
    // the new hero has earned so far.
    EXPECT_LT(json::num(run.screen().game()->state(), "gold"), 1e20);
    EXPECT_LT(json::num(run.screen().game()->state(), "level"), 3000.0);
    auto *tour = dynamic_cast<st::ScreenTour *>(run.screen().find_child(st::NODE_NAME));
    ASSERT_TRUE(tour);
    EXPECT_FALSE(tour->late_purse());
    // The odd piece was kept under its own key and not thrown away, which shows that the exact key
    // is what leaves the seed off.
    EXPECT_EQ(tour->arg("huge ", ""), " 1");
}

// The fixture loads in place of the player's state and is only read; a missing one prints nothing.
TEST_F(ScreenTourRun, FixtureLoadsWhenThereAndIsLeftAsItLies) {
    struct Case {
        const char *what;
        std::optional<std::string> fixture;
        const char *says; // null: no fixture line
    } cases[] = {
        {"a saved game", tour_read(save_), "SCREEN_TOUR fixture loaded=true"},
        {"not a save", std::string("{broken"), "SCREEN_TOUR fixture loaded=false"},
        {"no file", std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log_line::TestSink log;
        const fs::path fixture = data_.path / st::FIXTURE_FILE;
        // The cases share one data folder, so the fixture of the case before must go, or the case
        // without a file would find it.
        fs::remove(fixture);
        if (c.fixture)
            tour_write(fixture, *c.fixture);
        // Written anew for each case, since a tour that runs to its end removes its request.
        tour_write(request(), "only=no_such_row,fixture=1");
        TourApp run(data_.str());
        run.run_until_quit(1000);
        ASSERT_TRUE(run.app().tree().quit_requested());
        if (c.says)
            EXPECT_TRUE(log.contains(c.says));
        else
            EXPECT_FALSE(log.contains("SCREEN_TOUR fixture"));
        // Compared byte for byte, the broken one too: a fixture that fails to load is neither
        // repaired nor deleted.
        if (c.fixture)
            EXPECT_EQ(tour_read(fixture), *c.fixture);
        EXPECT_TRUE(log.contains("SCREEN_TOUR_DONE 0"));
    }
}

TEST_F(ScreenTourRun, PlayModeKeepsTheRequestAndSavesNothing) {
    log_line::TestSink log;
    tour_write(request(), "play=1");
    // Declared outside the block because the comparison comes after the app is destroyed, which
    // also covers anything written while it closes.
    std::vector<std::pair<std::string, std::string>> before;
    {
        TourApp run(data_.str());
        ASSERT_TRUE(run.until_tour());
        before = saves();
        run.frames(60);
        EXPECT_FALSE(run.app().tree().quit_requested());
        EXPECT_TRUE(log.contains("SCREEN_TOUR play mode"));
        ASSERT_TRUE(run.screen().find_child(st::PLAY_LABEL));
        // Saving reports success during the tour although nothing reaches the disk; the comparison
        // after the block proves the second part.
        EXPECT_TRUE(json::flag(run.screen().game()->save_game(), "ok"));
        run.screen().game()->saver().wait_for_save();
    }
    // Unlike a tour that shoots and quits, play mode leaves its request in place.
    EXPECT_EQ(tour_read(request()), "play=1");
    EXPECT_EQ(saves(), before);
    EXPECT_FALSE(fs::exists(out("001_battle.png")));
}

TEST_F(ScreenTourRun, ShippedBuildLeavesTheRequestAndMakesNoTour) {
    tour_write(request(), "only=battle");
    // Both ways of asking for a tour are present, the request file and the argument, and neither
    // may have an effect in a release.
    TourApp run(data_.str(), {"--screen-tour"}, /*release=*/true);
    run.frames(30);
    EXPECT_EQ(tour_read(request()), "only=battle");
    EXPECT_FALSE(run.screen().find_child(st::NODE_NAME));
    // A direct call is refused too, so the check also holds inside start() and not just where
    // start-up decides on a tour.
    st::start(run.screen());
    EXPECT_FALSE(run.screen().find_child(st::NODE_NAME));
    EXPECT_FALSE(fs::exists(data_.path / "screen_tour"));
}

TEST_F(ScreenTourRun, SecondStartIsRefusedWhileATourRuns) {
    // Play mode keeps the tour node alive, so the second start surely meets a running tour.
    tour_write(request(), "play=1");
    TourApp run(data_.str());
    run.frames(10);
    ASSERT_TRUE(run.screen().find_child(st::NODE_NAME));
    st::start(run.screen());
    int tours = 0;
    // Counted over all children, because a lookup by name would find one node and hide a second.
    for (Node *child : run.screen().children())
        tours += child->name() == st::NODE_NAME;
    EXPECT_EQ(tours, 1);
}

// Without a save the creation shows and no tour starts: the request waits for a start with one.
TEST(ScreenTourCreation, NoTourOverTheCharacterCreation) {
    // A bare folder and not the ScreenTourRun fixture, whose SetUp would put a save in it.
    game_run::Scratch data;
    tour_write(data.path / st::REQUEST_FILE, "only=battle");
    TourApp run(data.str(), {"--screen-tour"});
    run.frames(30);
    EXPECT_FALSE(run.screen().find_child(st::NODE_NAME));
    EXPECT_EQ(tour_read(data.path / st::REQUEST_FILE), "only=battle");
}

} // namespace
