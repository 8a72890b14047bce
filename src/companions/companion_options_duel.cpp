// The companion advancement duels: the preview, the start from a field fight, the rival's dressed
// telegraphs and the end with its grade-up rewards. The rest of the companion options are in
// companion_options.cpp.

#include "companions/companion_options.h"

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/element_affinity.h"
#include "combat/game_fight.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"

#include <algorithm>

namespace companion_options {

namespace {

// An id without a roster definition serves as its own name.
std::string duel_companion_name(std::string_view id) {
    const witness_support::Definition *def = witness_support::definition(id);
    return def ? std::string(def->name) : std::string(id);
}

// The shared empty vector gives the reference something to point at when the game holds no content
// data.
const std::vector<Costume> &duel_costumes(const GameState &game, std::string_view id) {
    static const std::vector<Costume> none;
    return game.data() ? costumes(*game.data(), id) : none;
}

// The name of the costume a grade wins: the last row of exactly that grade; "" when none.
std::string duel_costume_name(const std::vector<Costume> &rows, int64_t grade, std::string *actor = nullptr) {
    // The loop has no break, so a later row of the same grade replaces name and actor together.
    // Without a match `actor` is left untouched, which is why finish_duel passes in an empty
    // string and tests it afterwards.
    std::string name;
    for (const Costume &row : rows)
        if (row.grade == grade) {
            name = row.name;
            if (actor)
                *actor = row.actor;
        }
    return name;
}

// Credits up to the cap and returns what really went in, so the caller can report the paid amount
// rather than the promised one. With CAP - 30 held, a credit of 100 adds 30 and returns 30. A
// negative saved balance counts as 0, and a negative amount adds nothing.
int64_t duel_credit(Dict &wallets, std::string_view id, int64_t amount) {
    constexpr int64_t CAP = GameState::CURRENCY_CAP;
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, id), 0, CAP);
    const int64_t added = std::clamp<int64_t>(amount, 0, CAP - held);
    wallets[id] = held + added;
    return added;
}

} // namespace

// Without a stage table the formula starts at 20 and adds 25 a grade: grade 1 gives 20, grade 2
// gives 45. Grades beyond STEPS get the value of STEPS.
int64_t duel_stage(const ContentDB *db, int64_t grade) {
    const std::vector<int64_t> &stages = companions_v2::doc(db).duel_stage;
    if (stages.empty())
        return 20 + 25 * (std::clamp<int64_t>(grade, 1, STEPS) - 1);
    // Grades count from 1 and the table from 0. A grade past the end takes the last entry, so a
    // short table still answers.
    return stages[size_t(std::clamp<int64_t>(grade, 1, int64_t(stages.size())) - 1)];
}

// The pair is diamonds first, then jade, as duel_preview unpacks it. A grade past the last row is
// paid like the last row, and an unknown companion or one without rows pays nothing.
std::array<int64_t, 2> rewards(const ContentDB *db, std::string_view id, int64_t grade) {
    const companions_v2::Companion *c = companions_v2::doc(db).companion(id);
    if (!c || c->advancement.empty())
        return {0, 0};
    return c->advancement[size_t(std::clamp<int64_t>(grade, 1, int64_t(c->advancement.size())) - 1)];
}

// Describes the duel for the grade after the one held. The figures are filled in even for a
// companion who has not joined, where "ok" is false, but the answer at the last grade carries a
// message alone. start_duel takes the rival's strength from here and finish_duel the rewards, so
// both must ask before the step is raised.
Dict duel_preview(GameState &game, std::string_view id) {
    const Member m = member(game.state(), id);
    if (m.step >= STEPS)
        return Dict{{"ok", false}, {"message", "Every costume is won."}};
    const companions_v2::Companion *c = companions_v2::doc(game).companion(id);
    const std::string element = c ? c->element : "";
    int64_t same = 0;
    // Without this test, a companion with no element would match equipped skills that have none
    // either and gain health from them.
    if (!element.empty())
        for (const catalogue_skill_runtime::Row *row : catalogue_skill_runtime::equipped(game))
            if (row && row->element == element)
                ++same;
    const int64_t stage = duel_stage(game.data().get(), m.step + 1);
    const promotion::StageBase base =
        game.data() ? promotion::stage_base(game, stage) : promotion::StageBase{};
    const bool joined = witness_support::joined(game.state(), id);
    const std::array<int64_t, 2> paid = rewards(game.data().get(), id, m.step + 1);
    // Equipped skills of the companion's own element make the rival tougher, not weaker. With base
    // health 100 and two such skills the rival has 4000 * (1 + 2 * SAME_ELEMENT_HP).
    return Dict{{"ok", joined},
                {"message", joined ? "" : "This companion has not joined yet."},
                {"step", m.step},
                {"stage", stage},
                {"health", base.health * 40.0 * (1.0 + SAME_ELEMENT_HP * double(same))},
                {"attack", base.attack * 0.6},
                {"same_element", same},
                {"diamonds", paid[0]},
                {"jade", paid[1]}};
}

