// Loading a save: choosing the best copy on disk and making it the live state.

#include "base/format.h"
#include "base/log.h"
#include "game/features.h"
#include "game/game_economy.h"
#include "game/game_parts.h"
#include "game/game_state.h"
#include "game/player_profile.h"
#include "save/game_saver.h"
#include "save/save_paths.h"
#include "save/save_reader.h"
#include "save/save_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr const char *NO_SAVE = "No save yet.";
constexpr const char *INVALID = "Your save and backup are invalid. You can create a new character.";

std::string joined(const List &keys) {
    std::string out;
    for (const Value &k : keys) {
        if (!out.empty())
            out += ", ";
        out += k.is_string() ? std::string(k.get_string()) : std::string();
    }
    return out;
}

// First clears once each, in their saved order. A save keeps them ascending, so the usual list needs
// no look-up at all; any other is checked against a sorted copy, not a tree node per stage.
List distinct_clears(const List &saved) {
    std::vector<int64_t> numbers;
    numbers.reserve(saved.size());
    for (const Value &v : saved)
        numbers.push_back(json::whole(v));
    List out;
    out.reserve(numbers.size());
    if (std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) == numbers.end()) {
        for (int64_t n : numbers)
            out.emplace_back(n);
        return out;
    }
    std::vector<int64_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<bool> taken(sorted.size());
    for (int64_t n : numbers) {
        const size_t at = size_t(std::lower_bound(sorted.begin(), sorted.end(), n) - sorted.begin());
        if (!taken[at]) {
            taken[at] = true;
            out.emplace_back(n);
        }
    }
    return out;
}

} // namespace

