// Growing the seal mantles over the shipped mantles: enhancement quotes and their commits, copy
// protection, combining one mantle or the whole collection, and awakening the top grade. Every commit
// recomputes its quote, so each test also shows a quote going stale.

#include "game/game_economy.h"
#include "progression/seal_mantles_fixture.h"

#include <gtest/gtest.h>

using namespace mantle_test;

namespace {

// COAT is a grade 4 mantle whose five copies combine into a Bulwark Tabard, and ASHSTORM is the
// grade 19 mantle whose spare copies awakening consumes.
constexpr const char *COAT = "mantle_ironveil_coat";
constexpr const char *ASHSTORM = "mantle_ashstorm_shroud";

// The first levels of grade 1 cost 10, 12 and 14 (the shipped price table at a factor of 1,000).
constexpr int64_t THREE_LEVELS = 36;

// Also streamed into failed assertions, so a quote that is unexpectedly refused prints its refusal
// code.
std::string reason(const Dict &quote) {
    return json::text(quote, "reason");
}

// Replaces the whole protection record, so locks and reserves from an earlier call are dropped. It
// writes straight into the state and leaves the revision alone, unlike set_copy_protection. Call
// it after own(), which rebuilds the mantle record and would wipe it.
void protect(MantleGame &t, Dict protection) {
    protection["version"] = 1;
    t.edit_sub([&](Dict &s) { s["copy_protection"] = protection; });
}

} // namespace

// A request of ten is an upper limit. With 41 splinters the quote buys levels at 10, 12 and 14,
// which makes 36, and the remaining 5 cannot pay for a fourth.
TEST(SealMantleEnhancement, TenLevelsBuyWhatTheSplintersAffordAndTheCommitSpendsExactlyThat) {
    MantleGame t;
    t.own({{ASH, 1}});
    t.set_splinters(THREE_LEVELS + 5);
    const Dict quote = t.m().enhance_quote(t.g(), ASH, 10);
    ASSERT_TRUE(json::flag(quote, "ok")) << reason(quote);
    EXPECT_EQ(json::whole(quote, "count"), 3);
    EXPECT_EQ(json::whole(quote, "cost"), THREE_LEVELS);
    // next_cost is the price of the first level on offer, not of the level that follows the
    // purchase.
    EXPECT_EQ(json::whole(quote, "next_cost"), 10);
    EXPECT_EQ(json::whole(quote, "cap"), 20);
    EXPECT_GT(json::num(json::rec(quote, "after"), "attack"),
              json::num(json::rec(quote, "before"), "attack"));
    EXPECT_EQ(json::text(quote, "build"), t.g().economy().build_hash());

    // Read before the failed attempt, so the later check for exactly one step up also proves that
    // the failed save left no revision bump behind.
    const int64_t wallet_revision = json::whole(json::rec(t.g().state(), "equipment_collection"), "revision");
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().enhance(t.g(), quote)),
              "Enhancement could not be saved. Your Soul Splinters and rank are unchanged.");
    EXPECT_EQ(t.splinters(), THREE_LEVELS + 5);
    // The key must be absent, not merely zero: a failed save puts the record back in its earlier
    // shape.
    EXPECT_FALSE(t.sub().contains("enhancements"));
    t.heal_saves();

    const double attack = t.g().hero_stats().attack;
    // The same quote is still good after the failed save, because the rollback restored everything
    // the commit compares it with.
    const Dict r = t.m().enhance(t.g(), quote);
    EXPECT_EQ(MantleGame::said(r), "Mantle enhanced.");
    EXPECT_EQ(json::whole(r, "count"), 3);
    EXPECT_EQ(t.splinters(), 5);
    EXPECT_EQ(json::whole(json::rec(t.sub(), "enhancements"), ASH), 3);
    EXPECT_EQ(json::whole(json::rec(t.g().state(), "equipment_collection"), "revision"), wallet_revision + 1);
    // Exact equality on purpose: the attack previewed in the quote must be the very value the live
    // recalculation gives, without rounding drift.
    EXPECT_EQ(t.g().hero_stats().attack, json::num(json::rec(quote, "after"), "attack"));
    EXPECT_GT(t.g().hero_stats().attack, attack);
    // Replaying a spent quote is refused because the recomputed quote cannot sell anything. That
    // gives a different message from a quote that is merely out of date.
    EXPECT_EQ(MantleGame::said(t.m().enhance(t.g(), quote)), "This mantle cannot be enhanced now.")
        << "five splinters buy no level";
}

