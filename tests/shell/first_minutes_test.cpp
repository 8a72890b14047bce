// The first ten minutes of a new bearer, played headless as a player would: tutorials on, every
// tutorial followed (Next, or a tap on what its pointer frames), the guide's done tasks claimed and a
// level bought on HERO whenever its dot shows. Frames of one fight step, the clock moved by hand.

#include "base/clock.h"
#include "combat/combat_state.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/quests/guide_tracker.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "shell/main_screen.h"
#include "tutorial/tutorial_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace game_run;

// Five frames a second, each one fight step: the fight takes steps up to a quarter second long.
constexpr double FRAME = 0.2;
// How often the player looks at the screen and acts.
constexpr double LOOK_EVERY = 0.5;

struct Loss {
    double at;
    int64_t stage;
    bool boss;
    int64_t level;
};

class FirstMinutes {
public:
    FirstMinutes() {
        run.screen().set_meta(TutorialDirector::ALLOW_HEADLESS, true);
        // One fight every run: the same rolls.
        run.game().set_entropy([] { return uint64_t(20'270'103); });
        run.game().rng().set_state(20'270'103);
        create(run);
    }

    // Plays until `seconds` of game time have passed, or until `reached` holds.
    void play(double seconds, const std::function<bool()> &reached = {}) {
        const double end = time + seconds;
        while (time < end - 1e-9 && !(reached && reached())) {
            step();
            if (time >= next_look_) {
                next_look_ = time + LOOK_EVERY;
                look();
            }
        }
    }

    int64_t highest() { return json::whole(run.game().state(), "highest_stage"); }
    int64_t level() { return json::whole(run.game().state(), "level", 1); }

    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    double time = 0;
    std::vector<Loss> losses;
    std::vector<std::string> tutorials; // in the order they began
    double first_level_at = -1;
    // Each tutorial step's first look with its pointer is saved as a picture.
    bool shots = false;

private:
    void step() {
        clock_ms_ += FRAME * 1000.0;
        const double whole = std::floor(clock_ms_);
        clock.advance_ms(whole);
        clock_ms_ -= whole;
        run.app().frame(FRAME);
        time += FRAME;
        const CombatState &c = run.game().combat();
        const bool failed = c.phase() == FightPhase::Failed;
        if (failed && !failed_)
            losses.push_back(Loss{time, c.stage, c.mode == FightMode::Boss, level()});
        failed_ = failed;
        if (first_level_at < 0 && level() > 1)
            first_level_at = time;
    }

    bool shown(std::string_view name) { return run.visible(name); }

    void tap_at(Vec2 at) {
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        step();
    }

    // What the player does on one look at the screen: the tutorial first, then the guide and the dots.
    void look() {
        if (shown("TutorialOptInShow")) {
            run.tap("TutorialOptInShow");
            return;
        }
        TutorialDirector *director = TutorialDirector::of(&run.screen());
        if (director && !director->active_id().empty()) {
            if (tutorials.empty() || tutorials.back() != director->active_id())
                tutorials.push_back(director->active_id());
            const std::string step = director->active_id() + "_" + director->active_step_id();
            if (shots && step != shot_step_ && director->overlay() && director->overlay()->has_target()) {
                shot_step_ = step;
                run.shot("first_minutes_" + step);
            }
            TutorialOverlay *overlay = director->overlay();
            if (overlay && overlay->is_visible() && overlay->message_visible()) {
                if (shown("TutorialNext")) {
                    run.tap("TutorialNext");
                } else if (overlay->has_target()) {
                    tap_at(overlay->global_rect().position + overlay->target_rect().center());
                }
                return;
            }
        }
        // A result sheet or a window the game opened: taken or closed as a player would.
        if (run.screen().overlay() || shown("RewardReveal")) {
            run.back();
            return;
        }
        if (director && !director->active_id().empty())
            return;
        GuideTracker *tracker = run.find<GuideTracker>(GuideTracker::NODE_NAME);
        const bool tracked = tracker && tracker->is_visible_in_tree() && tracker->task().known;
        if (tracked && tracker->task().done && run.screen().page_index() == 0) {
            run.tap(GuideTracker::NODE_NAME);
            return;
        }
        const std::string task = tracked ? tracker->task().kind : std::string();
        // A level wherever the dot shows, and the trained stat the guide asks for.
        const std::string train = task.starts_with("train_") ? task.substr(6) : std::string();
        if (run.screen().page_index() == MainScreen::ROUTE_HERO) {
            if (lit("GrowthBuy_level"))
                run.tap("GrowthBuy_level");
            else if (!train.empty() && enabled("GrowthBuy_" + train))
                run.tap("GrowthBuy_" + train);

            else
                run.tap("Nav_BATTLE");
            return;
        }
        if (Control *hero = run.find("Nav_HERO");
            hero && (nav_dot(*hero) || (!train.empty() && time >= next_training_look_))) {
            // The price is read on the page: a look every few seconds while the guide asks for training.
            next_training_look_ = time + 5;
            run.tap("Nav_HERO");
            return;
        }
        if (task == "equip_weapon" && run.visible("BestGearPrompt")) {
            if (Control *card = first_named(run.screen(), "BestGear_")) {
                tap_at(card->global_rect().center());
                return;
            }
        }
        if (run.screen().page_index() != 0) {
            run.tap("Nav_BATTLE");
            return;
        }
        if (task == "use_skill")
            for (int i = 1; i <= 10; ++i)
                if (Control *slot = run.find("SkillSlot" + std::to_string(i));
                    slot && slot->is_visible_in_tree() && json::flag(slot->meta(), "tutorial_ok")) {
                    run.tap(slot->name());
                    return;
                }
    }