Dict GameSaver::load_game(bool calculate_offline, int64_t now) {
    wait_for_save();
    // The files on disk must hold the latest play before they are read. When that flush fails they
    // do not, so the live state stays: an older file never replaces newer progress (the flush has
    // already told the player).
    if (save_pending() && !game_.state().empty() && !flush_deferred_save()) {
        Dict kept;
        kept["restored"] = false;
        kept["kept_live"] = true;
        return game_.result(true, "", kept);
    }
    FileSystem &files = *game_.services().files;
    const SavePaths siblings(game_.save_path());
    const std::array<std::string, 3> paths = siblings.copies();

    bool any = false;
    bool primary_good = false; // the save file is a valid save as it lies on disk
    Dict chosen;
    int chosen_at = -1;
    // The recovery pass reads each file again: what the first pass logged of it stays said.
    std::array<std::vector<std::string>, 3> logged;
    // A copy whose envelope is no newer than the copy chosen so far cannot win (ties go to the file
    // read first): the first pass leaves its state unread.
    auto first_read = [&](int i) {
        SaveCheck check;
        check.data = game_.data().get();
        check.game = &game_;
        check.extend_horizon = true;
        check.logged = std::move(logged[size_t(i)]);
        const SaveEnvelope envelope = read_save_envelope(files, paths[size_t(i)], check);
        Dict read;
        if (envelope.ok && (chosen.empty() || envelope.generation > json::whole(chosen, "generation")))
            read = read_save_payload(envelope, check);
        set_reject_reason(check.reason);
        logged[size_t(i)] = std::move(check.logged);
        return read;
    };
    auto pass = [&](bool recovery) {
        for (int i = 0; i < 3 && !game_.save_path().empty(); ++i) {
            any = any || files.exists(paths[i]);
            Dict read = recovery ? read_save(paths[i], true, &logged[size_t(i)]) : first_read(i);
            if (read.empty())
                continue;
            primary_good = primary_good || (i == 0 && !recovery);
            if (chosen.empty() || json::whole(read, "generation") > json::whole(chosen, "generation")) {
                chosen = std::move(read);
                chosen_at = i;
            }
        }
    };
    pass(false);
    bool repaired = false;
    if (chosen.empty() && any) {
        pass(true);
        if (!chosen.empty()) {
            repaired = !json::list(chosen, "recovered").empty();
            // The file as it lay on disk, before the repair, for whoever looks into the damage.
            if (repaired) {
                if (FileResult r = files.copy(paths[chosen_at], siblings.unrepaired()); !r)
                    log_line::warn("MORVANE_SAVE", "Could not keep the unrepaired copy: " + r.error);
            }
        }
    }
    if (chosen.empty()) {
        set_last_error(any ? INVALID : NO_SAVE);
        // Built by hand: a failed load emits nothing; the caller shows character creation instead.
        Dict r;
        r["ok"] = false;
        r["message"] = last_error();
        r["corrupt"] = any;
        return r;
    }

    // A restored `.tmp` becomes the save file at once: the next save overwrites `.tmp` first, and one
    // that fails or is cut short must not take the newest copy with it.
    std::string source = paths[chosen_at];
    set_tmp_is_restored_copy(false);
    // Whether the save file is now one this load read as a valid save, just as it lies.
    bool primary_verified = primary_good;
    if (chosen_at == 1 && !game_.read_only_session()) {
        SaveResult replaced = save_writer::replace_with_tmp(files, game_.save_path(), primary_good);
        if (replaced.ok) {
            source = game_.save_path();
            primary_verified = !repaired;
        } else {
            set_tmp_is_restored_copy(true);
            log_line::warn("MORVANE_SAVE", "The restored copy stays as .tmp: " + replaced.message);
        }
    }
    // The first save after the load (the offline step's, often) keeps it as `.bak` without reading
    // it a second time.
    if (primary_verified)
        trust_primary(files.absolute(game_.save_path()), files.size(game_.save_path()).value_or(-1),
                      files.mtime(game_.save_path()).value_or(-1));
    else
        trust_primary("", -1, 0);

    const int64_t version = json::whole(chosen, "version");
    const List recovered = json::list(chosen, "recovered");
    game_.state() = std::move(chosen["state"].get_object());
    if (version < GameState::SAVE_VERSION)
        _keep_pre_migration_copy(source, version);

    for (const LoadStep &step : shipped_features().load_steps)
        step.run(game_, game_.state().edit());
    Dict &profile = json::rec_mut(game_.state(), "player_profile");
    player_profile::ensure_id(profile);
    player_profile::ensure_name(profile);

    game_.state()["first_clears"] = distinct_clears(json::list(game_.state(), "first_clears"));

    set_generation(json::whole(chosen, "generation"));
    game_._uid = std::max<int64_t>(0, json::whole(game_.state(), "uid_counter"));
    game_.rng().set_state_text(json::text(game_.state(), "rng_state"));
    game_.state()["gold"] = std::clamp(json::num(game_.state(), "gold"), 0.0, GameState::GOLD_CAP);
    game_.state()["ash_iron"] =
        std::clamp<int64_t>(json::whole(game_.state(), "ash_iron"), 0, GameState::CURRENCY_CAP);

    game_.reconcile_story(!game_.state().contains("story"), true);
    for (const LoadStep &step : shipped_features().load_resets)
        step.run(game_, game_.state().edit());
    shipped_game_parts().forget_offers(game_.fight());

    game_._idle_combat();
    game_.economy().auto_grant_nodes();
    game_.recalculate();
    game_._sync_skills(false);

    // Its save puts a migrated or repaired state on disk at once; its failure does not fail the load.
    if (calculate_offline)
        game_.prepare_offline(now);

    set_last_error("");
    Dict extra;
    extra["offline"] = json::rec(game_.state(), "offline_pending");
    if (repaired) {
        extra["restored"] = true;
        extra["recovered"] = recovered;
        return game_.result(
            true, fill("Your character has returned. A damaged record (%s) was reset.", {joined(recovered)}),
            extra);
    }
    const bool from_copy = chosen_at > 0;
    extra["restored"] = from_copy;
    return game_.result(true, from_copy ? "Backup save restored." : "Your character has returned.", extra);
}
