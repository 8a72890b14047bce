#pragma once
// A new character on the packaged game screen with the clock set by hand, for the shop's node
// builders: Ember Keys and purchases written straight into the saved state.

#include "base/clock.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "shop/offers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

class ShopScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<game_run::GameRun>(data_.str(), DRAVIK_PACK_DIR, nullptr, &clock_);
        game_run::create(*run_);
        run_->frames(2);
    }
    MainScreen &host() { return run_->screen(); }
    GameState &game() { return run_->game(); }
    ResourceCache *files() { return run_->app().tree().service<ResourceCache>(); }
    void hold_keys(int64_t n) { game().state().rec_mut("wallets")["ember_key"] = n; }
    void bought(const std::string &id, int64_t n) {
        Dict &offers = game().state().rec_mut(offers::KEY);
        if (!offers["bought"].is_object())
            offers["bought"] = Dict{};
        offers["bought"].as_object()[id] = n;
    }

    game_run::Scratch data_;
    ManualClock clock_{1'700'000'000'000.0};
    std::unique_ptr<game_run::GameRun> run_;
};
