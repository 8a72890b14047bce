// The combat-event router on a host that never boots, fed by recording fakes of the battle view,
// the encounter presentation, the mixer and the device: every event's calls in step order, the
// result beats and the queue behind windows, the dungeon result sheet, the overlay order and the
// reward sheet's own queue. The frame loop's two per-frame calls are made by hand before each frame.

#include "base/device.h"
#include "base/log.h"
#include "cloud/play_review.h"
#include "combat/combat_state.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/atlas_audio.h"
#include "presentation/battle_view.h"
#include "screens/growth/promotion_ui.h"
#include "screens/trials/dungeons_ui.h"
#include "shell/atlas_main.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "support/screen_probe.h"
#include "trials/dungeons.h"
#include "ui/encounter_presentation.h"
#include "ui/reward_reveal.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The fake view, the fake encounter and the recording mixer share one log, so calls to different
// consumers land in one list in the order they were made. With a log apiece a test could not tell
// whether the presentation heard of a death before the view did.
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
};

// Stands in for the battle view and turns each cue into one log line. Cues that take an action or
// a uid add it after a colon, so a test also checks which creature was meant, as in
// `view.play_death:e9`.
class FakeView : public BattleView {
public:
    explicit FakeView(CallLog &log) : log_(log) {}

    // A snapshot leaves no line in the log, so the expected lists hold only the cues that an event
    // causes.
    void set_snapshot(BattleSnapshot) override {}
    void show_hit(const HitEvent &) override { log_.add("view.show_hit"); }
    void show_miss(const MissEvent &) override { log_.add("view.show_miss"); }
    void play_skill(const SkillEvent &) override { log_.add("view.play_skill"); }
    void play_skill_proc(const SkillProcEvent &) override { log_.add("view.play_skill_proc"); }
    void play_action(const std::string &action) override { log_.add("view.play_action:" + action); }
    void play_enemy_attack(const std::string &uid) override { log_.add("view.play_enemy_attack:" + uid); }
    void play_death(const DeathEvent &death) override { log_.add("view.play_death:" + death.uid); }
    void play_minion_attack() override { log_.add("view.play_minion_attack"); }
    void play_field_reward(const FieldCycleCompleteEvent &) override { log_.add("view.play_field_reward"); }
    void play_seal_ember_gain(const SealEmberGainEvent &) override { log_.add("view.play_seal_ember_gain"); }
    void note_normal_contact(const NormalAttackContactEvent &) override {
        log_.add("view.note_normal_contact");
    }

private:
    CallLog &log_;
};

class FakeEncounter : public EncounterPresentation {
public:
    explicit FakeEncounter(CallLog &log) : log_(log) {}
    // Logs the kind of the event, not its contents; the combat state passed along is ignored. A
    // row therefore proves that the presentation got this kind of event, and at which point among
    // the other calls.
    void receive(const CombatEvent &event, const CombatState &) override {
        log_.add("encounter:" + std::string(kind_of(event)));
    }

private:
    CallLog &log_;
};

// The atlas mixer, recording the cue that sounds for every ask (a pending replacement included).
class RecordingAudio : public AtlasAudio {
public:
    RecordingAudio(CallLog &log, FileSystem &pack, const Clock &clock)
        : AtlasAudio(nullptr, &pack, &clock, true, 1), log_(log) {}
    // Logs the pending replacement if there is one, otherwise the cue asked for. The log line must
    // come before the base call: a routed blow is expected to leave `next_event_sound` empty, and
    // the replaced name could no longer be read afterwards.
    void play_sound(std::string_view kind) override {
        log_.add("sound:" + (next_event_sound.empty() ? std::string(kind) : next_event_sound));
        AtlasAudio::play_sound(kind);
    }

private:
    CallLog &log_;
};

// The game screen without its start-up: only the router's parts are put in.
class RouterHost : public AtlasMain {
public:
    using AtlasMain::AtlasMain;
    // Takes the borrowed view, presentation and mixer out before the base class is torn down, so
    // the teardown of AtlasMain finds null instead of objects that belong to the test.
    ~RouterHost() override { install(nullptr, nullptr, nullptr); }
    // Stores plain pointers and takes no ownership, so what is passed must outlive the host or be
    // replaced by another call. Each of the three may be null; the router then leaves out that
    // consumer's calls.
    void install(BattleView *view, EncounterPresentation *encounter, ProtoAudio *mixer) {
        _battle = view;
        _encounter = encounter;
        audio = mixer;
    }
    void set_started(bool on) { _started = on; }
    // A window over the screen, as `_modal` makes one.
    void open_window() {
        // Setting `_overlay` is what makes the host count a window as open and hold results back.
        // The z-index of 100 also puts the node among the layers that `enforce_overlay_order`
        // keeps last.
        auto *window = make_child<Control>("ModalOverlay");
        window->set_z_index(100);
        _overlay = NodeRef(window);
    }
    // Does nothing to the tree when no window is open, so a test may call it after every case. The
    // removed node is destroyed at once rather than at the end of a frame, so the next frame
    // already finds the way free.
    void close_window() {
        if (Node *window = _overlay.get())
            remove_child(window).reset();
        _overlay.reset();
    }

protected:
    // Ready goes to Control directly, past AtlasMain, which is how the start-up is left out. The
    // early return matters: falling through would run it after all. The other notices still reach
    // AtlasMain, so the host otherwise reacts to the tree as the game screen does.
    void notification(Notice notice) override {
        if (notice == Notice::Ready) {
            Control::notification(notice);
            return;
        }
        AtlasMain::notification(notice);
    }
};

// Names a cue for the "sweep" warning and for the skill of "boss_a" only. "slam" and "boss_b" are
// left out on purpose for the rows that expect the shared `boss_bell` warning, or no sound at all
// for a skill.
Dict audio_manifest() {
    return Dict{{"sfx", Dict{{"boss_warn_sweep", List{"boss_bell.wav"}},
                             {"boss_skill_boss_a", List{"boss_bell.wav"}}}}};
}

