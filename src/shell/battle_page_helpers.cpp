// Small helpers of the battle page: the stage detail line under the stage header, wallet numbers,
// and what the battle snapshot carries of the stage: its region, the actor of its terminal
// encounter, whether the fight is an epic boss, the hero's raised stats and every actor the stage
// can show. They read the typed combat record and the content tables; both per-stage answers are
// cached, since they are asked at every snapshot.

#include "base/big_number.h"
#include "base/format.h"
#include "combat/leader_actors.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/damage_readout.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "shell/main_screen.h"
#include "ui/proto_audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Terminal visuals kept per stage. The content does not change while the game runs, so the memo
// only needs a bound (what a run costs never grows with how far the player has come), not a check.
constexpr size_t TERMINAL_VISUALS_KEPT = 32;

// Clamps before narrowing, so a negative stage reads as 0 and 5,000,000,000 reads as 2147483647
// instead of wrapping round to some unrelated stage in the content lookup.
int stage_number(int64_t stage) {
    return int(std::clamp<int64_t>(stage, 0, INT32_MAX));
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, and a plain char can be negative for bytes
    // above 127, hence the cast.
    for (char &ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Returns the English text, which _encounter_detail passes through tr(); an empty or unknown cause
// gets the neutral title.
std::string_view attempt_title(std::string_view cause) {
    if (cause == "hero_death")
        return "You fell";
    if (cause == "boss_timeout")
        return "Time ran out";
    return "Attempt ended";
}

} // namespace

// Any other kind ends as "Champion", including the "leader" default that _encounter_detail uses
// when the stage row names no kind.
std::string MainScreen::_terminal_label(std::string_view kind) {
    if (kind == "miniboss")
        return "Mini-boss";
    if (kind == "boss")
        return "Boss";
    if (kind == "region_boss")
        return "Region boss";
    return "Champion";
}

// The first match decides the line. The fight phase comes first: idle, won and failed return from
// the switch whatever the encounter is doing. Only a fight in another phase reaches the travel,
// terminal and wave lines below.
std::string MainScreen::_encounter_detail(int64_t stage) const {
    if (!game())
        return {};
    const CombatState &c = game()->combat();
    const StageRecord row = db_ ? db_->stage(stage_number(stage)) : StageRecord();
    const Dict &terminal = json::rec(*row, "terminal");
    const int64_t waves = int64_t(json::list(*row, "waves").size());
    // The running fight's own kind wins; the stage row is asked only while combat reports none.
    std::string kind(text_of(c.terminal_kind));
    if (c.terminal_kind == TerminalKind::None)
        kind = json::text(terminal, "kind", "leader");
    const std::string label = translated(*this, _terminal_label(kind));
    auto tr = [this](std::string_view text) { return translated(*this, text); };

    switch (c.phase()) {
    case FightPhase::Idle:
        return tr("Preparing the road");
    case FightPhase::Won:
        return json::flag(c.last_result, "content_cap") ? tr("Frontier reached · replay cleared stages")
                                                        : tr("Stage cleared");
    case FightPhase::Failed:
        return fill(tr("%s · the field continues"),
                    {tr(attempt_title(json::text(c.last_result, "failure_cause")))});
    default:
        break;
    }
    if (c.encounter_phase() == EncounterPhase::Travel) {
        // With three waves, travelling at wave 3 announces the terminal encounter, while at wave 2
        // it still promises another wave.
        if (c.wave >= waves)
            return fill(tr("Advancing right · %s ahead"), {lower(label)});
        return tr("Advancing right · next wave");
    }
    if (c.encounter_phase() == EncounterPhase::Terminal) {
        const std::string boss_id = json::text(terminal, "boss_id");
        // The countdown is shown only for a boss id found in the content table; any other terminal
        // encounter gets the line without a time.
        if (!boss_id.empty() && db_ && db_->bosses.contains(boss_id)) {
            // A limit of 30 s with 12.4 s elapsed leaves 17.6 and shows 18. Rounding up keeps 1 on
            // screen until the time is really gone, and an overrun is held at 0 instead of turning
            // negative. A remainder that is not finite is also shown as 0.
            const double left = std::max(0.0, game()->stage_boss_time_limit() - c.terminal_elapsed);
            const double seconds = std::isfinite(left) ? std::ceil(left) : 0.0;
            return fill(tr("%s · %d s remaining"), {label, seconds});
        }
        return fill(tr("%s · final encounter"), {label});
    }
    // The cap keeps the count within its total: wave 4 of 3 would read 3/3.
    return fill(tr("Wave %d/%d · %s next"), {std::min(c.wave, waves), waves, lower(label)});
}

std::string MainScreen::_wallet_number(double value) const {
    // With no game, or no such setting saved, the number is abbreviated.
    const bool abbreviate =
        !game() || json::flag(json::rec(game()->state(), "settings"), "abbreviate_large_numbers", true);
    // Full digits need both the setting switched off and a value below FULL_LIMIT; from that limit
    // on the short form is used regardless of the setting.
    if (abbreviate || value >= BigNumber::FULL_LIMIT)
        return DamageReadout::format_value(value, true);
    return BigNumber::grouped(value);
}

void MainScreen::_show_bound_lanterns() {
    bound_lanterns_ui::show(*this);
}

// The fight mode is checked before the stage, so an arena or dungeon fight never reports the
// region of the stage in c.stage. Wherever a lookup comes back empty the answer is "region_01", so
// those paths never return an empty id.
std::string MainScreen::_battle_region_id() const {
    if (!game())
        return "region_01";
    const CombatState &c = game()->combat();
    if (c.mode == FightMode::Arena)
        return "dungeon_arena_pvp";
    if (c.mode == FightMode::Dungeon) {
        const DungeonKind kind = c.dungeon.kind;
        // A wanted fight's arena is used as it stands, without the "dungeon_" prefix the other
        // dungeon kinds get.
        if (kind == DungeonKind::Wanted) {
            const std::string &arena = c.dungeon.arena;
            return arena.empty() ? "region_01" : arena;
        }
        if (kind == DungeonKind::WorldBoss) {
            std::string boss = c.dungeon.world_boss_id;
            // Only one leading "boss_" is cut, so "boss_ember_2" gives "dungeon_ember_2". A bare
            // "boss_" becomes empty and "boss_Ember-2" fails on the capital and the hyphen; both
            // end as "region_01".
            if (boss.starts_with("boss_"))
                boss.erase(0, 5);
            // The id came from the server: only a plain one may name a region.
            const bool plain = !boss.empty() && std::all_of(boss.begin(), boss.end(), [](char ch) {
                return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
            });
            return plain ? "dungeon_" + boss : "region_01";
        }
        return "dungeon_" + c.dungeon.id;
    }
    if (!db_)
        return "region_01";
    const std::string region = json::text(*db_->stage(stage_number(c.stage)), "region_id");
    return region.empty() ? "region_01" : region;
}

// Finds the visual name in three steps of rising priority: the encounter's own id, the visual_id
// of its definition, then the leader actor. The memo is keyed by the stage as passed in, before
// clamping.
std::string MainScreen::_terminal_visual(int64_t stage) {
    if (auto it = _terminal_visuals.find(stage); it != _terminal_visuals.end())
        return it->second;
    std::string visual;
    if (db_) {
        const StageRecord row = db_->stage(stage_number(stage));
        const Dict &terminal = json::rec(*row, "terminal");
        const std::string boss_id = json::text(terminal, "boss_id");
        const std::string id = boss_id.empty() ? json::text(terminal, "enemy_id") : boss_id;
        // The table has to match the id chosen above: a boss id is looked up among the bosses, an
        // enemy id among the enemies.
        const Dict &table = boss_id.empty() ? db_->enemies : db_->bosses;
        const Value *def = table.if_contains(id);
        // An id that is missing from its table, or whose entry is not an object, serves as the
        // visual name itself.
        visual = def && def->is_object() ? json::text(def->get_object(), "visual_id", id) : id;
        if (std::string leader = leader_actors::actor(*db_, terminal); !leader.empty())
            visual = std::move(leader);
    }
    // The whole memo is dropped before the insert, so this method never leaves more than 32
    // entries: the 33rd distinct stage empties it and becomes its only entry. Dropped stages are
    // worked out again when next asked for.
    if (_terminal_visuals.size() >= TERMINAL_VISUALS_KEPT)
        _terminal_visuals.clear();
    _terminal_visuals[stage] = visual;
    return visual;
}

// The key is stored before the context is computed, because _audio_context_key reads it back. An
// empty key hands the choice back to the fight mode, and the key is kept even while there is no
// audio object.
void MainScreen::set_music_context(std::string key) {
    audio_context = std::move(key);
    if (audio)
        audio->set_context(_audio_context_key());
}

// A key set through set_music_context overrides the fight mode; modes without a case here give an
// empty key.
std::string MainScreen::_audio_context_key() const {
    if (!audio_context.empty())
        return audio_context;
    if (!game())
        return {};
    switch (game()->combat().mode) {
    case FightMode::Arena:
        return "arena_duel";
    case FightMode::Dungeon:
        return "dungeon_" + game()->combat().dungeon.id;
    case FightMode::Trial:
        return "promotion_trial";
    default:
        return {};
    }
}

bool MainScreen::_epic_boss_fight() const {
    if (!game() || game()->combat().mode != FightMode::Dungeon)
        return false;
    const DungeonKind kind = game()->combat().dungeon.kind;
    return kind == DungeonKind::ScoreBoss || kind == DungeonKind::WorldBoss;
}

// Buffed stats come first in catalogue order, then "evade", then "record". The add lambda drops
// repeats, so two buffs on one stat give one name.
std::vector<std::string> MainScreen::_hero_buff_stats() const {
    std::vector<std::string> stats;
    if (!game() || !game()->combat().catalogue)
        return stats;
    const CatalogueBattle &catalogue = *game()->combat().catalogue;
    auto add = [&stats](std::string stat) {
        if (std::find(stats.begin(), stats.end(), stat) == stats.end())
            stats.push_back(std::move(stat));
    };
    for (const CatalogueBuff &buff : catalogue.buffs)
        add(std::string(text_of(buff.stat)));
    if (catalogue.evade > 0.0)
        add("evade");
    // One open window is enough, so the loop stops at the first and the remaining recordings are
    // not examined.
    for (const auto &[id, recording] : catalogue.record)
        if (recording.window > 0.0) {
            add("record");
            break;
        }
    return stats;
}

// Gathers the ids of all wave spawns and the terminal encounter, turns each one the content knows
// into a roster entry, and caches the result per stage. The caller gets a copy, so a later
// clearing of the cache does not touch what it holds.
VisualEnvelope MainScreen::_stage_visual_envelope(int64_t stage) {
    if (auto it = _visual_envelopes.find(stage); it != _visual_envelopes.end())
        return it->second;
    VisualEnvelope envelope;
    if (db_) {
        const StageRecord row = db_->stage(stage_number(stage));
        std::vector<std::string> ids;
        auto add = [&ids](std::string id) {
            // Keeps the order of first appearance: an enemy spawning in waves 1 and 3 gets one
            // entry, at its wave 1 place.
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(std::move(id));
        };
        for (const Value &wave : json::list(*row, "waves"))
            if (wave.is_object())
                for (const Value &spawn : json::list(wave.get_object(), "spawns"))
                    if (spawn.is_object())
                        add(json::text(spawn.get_object(), "enemy_id"));
        const Dict &terminal = json::rec(*row, "terminal");
        std::string terminal_id = json::text(terminal, "boss_id");
        if (terminal_id.empty())
            terminal_id = json::text(terminal, "enemy_id");
        add(terminal_id);
        for (const std::string &id : ids) {
            const Value *boss = db_->bosses.if_contains(id);
            // Bosses are checked first, so an id present in both tables counts as a boss. An id
            // without a usable definition in either table is left out of the roster.
            const bool is_boss = boss && boss->is_object();
            const Value *enemy = db_->enemies.if_contains(id);
            const Value *def = is_boss ? boss : enemy;
            if (!def || !def->is_object())
                continue;
            const Dict &d = def->get_object();
            VisualEnvelope::Entry entry;
            entry.id = id;
            if (is_boss) {
                entry.type = "boss";
            } else {
                entry.type = json::text(d, "role", "normal");
                // Only this role is renamed; other roles pass through as written, and a definition
                // without a role counts as "normal".
                if (entry.type == "ranged_caster")
                    entry.type = "ranged";
            }
            entry.boss = is_boss;
            entry.visual_id = json::text(d, "visual_id", id);
            entry.fallback_enemy_id = json::text(d, "fallback_enemy_id");
            envelope.roster.push_back(std::move(entry));
        }
        // Only the terminal encounter decides this flag. A boss id among the wave spawns adds a
        // roster entry marked as boss but leaves boss_space unset.
        const Value *terminal_boss = terminal_id.empty() ? nullptr : db_->bosses.if_contains(terminal_id);
        envelope.boss_space = terminal_boss && terminal_boss->is_object();
    }
    // Emptied whole at its bound, the same way as the memo in _terminal_visual.
    if (_visual_envelopes.size() >= VISUAL_ENVELOPES_KEPT)
        _visual_envelopes.clear();
    _visual_envelopes[stage] = envelope;
    return envelope;
}