TEST(SealMantleEnhancement, AQuoteShownBeforeTheWalletMovedIsRefused) {
    MantleGame t;
    t.own({{ASH, 1}});
    t.set_splinters(1'000);
    // A request of -1 asks for as many levels as possible; from level 0 with 1,000 splinters the
    // cap of 20 is what stops it.
    const Dict quote = t.m().enhance_quote(t.g(), ASH, -1);
    ASSERT_TRUE(json::flag(quote, "ok"));
    EXPECT_EQ(json::whole(quote, "count"), 20) << "as many as the cap allows";
    // 500 splinters still pay for the first level at 10, so a fresh quote would succeed. The
    // refusal therefore comes from the mismatch with the quote shown, not from lack of funds.
    t.set_splinters(500);
    EXPECT_EQ(MantleGame::said(t.m().enhance(t.g(), quote)), "The enhancement changed. Review it again.");
    EXPECT_EQ(t.splinters(), 500);
    Dict bad = quote;
    // Without the request size the commit cannot recompute the quote, so it is turned down before
    // any comparison.
    bad.erase("request");
    EXPECT_EQ(MantleGame::said(t.m().enhance(t.g(), bad)), "Review the enhancement quote.");
}

TEST(SealMantleEnhancement, EachQuoteSaysWhyItSellsNothing) {
    MantleGame t;
    t.own({{ASH, 1}});
    t.set_splinters(1'000);
    // Seven is not one of the purchase sizes; the sizes accepted in these tests are 1, 10, 100 and
    // -1.
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), ASH, 7)), "invalid");
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), "mantle_none", 1)), "invalid");
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), CAPE, 1)), "unowned");
    // One splinter short of the first level's price of 10.
    t.set_splinters(9);
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), ASH, 1)), "funds");
    t.set_splinters(1'000);
    t.edit_sub([](Dict &s) { s["enhancements"] = Dict{{ASH, 20}}; });
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), ASH, 1)), "cap");
    // Level 4 moves the mantle off the cap, so the refusal can only come from the revision, which
    // has no room left to count another commit.
    t.edit_sub([](Dict &s) {
        s["enhancements"] = Dict{{ASH, 4}};
        s["revision"] = sm::LIMIT;
    });
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), ASH, 1)), "record_cap");
    // The revision has to come down again first, or record_cap would hide the curve check below.
    t.edit_sub([](Dict &s) { s["revision"] = 3; });
    // A curve of five levels: level 4 is its end, below the cap of 20.
    t.m().configure_curve({100'000, 110'000, 120'000, 130'000, 140'000});
    EXPECT_EQ(reason(t.m().enhance_quote(t.g(), ASH, 1)), "effective_cap");
    // The level is lowered before the quote is taken. From level 1 the five-entry curve leaves
    // only levels 2, 3 and 4, however many are requested.
    const Dict short_buy = [&] {
        t.edit_sub([](Dict &s) { s["enhancements"] = Dict{{ASH, 1}}; });
        return t.m().enhance_quote(t.g(), ASH, 100);
    }();
    EXPECT_EQ(json::whole(short_buy, "count"), 3) << "levels past the curve's end are never sold";
}

TEST(SealMantleEnhancement, QuotesNeitherTouchTheGameNorWriteAFile) {
    MantleGame t;
    t.own({{ASH, 1}});
    t.set_splinters(1'000);
    const Dict before = t.g().state();
    const double attack = t.g().hero_stats().attack;
    // Compared with a baseline instead of zero, so writes made during setup do not matter.
    const int writes = t.writes();
    for (int64_t request : {1, 10, 100, -1})
        EXPECT_TRUE(json::flag(t.m().enhance_quote(t.g(), ASH, request), "ok"));
    // With a single copy and no top grade these three quotes are refusals, so the checks below
    // cover refused quotes as well as the successful ones above.
    t.m().combine_quote(t.g(), ASH);
    t.m().batch_combine_quote(t.g());
    t.m().awaken_quote(t.g());
    EXPECT_EQ(t.writes(), writes);
    EXPECT_TRUE(t.g().state() == before);
    EXPECT_EQ(t.g().hero_stats().attack, attack);
}

// Spare copies are the owned ones less the protected ones, and a lock protects them all. CAPE
// holds 7 with 3 reserved, leaving 4, one short of the five a combine needs.
TEST(SealMantleProtection, LocksAndReservesHoldCopiesBackFromCombining) {
    MantleGame t;
    t.own({{ASH, 40}, {CAPE, 7}, {SHROUD, 2}});
    protect(t, Dict{{"locks", List{ASH}}, {"reserved", Dict{{CAPE, 3}}}});
    const struct {
        const char *id;
        bool locked;
        int64_t protected_copies;
        int64_t spare;
        const char *combine;
    } rows[] = {
        {ASH, true, 40, 0, "locked"},
        {CAPE, false, 3, 4, "copies"},
        {SHROUD, false, 0, 2, "copies"},
        {"mantle_none", true, 0, 0, "invalid"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        const Dict p = t.m().copy_protection(t.sub(), row.id);
        EXPECT_EQ(json::flag(p, "locked"), row.locked);
        EXPECT_EQ(json::whole(p, "protected"), row.protected_copies);
        EXPECT_EQ(json::whole(p, "spare"), row.spare);
        EXPECT_EQ(json::whole(p, "worn"), 0);
        EXPECT_EQ(reason(t.m().combine_quote(t.g(), row.id)), row.combine);
    }
    // A malformed record makes the answer not ok; it is not read as having no locks.
    protect(t, Dict{{"locks", "not a list"}});
    EXPECT_FALSE(json::flag(t.m().copy_protection(t.sub(), CAPE), "ok"));
}

TEST(SealMantleProtection, SettingItAnswersEachOutcome) {
    MantleGame t;
    t.own({{ASH, 6}});
    // The last argument of set_copy_protection is the revision the caller saw. Refusals and failed
    // saves leave it at r, and each successful save moves it on by one, hence r, r + 1 and r + 2
    // below.
    const int64_t r = t.revision();
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), "mantle_none", true, 0, r)),
              "Mantle copy protection is unavailable.");
    // Reserving 7 of 6 owned copies is refused, and so is locking a mantle with no copies, under
    // the same message.
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), ASH, false, 7, r)),
              "Review the owned Mantle and copy protection again.");
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), CAPE, true, 0, r)),
              "Review the owned Mantle and copy protection again.");
    // No protection record exists yet, which counts as unlocked with a reserve of zero, so this
    // request changes nothing.
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), ASH, false, 0, r)),
              "Copy protection is already set.");
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), ASH, false, 2, r)),
              "Copy protection could not be saved. The previous setting remains.");
    EXPECT_FALSE(t.sub().contains("copy_protection"));
    t.heal_saves();
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), ASH, false, 2, r)),
              "Mantle copy protection saved.");
    EXPECT_EQ(json::whole(t.m().copy_protection(t.sub(), ASH), "spare"), 4);
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), ASH, true, 2, r + 1)),
              "Mantle copy protection saved.");
    EXPECT_EQ(MantleGame::said(t.m().set_copy_protection(t.g(), ASH, false, 0, r + 2)),
              "Mantle copy protection saved.");
    EXPECT_EQ(json::whole(t.m().copy_protection(t.sub(), ASH), "spare"), 6);
    EXPECT_TRUE(t.m().valid(t.g().state()));
}

