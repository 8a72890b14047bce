/*
 * Sets up a whole playable game inside one constructor: the fixture documents are edited in
 * memory, written out, packed into a content database, and a new character is started on it. Tests
 * then shape the saved state through small helpers that take a record from
 * `oath_inscriptions::view`, change it and store it back whole. The row builders supply the garb
 * and line records that the constructor and those helpers take.
 */
#pragma once
// A new character over the test catalogue with eight promotion ranks, a garb table and the oath
// gate given by the test, saving through a fault-injecting file system.

#include "companions/oath_inscriptions.h"
#include "game/content_db.h"
#include "growth/promotion.h"
#include "growth/wardens_garb.h"
#include "save/game_saver.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_support {

// The rank alone decides the name and the icon path: rank 3 gives "Garb 3" and a path ending in
// `garb_3.png`.
inline Dict garb_row(int64_t rank, std::string stat, double value, int64_t line = -1,
                     int64_t multiplier = 1) {
    return Dict{{"rank", rank},
                {"name", "Garb " + std::to_string(rank)},
                {"icon", "assets/presentation/icons/wardens_garb_pd/garb_" + std::to_string(rank) + ".png"},
                {"stat", std::move(stat)},
                {"value", value},
                {"line", line},
                {"multiplier", multiplier}};
}

struct OathWorld {
    // `gate`: the oath gate's record; without one the feature is open.
    explicit OathWorld(List garbs = {}, Dict gate = {}) {
        // The base catalogue goes in first, because the documents set below replace or add to it;
        // `write` and `pack` come after the last edit.
        game_content(root);
        List ranks;
        for (int i = 0; i < 8; ++i)
            ranks.emplace_back(
                Dict{{"index", i}, {"name_en", "Rank " + std::to_string(i)}, {"multiplier", 1.0}});
        root.doc(std::string(promotion::RANKS_PATH)) = Dict{{"ranks", ranks}};
        root.doc(std::string(wardens_garb::PATH)) = Dict{{"garbs", std::move(garbs)}};
        // Open unless the test gives the gate.
        root.doc("data/progression/content_unlocks_v1.json") =
            gate.empty() ? Dict{{"gates", Dict{}}}
                         : Dict{{"gates", Dict{{"oath_inscriptions", std::move(gate)}}}};
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        // `errors.front()` is evaluated only when the expectation fails, so an empty list is never
        // read.
        EXPECT_TRUE(data->errors.empty()) << data->errors.front();
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        game = f->make(data);
        EXPECT_TRUE(json::flag(game->new_game(), "ok"));
        // The first save has to finish before the recorder is cleared below, so a test starts with
        // the set-up behind it and a fixed random state.
        game->saver().wait_for_save();
        game->rng().set_state(20270102);
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    const ContentDB *db() const { return data.get(); }
    void rank(int64_t r) { json::rec_mut(g().state(), "promotion")["rank"] = r; }
    void sigils(int64_t n) {
        Dict record = oath_inscriptions::view(g().state());
        record["balance"] = n;
        g().state()[oath_inscriptions::KEY] = std::move(record);
    }
    Dict record() const { return oath_inscriptions::view(game->state()); }
    // Writes lines into a page from line 0 up.
    void lines(std::string_view page, List lines) {
        // Edits a copy of the record and stores it at the end. Entries past the given ones keep
        // their content, and the page must already hold at least as many lines as are given.
        Dict r = record();
        List &held = json::rec_mut(r, "pages")[page].as_array();
        for (size_t i = 0; i < lines.size(); ++i)
            held[i] = lines[i];
        g().state()[oath_inscriptions::KEY] = std::move(r);
    }
    // The reference is to one shared copy that the next call overwrites, so copy the list before
    // comparing two pages or two moments.
    const List &page(std::string_view id) const {
        page_copy = json::list(json::rec(record(), "pages"), id);
        return page_copy;
    }
    void fail_saves() {
        f->faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }

    // Members are destroyed in reverse order: the game goes before its fixture, and the root,
    // whose pack the fixture was given by pointer, goes last.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
    mutable List page_copy;
};

inline Dict oath_line(const char *stat, int64_t tier, int64_t value, bool locked = false) {
    return Dict{{"stat", stat}, {"tier", tier}, {"value", value}, {"locked", locked}};
}

} // namespace test_support
