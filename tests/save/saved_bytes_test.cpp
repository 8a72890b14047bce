// What a save writes, byte for byte: for each starting class of the shipped content and for the
// late-game character, the same game is built from fixed clocks and a fixed generator, played for a
// while on the field, saved through `save_game` and compared with the committed file under
// tests/fixtures/save/bytes/. A change to how the game state is put together must leave every byte.
//
// When a change is meant to change the saved document, rewrite the files and review their diff:
//     DRAVIK_REWRITE_SAVE_FIXTURES=1 build/dev/tests/save/save_tests --gtest_filter='SavedBytes.*'

#include "support/game_fixture.h"
#include "support/game_probe.h"
#include "support/late_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace test_support;

namespace {

constexpr double SAVED_BYTES_STEP = 1.0 / 30.0;

struct SavedBytesCase {
    const char *fixture;
    const char *gender;
    const char *class_id;
    // Grows the new character before it plays; none for a new one.
    std::function<void(GameState &)> grow;
    int64_t stage;
    int steps;
};

std::string saved_bytes_path(const char *fixture) {
    return std::string(DRAVIK_FIXTURES) + "/save/bytes/" + fixture + ".json";
}

// The save file's text after the case's game has played and saved.
std::string saved_bytes_of(const SavedBytesCase &c) {
    GameFixture fx;
    auto game = fx.make();
    GameState &g = *game;
    g.rng().set_state(20240611);
    // The profile's id and name would be drawn from the system's generator.
    g.state()["player_profile"] =
        Dict{{"local_profile_id", "0123456789abcdef0123456789abcdef"}, {"nickname", "Cinder4242"}};
    EXPECT_TRUE(json::flag(g.new_game(c.gender, c.class_id), "ok")) << c.fixture;
    if (c.grow)
        c.grow(g);
    EXPECT_TRUE(json::flag(g.begin_stage(c.stage), "ok")) << c.fixture;
    for (int i = 0; i < c.steps; ++i) {
        g.tick(SAVED_BYTES_STEP);
        fx.clock.advance_seconds(SAVED_BYTES_STEP);
    }
    EXPECT_TRUE(json::flag(g.save_game(), "ok")) << c.fixture;
    return fx.faulty.read_text(g.save_path()).value_or("");
}

// The late-game character made a valid save: item levels within their rows' ranges, nothing worn
// (its starter gear is gone), and only the skill ranks and slots of skills the shipped content knows.
void saved_bytes_late_game(GameState &g) {
    late_game(g);
    keep_to_shipped_content(g);
}

} // namespace

TEST(SavedBytes, EachStartingClassAndTheLateGameSaveAsCommitted) {
    const std::vector<SavedBytesCase> cases = {
        {"class_muhurcu", "female", "class_muhurcu", nullptr, 1, 600},
        {"class_koz", "male", "class_koz", nullptr, 1, 600},
        {"class_emanet", "female", "class_emanet", nullptr, 1, 600},
        {"late_game", "male", "class_muhurcu", saved_bytes_late_game, 1200, 300},
    };
    const bool rewrite = std::getenv("DRAVIK_REWRITE_SAVE_FIXTURES") != nullptr;
    for (const SavedBytesCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string bytes = saved_bytes_of(c);
        ASSERT_FALSE(bytes.empty());
        const std::string path = saved_bytes_path(c.fixture);
        if (rewrite) {
            std::ofstream(path, std::ios::binary) << bytes;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no committed save at " << path;
        std::stringstream expected;
        expected << in.rdbuf();
        const std::string want = expected.str();
        if (bytes != want) {
            size_t at = 0;
            while (at < bytes.size() && at < want.size() && bytes[at] == want[at])
                ++at;
            const size_t from = at < 60 ? 0 : at - 60;
            ADD_FAILURE() << "the save differs from " << path << " at byte " << at << "\n  saved:     ..."
                          << bytes.substr(from, 120) << "\n  committed: ..." << want.substr(from, 120);
        }
    }
    if (rewrite)
        GTEST_SKIP() << "saves rewritten under " << DRAVIK_FIXTURES << "/save/bytes";
}