TEST(SealMantleCombine, FiveSpareCopiesMakeOneOfTheNextGrade) {
    MantleGame t;
    t.own({{ASH, 6}});
    const Dict quote = t.m().combine_quote(t.g(), ASH);
    ASSERT_TRUE(json::flag(quote, "ok")) << reason(quote);
    EXPECT_EQ(json::text(quote, "target"), CAPE);
    // Going from 6 to 7 copies leaves the combine possible, yet the quote was taken at 6 and must
    // be refused.
    sm::add_copies(t.g().state(), ASH, 1);
    EXPECT_EQ(MantleGame::said(t.m().combine(t.g(), quote)),
              "The collection changed. Review the combine quote.");
    const Dict fresh = t.m().combine_quote(t.g(), ASH);
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().combine(t.g(), fresh)),
              "Combine could not be saved. All copies are unchanged.");
    EXPECT_EQ(t.copies(ASH), 7);
    t.heal_saves();
    EXPECT_EQ(MantleGame::said(t.m().combine(t.g(), fresh)),
              "Cinderstitch Cape received. Equip it when ready.");
    EXPECT_EQ(t.copies(ASH), 2);
    EXPECT_EQ(t.copies(CAPE), 1);
    // Counts distinct mantles: ASH was listed by own() and the combine adds CAPE.
    EXPECT_EQ(sm::discovered(t.g().state()), 2);
    // Two copies remain after 7 less 5, so the replayed quote fails on copies before it can be
    // compared.
    EXPECT_EQ(MantleGame::said(t.m().combine(t.g(), fresh)),
              "Five spare copies and a published next grade are required.");
    EXPECT_EQ(MantleGame::said(t.m().combine(t.g(), Dict{})), "Choose a mantle to combine.");

    MantleGame top;
    top.own({{"mantle_sealbearers_vestment", 9}});
    // Nine copies are more than enough, so the refusal shows that the missing next grade is the
    // obstacle.
    EXPECT_EQ(reason(top.m().combine_quote(top.g(), "mantle_sealbearers_vestment")), "unpublished");
}