// Puts a RouterHost with recording consumers on a fake screen. A test sends an event through
// `route`, which returns the calls made at once, then lets time pass with `frame` or `frames_for`
// to watch what the beats and the queue do later.
class Router : public ::testing::Test {
protected:
    // The order matters: the documents and the sound file are put into `root` before `write`, and
    // the content is loaded from its pack after that. The host gets its game, content and
    // consumers before it is marked as started, and one frame runs before the test body.
    Router() {
        test_support::game_content(root);
        root.doc("assets/audio/sonilo/audio_manifest.json") = audio_manifest();
        // A cue counts only when its sound file is packaged.
        root.files["assets/audio/sonilo/boss_bell.wav"] = "RIFF";
        // Replaces the whole table with four dungeons. `hollow_cave` and `practice_pit` share the
        // kind "training", so a test can show that the rule for a paid loss in the cave goes by
        // the dungeon and not by its kind.
        root.doc(std::string(dungeons::PATH))["dungeons"] =
            Dict{{"vigil_grove", Dict{{"name", "Vigil Grove"}, {"kind", "crystal"}}},
                 {"drill_yard", Dict{{"name", "Drill Yard"}, {"kind", "drill"}}},
                 {"hollow_cave", Dict{{"name", "Hollow Cave"}, {"kind", "training"}}},
                 {"practice_pit", Dict{{"name", "Pit"}, {"kind", "training"}}}};
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        games = std::make_unique<test_support::GameFixture>(nullptr, &root.pack());
        game = games->make(data);
        game->set_auto_save_enabled(false);
        // Empty settings mean that vibration is not switched on, which the telegraph test relies
        // on for its first check.
        game->state()["settings"] = Dict{};
        HostServices services;
        services.pack = &root.pack();
        services.clock = &games->clock;
        // The tree owns the host; `host` is only a borrowed pointer, and it stays usable while the
        // node is detached as long as someone holds the node.
        host = screen.root->add(std::make_unique<RouterHost>(services));
        ScreenProbe(*host).use_game(game.get());
        ScreenProbe(*host).use_content(data);
        mixer = std::make_unique<RecordingAudio>(log, root.pack(), games->clock);
        host->install(&view, &encounter, mixer.get());
        host->set_started(true);
        screen.tree.set_service<Device>(&device);
        screen.frame();
    }
    // The body runs while all members still exist, so the host is freed here, by the frame after
    // `queue_free`, before the view, the presentation and the mixer go. The device is taken out
    // first because it is destroyed earlier than the screen whose tree points at it.
    ~Router() override {
        screen.tree.set_service<Device>(nullptr);
        if (host)
            host->queue_free();
        screen.frame();
    }

    // One frame as the host's loop begins it.
    void frame(double dt = 1.0 / 60) {
        // Both host calls come before the step. A result that was queued behind a window is thus
        // taken out at the start of the first frame after the window has closed, and whatever it
        // opens gets the rest of that frame.
        host->enforce_overlay_order();
        host->_flush_deferred_results();
        screen.tree.step(dt);
    }
    // Runs whole frames of a sixtieth of a second: 0.55 s is 33 frames and 0.1 s is 6. The small
    // margin is there because the added-up sixtieths may end a hair below the target, which would
    // let one frame too many run and blur the checks around a beat.
    void frames_for(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
            frame();
    }
    // Clears the log first, so the result holds the calls of this event alone. It is a copy, taken
    // as soon as the router returns; what a beat causes later is not in it and has to be read from
    // the host, the sheet or the log lines.
    std::vector<std::string> route(const CombatEvent &event) {
        log.calls.clear();
        host->_combat_event(event);
        return log.calls;
    }
    // The end of a fight, from its record: the stage result, or a side fight's result.
    std::vector<std::string> route(const std::string &kind, const Dict &record) {
        return route(ending(kind, record));
    }
    // Builds the typed event from a plain record, so that tests can write an ending as a few keys.
    // Each side fight has its own branch; the last two lines handle the stage result.
    static CombatEvent ending(const std::string &kind, const Dict &d) {
        const bool success = json::flag(d, "success");
        if (kind == "dungeon_result") {
            // The run's share of the way travels beside what it paid.
            Dict paid = json::rec(d, "reward");
            // Stays empty when the reward has no "fraction", which keeps "no share known" apart
            // from a share of zero. A reward of 40 gold with a fraction of 0.35 becomes a reward
            // of 40 gold and a separate 0.35, which the sheet shows as "35%".
            std::optional<double> fraction;
            if (paid.contains("fraction"))
                fraction = json::num(paid, "fraction");
            // Taken out of the copy, so the share does not travel on as if it were something the
            // run had paid. The caller's record keeps it.
            paid.erase("fraction");
            return DungeonResultEvent{.id = json::text(d, "id"),
                                      .success = success,
                                      .reward = std::move(paid),
                                      .fraction = fraction};
        }
        if (kind == "arena_result")
            return ArenaResultEvent{.success = success};
        if (kind == "world_boss_result" || kind == "guild_boss_result")
            return combat_events::boss_attempt_result(kind, d);
        if (kind == "advance_result")
            return AdvanceResultEvent{.success = success,
                                      .rewards = json::list(d, "rewards"),
                                      .name = json::text(d, "name"),
                                      .message = json::text(d, "message")};
        if (kind == "trial_result")
            return TrialResultEvent{
                .success = success, .message = json::text(d, "message"), .rank = json::whole(d, "rank")};
        // A misspelled kind fails the test here, but the function still goes on and returns a
        // stage result, since an expectation does not stop it.
        EXPECT_EQ(kind, "result");
        return combat_events::result(d);
    }
    // `uid` is what a blow names as its source, while `id` says which creature it is. The returned
    // reference points into the enemy list, so adding another enemy or clearing the list makes it
    // invalid.
    Enemy &add_enemy(std::string uid, EnemyKind type, bool boss = false, std::string id = "enemy_a") {
        Enemy e;
        e.uid = std::move(uid);
        e.id = std::move(id);
        e.type = type;
        e.boss = boss;
        game->combat().enemies.push_back(e);
        return game->combat().enemies.back();
    }
    RewardRevealSheet *sheet() { return reward_reveal::sheet(*host); }

    // Members are destroyed from the last to the first. The screen comes first so that its tree
    // outlives everything the tests hang on it.
    ui_test::FakeScreen screen;
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<test_support::GameFixture> games;
    std::unique_ptr<GameState> game;
    RecordingDevice device;
    // Must stay above the view, the encounter and the mixer, which keep a reference to it from
    // their construction to their end.
    CallLog log;
    FakeView view{log};
    FakeEncounter encounter{log};
    std::unique_ptr<RecordingAudio> mixer;
    RouterHost *host = nullptr;
};

using Calls = std::vector<std::string>;

// Starts from a default hit, which the router treats as a plain hit on an enemy, and lets the
// caller change single fields. The check is needed because calling an empty `std::function`
// throws.
HitEvent router_hit(const std::function<void(HitEvent &)> &edit = {}) {
    HitEvent hit;
    if (edit)
        edit(hit);
    return hit;
}

