// The oath companion Mara: which documents are accepted (and a rejected one stopping the start-up),
// the art gate against the packaged build tree and against wrong pictures, the saved record's checks,
// the snapshot's gates, and the operations in their check order, each saved at once (also while
// other saves wait, and without moving the last-seen clock) or put back whole when that save fails.

#include "combat/game_fight.h"
#include "oath_witness_fixture.h"

#include "base/files.h"
#include "game/content_db.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace oath_witness_test;

namespace {

// Judges a document by itself: without a file system no picture can be looked at, so the answer
// depends on the content rules alone. The value is a named local because the runtime is given a
// pointer to it.
bool accepted(const Dict &doc) {
    const Value v(doc);
    return OathCompanions(&v, nullptr).content_loaded();
}

} // namespace

TEST(OathCompanionContent, AcceptsOnlyADocumentKeepingEveryRule) {
    struct Case {
        const char *what;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    // The return type is spelled out as a reference on purpose. A plain lambda would return a copy
    // of the rank, and the edits below would be lost without any case noticing why.
    auto rank = [](Dict &d, size_t i) -> Dict & { return d["ranks"].as_array()[i].as_object(); };
    // Most refusals sit next to an accepted neighbour to pin the limit: a first gate of 0 fails
    // and 1 passes, a crit bonus of 0.25 fails and exactly 0.2 passes. Gates must rise strictly,
    // so a second gate of 10 equal to the first is refused. A real number counts as whole when it
    // has no fraction: 30.0 passes, 30.5 does not.
    const std::vector<Case> cases = {
        {"the shipped document", [](Dict &) {}, true},
        {"another schema", [](Dict &d) { d["schema_version"] = 2; }, false},
        {"another id", [](Dict &d) { d["id"] = "veyra"; }, false},
        {"another element", [](Dict &d) { d["element"] = "earth"; }, false},
        {"a name that is no text", [](Dict &d) { d["name"] = 7; }, false},
        {"approval that is no flag", [](Dict &d) { d["economy_approved"] = "yes"; }, false},
        {"an unapproved economy still loads", [](Dict &d) { d["economy_approved"] = false; }, true},
        {"two ranks", [](Dict &d) { d["ranks"].as_array().pop_back(); }, false},
        {"a first gate at 0", [&](Dict &d) { rank(d, 0)["clear_stage"] = 0; }, false},
        {"a first gate at 1", [&](Dict &d) { rank(d, 0)["clear_stage"] = 1; }, true},
        {"gates that do not rise", [&](Dict &d) { rank(d, 1)["clear_stage"] = 10; }, false},
        {"a gate past the last stage", [&](Dict &d) { rank(d, 2)["clear_stage"] = 100001; }, false},
        {"a gate with a fraction", [&](Dict &d) { rank(d, 1)["clear_stage"] = 30.5; }, false},
        {"a gate written as a real", [&](Dict &d) { rank(d, 1)["clear_stage"] = 30.0; }, true},
        {"a first crit bonus of 0", [&](Dict &d) { rank(d, 0)["crit_bonus"] = 0.0; }, false},
        {"crit bonuses that do not rise", [&](Dict &d) { rank(d, 1)["crit_bonus"] = 0.05; }, false},
        {"a crit bonus above 0.2", [&](Dict &d) { rank(d, 2)["crit_bonus"] = 0.25; }, false},
        {"a crit bonus of exactly 0.2", [&](Dict &d) { rank(d, 2)["crit_bonus"] = 0.2; }, true},
        {"a rank that is no record", [](Dict &d) { d["ranks"].as_array()[1] = 5; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own fresh copy, so a refusal can only come from the one rule that
        // case breaks.
        Dict doc = shipped_oath();
        c.edit(doc);
        EXPECT_EQ(accepted(doc), c.ok);
    }
    const Value not_a_record(List{});
    EXPECT_FALSE(OathCompanions(&not_a_record, nullptr).content_loaded());
    // The cast picks the constructor that takes a document; a bare nullptr would fit the one
    // taking a ContentDB just as well and would not compile.
    EXPECT_FALSE(OathCompanions(static_cast<const Value *>(nullptr), nullptr).content_loaded());
}

TEST(OathCompanionContent, ARejectedFileStopsTheStartUpNamingTheField) {
    fixture::Root root;
    fixture::minimal_content(root);
    Dict doc = shipped_oath();
    // 0.5 is above the highest accepted bonus of 0.2. The index in the expected error counts from
    // 0, so the third rank is reported as ranks[2].
    doc["ranks"].as_array()[2].as_object()["crit_bonus"] = 0.5;
    root.files[std::string(oath_companions::PATH)] = doc;
    root.write();
    const ContentDB db(root.pack());
    const std::string prefix = std::string(oath_companions::PATH) + ": ranks[2].crit_bonus: ";
    // Only the start of the message is compared, so the file and the field are fixed while the
    // wording of the reason may change.
    EXPECT_TRUE(std::any_of(db.errors.begin(), db.errors.end(),
                            [&](const std::string &e) { return e.starts_with(prefix); }));
    // The runtime over it has no content: every operation refuses and a saved record cannot be judged.
    const OathCompanions runtime(&db, &root.pack());
    EXPECT_FALSE(runtime.content_loaded());
    // Even the empty record is refused here, because there are no rules to judge it by. A state
    // without any record stays valid, so the missing content alone does not make it invalid.
    EXPECT_FALSE(runtime.valid(Dict{{"oath_companions", OathCompanions::empty()}}));
    EXPECT_TRUE(runtime.valid(Dict{}));
    EXPECT_EQ(json::text(runtime.snapshot(Dict{}, 40), "message"), OathCompanions::UNAVAILABLE);
}

TEST(OathCompanionContent, AMissingFileIsTheGameStatesStartUpError) {
    // The minimal content does not include the companion file. The error is read from the
    // runtime's own list and not from the database's.
    fixture::Root root;
    fixture::minimal_content(root);
    root.write();
    const ContentDB db(root.pack());
    const OathCompanions runtime(&db, &root.pack());
    // Asserted and not just expected, because the next line reads the first entry and an empty
    // list would be read out of bounds.
    ASSERT_EQ(runtime.content_errors().size(), 1u);
    EXPECT_EQ(runtime.content_errors()[0], std::string(oath_companions::PATH) + ": file: missing");
}

TEST(OathCompanionArt, ThePackagedBuildTreeHoldsEveryPictureAtItsSize) {
    // This reads the real build tree and not a fixture, so it fails when a shipped picture is left
    // out of the package or changes its size. The asserts on the text and the parse come first
    // because the later lines use their results.
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const std::optional<std::string> text = pack.read_text(oath_companions::PATH);
    ASSERT_TRUE(text);
    const json::Parsed parsed = json::parse_object(*text);
    ASSERT_TRUE(parsed.ok());
    const OathCompanions runtime(&parsed.value, &pack);
    ASSERT_TRUE(runtime.content_loaded());
    EXPECT_TRUE(runtime.presentation_ready());
}

TEST(OathCompanionArt, AnyWrongPictureOrAnimationKeepsHerAway) {
    struct Case {
        const char *what;
        std::function<void(Dict &doc, fixture::Root &root)> edit;
        bool ready;
    };
    auto art = [](const Dict &doc, const char *key) { return std::string(json::text(doc, key)); };
    auto anim = [](Dict &doc) -> Dict & { return doc["character_animation"].as_object(); };
    // Each case spoils one thing. The sheet of 276 x 92 holds only three frames of 92, and the 64
    // bytes of 'x' are long enough for a PNG header, so that portrait must be refused for its
    // content and not for its length.
    const std::vector<Case> cases = {
        {"the right pictures", [](Dict &, fixture::Root &) {}, true},
        {"a portrait of 64 x 63",
         [&](Dict &d, fixture::Root &r) { r.files[art(d, "portrait_path")] = png_header(64, 63); }, false},
        {"a sheet of three frames",
         [&](Dict &d, fixture::Root &r) { r.files[art(d, "character_path")] = png_header(276, 92); }, false},
        {"a skill icon of 64 x 64",
         [&](Dict &d, fixture::Root &r) { r.files[art(d, "skill_icon_path")] = png_header(64, 64); }, false},
        {"a portrait that is no PNG",
         [&](Dict &d, fixture::Root &r) { r.files[art(d, "portrait_path")] = std::string(64, 'x'); }, false},
        {"a missing skill icon", [&](Dict &d, fixture::Root &r) { r.files.erase(art(d, "skill_icon_path")); },
         false},
        {"a path out of the packaged root",
         [](Dict &d, fixture::Root &) { d["portrait_path"] = "../mara_bellwatch_portrait.png"; }, false},
        {"art not accepted", [](Dict &d, fixture::Root &) { d["presentation_accepted"] = false; }, false},
        {"five frames", [&](Dict &d, fixture::Root &) { anim(d)["frames"] = 5; }, false},
        {"three columns", [&](Dict &d, fixture::Root &) { anim(d)["columns"] = 3; }, false},
        {"another speed", [&](Dict &d, fixture::Root &) { anim(d)["fps"] = 8; }, false},
        {"frames of 96", [&](Dict &d, fixture::Root &) { anim(d)["frame_size"] = 96; }, false},
        {"no animation", [](Dict &d, fixture::Root &) { d.erase("character_animation"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        Dict doc = shipped_oath();
        put_art(root, doc);
        // The edit has to run between placing the art and writing the root: it may replace or
        // erase a picture that is already there, and the changed files and document must be what
        // the runtime sees.
        c.edit(doc, root);
        root.write();
        const Value v(doc);
        const OathCompanions runtime(&v, &root.pack());
        // Wrong art never rejects the document. The content still loads in every case, and only
        // the presentation gate closes.
        ASSERT_TRUE(runtime.content_loaded());
        EXPECT_EQ(runtime.presentation_ready(), c.ready);
    }
}

TEST(OathCompanionRecord, TheValidatorKeepsTheLimitsAndTheOwnership) {
    const Value doc(shipped_oath());
    const OathCompanions runtime(&doc, nullptr);
    struct Case {
        const char *what;
        Value record;
        bool ok;
    };
    // Starts from the empty record and overwrites only the named fields, so each case shows just
    // what differs from a record that is known to be valid.
    auto with = [](std::initializer_list<std::pair<const char *, Value>> fields) {
        Dict r = OathCompanions::empty();
        for (const auto &[k, v] : fields)
            r[k] = v;
        return Value(r);
    };
    // Ownership and rank go together: rank 1 to 3 needs owned, owned needs a rank, and following
    // needs both. The revision cap itself is still valid and one more is not. As in the document,
    // 2.0 is a whole number and 1.5 is not, while a 1 does not pass for a flag.
    const std::vector<Case> cases = {
        {"the empty record", with({}), true},
        {"recruited at rank 1", with({{"owned", true}, {"rank", 1}}), true},
        {"rank 3, following", with({{"owned", true}, {"rank", 3}, {"equipped", true}}), true},
        {"an older record with its defaults left out", Value(Dict{{"owned", true}, {"rank", 1}}), true},
        {"following without being owned", with({{"equipped", true}}), false},
        {"a rank without being owned", with({{"rank", 1}}), false},
        {"owned without a rank", with({{"owned", true}}), false},
        {"rank 4", with({{"owned", true}, {"rank", 4}}), false},
        {"version 2", with({{"version", 2}}), false},
        {"a revision at the cap", with({{"revision", 1'000'000'000'000}}), true},
        {"a revision past the cap", with({{"revision", 1'000'000'000'001}}), false},
        {"a negative revision", with({{"revision", -1}}), false},
        {"a rank with a fraction", with({{"owned", true}, {"rank", 1.5}}), false},
        {"a rank written as a real", with({{"owned", true}, {"rank", 2.0}}), true},
        {"owned that is no flag", with({{"owned", 1}, {"rank", 1}}), false},
        {"no record at all", Value(List{}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runtime.valid(Dict{{"oath_companions", c.record}}), c.ok);
    }
    EXPECT_TRUE(runtime.valid(Dict{}));
    // The challenge ledger is judged first, even without the record.
    EXPECT_FALSE(runtime.valid(Dict{{"companion_challenges", Dict{{"version", 2}}}}));
}

TEST(OathCompanionSnapshot, EachStepIsEarnedByTheFirstClearOfItsGate) {
    const Value doc(shipped_oath());
    const OathCompanions runtime(&doc, nullptr);
    struct Case {
        const char *what;
        Dict record;
        List clears;
        int64_t published;
        int64_t gate;
        bool claimable;
        bool upgradeable;
    };
    const Dict none;
    auto at_rank = [](int64_t r) { return Dict{{"owned", true}, {"rank", r}}; };
    // The gate shown belongs to the next step: 10 before recruiting, 30 at rank 1, 60 at rank 2,
    // and still 60 at the final rank. A step opens only if its gate is both in the first clears
    // and within the published stages, so clearing stage 10 with 9 published earns nothing.
    const std::vector<Case> cases = {
        {"stage 10 not cleared", none, List{9}, 40, 10, false, false},
        {"stage 10 cleared", none, List{3, 10}, 40, 10, true, false},
        {"stage 10 cleared beyond the content", none, List{10}, 9, 10, false, false},
        {"rank 1 waits for stage 30", at_rank(1), List{10}, 40, 30, false, false},
        {"rank 1 with stage 30 cleared", at_rank(1), List{10, 30}, 40, 30, false, true},
        {"rank 2 with stage 60 beyond the content", at_rank(2), List{10, 30, 60}, 40, 60, false, false},
        {"rank 2 with stage 60 cleared", at_rank(2), List{10, 30, 60}, 60, 60, false, true},
        {"rank 3 is final", at_rank(3), List{10, 30, 60}, 60, 60, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict state{{"first_clears", c.clears}};
        // The first cases leave the record out altogether, which must read the same as a companion
        // not yet recruited.
        if (!c.record.empty())
            state["oath_companions"] = c.record;
        const Dict s = runtime.snapshot(state, c.published);
        ASSERT_TRUE(json::flag(s, "ok"));
        EXPECT_EQ(json::whole(s, "gate"), c.gate);
        EXPECT_EQ(json::flag(s, "claimable"), c.claimable);
        EXPECT_EQ(json::flag(s, "upgradeable"), c.upgradeable);
        EXPECT_EQ(json::text(s, "role"), "Passive support");
        // The fallback of -1 makes a missing bonus fail; 0 must really be in the snapshot. None of
        // these records is following, so none may give a bonus.
        EXPECT_EQ(json::num(s, "bonus", -1.0), 0.0);
    }
    // Following without being owned breaks the record's rules, so the snapshot refuses instead of
    // showing part of it.
    const Dict broken{{"oath_companions", Dict{{"equipped", true}}}};
    EXPECT_EQ(json::text(runtime.snapshot(broken, 40), "message"), OathCompanions::UNAVAILABLE);
}

TEST(OathCompanionOperations, RefusalsComeInTheirOrderAndChangeNothing) {
    struct Case {
        const char *what;
        std::function<void(OathGame &)> setup;
        std::function<Dict(OathGame &)> act;
        std::string message;
    };
    auto recruit = [](OathGame &t) { return t.oath().recruit(t.g(), t.revision()); };
    // Each setup satisfies the checks that come before the one under test. Recruiting twice is
    // caught by the gate check: once she is at rank 1 the gate has moved on to stage 30, so the
    // message names that boss.
    const std::vector<Case> cases = {
        {"a broken record",
         [](OathGame &t) {
             t.g().state()["oath_companions"] = Dict{{"rank", 2}};
         },
         recruit, OathCompanions::UNAVAILABLE},
        {"before the gate", [](OathGame &) {}, recruit, "Defeat the Stage 10 boss first."},
        {"a stale page", [](OathGame &t) { t.clear(10); },
         [](OathGame &t) { return t.oath().recruit(t.g(), t.revision() + 1); }, OathCompanions::STALE},
        {"a revision at the cap", [](OathGame &t) { t.clear(10); },
         [](OathGame &t) { return t.oath().recruit(t.g(), 1'000'000'000'000); }, OathCompanions::STALE},
        {"a reward waiting",
         [](OathGame &t) {
             t.clear(10);
             test_support::put_phase(t.g().combat(), "reward_pending");
         },
         recruit, OathCompanions::PENDING},
        {"advancing before recruiting", [](OathGame &t) { t.clear(10); },
         [](OathGame &t) { return t.oath().advance(t.g(), t.revision()); }, OathCompanions::NOT_EARNED},
        {"advancing before the next gate",
         [](OathGame &t) {
             t.clear(10);
             t.owned(1);
         },
         [](OathGame &t) { return t.oath().advance(t.g(), t.revision()); }, OathCompanions::NOT_EARNED},
        {"following before recruiting", [](OathGame &) {},
         [](OathGame &t) { return t.oath().equip(t.g(), true, t.revision()); }, OathCompanions::UNCHANGED},
        {"hiding while hidden", [](OathGame &t) { t.owned(1); },
         [](OathGame &t) { return t.oath().equip(t.g(), false, t.revision()); }, OathCompanions::UNCHANGED},
        {"recruiting twice",
         [](OathGame &t) {
             t.clear(10);
             t.owned(1);
         },
         recruit, "Defeat the Stage 30 boss first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OathGame t;
        c.setup(t);
        // Taken after the setup, so that only what the refused operation itself does can make a
        // difference. Comparing the whole printed state also catches a change outside the
        // companion's record.
        const std::string before = t.printed();
        const int64_t saves = t.saves();
        const Dict r = c.act(t);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(t.printed(), before);
        EXPECT_EQ(t.saves(), saves);
    }
}

TEST(OathCompanionOperations, UnapprovedEconomyAndMissingArtComeBeforeTheRevision) {
    // Stage 10 is cleared in both games and 99 is not the current revision. If the revision were
    // checked first, both would answer with the stale message instead of their own.
    OathGame unapproved([](Dict &doc, fixture::Root &) { doc["economy_approved"] = false; });
    unapproved.clear(10);
    EXPECT_EQ(json::text(unapproved.oath().recruit(unapproved.g(), 99), "message"),
              OathCompanions::AWAITS_APPROVAL);
    OathGame no_art(
        [](Dict &doc, fixture::Root &r) { r.files.erase(std::string(json::text(doc, "portrait_path"))); });
    no_art.clear(10);
    EXPECT_EQ(json::text(no_art.oath().recruit(no_art.g(), 99), "message"), OathCompanions::NOT_PRESENTED);
}

TEST(OathCompanionOperations, EachStepSavesAtOnceWhileOtherSavesWait) {
    OathGame t;
    // With saves deferred, an operation that only asked for an ordinary save would leave the count
    // below unchanged.
    t.g().set_defer_saves(true);
    t.clear(10);
    t.clear(30);
    const int64_t seen_before = t.saved_last_seen();
    // Moves the clock far from the saved time, so that a save which also stamped the last-seen
    // time would show up in the comparison after each step.
    t.economy.f->clock.set_unix_ms(2'000'000'000'000.0);

    struct Step {
        const char *what;
        std::function<Dict(OathGame &)> act;
        std::string message;
        bool owned;
        int64_t rank;
        bool equipped;
    };
    // The steps share one game and must keep this order: following and advancing need her
    // recruited, and hiding needs her following. Stage 30 was cleared above for the advance.
    // Advancing leaves her following, and hiding leaves her rank at 2.
    const std::vector<Step> steps = {
        {"recruit", [](OathGame &g) { return g.oath().recruit(g.g(), g.revision()); }, OathCompanions::JOINED,
         true, 1, false},
        {"follow", [](OathGame &g) { return g.oath().equip(g.g(), true, g.revision()); },
         OathCompanions::FOLLOWS, true, 1, true},
        {"advance", [](OathGame &g) { return g.oath().advance(g.g(), g.revision()); },
         OathCompanions::STRENGTHENED, true, 2, true},
        {"hide", [](OathGame &g) { return g.oath().equip(g.g(), false, g.revision()); },
         OathCompanions::HIDDEN, true, 2, false},
    };
    int64_t revision = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const int64_t saves = t.saves();
        const int changed = t.economy.f->rec.changed;
        const Dict r = s.act(t);
        EXPECT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), s.message);
        EXPECT_EQ(t.saves(), saves + 1);
        EXPECT_EQ(t.economy.f->rec.changed, changed + 1);
        // Read back from the saved state and not from memory, so the step must really have been
        // written.
        const Dict on_disk = json::rec(t.saved_state(), "oath_companions");
        EXPECT_EQ(json::flag(on_disk, "owned"), s.owned);
        EXPECT_EQ(json::whole(on_disk, "rank"), s.rank);
        EXPECT_EQ(json::flag(on_disk, "equipped"), s.equipped);
        // Each accepted step raises the revision by exactly one, so the four steps store 1, 2, 3
        // and 4.
        EXPECT_EQ(json::whole(on_disk, "revision"), ++revision);
        EXPECT_EQ(t.saved_last_seen(), seen_before);
    }
    // The last step hid her, and she still counts as joined: hiding takes back following but not
    // the recruitment.
    EXPECT_TRUE(witness_support::joined(t.g().state(), "mara_bellwatch"));
}

TEST(OathCompanionOperations, AFailedSavePutsEverythingBack) {
    OathGame t;
    t.clear(10);
    // Brings the fight stats up to date first. Otherwise a recalculation during the refused
    // operation could change them for a reason that has nothing to do with the companion.
    t.g().recalculate();
    const std::string before = t.printed();
    // Printed with sorted keys, so equal stats give equal text whatever order the fields were
    // stored in.
    const std::string stats = json::print_sorted(Value(to_json(t.g().fight().fight_stats()))).text;
    t.fail_saves();
    const Dict r = t.oath().recruit(t.g(), t.revision());
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), OathCompanions::UNSAVED);
    EXPECT_EQ(t.printed(), before);
    EXPECT_EQ(json::print_sorted(Value(to_json(t.g().fight().fight_stats()))).text, stats);
    // The failed write must not leave its temporary file beside the save.
    EXPECT_FALSE(t.economy.f->disk.exists(std::string(GameState::SAVE_FILE_NAME) + ".tmp"));
    // Recruiting also makes her count as joined, so that has to be undone together with the
    // record.
    EXPECT_FALSE(witness_support::joined(t.g().state(), "mara_bellwatch"));
}