TEST(SealMantleCombine, ABatchCombinesAcrossGradesAndSkipsLockedMantles) {
    MantleGame t;
    // 25 grade-1 copies make 5 grade-2 copies, which make 1 grade-3 copy in the same batch; the locked
    // grade 3 keeps its copies, and grade 4 still combines.
    t.own({{ASH, 25}, {SHROUD, 12}, {COAT, 5}});
    protect(t, Dict{{"locks", List{SHROUD}}});
    const Dict quote = t.m().batch_combine_quote(t.g());
    ASSERT_TRUE(json::flag(quote, "ok")) << reason(quote);
    // Five exchanges from ASH, one from CAPE and one from COAT. The steps below are grouped by
    // source mantle in rising grade, so seven exchanges make three steps.
    EXPECT_EQ(json::whole(quote, "exchanges"), 7);
    const List &steps = json::list(quote, "steps");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(json::text(steps[0].get_object(), "source"), ASH);
    EXPECT_EQ(json::text(steps[1].get_object(), "source"), CAPE);
    EXPECT_EQ(json::text(steps[2].get_object(), "source"), COAT);
    // A lock stops copies from being consumed but not from being received: the 12 held plus the
    // one made from CAPE give 13.
    EXPECT_EQ(json::whole(json::rec(quote, "after"), SHROUD), 13);

    Dict stale = quote;
    stale["exchanges"] = 6;
    EXPECT_EQ(MantleGame::said(t.m().batch_combine(t.g(), stale)),
              "The collection changed. Review Batch Combine again.");
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().batch_combine(t.g(), quote)),
              "Batch Combine could not be saved. Every copy is unchanged.");
    EXPECT_EQ(t.copies(ASH), 25);
    t.heal_saves();
    const Dict r = t.m().batch_combine(t.g(), quote);
    EXPECT_EQ(MantleGame::said(r), "Batch Combine saved.");
    EXPECT_EQ(json::whole(r, "exchanges"), 7);
    EXPECT_EQ(t.copies(ASH), 0);
    EXPECT_EQ(t.copies(CAPE), 0);
    EXPECT_EQ(t.copies(SHROUD), 13);
    EXPECT_EQ(t.copies(COAT), 0);
    EXPECT_EQ(t.copies("mantle_bulwark_tabard"), 1);
    EXPECT_TRUE(t.m().valid(t.g().state()));
    // What remains is 13 locked SHROUD copies and a single tabard, so no group of five is free.
    EXPECT_EQ(MantleGame::said(t.m().batch_combine(t.g(), quote)),
              "No complete batch is available. Copies are unchanged.");

    MantleGame top;
    top.own({{"mantle_sealbearers_vestment", 5}, {ASH, 4}});
    // Five top-grade copies would fill a batch but have nowhere to go, which is reported ahead of
    // the four ASH copies being too few.
    EXPECT_EQ(reason(top.m().batch_combine_quote(top.g())), "top_grade");
    // own() replaces the whole record, so the top-grade copies are gone and only the shortage is
    // left to report.
    top.own({{ASH, 4}});
    EXPECT_EQ(reason(top.m().batch_combine_quote(top.g())), "copies");
}