// A blow on the hero from the creature with this uid. `hero_hit` gives the general event type, so
// the hit is taken out of it; if it ever held another kind, `std::get` would throw and fail the
// test.
HitEvent router_blow(const std::string &source) {
    return std::get<HitEvent>(combat_events::hero_hit(5.0, 0.0, {}, source, ""));
}

// The uid of the swing is empty by default, meaning a hit outside any swing. That is the only case
// in which a dark hit may count as the minion's.
HitEvent router_dark_hit(const std::string &normal_action = "") {
    return router_hit([&](HitEvent &h) {
        h.element = "dark";
        h.normal_action_uid = normal_action;
    });
}

TerminalEnterEvent router_entering(const char *terminal_kind) {
    return std::get<TerminalEnterEvent>(combat_events::terminal_enter(1, "t1", terminal_kind, "", ""));
}

// Fills in the effect kind alone, since that is what picks the warning cue: "sweep" has one in the
// manifest of this test, "slam" has none.
TelegraphEvent router_warning(const char *effect_kind) {
    TelegraphEvent telegraph;
    telegraph.telegraph.effect_kind = effect_kind;
    return telegraph;
}

CombatEvent router_loot(const char *rarity) {
    return combat_events::loot("item_001", rarity, "drop", "i1");
}

// Each row is compared with the full list of calls, so a missing, extra or swapped call fails it.
// The order differs between events: an attack without wind-up reaches the view before the
// presentation, while a death reaches the presentation first.
TEST_F(Router, EveryEventReachesItsConsumersInStepOrder) {
    // The only creature in the fight, and no minion is set. The rows for the unknown attacker
    // "gone" and for the dark hit without a minion depend on that.
    add_enemy("e_fast", EnemyKind::Fast);
    struct Row {
        const char *what;
        CombatEvent event;
        Calls calls;
    };
    using combat_events::result;
    const Row rows[] = {
        {"an attack with no wind-up starts at once",
         combat_events::enemy_attack_start("e1", 0.0),
         {"view.play_enemy_attack:e1", "encounter:enemy_attack_start"}},
        {"an attack that winds up waits",
         combat_events::enemy_attack_start("e1", 0.4),
         {"encounter:enemy_attack_start"}},
        {"a swing starts", NormalAttackStartEvent{}, {"encounter:normal_attack_start", "sound:slash"}},
        {"a swing lands",
         NormalAttackContactEvent{},
         {"view.note_normal_contact", "encounter:normal_attack_contact", "sound:blade_hit"}},
        {"a swing ends", NormalAttackEndEvent{}, {"encounter:normal_attack_end"}},
        {"a critical hit on an enemy plays crit only",
         router_hit([](HitEvent &h) { h.is_critical = true; }),
         {"encounter:hit", "view.show_hit", "sound:crit"}},
        {"a plain hit on an enemy", router_hit(), {"encounter:hit", "view.show_hit", "sound:blade_hit"}},
        {"a swing's own hit is silent",
         router_hit([](HitEvent &h) { h.normal_action_uid = "normal_1"; }),
         {"encounter:hit", "view.show_hit"}},
        {"a cast's hit is silent",
         router_hit([](HitEvent &h) { h.skill_action_uid = "skill_3:a"; }),
         {"encounter:hit", "view.show_hit"}},
        {"a critical hit on the hero",
         router_hit([](HitEvent &h) {
             // The hit is critical as well, to show that a hit on the hero sounds as `hero_hurt`
             // and not as `crit`.
             h.origin = HitEvent::Origin::Hero;
             h.is_critical = true;
         }),
         {"encounter:hit", "view.show_hit", "sound:hero_hurt"}},
        {"a creature's blow on the hero sounds as the creature",
         router_blow("e_fast"),
         {"view.play_enemy_attack:e_fast", "encounter:hit", "view.show_hit", "sound:hound_bite"}},
        {"a blow from no known creature",
         router_blow("gone"),
         {"encounter:hit", "view.show_hit", "sound:hero_hurt"}},
        {"a dark hit without a minion",
         router_dark_hit(),
         {"encounter:hit", "view.show_hit", "sound:blade_hit"}},
        {"a miss", combat_events::enemy_miss("e1", {}), {"encounter:miss", "view.show_miss"}},
        {"a skill proc", SkillProcEvent{}, {"encounter:skill_proc", "view.play_skill_proc"}},
        {"an action",
         ActionEvent{.action = "cast", .element = ""},
         {"encounter:action", "view.play_action:cast"}},
        {"an action attacks by default", ActionEvent{}, {"encounter:action", "view.play_action:attack"}},
        {"a field cycle",
         FieldCycleCompleteEvent{},
         {"encounter:field_cycle_complete", "view.play_field_reward"}},
        {"an ember",
         combat_events::seal_ember_gain(1, 1, "e1", {}),
         {"encounter:seal_ember_gain", "view.play_seal_ember_gain", "sound:gem"}},
        {"gold",
         combat_events::normal_gold_gain(3.5, 1, "e1", {}),
         {"encounter:normal_gold_gain", "sound:coin"}},
        {"no gold", combat_events::normal_gold_gain(0.0, 1, "e1", {}), {"encounter:normal_gold_gain"}},
        {"an essence", combat_events::essence_drop("essence_a", 1), {"encounter:essence_drop", "sound:gem"}},
        {"an engraving", combat_events::engraving_gem(), {"encounter:engraving_drop", "sound:gem"}},
        {"a stage starts",
         combat_events::stage_boundary(1, ""),
         {"encounter:stage_boundary", "sound:enemy_spawn"}},
        {"a familiar strikes", FamiliarStrikeEvent{}, {"encounter:familiar_strike", "sound:familiar"}},
        {"a boss enters", router_entering("region_boss"), {"encounter:terminal_enter", "sound:boss_appear"}},
        {"a leader enters", router_entering("leader"), {"encounter:terminal_enter"}},
        {"a boss win",
         result({{"success", true}, {"boss", true}}),
         {"encounter:result", "sound:boss_slam", "sound:boss_victory"}},
        {"a field win", result({{"success", true}}), {"encounter:result"}},
        {"a timeout",
         result({{"success", false}, {"failure_cause", "boss_timeout"}}),
         {"encounter:result", "sound:defeat"}},
        {"a hero death's result adds no cue",
         result({{"success", false}, {"failure_cause", "hero_death"}}),
         {"encounter:result"}},
        {"a result that names no outcome adds no cue", result({{"stage", 3}}), {"encounter:result"}},
        {"a telegraph with its own warning",
         router_warning("sweep"),
         {"encounter:telegraph", "sound:boss_warn_sweep"}},
        {"a telegraph without one", router_warning("slam"), {"encounter:telegraph", "sound:boss_bell"}},
        {"a boss skill with its cue",
         combat_events::boss_skill("p1", "boss_a", "e2", "strike"),
         {"encounter:boss_skill", "sound:boss_skill_boss_a"}},
        {"a boss skill without one",
         combat_events::boss_skill("p1", "boss_b", "e2", "strike"),
         {"encounter:boss_skill"}},
        {"epic loot", router_loot("legendary"), {"encounter:loot", "sound:epic_loot"}},
        {"loot", router_loot("rare"), {"encounter:loot", "sound:loot"}},
        {"the hero dies", combat_events::hero_death({}), {"encounter:death", "sound:defeat"}},
        {"an enemy dies",
         combat_events::enemy_death("e9", {}),
         {"encounter:death", "view.play_death:e9", "sound:enemy_death"}},
        {"an event no screen takes reaches only the presentation",
         combat_events::wave_clear(1, 1, FightMode::Field),
         {"encounter:wave_clear"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Set back before each row, so a value left by a swing cannot make the next row pass or
        // fail.
        ScreenProbe(*host).snapshot_timer() = 0.0;
        EXPECT_EQ(route(row.event), row.calls);
        // The prefix covers the start, contact and end of a swing but not `normal_gold_gain`.
        // Those three raise the timer to 1.0; the other rows must leave it at zero.
        const bool swing = kind_of(row.event).starts_with("normal_attack_");
        EXPECT_EQ(ScreenProbe(*host).snapshot_timer(), swing ? 1.0 : 0.0);
    }
    // A skill's cue comes from the mixer's skill rules.
    SkillEvent cast;
    cast.id = "skill_a";
    // The expected cue is asked from the mixer with the same id and element, so this checks that
    // the router passes them on, not which sound a skill has.
    EXPECT_EQ(route(cast), (Calls{"encounter:skill", "view.play_skill",
                                  "sound:" + mixer->skill_cue(cast.id, cast.element)}));
}

TEST_F(Router, AViewWithoutTheOptionalCuesIsStillRouted) {
    add_enemy("e1", EnemyKind::Normal);
    // With a living minion in the fight a dark hit sounds as `wraith_hit`, even though this view
    // has no minion cue to play.
    game->combat().minion = Dict{{"hp", 10.0}, {"time", 4.0}};
    // The chain's base view: every optional cue does nothing.
    BattleView plain;
    // `plain` lives only as long as this test body, so it has to be replaced on the host before
    // the test ends, which the later `install` calls do.
    host->install(&plain, &encounter, mixer.get());
    EXPECT_EQ(route(combat_events::enemy_miss("e1", {})), Calls{"encounter:miss"});
    EXPECT_EQ(route(SkillProcEvent{}), Calls{"encounter:skill_proc"});
    EXPECT_EQ(route(FieldCycleCompleteEvent{}), Calls{"encounter:field_cycle_complete"});
    EXPECT_EQ(route(combat_events::seal_ember_gain(1, 1, "e1", {})),
              (Calls{"encounter:seal_ember_gain", "sound:gem"}));
    EXPECT_EQ(route(combat_events::enemy_attack_start("e1", 0.0)), Calls{"encounter:enemy_attack_start"});
    EXPECT_EQ(route(NormalAttackContactEvent{}),
              (Calls{"encounter:normal_attack_contact", "sound:blade_hit"}));
    // The cue still follows the attacker.
    EXPECT_EQ(route(router_blow("e1")), (Calls{"encounter:hit", "sound:bone_step"}));
    EXPECT_EQ(route(router_dark_hit()), (Calls{"encounter:hit", "sound:wraith_hit"}));

    // Without a view, a presentation or a mixer, what is left still runs.
    host->install(nullptr, nullptr, nullptr);
    // With all three consumers missing the event must pass through without a crash and without a
    // call.
    EXPECT_EQ(route(router_blow("e1")), Calls{});
    EXPECT_EQ(route(combat_events::enemy_death("e1", {})), Calls{});
    // The presentation alone, then the view and the mixer without it: each consumer is left out by
    // itself and does not take the others with it.
    host->install(nullptr, &encounter, nullptr);
    EXPECT_EQ(route(SkillEvent{}), Calls{"encounter:skill"});
    host->install(&view, nullptr, mixer.get());
    EXPECT_EQ(route(combat_events::enemy_death("e2", {})),
              (Calls{"view.play_death:e2", "sound:enemy_death"}));
}

TEST_F(Router, TheMinionAndEveryCreatureLendTheirSound) {
    game->combat().minion = Dict{{"hp", 10.0}, {"time", 4.0}};
    // The minion's strike is shown before the hit is handed on, in the same place as a creature's
    // attack on the hero. The hit on the enemy then sounds as the minion instead of `blade_hit`.
    EXPECT_EQ(route(router_dark_hit()),
              (Calls{"view.play_minion_attack", "encounter:hit", "view.show_hit", "sound:wraith_hit"}));
    // A minion's dark hit only counts outside a swing.
    EXPECT_EQ(route(router_dark_hit("normal_2")), (Calls{"encounter:hit", "view.show_hit"}));

    struct Row {
        EnemyKind type;
        bool boss;
        const char *id;
        const char *cue;
    };
    // The type normally picks the sound, with `bone_step` for an enemy of no type. The last two
    // rows beat the type: a Tank that is a boss gives `boss_impact`, and a Tank with the mudjaw's
    // id gives `hound_bite` instead of `stone_impact`.
    const Row rows[] = {
        {EnemyKind::Normal, false, "enemy_a", "bone_step"},
        {EnemyKind::Fast, false, "enemy_a", "hound_bite"},
        {EnemyKind::Tank, false, "enemy_a", "stone_impact"},
        {EnemyKind::Ranged, false, "enemy_a", "lantern_cast"},
        {EnemyKind::None, false, "enemy_a", "bone_step"},
        {EnemyKind::Tank, true, "boss_a", "boss_impact"},
        {EnemyKind::Tank, false, "enemy_mire_mudjaw", "hound_bite"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.cue);
        // Each row uses the uid "striker", so the creature of the row before must go or the blow
        // could be matched to it.
        game->combat().enemies.clear();
        add_enemy("striker", row.type, row.boss, row.id);
        EXPECT_EQ(route(router_blow("striker")), (Calls{"view.play_enemy_attack:striker", "encounter:hit",
                                                        "view.show_hit", std::string("sound:") + row.cue}));
        // The replacement is used up by the blow it was set for. If it stayed, the next sound of
        // any kind would be played as this creature.
        EXPECT_TRUE(mixer->next_event_sound.empty());
    }
    // A swing's contact sound wins over a replacement still pending.
    mixer->next_event_sound = "stone_impact";
    EXPECT_EQ(route(NormalAttackContactEvent{}),
              (Calls{"view.note_normal_contact", "encounter:normal_attack_contact", "sound:blade_hit"}));
}

TEST_F(Router, TelegraphsVibrateOnlyWithTheSettingOn) {
    // Routed with empty settings first: a missing setting counts as off.
    route(router_warning("sweep"));
    EXPECT_TRUE(device.vibrations.empty());
    game->state()["settings"].as_object()["vibration"] = true;
    route(router_warning("sweep"));
    route(router_warning("slam"));
    // One pulse of 60 for each of the two warnings. "slam" vibrates too, though it has no warning
    // cue of its own.
    EXPECT_EQ(device.vibrations, (std::vector<int>{60, 60}));
    // Nothing else vibrates, and nothing before the game has started.
    route(router_hit([](HitEvent &h) { h.is_critical = true; }));
    // The setting is still on here, so only the host not having started can hold the vibration
    // back.
    host->set_started(false);
    route(router_warning("sweep"));
    EXPECT_EQ(device.vibrations.size(), 2u);
}

TEST_F(Router, AWinBehindAWindowWaitsForTheBeatThenForTheWindow) {
    log_line::TestSink logs;
    // The window is opened before the result arrives, so the result has both things to wait for:
    // first its beat, then the window.
    host->open_window();
    route("result", {{"success", true}, {"boss", true}, {"stage", 10}});
    EXPECT_FALSE(ScreenProbe(*host).boss_result_pending().empty());
    // Together with the next wait this pins the beat of a win between 1.65 and 1.75 seconds. Until
    // it is over the result is not in the queue yet, only kept as the pending record.
    frames_for(1.65);
    EXPECT_EQ(host->deferred_result_count(), 0);
    frames_for(0.1);
    EXPECT_EQ(host->deferred_result_count(), 1);
    // Three more seconds show that the queue has no time limit: the result stays for as long as
    // the window is open, and is not logged as shown.
    frames_for(3.0);
    EXPECT_EQ(host->deferred_result_count(), 1);
    EXPECT_FALSE(logs.contains("BOSS_RESULT"));
    host->close_window();
    // The first free frame presents it; the boss screen opens at that frame's end.
    frame();
    EXPECT_EQ(host->deferred_result_count(), 0);
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 10 won"));
    EXPECT_TRUE(ScreenProbe(*host).boss_result_pending().empty());
}

TEST_F(Router, ALossWaitsTheShortBeat) {
    log_line::TestSink logs;
    route("result", {{"success", false}, {"boss", true}, {"stage", 7}, {"failure_cause", "boss_timeout"}});
    // The two waits pin the beat of a loss between 0.55 and 0.65 seconds, about a third of a
    // win's. No window is open, so the result is presented as soon as the beat ends.
    frames_for(0.55);
    EXPECT_FALSE(logs.contains("BOSS_RESULT"));
    frames_for(0.1);
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 7 lost"));
}

TEST_F(Router, QueuedResultsComeOutOneAFrameFirstInFirstOut) {
    log_line::TestSink logs;
    // Without a beat both results go to the queue right away, so the test is about the queue
    // alone.
    ScreenProbe(*host).result_beat_enabled() = false;
    host->open_window();
    route("result", {{"success", true}, {"boss", true}, {"stage", 3}});
    route("result", {{"success", true}, {"boss", true}, {"stage", 4}});
    frames_for(0.5);
    EXPECT_EQ(host->deferred_result_count(), 2);
    host->close_window();
    // Exactly one frame: the first result comes out and the second must still wait, so two
    // presentations do not fall into the same frame.
    frame();
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 3 won"));
    EXPECT_FALSE(logs.contains("BOSS_RESULT stage 4 won"));
    frame();
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 4 won"));
    const auto lines = logs.lines();
    // Gives the place of the first matching line, or the end if there is none. Both places come
    // from the same copied list, which comparing them requires. A missing first line would give
    // the end and fail the comparison.
    const auto at = [&](std::string_view needle) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string &l) { return l.find(needle) != l.npos; });
    };
    EXPECT_LT(at("stage 3 won"), at("stage 4 won"));
}

