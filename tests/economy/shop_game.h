#pragma once
// A character over a catalogue written by the test, with the minimal content beside it, for the
// shop's openings, deliveries and passes: the clock is set by hand, saves reach a disk the test can
// make fail, and the mails sent are read back in order.

#include "game/content_db.h"
#include "save/save_paths.h"
#include "shop/mailbox.h"
#include "shop/offers.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace shop_test {

inline constexpr int64_t DAY = 86'400;
// A Monday, 00:00 UTC: days and weeks start together.
inline constexpr int64_t MONDAY = 1'800'230'400;

struct ShopGame {
    explicit ShopGame(const std::string &catalogue) {
        test_support::game_content(root);
        for (const char *path :
             {"data/progression/content_unlocks_v1.json", "data/progression/skill_brands_v1.json",
              "data/progression/novice_diary_v1.json"})
            root.files[path] = test_support::shipped_document(path);
        root.files[std::string(fixture::OFFERS_PATH)] = Value(catalogue);
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<test_support::GameFixture>(nullptr, &root.pack());
        at(MONDAY);
        game = f->make(data);
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        f->rec = {};
    }
    GameState &g() { return *game; }
    const Dict &record() const { return offers::view(game->state()); }
    const Dict &offer(std::string_view id) const { return offers::offer(*game, id); }
    void at(int64_t unix_seconds) { f->clock.set_unix_ms(double(unix_seconds) * 1000.0); }
    void stage(int64_t n) { game->state()["highest_stage"] = n; }
    int64_t wallet(std::string_view key) const {
        return json::whole(json::rec(game->state(), "wallets"), key, 0);
    }
    // Every mail sent, oldest first, as "title: type amount".
    std::vector<std::string> mails() const {
        std::vector<std::string> out;
        for (const Value &m : json::list(mailbox::view(game->state()), "mails"))
            out.push_back(json::text(m.get_object(), "title") + ": " + json::text(m.get_object(), "wallet") +
                          " " + std::to_string(json::whole(m.get_object(), "amount")));
        return out;
    }
    std::vector<std::string> tokens() const {
        std::vector<std::string> out;
        for (const Value &t : json::list(record(), "tokens"))
            out.emplace_back(t.get_string());
        return out;
    }
    // The next save fails at its rename.
    void fail_saves() { f->faulty.fail_on(FaultyFileSystem::Op::Rename, SavePaths(game->save_path()).tmp()); }
    void mend_saves() { f->faulty.clear(); }

    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<test_support::GameFixture> f;
    std::unique_ptr<GameState> game;
};

// A catalogue of `offers`, each a JSON record's text.
inline std::string catalogue_of(const std::vector<std::string> &offers) {
    std::string text = R"({"free_mail_hours": 24, "offers": [)";
    for (size_t i = 0; i < offers.size(); ++i)
        text += (i ? "," : "") + offers[i];
    return text + "]}";
}

} // namespace shop_test
