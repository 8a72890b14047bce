#pragma once
// What the stage finish (src/rewards/stage_finish.cpp) asks of the feature modules, as plain records of
// function pointers: the side modes that settle their own encounter, and the steps a victory runs. Each
// feature declares its records in its own header and places them in its feature record
// (`FeatureFinishes`); the composition root flattens them by their order keys, so the finish never
// names a feature.
//
// The list is constant: nothing in it changes after start-up, and several game states share it.

#include "base/json.h"
#include "combat/combat_state.h"
#include "game/features.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GameState;

// A fight mode whose feature settles the whole encounter, won or lost, in place of a stage's finish.
struct SideModeFinish {
    FightMode mode;
    void (*finish)(GameState &game, bool success, std::string_view failure_cause);
};

// The victory being paid, as the steps see it.
struct StageClear {
    int64_t stage = 0;
    FightMode mode = FightMode::Field;
    // No earlier victory over this stage.
    bool first = false;
    std::string_view terminal_kind, boss_id;
    // Server Unix time, 0 without a clock.
    double now = 0.0;
};

// What the steps give back to the victory.
struct StageClearReport {
    // Keys added, in step order, at the end of the victory's result record.
    Dict result;
    // Once the victory is saved: messages shown in step order, then keys added to the shown result.
    std::vector<std::string> messages;
    Dict shown;
};

// A step of a victory; it decides for itself whether it acts on a repeat clear.
struct StageClearStep {
    void (*run)(GameState &game, const StageClear &clear, StageClearReport &report);
};

struct StageFinishSteps {
    std::span<const SideModeFinish> side_modes;
    // Before the first clear's extra reward and item are paid.
    std::span<const StageClearStep> before_extras;
    // After them, before the best stage moves on.
    std::span<const StageClearStep> after_extras;
};

// A feature's entries in the lists above, each placed by its order key.
struct FeatureFinishes {
    std::span<const Placed<SideModeFinish>> side_modes{};
    std::span<const Placed<StageClearStep>> before_extras{};
    std::span<const Placed<StageClearStep>> after_extras{};
};

// The game's stage finish steps, defined at the composition root.
const StageFinishSteps &shipped_stage_finish_steps();