TEST_F(Router, WithoutABeatAResultShowsAtOnce) {
    ScreenProbe(*host).result_beat_enabled() = false;
    route("dungeon_result", {{"id", "vigil_grove"}, {"success", true}, {"reward", Dict{{"gold", 40}}}});
    // No frame has run since the event, so the sheet must have been opened inside the router's own
    // call.
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(sheet()->showing());
    EXPECT_EQ(sheet()->spec().outcome, "clear");
}

TEST_F(Router, AHostThatLeavesTheTreeDuringABeatDropsIt) {
    log_line::TestSink logs;
    route("result", {{"success", true}, {"boss", true}, {"stage", 5}});
    frames_for(0.5);
    // `away` now owns the host, which keeps `host` valid while it is outside the tree.
    std::unique_ptr<Node> away = host->detach();
    // 150 steps are 2.5 seconds, longer than the rest of the win's beat. The tree is stepped
    // directly because `frame` would also call the host, which is not part of it now.
    for (int i = 0; i < 150; ++i)
        screen.tree.step(1.0 / 60);
    screen.root->add_child(std::move(away));
    // After the return the beat may neither go on nor fire late: three seconds are enough for a
    // whole new one, and still nothing is shown or queued.
    frames_for(3.0);
    EXPECT_FALSE(logs.contains("BOSS_RESULT"));
    EXPECT_EQ(host->deferred_result_count(), 0);
}

