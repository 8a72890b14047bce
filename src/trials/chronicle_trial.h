#pragma once
// The fight of one chronicle chapter: the trial sandbox in mode "trial", built from a chapter and one
// of its difficulties. A "boss" chapter is one boss; a "kills" chapter is a stream of foes, at most
// the alive cap standing at once and never more than the kill goal needs, won when the goal is met;
// a "horde" chapter is the same stream and then a finale boss. The chronicle rules and the raven
// errands make one per fight and read its `terminal_result`; nothing here is saved.

#include "adventure/sealed_mine_trial.h"
#include "combat/trial_record.h"
#include "trials/chronicle_chapter.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CombatEvent;
class ContentDB;

// Adds to `errors` what one chronicle fight of `path` at `at` (a chapter or an errand) names that the
// content lacks: its stage (at `stage_key`) past the last one, a boss the bosses table does not hold
// (nor, with `trial_bosses`, the promotion trials as "trial_<id>"), a foe that is no enemy.
void check_chronicle_fight(const ContentDB &db, std::string_view path, const std::string &at,
                           std::string_view stage_key, int64_t stage, const std::string &boss,
                           const std::vector<std::string> &roster, bool trial_bosses,
                           std::vector<std::string> &errors);

class ChronicleTrial : public SealedMineTrial {
public:
    static constexpr double STATIONARY_GOAL_SHARE = 0.6;
    static constexpr double HORDE_KILLS_PER_SECOND = 1.0;
    static constexpr double HORDE_BOSS_SECONDS = 5.0;

    using SealedMineTrial::SealedMineTrial;
    ~ChronicleTrial() override;

    // Opens the chapter's arena for any hero (on a copy whose best stage reaches it), then fights it
    // on a fresh copy of the world's own record. Answers the stage start's record; a refusal is
    // passed on unchanged.
    Dict prepare_chapter(const GameState &world, const ChronicleChapter &ch, std::string_view diff,
                         int64_t eq_stage, int64_t identity, double boss_attack,
                         int64_t alive_cap = ChronicleChapter::DEFAULT_ALIVE_CAP);

    // The kill goals of a chapter and of an errand, from the authored kills and the seconds.
    static int64_t goal_for(int64_t authored, double seconds, bool horde);
    static int64_t errand_goal(int64_t authored, double seconds, bool horde);

    const ChronicleChapter &chapter() const { return chapter_; }
    const ChronicleSpec &spec() const { return spec_; }
    ChapterKind kind() const { return kind_; }
    int64_t alive_cap() const { return alive_cap_; }

    // The chapter's seconds less the time fought, never below 0.
    double time_left() const;
    int64_t kills() const;
    int64_t kill_goal() const;
    // A "boss" chapter, or a horde once its finale has begun.
    bool boss_phase() const;
    // [health, maximum health] of the chapter's boss; {0, 1} while none stands.
    std::pair<double, double> boss_hp() const;

    // Which rules settled this trial, so one win is paid once.
    std::string chronicle_key;
    bool chronicle_paid = false;

    void tick(double delta) override;

protected:
    void _finish_stage(bool success, std::string_view reason = "",
                       std::string_view failure_cause = "unknown") override;

private:
    void arm(Enemy &foe) const;
    void spawn_boss();
    void refill();
    void begin_finale();
    void count_death(const CombatEvent &event);
    // The goal met in a kills chapter: every foe still standing falls with it.
    void fell_the_rest();
    bool counting() const;

    ChronicleChapter chapter_;
    ChronicleSpec spec_;
    ChapterKind kind_ = ChapterKind::Boss;
    int64_t alive_cap_ = ChronicleChapter::DEFAULT_ALIVE_CAP;
    ScopedConnection deaths_;
};