    // The level row's dot, or any named control's red dot, is shown.
    bool lit(const std::string &name) {
        Control *c = run.find(name);
        auto *dot = c ? dynamic_cast<Control *>(c->find("RedDot")) : nullptr;
        return dot && dot->is_visible_in_tree();
    }
    bool enabled(const std::string &name) {
        auto *b = run.find<Button>(name);
        return b && b->is_visible_in_tree() && !b->disabled();
    }
    static bool nav_dot(Control &button) {
        auto *dot = dynamic_cast<Control *>(button.find_child("NavigationDot"));
        return dot && dot->is_visible();
    }
    static Control *first_named(Node &under, std::string_view prefix) {
        for (int i = 0; i < under.child_count(); ++i) {
            Node *n = under.child(i);
            auto *c = dynamic_cast<Control *>(n);
            if (c && c->name().starts_with(prefix) && c->is_visible_in_tree())
                return c;
            if (Control *found = first_named(*n, prefix))
                return found;
        }
        return nullptr;
    }

    double next_training_look_ = 0;
    std::string shot_step_;
    double clock_ms_ = 0;
    double next_look_ = 0;
    bool failed_ = false;
};

std::string printed(const std::vector<Loss> &losses) {
    std::string out;
    for (const Loss &l : losses)
        out += std::string(l.boss ? "the boss of stage " : "a wave of stage ") + std::to_string(l.stage) +
               " at " + std::to_string(int(l.at)) + " s, level " + std::to_string(l.level) + "; ";
    return out;
}

} // namespace

TEST(FirstMinutes, TheTutorialsLeadANewBearerToASkillItsFirstLevelAndTrainingWithinAMinute) {
    FirstMinutes p;
    p.shots = true;
    p.play(60);
    ASSERT_GT(p.first_level_at, 0) << "no level bought in the first minute";
    const std::vector<std::string> first{"first_battle", "hero_levels"};
    ASSERT_GE(p.tutorials.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(p.tutorials.begin(), p.tutorials.begin() + 2), first);
    const Dict &record = p.run.game().tutorial_record();
    EXPECT_TRUE(tutorial_state::is_done(record, "first_battle", 1));
    EXPECT_GE(json::whole(json::rec(p.run.game().state(), "training"), "attack"), 1)
        << "the levels tutorial went on to training";
    const List &slots = json::list(p.run.game().state(), "skill_slots");
    EXPECT_TRUE(std::any_of(slots.begin(), slots.end(), [](const Value &v) {
        return v.is_string() && !v.get_string().empty();
    })) << "the first battle's tutorial filled a slot";
}

TEST(FirstMinutes, ANewBearerFollowingTheTutorialsAndTheGuideReachesStageFiveWithoutLosingABoss) {
    FirstMinutes p;
    // The run ends where the promise is kept: stage 5 reached within the ten minutes.
    p.play(600, [&p] { return p.highest() >= 5; });
    EXPECT_GE(p.highest(), 5) << "level " << p.level() << "; lost: " << printed(p.losses);
    EXPECT_FALSE(std::any_of(p.losses.begin(), p.losses.end(), [](const Loss &l) { return l.boss; }))
        << printed(p.losses);
    ::testing::Test::RecordProperty("stage_five_at_seconds", int(p.time));
}