// Both refusals come before the first write, so a refused challenge leaves the running field fight
// as it was.
Dict start_duel(GameState &game, std::string_view id) {
    const Dict preview = duel_preview(game, id);
    if (!json::flag(preview, "ok"))
        return game.result(false, json::text(preview, "message"));
    CombatState &c = game.combat();
    if (c.phase() != FightPhase::Fighting || c.mode != FightMode::Field)
        return game.result(false, "Challenge from a field stage.");
    const int64_t step = json::whole(preview, "step");
    const std::string name = duel_companion_name(id);
    const companions_v2::Companion *content = companions_v2::doc(game).companion(id);

    // The running action, the waiting spawns and the living enemies go before the mode changes, so
    // nothing of the field fight is carried into the duel.
    game.fight().cancel_normal_action("advance_duel");
    game.fight().spawn_queue().clear();
    c.enemies.clear();
    c.mode = FightMode::Advance;
    // The step is fixed here for the rival and costume of this duel; the element is filled in
    // after the terminal has started.
    c.advance = AdvanceDuel{.cid = std::string(id), .step = step, .seconds = DUEL_SECONDS};
    c.boss_telegraph = {};
    c.hero_hp = c.hero_max_hp;
    c.terminal_started = false;
    // Rivals rotate with the step: step 0 meets the first, and a step equal to the size of RIVALS
    // meets the first again.
    const std::string boss_id(RIVALS[size_t(step % int64_t(RIVALS.size()))]);
    // The loop below finds the rival by this boss_id, so the id handed over here and the one
    // compared there must stay the same.
    game.fight().start_terminal(Dict{{"kind", "boss"},
                                     {"id", "advance_" + std::string(id)},
                                     {"name_en", fill("Advancement · %s", {name})},
                                     {"boss_id", boss_id}});

    // The receivers of the terminal's event may have replaced the fight.
    CombatState &now = game.combat();
    const std::string element = content ? content->element : "";
    if (now.advance)
        now.advance->element = element;
    const std::string actor = duel_actor(duel_costumes(game, id), step + 1);
    // The spawned boss is turned into the companion's double: the preview's health and attack
    // replace its own, and hp is set along with max_hp so that it starts unhurt. Without a costume
    // actor for the grade it keeps the boss's own look and facing.
    for (Enemy &e : now.enemies) {
        if (e.id != boss_id)
            continue;
        e.hp = e.max_hp = json::num(preview, "health");
        e.attack = json::num(preview, "attack");
        e.affinity_element = element_from(element);
        e.name = name;
        if (!actor.empty()) {
            e.visual_id = actor;
            e.mirror_x = true;
        }
    }
    game.emit_combat(AdvanceStartEvent{std::string(id)});
    return game.result(true, "Advancement duel.");
}

// Outside a duel, or for an id the roster does not know, the telegraph stays as it came. The sheet
// is left empty when the companion has no element, since its name is built from the element. A
// telegraph without a label gets no label or style here.
void dress_duel_cast(GameState &game, BossTelegraph &telegraph) {
    const CombatState &c = game.combat();
    if (c.mode != FightMode::Advance || !c.advance || !witness_support::definition(c.advance->cid))
        return;
    const std::string &id = c.advance->cid;
    const std::string element = fx_element(game.data().get(), id);
    telegraph.companion = id;
    telegraph.companion_element = element;
    telegraph.fx_sheet = element.empty() ? "" : fill(DUEL_SWING_SHEET, {element});
    if (!telegraph.label.empty()) {
        telegraph.label = duel_companion_name(id);
        telegraph.counter_hint = "";
        telegraph.telegraph_style = "bell_collapse";
    }
}