TEST_F(Router, TwoBossResultsInOneBeatArePresentedEachWithItsOwnRecord) {
    log_line::TestSink logs;
    const Dict first{{"success", true}, {"boss", true}, {"stage", 10}};
    const Dict second{{"success", true}, {"boss", true}, {"stage", 11}};
    route("result", first);
    frames_for(0.5);
    route("result", second);
    // The pending record has room for one result, so the second replaces the first. The first beat
    // must therefore carry its own copy, or stage 11 would be presented twice.
    EXPECT_EQ(ScreenProbe(*host).boss_result_pending(), second);
    // Now 1.8 seconds after the first result and 1.3 after the second. With a beat of about 1.7
    // seconds only the first is due.
    frames_for(1.3);
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 10 won"));
    EXPECT_FALSE(logs.contains("BOSS_RESULT stage 11 won"));
    // The newest copy stays for its other readers until its own beat presents it.
    EXPECT_EQ(ScreenProbe(*host).boss_result_pending(), second);
    // Now 2.4 seconds in, which is 1.9 after the second result, so its beat is over too.
    frames_for(0.6);
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 11 won"));
    EXPECT_TRUE(ScreenProbe(*host).boss_result_pending().empty());

    // A loss inside a win's beat comes out first and still leaves the win its own record.
    logs.clear();
    route("result", {{"success", true}, {"boss", true}, {"stage", 20}});
    frames_for(0.2);
    // The loss arrives at 0.2 seconds and is due at about 0.8, the win at about 1.7. The wait that
    // follows ends at 2.2 seconds and covers both. The loss is the newest record here, yet the win
    // must still be presented as stage 20.
    route("result", {{"success", false}, {"boss", true}, {"stage", 21}, {"failure_cause", "hero_death"}});
    frames_for(2.0);
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 21 lost"));
    EXPECT_TRUE(logs.contains("BOSS_RESULT stage 20 won"));
    EXPECT_TRUE(ScreenProbe(*host).boss_result_pending().empty());
}