TEST(SealMantleAwakening, OnlySpareGradeNineteenCopiesCount) {
    MantleGame t;
    const char *TOP = "mantle_sealbearers_vestment";
    EXPECT_EQ(reason(t.m().awaken_quote(t.g())), "no_top");
    t.own({{TOP, 1}, {ASHSTORM, 10}});
    protect(t, Dict{{"reserved", Dict{{ASHSTORM, 6}}}});
    json::rec_mut(t.g().state(), "wallets")["light_shards"] = 100;
    Dict quote = t.m().awaken_quote(t.g());
    // Ten copies with 6 reserved leave 4 against the 5 required; lowering the reserve to 5 below
    // makes exactly enough.
    EXPECT_EQ(json::whole(quote, "have"), 4);
    EXPECT_EQ(json::whole(quote, "dark_rain"), 5);
    EXPECT_EQ(reason(quote), "copies");
    protect(t, Dict{{"reserved", Dict{{ASHSTORM, 5}}}});
    quote = t.m().awaken_quote(t.g());
    ASSERT_TRUE(json::flag(quote, "ok")) << reason(quote);
    EXPECT_EQ(json::whole(quote, "cap_before"), 20);
    EXPECT_EQ(json::whole(quote, "cap_after"), 30);

    const double attack = t.g().hero_stats().attack;
    const int64_t revision = t.revision();
    // One shard short blocks the commit even though the quote was good; restoring 100 makes the
    // same quote usable again.
    json::rec_mut(t.g().state(), "wallets")["light_shards"] = 99;
    EXPECT_EQ(MantleGame::said(t.m().awaken(t.g(), quote)),
              "Awakening needs the grade-20 mantle and its materials.");
    json::rec_mut(t.g().state(), "wallets")["light_shards"] = 100;
    Dict stale = quote;
    stale["step"] = 1;
    EXPECT_EQ(MantleGame::said(t.m().awaken(t.g(), stale)),
              "The collection changed. Review the awakening again.");
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().awaken(t.g(), quote)),
              "Awakening could not be saved. Your copies are unchanged.");
    EXPECT_EQ(t.copies(ASHSTORM), 10);
    t.heal_saves();
    EXPECT_EQ(MantleGame::said(t.m().awaken(t.g(), quote)),
              "Waking Vestment awakens · ★1 · every mantle Lv cap 30");
    // The five reserved copies are the ones left, so the awakening took only spares.
    EXPECT_EQ(t.copies(ASHSTORM), 5);
    EXPECT_EQ(json::whole(json::rec(t.g().state(), "wallets"), "light_shards"), 0);
    EXPECT_EQ(SealMantles::awakening(t.g().state()), 1);
    // Two refusals and a failed save came before the success, and only the success counts.
    EXPECT_EQ(t.revision(), revision + 1);
    EXPECT_GT(t.g().hero_stats().attack, attack) << "the step raises the top grade's value";
    EXPECT_EQ(json::whole(t.m().snapshot(t.g().state(), 40), "level_cap"), 30);
    EXPECT_TRUE(t.m().valid(t.g().state()));
}