// Closes the encounter, then pays a win inside one transaction and emits the result event for
// either outcome. The companion's id is read from c.advance after end_encounter, so the duel data
// has to outlive that call for a win to be paid.
void finish_duel(GameState &game, bool success) {
    game.fight().cancel_normal_action("advance_finished");
    CombatState &c = game.combat();
    // A duel ends "won" whatever its outcome; its encounter tells the outcome.
    c.enter(success ? EncounterPhase::Complete : EncounterPhase::Failed);
    c.boss_telegraph = {};
    c.end_encounter(true, 2.0);

    // The result starts as a loss and turns into a success in one place, after the commit has gone
    // through.
    AdvanceResultEvent result;
    result.success = false;
    result.message = "The rival stands. Try again when stronger.";
    if (success && c.advance) {
        const std::string id = c.advance->cid;
        // Taken while the old step still stands, so the rewards belong to the grade being won,
        // held.step + 1.
        const Dict preview = duel_preview(game, id);
        const Member held = member(game.state(), id);
        if (held.step < STEPS) {
            const int64_t diamonds = json::whole(preview, "diamonds");
            const int64_t jade = json::whole(preview, "jade");
            // The snapshot must precede the first write to the state, because it is what the
            // commit gets as the state before the win.
            Dict snapshot = game.path_transaction_snapshot();
            Dict record = json::rec(game.state(), KEY);
            if (record.empty())
                record = Dict{{"version", 1}, {"revision", 0}, {"members", Dict{}}};
            Dict &members = json::rec_mut(record, "members");
            // From here on the work is on copies: `m` goes back into `members` and `record` into
            // the state once they are complete.
            Dict m =
                members.contains(id) && members.at(id).is_object() ? members.at(id).get_object() : Dict{};
            // Missing or damaged lines are replaced as a whole by locked attack lines of tier 0,
            // before the new grade opens its own, so the index below finds a row.
            if (!m.contains("lines") || !m.at("lines").is_array() || m.at("lines").get_array().size() != 7) {
                List lines;
                for (int64_t i = 0; i < LINES; ++i)
                    lines.emplace_back(Dict{{"stat", "attack"}, {"tier", 0}, {"locked", true}});
                m["lines"] = std::move(lines);
            }
            const int64_t step = held.step + 1;
            m["step"] = step;
            // The first LINES grades open one line each, grade 3 the one at index 2; later grades
            // open none.
            if (step <= LINES) {
                Value &line = m["lines"].as_array()[size_t(step - 1)];
                if (line.is_object())
                    line.as_object()["locked"] = false;
            }
            List classes;
            if (const Value *had = m.if_contains("classes"); had && had->is_array())
                classes = had->get_array();
            // A grade already in the saved list is not entered a second time.
            if (std::none_of(classes.begin(), classes.end(),
                             [&](const Value &v) { return json::whole(v, -1) == step; }))
                classes.emplace_back(step);
            m["classes"] = std::move(classes);
            // The costume just won is put on at once; the look changes only if its row names an
            // actor.
            m["skin"] = step;
            std::string actor;
            const std::vector<Costume> &rows = duel_costumes(game, id);
            // Only the actor is wanted here. The name shown to the player comes from
            // class_name_of.
            duel_costume_name(rows, step, &actor);
            if (!actor.empty())
                m["look"] = actor;
            members[id] = std::move(m);
            record["version"] = 1;
            // Clamping to two below the cap before adding one keeps the new revision under the
            // cap.
            record["revision"] =
                std::clamp<int64_t>(json::whole(record, "revision"), 0, GameState::CURRENCY_CAP - 2) + 1;
            game.state()[KEY] = std::move(record);
            Dict &wallets = json::rec_mut(game.state(), "wallets");
            const int64_t paid_diamonds = duel_credit(wallets, "diamond", diamonds);
            const int64_t paid_jade = duel_credit(wallets, companions_v2::JADE, jade);
            game.recalculate();
            const std::string costume_name = class_name_of(id, step);
            result.message =
                fill("%s won · +%d Diamonds · +%d Hollow Jade", {costume_name, paid_diamonds, paid_jade});
            result.name = costume_name;
            if (game.commit_path_transaction(std::move(snapshot))) {
                result.success = true;
                result.rewards = List{Dict{{"type", "diamond"}, {"amount", paid_diamonds}},
                                      Dict{{"type", "hollow_jade"}, {"amount", paid_jade}}};
                // Reported once the victory stands.
                game.analytics().earn("diamond", paid_diamonds, "companion_quest");
            } else {
                // The reward text written before the commit must not reach the player when the
                // save failed; success is still false at this point.
                result.message = "The victory could not be saved.";
                result.name.clear();
            }
        }
    }
    game.emit_combat(result);
    game.changed().emit();
}

std::vector<double> grade_effect(int64_t grade) {
    if (grade <= 0)
        return {};
    if (grade <= LINES)
        return {1.0};
    const int64_t line = (grade - 1) % LINES + 1;
    const int64_t band = std::clamp<int64_t>((grade - 1) / LINES - 1, 0, int64_t(BANDS.size()) - 1);
    return {double(line), BANDS[size_t(band)]};
}

// The grade is padded to three digits: grade 7 of a companion without a content row gives
// FRIEND_007.
std::string class_code(const ContentDB *db, std::string_view id, int64_t grade) {
    const companions_v2::Companion *c = companions_v2::doc(db).companion(id);
    return fill("%s_%03d", {c ? c->class_skin : std::string("FRIEND"), grade});
}

std::string class_name_of(std::string_view id, int64_t grade) {
    return fill("%s Costume %d", {duel_companion_name(id), grade});
}

} // namespace companion_options