TEST_F(Router, DungeonResultSheets) {
    ScreenProbe(*host).result_beat_enabled() = false;
    struct Row {
        const char *what;
        Dict payload;
        // The run that is live in the fight when the result arrives. Its depth is added to the
        // subtitle only if its id is that of the finished dungeon.
        Dict live;
        const char *outcome;
        // Filled only for a defeat that knows its share. The 0.29 row guards the rounding: 0.29
        // times 100 is slightly below 29 in binary floating point, so cutting off the decimals
        // would show 28%.
        const char *badge;
        const char *sub;
        // True in the rows that end in a defeat or are abandoned, false in those that end in a
        // clear, including a failed drill that paid something.
        bool shortcuts;
        List rows;
    };
    const List gold40{Dict{{"type", "gold"}, {"amount", 40.0}}};
    // In the first row the two cubes come out as `soul_splinter`, while the unknown "foo" and the
    // zero "xp" give no row. The other rows vary one thing at a time: success, reward, share,
    // dungeon and live run.
    const Row rows[] = {
        {"a cleared run",
         {{"id", "vigil_grove"},
          {"success", true},
          {"reward", Dict{{"gold", 40}, {"cubes", 2}, {"foo", 9}, {"xp", 0}}}},
         {},
         "clear",
         "",
         "Vigil Grove",
         false,
         List{Dict{{"type", "gold"}, {"amount", 40.0}}, Dict{{"type", "soul_splinter"}, {"amount", 2.0}}}},
        {"a failed run that kept something",
         {{"id", "vigil_grove"}, {"success", false}, {"reward", Dict{{"gold", 40}, {"fraction", 0.35}}}},
         {},
         "defeat",
         "35%",
         "Vigil Grove",
         true,
         gold40},
        {"the badge is not cut below its own percent",
         {{"id", "vigil_grove"}, {"success", false}, {"reward", Dict{{"gold", 40}, {"fraction", 0.29}}}},
         {},
         "defeat",
         "29%",
         "Vigil Grove",
         true,
         gold40},
        {"a cleared run shows no badge",
         {{"id", "vigil_grove"}, {"success", true}, {"reward", Dict{{"gold", 40}, {"fraction", 0.5}}}},
         {},
         "clear",
         "",
         "Vigil Grove",
         false,
         gold40},
        {"a run left with nothing",
         {{"id", "vigil_grove"}, {"success", false}},
         {},
         "abandoned",
         "",
         "Vigil Grove",
         true,
         {}},
        {"the drill counts anything paid as cleared",
         {{"id", "drill_yard"}, {"success", false}, {"reward", Dict{{"gold", 40}}}},
         {},
         "clear",
         "",
         "Drill Yard",
         false,
         gold40},
        {"the cave too",
         {{"id", "hollow_cave"}, {"success", false}, {"reward", Dict{{"gold", 40}}}},
         {},
         "clear",
         "",
         "Hollow Cave",
         false,
         gold40},
        {"but a paid loss of any other run, even a training one, is a defeat",
         {{"id", "practice_pit"}, {"success", false}, {"reward", Dict{{"gold", 40}}}},
         {},
         "defeat",
         "",
         "Pit",
         true,
         gold40},
        {"but not without a reward",
         {{"id", "hollow_cave"}, {"success", false}},
         {},
         "abandoned",
         "",
         "Hollow Cave",
         true,
         {}},
        {"the depth of the live run",
         {{"id", "vigil_grove"}, {"success", true}},
         {{"id", "vigil_grove"}, {"level", 7}},
         "clear",
         "",
         "Vigil Grove · DEPTH 7",
         false,
         {}},
        {"another dungeon's depth is not this one's",
         {{"id", "vigil_grove"}, {"success", true}},
         {{"id", "drill_yard"}, {"level", 7}},
         "clear",
         "",
         "Vigil Grove",
         false,
         {}},
        {"an unknown dungeon has no name",
         {{"id", "no_such"}, {"success", true}},
         {{"id", "no_such"}, {"level", 3}},
         "clear",
         "",
         "",
         false,
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Set for each row, and an empty record replaces the run of the row before, so its depth
        // cannot show up in this one.
        game->combat().dungeon = dungeon_run_from(row.live);
        route("dungeon_result", row.payload);
        ASSERT_TRUE(sheet() && sheet()->showing());
        const ResultSheet &s = sheet()->spec();
        EXPECT_EQ(s.outcome, row.outcome);
        EXPECT_EQ(s.name, "dungeon_result");
        EXPECT_EQ(s.badge, row.badge);
        EXPECT_EQ(s.sub, row.sub);
        EXPECT_EQ(s.shortcuts, row.shortcuts);
        EXPECT_EQ(s.rewards, row.rows);
        // The sheet must be closed before the next row. Otherwise the next result would wait in
        // the sheet's queue and the checks would read the old one.
        sheet()->_confirm();
        EXPECT_FALSE(sheet()->showing());
        // A known dungeon's lobby came back over the page.
        host->_close_modal();
    }
}

TEST_F(Router, AFailedDrillStillWaitsTheLossBeat) {
    // The sheet will say "clear" because the drill paid something, but the length of the beat goes
    // by the event's own success, which is false. With the beat of a win the sheet would still be
    // closed at the second check.
    route("dungeon_result", {{"id", "drill_yard"}, {"success", false}, {"reward", Dict{{"gold", 40}}}});
    frames_for(0.55);
    EXPECT_FALSE(reward_reveal::is_open(*host));
    frames_for(0.1);
    ASSERT_TRUE(reward_reveal::is_open(*host));
    EXPECT_EQ(sheet()->spec().outcome, "clear");
}

TEST_F(Router, ClosingADungeonSheetReopensTheLobbyOnlyWhenNothingElseWaits) {
    ScreenProbe(*host).result_beat_enabled() = false;
    auto lobby = [&] {
        Node *window = host->find(dungeons_ui::WINDOW);
        // A closed window stays in the tree until the frame ends, so one that is queued for
        // freeing must not count as open.
        return window && !window->queued_for_freeing();
    };
    const Dict run{{"id", "vigil_grove"}, {"success", true}, {"reward", Dict{{"gold", 10}}}};
    struct Row {
        const char *what;
        std::function<void()> before_close;
        bool lobby;
    };
    const Row rows[] = {
        {"nothing else waits", [] {}, true},
        {"a boss result is pending",
         [&] {
             // Set after the sheet is up, as if a boss fight had ended while the player was
             // reading it. Its result screen is still to come, so the lobby must not open in its
             // way.
             ScreenProbe(*host).boss_result_pending() = Dict{{"stage", 10}};
         },
         false},
        {"a window is open", [&] { host->open_window(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        route("dungeon_result", run);
        // Has to run after the result is routed: a window opened earlier would send the result to
        // the host's queue and no sheet would be there to confirm.
        row.before_close();
        sheet()->_confirm();
        EXPECT_EQ(lobby(), row.lobby);
        // These three lines undo whatever the row did, the reopened lobby included, so that the
        // next sheet opens at once.
        ScreenProbe(*host).boss_result_pending() = Dict{};
        host->close_window();
        host->_close_modal();
    }
    // Two sheets: the first closes onto the second, and only the last reopens the lobby.
    route("dungeon_result", run);
    route("dungeon_result", run);
    // The second result waits in the sheet's own queue, not among the host's deferred results,
    // because no window was open when it came.
    EXPECT_EQ(sheet()->_queue().size(), 1u);
    sheet()->_confirm();
    EXPECT_FALSE(lobby());
    EXPECT_TRUE(sheet()->showing());
    sheet()->_confirm();
    EXPECT_TRUE(lobby());
    host->_close_modal();
    // A dungeon without a definition has no lobby to go back to.
    route("dungeon_result", {{"id", "no_such"}, {"success", true}});
    sheet()->_confirm();
    EXPECT_FALSE(lobby());
}

TEST_F(Router, SideResultsGoToTheirScreens) {
    log_line::TestSink logs;
    ScreenProbe(*host).result_beat_enabled() = false;
    route("arena_result", {{"success", true}});
    // The arena's result has its own sheet, whose close reopens the arena window.
    ASSERT_TRUE(reward_reveal::is_open(*host));
    EXPECT_EQ(sheet()->spec().name, "arena_result");
    EXPECT_EQ(sheet()->spec().outcome, "victory");
    sheet()->_confirm();
    // Closing the arena sheet leaves a window open, which has to go before the next result is
    // routed or that one would be deferred.
    EXPECT_TRUE(host->overlay());
    host->_close_modal();
    // Neither boss record has a "success" key, and both are then logged as lost. These two kinds
    // write their log line but open no reward sheet.
    route("world_boss_result", {{"id", "world_boss"}, {"damage", 5.0}});
    route("guild_boss_result", {{"id", "world_boss"}, {"guild", true}, {"damage", 5.0}});
    EXPECT_TRUE(logs.contains("ARENA_RESULT won"));
    // An attempt names no outcome of its own.
    EXPECT_TRUE(logs.contains("WORLD_BOSS_RESULT lost"));
    EXPECT_TRUE(logs.contains("GUILD_BOSS_RESULT lost"));
    EXPECT_FALSE(reward_reveal::is_open(*host));

    route("advance_result",
          {{"success", true}, {"name", "Veyra"}, {"rewards", List{Dict{{"type", "gold"}, {"amount", 5}}}}});
    ASSERT_TRUE(reward_reveal::is_open(*host));
    EXPECT_EQ(sheet()->spec().outcome, "victory");
    EXPECT_EQ(sheet()->spec().name, "duel_result");
    // The subtitle is the opponent's name here, where no message is given. The loss below has a
    // message and no name, and shows the message.
    EXPECT_EQ(sheet()->spec().sub, "Veyra");
    EXPECT_EQ(sheet()->spec().rewards.size(), 1u);
    sheet()->_confirm();
    route("advance_result", {{"success", false}, {"message", "The duel was lost."}});
    EXPECT_EQ(sheet()->spec().outcome, "defeat");
    EXPECT_EQ(sheet()->spec().sub, "The duel was lost.");
    sheet()->_confirm();

    play_review::Prompt review;
    // The prompt is a local object that the tree only points at, so it must be taken out again
    // before this test ends.
    screen.tree.set_service<play_review::Prompt>(&review);
    route("trial_result", {{"success", true}, {"message", "Promoted to Warden"}, {"rank", 2}});
    EXPECT_EQ(review.pending(), "promotion");
    promotion_ui::PromotionCeremony *ceremony = promotion_ui::ceremony(*host);
    ASSERT_TRUE(ceremony);
    EXPECT_EQ(ceremony->rank(), 2);
    ceremony->queue_free();
    // Emptied so that the check after the failed trial can only see what that trial did.
    review.clear_pending();
    route("trial_result", {{"success", false}, {"message", "The trial ended."}});
    EXPECT_EQ(review.pending(), "");
    screen.tree.set_service<play_review::Prompt>(nullptr);
    EXPECT_FALSE(promotion_ui::ceremony(*host));
}

TEST_F(Router, OverlaysEndLastInTheirOrder) {
    // Adds a layer as the host's last child, so the order of the calls is the starting order: the
    // toast comes first and lies under everything until the overlays are sorted.
    auto layer = [&](const char *name, int z, bool visible = true) {
        auto *c = host->make_child<Control>(name);
        c->set_z_index(z);
        c->set_visible(visible);
        return c;
    };
    // From here the layers are made in the wrong order on purpose. Sorting puts Low (90), Window
    // (100) and Toast (110) last, in that order. Hidden has a z-index of 95 but is not visible, so
    // it is not placed between them.
    Control *toast = layer("Toast", 110);
    Control *low = layer("Low", 90);
    Control *window = layer("Window", 100);
    layer("Page", 0);
    layer("Hidden", 95, false);
    host->enforce_overlay_order();
    const int n = host->child_count();
    EXPECT_EQ(host->child(n - 3), low);
    EXPECT_EQ(host->child(n - 2), window);
    EXPECT_EQ(host->child(n - 1), toast);
    // One move for each of the three visible overlays. The counter adds up over calls, so the same
    // value after the second call means that nothing was moved again.
    EXPECT_EQ(host->overlay_moves(), 3);
    host->enforce_overlay_order();
    EXPECT_EQ(host->overlay_moves(), 3);
    // A new page added later goes under them at the next frame.
    layer("LatePage", 10);
    host->enforce_overlay_order();
    EXPECT_EQ(host->child(host->child_count() - 1), toast);
}

TEST_F(Router, AnOrderedHostMovesNothing) {
    // The pages get z-indexes from 0 to 19 and start again at 0 after twenty, so they are not in
    // order themselves. That must cause no moves: only the overlay layers are kept in order.
    for (int i = 0; i < 37; ++i)
        host->make_child<Control>("Page")->set_z_index(i % 20);
    for (int z : {90, 100, 110})
        host->make_child<Control>("Layer")->set_z_index(z);
    host->enforce_overlay_order();
    EXPECT_EQ(host->overlay_moves(), 0);
}

TEST_F(Router, AResultClosesTheDockedChat) {
    ScreenProbe(*host).result_beat_enabled() = false;
    Control *chat = host->make_child<Control>("ChatPanel");
    route("dungeon_result", {{"id", "vigil_grove"}, {"success", true}});
    // The panel is only queued for freeing, and no frame has run since, so reading it here is
    // still valid.
    EXPECT_TRUE(chat->queued_for_freeing());
}

TEST(RewardRevealRows, FromAWallet) {
    // Two of the six entries become rows. "foo" is no known type, "xp" is zero, "ash_iron" is
    // negative and the "7" of "diamonds" is text, not a number. Amounts come out as floating
    // point, and "cubes" takes the type `soul_splinter`.
    const List rows = reward_reveal::rows_from_wallet(
        Dict{{"gold", 500}, {"cubes", 3}, {"foo", 9}, {"xp", 0}, {"ash_iron", -2}, {"diamonds", "7"}});
    EXPECT_EQ(rows, (List{Dict{{"type", "gold"}, {"amount", 500.0}},
                          Dict{{"type", "soul_splinter"}, {"amount", 3.0}}}));
    EXPECT_TRUE(reward_reveal::rows_from_wallet(Dict{}).empty());
    EXPECT_EQ(reward_reveal::icon_for(nullptr, Dict{{"type", "gold"}}),
              "assets/presentation/ui/icons_px/currency_gold.png");
    // An icon given in the row itself wins over the one that belongs to its type.
    EXPECT_EQ(reward_reveal::icon_for(nullptr, Dict{{"type", "gold"}, {"icon", "own.png"}}), "own.png");
    // A type the sheet has no art of takes the reward rows' art.
    EXPECT_EQ(reward_reveal::icon_for(nullptr, Dict{{"type", "hollow_jade"}}),
              "assets/presentation/icons/hollow_jade.png");
}

TEST_F(Router, TheSheetShowsItsPartsAndClosesIntoTheNext) {
    std::vector<std::string> closed;
    ResultSheet first;
    first.outcome = "victory";
    first.name = "boss_win";
    first.sub = "Bell Warden";
    first.badge = "x2";
    first.rewards = List{Dict{{"type", "gold"}, {"amount", 1500.0}}};
    // The callbacks hold references to local variables, so both sheets have to be closed before
    // the test ends.
    first.on_close = [&] { closed.push_back("first"); };
    bool bonus_called = false;
    first.bonus = ResultSheet::Bonus{"x3", "", [&] { bonus_called = true; }};
    ResultSheet second;
    // An outcome the sheet does not know must not break it; the title falls back to "REWARDS".
    second.outcome = "nonsense";
    second.on_close = [&] { closed.push_back("second"); };
    reward_reveal::present(*host, std::move(first));
    reward_reveal::present(*host, std::move(second));
    screen.frame();
    RewardRevealSheet *s = sheet();
    ASSERT_TRUE(s && s->showing());
    EXPECT_EQ(s->z_index(), RewardRevealSheet::Z);
    // A missing or hidden label reads "-", which keeps it apart from a visible label with no text.
    // The amount below needs this: its label is there but still empty before the counting starts.
    auto text = [&](const char *name) {
        auto *label = dynamic_cast<Label *>(s->find(name));
        return label && label->is_visible() ? label->text() : std::string("-");
    };
    EXPECT_EQ(text("RevealTitle"), "VICTORY");
    EXPECT_EQ(text("RevealName"), "-") << "the caller's tag is not shown";
    EXPECT_EQ(text("RevealSub"), "Bell Warden");
    EXPECT_EQ(text("RevealBadge"), "x2");
    EXPECT_EQ(text("TileAmount"), "") << "the number counts up from its tile's start";
    // Ends the counting at once, so the final amount can be read without running more frames.
    s->skip();
    EXPECT_EQ(text("TileAmount"), "1,500");
    auto *bonus = dynamic_cast<Button *>(s->find("RevealBonus"));
    ASSERT_TRUE(bonus && bonus->is_visible());
    EXPECT_EQ(bonus->text(), "x3");
    EXPECT_EQ(s->_queue().size(), 1u);
    // The bonus closes the sheet with its own call instead of `on_close`; the next one follows.
    bonus->pressed.emit();
    EXPECT_TRUE(bonus_called);
    // The first sheet is gone by now, and its `on_close` did not run: the bonus took its place.
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(s->showing());
    EXPECT_EQ(text("RevealTitle"), "REWARDS");
    EXPECT_EQ(text("RevealSub"), "-");
    // The button belongs to the reused sheet, so it must be hidden again for a result that brings
    // no bonus.
    EXPECT_FALSE(bonus->is_visible());
    s->_confirm();
    // Only the second name is in the list, which also shows that the first `on_close` was not run
    // late.
    EXPECT_EQ(closed, (std::vector<std::string>{"second"}));
    EXPECT_FALSE(s->showing());
    // Built once, kept hidden for the next result.
    EXPECT_EQ(reward_reveal::prebuild(*host), s);
}

} // namespace
