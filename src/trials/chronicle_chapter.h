#pragma once
// What a chronicle chapter's fight is made from: a chapter of the book or a raven errand, its
// difficulties and its lines. The chronicle and errand rules read and build these; the chronicle
// trial (trials/chronicle_trial.h) fights one.

#include "combat/trial_record.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One difficulty of a chapter: its time, the plain foe's strength and the first-clear reward.
struct ChronicleSpec {
    double seconds = 60.0;
    std::optional<double> hp;
    std::optional<double> atk;
    double boss_hp = 1.0;
    bool harmless = false;
    // Set together or not at all: the foes' attack pace, evasion and accuracy.
    std::optional<double> attack_speed;
    double miss = 0.0;
    double accuracy = 0.0;
    std::string reward;
    int64_t amount = 0;
};

struct ChronicleLine {
    std::string who;
    std::string text;
};

struct ChronicleChapter {
    // The foes of a stream standing at once, unless a document says otherwise.
    static constexpr int64_t DEFAULT_ALIVE_CAP = 5;

    int64_t n = 0;
    int64_t episode = 0;
    int64_t local = 0;
    std::string title;
    ChapterKind kind = ChapterKind::Boss;
    int64_t arena_stage = 1;
    // Empty without a boss.
    std::string boss;
    // Empty: the first foe alone.
    std::vector<std::string> roster;
    int64_t kills = 0;
    std::vector<ChronicleLine> intro;
    std::vector<ChronicleLine> outro;
    std::map<std::string, ChronicleSpec, std::less<>> per;
    // A raven errand's fight, whose goal leaves room for its time.
    bool errand = false;
};
