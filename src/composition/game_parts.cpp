// The parts of a game state, made at the composition root: the feature runtimes in the order they read
// the packaged root, the fight and the saver, the features' checks of a packaged root, the steps of a
// new character and the hooks of leaving a trial for the field.

#include "game/game_parts.h"
#include "cloud/broadcasts.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "combat/trial_leave.h"
#include "companions/oath_companions.h"
#include "composition/feature_list.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "equipment/forge.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "events/monthly_event.h"
#include "game/construction_tables.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_documents.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "growth/growth_runtime.h"
#include "mantles/class_summons.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "presets/battle_presets.h"
#include "quests/wanted_hunts.h"
#include "rewards/ash_hour.h"
#include "rewards/new_path.h"
#include "save/game_saver.h"
#include "shop/mailbox.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"
#include "spirits/bound_lanterns.h"
#include "story/quest_progress.h"
#include "trials/dungeons.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

// One block per game state. Its members are taken down in the reverse of their order: the saver first,
// so a save still running on its thread finishes before the runtimes it reads go.
struct GameParts {
    GameParts(GameState &game, const Dict &region_quests) : economy(game), fight(game), saver(game) {
        proposed = std::make_unique<ProposedEconomy>(game.data().get());
        essence = std::make_unique<RegionalEssence>();
        essence->configure(game.data());
        equipment_collection = std::make_unique<EquipmentCollection>(game.data().get());
        soul = std::make_unique<SoulWeapons>(game.data().get(), equipment_collection.get());
        engraving_rules = &engraving::rules_in(game.data().get());
        quest_summon = std::make_unique<QuestSummon>();
        quest_summon->configure_from(game.data().get());
        class_summons = std::make_unique<ClassSummons>();
        class_summons->configure_from(game.data().get());
        bound_lanterns = std::make_unique<BoundLanterns>();
        bound_lanterns->configure_from(game.data().get());
        bound_lanterns->set_preset_holds(battle_presets::uids_in_presets);
        seal_mantles = std::make_unique<SealMantles>();
        seal_mantles->configure_from(game.data().get(), game.services().server_clock);
        oath_companions = std::make_unique<OathCompanions>(game.data().get(), game.services().pack);
        story = std::make_unique<QuestProgress>();
        // A document that is there but does not configure stops the start-up; a missing one the game
        // state reports itself.
        if (!region_quests.empty())
            story_error = json::text(story->configure(region_quests), "error");

        RuntimeSlots &slots = game.slots_;
        slots.put(*proposed);
        slots.put(*essence);
        slots.put(*equipment_collection);
        slots.put(*soul);
        slots.put(*engraving_rules);
        slots.put(*quest_summon);
        slots.put(*class_summons);
        slots.put(*bound_lanterns);
        slots.put(*seal_mantles);
        slots.put(*oath_companions);
        slots.put(*story);
        slots.put(mailbox);
        slots.put(broadcasts);
        slots.put(event_announcement);
        slots.put(ash_hour);
        slots.put(growth_quotes);
        slots.put(memory_tree_memo);
        slots.put(constellation_memo);
        slots.put(acting_skills_memo);
        slots.check_complete();
        // A runtime that lost its slot would be read as another: nothing may start like that.
        if (!slots.problems().empty()) {
            for (const std::string &problem : slots.problems())
                std::fprintf(stderr, "%s\n", problem.c_str());
            std::abort();
        }
        game.fight_ = &fight;
        game.combat_ = &fight.combat();
        game.saver_ = &saver;
        game.economy_ = &economy;
    }

    std::unique_ptr<ProposedEconomy> proposed;
    std::unique_ptr<RegionalEssence> essence;
    std::unique_ptr<EquipmentCollection> equipment_collection;
    std::unique_ptr<SoulWeapons> soul;
    const engraving::Rules *engraving_rules = nullptr; // the content database's
    std::unique_ptr<QuestSummon> quest_summon;
    std::unique_ptr<ClassSummons> class_summons;
    std::unique_ptr<BoundLanterns> bound_lanterns;
    std::unique_ptr<SealMantles> seal_mantles;
    std::unique_ptr<OathCompanions> oath_companions;
    std::unique_ptr<QuestProgress> story;
    std::string story_error;
    mailbox::Settings mailbox;
    broadcasts::Shelf broadcasts;
    monthly_event::Announcement event_announcement;
    ash_hour::Switch ash_hour;
    // The memos of rules that ask the same several times a step or a frame.
    GrowthQuotes growth_quotes;
    MemoryTreeMemo memory_tree_memo;
    constellation::GainMemo constellation_memo;
    ActingSkillsMemo acting_skills_memo;
    GameEconomy economy;
    GameFight fight;
    GameSaver saver;
};

namespace {

GameParts *make_game_parts(GameState &game, const Dict &region_quests) {
    return new GameParts(game, region_quests);
}

void destroy_game_parts(GameParts *parts) {
    delete parts;
}

void game_parts_runtime_errors(const GameParts &parts, std::vector<std::string> &errors) {
    for (const std::vector<std::string> *more :
         {&parts.proposed->untold_errors(), &parts.seal_mantles->content_errors(),
          &parts.class_summons->content_errors(), &parts.quest_summon->content_errors(),
          &parts.bound_lanterns->content_errors(), &parts.essence->content_errors(),
          &parts.equipment_collection->untold_errors(), &parts.soul->content_errors(),
          &parts.oath_companions->content_errors()})
        errors.insert(errors.end(), more->begin(), more->end());
    if (!parts.story_error.empty())
        errors.push_back(
            content_error::line(construction_tables::REGION_QUESTS, "document", parts.story_error));
    if (!parts.engraving_rules->loaded)
        errors.insert(errors.end(), parts.engraving_rules->errors.begin(),
                      parts.engraving_rules->errors.end());
}

Dict game_parts_combat_record(const GameFight &fight) {
    return to_json(fight.combat());
}

void game_parts_put_back_combat(GameFight &fight, const Dict &record) {
    fight.replace(combat_state_from(record));
}

void game_parts_hold_reward(GameFight &fight, Dict result) {
    fight.combat().hold_reward(!json::flag(result, "field_cycle"));
    fight.combat().last_result = std::move(result);
}

void game_parts_forget_offers(GameFight &fight) {
    fight.forget_offers();
}

constexpr GamePartsKit GAME_PARTS{
    make_game_parts,
    destroy_game_parts,
    game_parts_runtime_errors,
    game_parts_combat_record,
    game_parts_put_back_combat,
    game_parts_hold_reward,
    game_parts_forget_offers,
    feature_list::NEW_CHARACTER.hooks,
    feature_list::NEW_CHARACTER_AFTER_STORY.hooks,
};

constexpr TrialLeave TRIAL_LEAVE{dungeons::boss_attempt, dungeons::boss_event, wanted_hunts::abandon};

} // namespace

const GamePartsKit &shipped_game_parts() {
    return GAME_PARTS;
}

const TrialLeave &shipped_trial_leave() {
    return TRIAL_LEAVE;
}
