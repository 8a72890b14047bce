// Mara's challenge ledger: which saved ledgers and materials a save may hold, the view of her oath
// record, whether a tier can be fought, and every answer of the win proposal.

#include "base/json.h"
#include "companions/companion_challenge_contract.h"

#include <gtest/gtest.h>

#include <functional>

namespace ccc = companion_challenge_contract;

namespace {

// A parse error is recorded as a test failure without stopping the test, and the caller then gets
// an empty Dict. valid_ledger accepts an empty Dict, so a broken literal shows up through this
// check and not through the row that used it.
Dict ledger_parse(std::string_view text) {
    json::Parsed p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << p.error;
    return p.value.is_object() ? p.value.get_object() : Dict{};
}

// Tiers 1 and 2 cleared, three encounters committed out of five, an enhancement worn, a running
// tier 3 challenge and a settled last result.
Dict ledger_state() {
    // The numbers agree with one another, and a change to one usually needs the others to follow.
    // The running challenge's id 5 equals seq and is one past last_settled_seq 4, its revision 4
    // equals the record's revision, the encounter numbers stay at or below seq, and two cleared
    // tiers go with two reward ids, two option slots and two costumes. The rule is 64 hex digits
    // in mixed case.
    return ledger_parse(R"({
        "wallets": {"hollow_jade": 40},
        "oath_companions": {"owned": true, "rank": 2, "equipped": true},
        "companion_materials": {"version": 1, "revision": 2, "stones": {"light": 7}},
        "companion_challenges": {"version": 1, "revision": 4, "seq": 5, "last_settled_seq": 4,
            "active": {"id": 5, "tier": 3, "revision": 4,
                       "rule": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF"},
            "last_result": {"tier": 2, "outcome": "won", "diamond": 50},
            "by_id": {"mara_bellwatch": {
                "cleared_tiers": [1, 2],
                "claimed_reward_ids": ["mara_bellwatch:tier1:first", "mara_bellwatch:tier2:first"],
                "committed_encounter_ids": ["mara_bellwatch:1", "mara_bellwatch:3", "mara_bellwatch:4"],
                "enhancement_rank": 2, "option_slots": 2,
                "costumes": ["mara_bellwatch_costume_01", "mara_bellwatch_costume_02"],
                "selected_costume": "mara_bellwatch_costume_02"}}}})");
}

// The reference points into the given state, so an edit through it changes that state in place.
// The state must outlive the reference, and it has to be a non-const copy.
Dict &ledger_of(Dict &state) {
    return json::rec_mut(json::rec_mut(json::rec_mut(state, "companion_challenges"), "by_id"),
                         "mara_bellwatch");
}

Dict &challenges_of(Dict &state) {
    return json::rec_mut(state, "companion_challenges");
}

// Encounter 9 is not among the committed 1, 3 and 4, so by default the receipt counts as a new
// duel. The tier is a parameter so that a test can hand in a receipt that disagrees with the tier
// it asks for.
Dict receipt(int64_t tier, const char *uid = "mara_bellwatch:9") {
    return Dict{{"mode", "companion_duel"},
                {"companion_id", "mara_bellwatch"},
                {"tier", tier},
                {"outcome", "won"},
                {"encounter_uid", uid}};
}

} // namespace

// The base state passes first, then each row edits a new copy of it. A refusal therefore comes
// from the row's edit and not from the starting data.
TEST(CompanionLedger, WhichSavedLedgersAndMaterialsAreValid) {
    EXPECT_TRUE(ccc::valid_ledger(ledger_state()));
    // Absent records are allowed: a save that never met the companion has nothing to check, and a
    // wallet without any challenge record passes as well.
    EXPECT_TRUE(ccc::valid_ledger(Dict{}));
    EXPECT_TRUE(ccc::valid_ledger(ledger_parse(R"({"wallets": {"hollow_jade": 3}})")));

    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        bool valid;
    };
    const Row rows[] = {
        {"a fractional Hollow Jade wallet", [](Dict &s) { json::rec_mut(s, "wallets")["hollow_jade"] = 1.5; },
         false},
        {"Hollow Jade past 1e12", [](Dict &s) { json::rec_mut(s, "wallets")["hollow_jade"] = 1e12 + 1; },
         false},
        {"wallets no record", [](Dict &s) { s["wallets"] = List{}; }, false},
        {"materials without light stones",
         [](Dict &s) { json::rec_mut(s, "companion_materials")["stones"] = Dict{}; }, false},
        {"materials of another version",
         [](Dict &s) { json::rec_mut(s, "companion_materials")["version"] = 2; }, false},
        {"tiers out of order",
         [](Dict &s) {
             // The list keeps its length, so the encounter count and the two option slots still
             // fit. What breaks is the run of tiers, which skips 2, and with it the match with the
             // reward ids of tiers 1 and 2.
             ledger_of(s)["cleared_tiers"] = List{1, 3};
         },
         false},
        {"a reward id of another tier",
         [](Dict &s) {
             // There are still two ids for two cleared tiers, but the second names tier 3 where
             // tier 2 was cleared. Counting the ids would not be enough to refuse this.
             ledger_of(s)["claimed_reward_ids"] =
                 List{"mara_bellwatch:tier1:first", "mara_bellwatch:tier3:first"};
         },
         false},
        {"fewer encounters than tiers",
         [](Dict &s) { ledger_of(s)["committed_encounter_ids"] = List{"mara_bellwatch:1"}; }, false},
        {"an encounter above seq",
         [](Dict &s) {
             // Two encounters are enough for two tiers, so the count rule holds. Number 6 is
             // refused because seq, the highest number given out so far, is 5.
             ledger_of(s)["committed_encounter_ids"] = List{"mara_bellwatch:1", "mara_bellwatch:6"};
         },
         false},
        {"the same encounter twice",
         [](Dict &s) {
             // The count and the range are both fine here (two entries, 3 is below seq 5), which
             // leaves the repetition as the reason.
             ledger_of(s)["committed_encounter_ids"] = List{"mara_bellwatch:3", "mara_bellwatch:3"};
         },
         false},
        {"an encounter of another companion",
         [](Dict &s) {
             // The number 1 would be acceptable; the prefix has to be the id of the companion
             // whose ledger holds it.
             ledger_of(s)["committed_encounter_ids"] = List{"veyra:1", "mara_bellwatch:3"};
         },
         false},
        {"an enhancement without Mara owned",
         [](Dict &s) { json::rec_mut(s, "oath_companions")["owned"] = false; }, false},
        {"no enhancement, Mara not owned",
         [](Dict &s) {
             // The row before this one makes the same edit and is refused, because the enhancement
             // is still there. Here the enhancement goes too.
             json::rec_mut(s, "oath_companions")["owned"] = false;
             // These four keys make up the enhancement and leave together. The cleared tiers,
             // reward ids and encounters stay, so past wins alone do not require her to be owned.
             for (const char *key : {"enhancement_rank", "option_slots", "costumes", "selected_costume"})
                 ledger_of(s).erase(key);
         },
         true},
        {"option slots apart from the tiers", [](Dict &s) { ledger_of(s)["option_slots"] = 3; }, false},
        {"a costume of another name",
         [](Dict &s) {
             // The list still has two entries. The second lacks the full companion id in front,
             // and the selected costume of the base state is then no longer in the list either.
             ledger_of(s)["costumes"] = List{"mara_bellwatch_costume_01", "mara_costume_02"};
         },
         false},
        {"a chosen costume not won",
         [](Dict &s) { ledger_of(s)["selected_costume"] = "mara_bellwatch_costume_03"; }, false},
        {"no costume chosen", [](Dict &s) { ledger_of(s)["selected_costume"] = ""; }, true},
        {"a running challenge behind seq", [](Dict &s) { challenges_of(s)["seq"] = 6; }, false},
        {"a running challenge of an older revision",
         [](Dict &s) { json::rec_mut(challenges_of(s), "active")["revision"] = 3; }, false},
        {"a rule that is not 64 hex digits",
         [](Dict &s) { json::rec_mut(challenges_of(s), "active")["rule"] = "0x1234"; }, false},
        {"a running challenge already settled", [](Dict &s) { challenges_of(s)["last_settled_seq"] = 5; },
         false},
        {"no running challenge", [](Dict &s) { challenges_of(s)["active"] = Dict{}; }, true},
        {"settled past seq",
         [](Dict &s) {
             // The running challenge has to go first, since with id 5 still active a settled
             // number of 5 or more is already refused by an earlier row.
             challenges_of(s)["active"] = Dict{};
             // With nothing running, 6 is measured against seq 5 alone: a challenge that was never
             // given out cannot have been settled.
             challenges_of(s)["last_settled_seq"] = 6;
         },
         false},
        {"a failed result with Diamonds",
         [](Dict &s) {
             // The won result of the base state may carry 50 Diamonds; a failed one may not carry
             // any, here 5.
             challenges_of(s)["last_result"] = Dict{{"tier", 1}, {"outcome", "failed"}, {"diamond", 5}};
         },
         false},
        {"an unknown outcome",
         [](Dict &s) {
             // Diamonds are 0 so that the rule about failed results cannot be the cause; the
             // outcome word itself is refused.
             challenges_of(s)["last_result"] = Dict{{"tier", 1}, {"outcome", "fled"}, {"diamond", 0}};
         },
         false},
        {"an empty last result", [](Dict &s) { challenges_of(s)["last_result"] = Dict{}; }, true},
        {"another companion's ledger is not judged",
         [](Dict &s) { json::rec_mut(challenges_of(s), "by_id")["veyra"] = "anything"; }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The edits write into the state, so each row needs its own. Sharing one would let an
        // earlier refusal hide a later row that should pass.
        Dict state = ledger_state();
        row.edit(state);
        EXPECT_EQ(ccc::valid_ledger(state), row.valid);
    }
}

TEST(CompanionLedger, TheViewAndTheChallengeOfATier) {
    const Dict state = ledger_state();
    const Dict view = ccc::legacy_view(state);
    EXPECT_TRUE(json::flag(view, "joined"));
    EXPECT_EQ(json::whole(view, "retained_rank"), 2);
    EXPECT_TRUE(json::flag(view, "stored_equipped"));
    EXPECT_EQ(json::text(view, "element"), "light");
    EXPECT_TRUE(json::flag(view, "activation_policy_approval_required"));
    EXPECT_EQ(json::list(ccc::ledger(state), "cleared_tiers").size(), 2u);
    EXPECT_TRUE(ccc::ledger(Dict{}).empty());

    // The state is const, so the cleared stages go onto a copy. Gates 10 and 30 are the ones the
    // rows below look up; 40 is left out on purpose for the last row.
    Dict cleared = state;
    cleared["first_clears"] = List{10, 30};
    // The gate is a stage that must be among first_clears, and published is the highest stage that
    // is out. Gate 30 with 50 published can be fought; with 20 published it cannot, although the
    // gate was cleared.
    struct Row {
        int64_t tier, gate, published;
        bool available, replay;
        const char *action;
    };
    const Row rows[] = {
        {1, 10, 50, true, true, "REPLAY"},
        {3, 30, 50, true, false, "CHALLENGE 3"},
        {3, 30, 20, false, false, "CHALLENGE 3"}, // not published yet
        {3, 40, 50, false, false, "CHALLENGE 3"}, // gate never cleared
    };
    for (const Row &row : rows) {
        // The label is tier times 100 plus gate, for example 110 for the first row. Both rows with
        // gate 30 print 330, so there the published stage has to tell them apart.
        SCOPED_TRACE(row.tier * 100 + row.gate);
        const Dict c = ccc::challenge(cleared, row.tier, row.gate, row.published);
        // ok and available answer different questions: ok says the tier and gate make sense, and
        // it stays true for a tier that is still shut.
        EXPECT_TRUE(json::flag(c, "ok"));
        EXPECT_EQ(json::flag(c, "available"), row.available);
        EXPECT_EQ(json::flag(c, "replay"), row.replay);
        EXPECT_EQ(json::text(c, "action"), row.action);
        EXPECT_EQ(json::text(c, "banned_skill_element"), "light");
    }
    // Tier 2 waits for tier 1.
    Dict fresh{{"first_clears", List{10}}};
    // Gate 10 is cleared and 50 stages are published, so the missing win on tier 1 is what shuts
    // tier 2. The next line opens tier 1 with the same inputs.
    EXPECT_FALSE(json::flag(ccc::challenge(fresh, 2, 10, 50), "available"));
    EXPECT_TRUE(json::flag(ccc::challenge(fresh, 1, 10, 50), "available"));
    // Tier 0 lies below the range, tier 4 above it, and gate 0 is no stage. The first entry spells
    // out std::pair because the type of the list is deduced from it; the bare braces after it
    // convert to that type.
    for (const auto &[tier, gate] : {std::pair{0, 10}, {4, 10}, {1, 0}})
        EXPECT_EQ(json::text(ccc::challenge(fresh, tier, gate, 50), "reason"), "invalid_contract");
}

TEST(CompanionLedger, EveryAnswerOfTheWinProposal) {
    const Dict state = ledger_state();
    struct Row {
        const char *name;
        int64_t tier;
        Dict receipt;
        // The amount is a double so that a fraction such as 2.5 can reach the proposal and be
        // refused there instead of being cut to 2 on the way in.
        double amount;
        const char *reason;
    };
    // Each of the three receipts differs in one field from receipt(3), which is accepted further
    // down with an amount of 40. That keeps the refused field as the single cause.
    Dict wrong_mode = receipt(3);
    wrong_mode["mode"] = "advance";
    Dict wrong_companion = receipt(3);
    wrong_companion["companion_id"] = "veyra";
    Dict lost = receipt(3);
    lost["outcome"] = "failed";
    const Row rows[] = {
        {"a tier outside 1 to 3", 4, receipt(4), 10, "uncommitted_duel"},
        {"another mode", 3, wrong_mode, 10, "uncommitted_duel"},
        {"another companion", 3, wrong_companion, 10, "uncommitted_duel"},
        {"the receipt of another tier", 3, receipt(2), 10, "uncommitted_duel"},
        {"a lost duel", 3, lost, 10, "uncommitted_duel"},
        {"no encounter", 3, receipt(3, ""), 10, "uncommitted_duel"},
        {"an encounter already counted", 3, receipt(3, "mara_bellwatch:3"), 10, "duplicate_encounter"},
        {"a first win without a whole amount", 3, receipt(3), 2.5, "reward_contract_required"},
        {"a first win with a negative amount", 3, receipt(3), -1, "reward_contract_required"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Dict p = ccc::win_proposal(state, row.tier, row.receipt, row.amount);
        EXPECT_FALSE(json::flag(p, "ok"));
        EXPECT_EQ(json::text(p, "reason"), row.reason);
    }
    // An empty state has no cleared tier, so tier 2 lacks its predecessor. The receipt and the
    // amount are good, so they cannot be the reason.
    EXPECT_EQ(json::text(ccc::win_proposal(Dict{}, 2, receipt(2), 10), "reason"), "previous_duel_required");
    Dict claimed = state;
    // Tier 3 counts as paid although it is not among the cleared tiers. Going on would add a
    // reward id the ledger already holds, so the proposal refuses before it builds anything.
    ledger_of(claimed)["claimed_reward_ids"] =
        List{"mara_bellwatch:tier1:first", "mara_bellwatch:tier3:first"};
    ledger_of(claimed)["cleared_tiers"] = List{1, 2};
    EXPECT_EQ(json::text(ccc::win_proposal(claimed, 3, receipt(3), 10), "reason"),
              "inconsistent_reward_ledger");

    // A first win appends the tier, its reward and the encounter; a replay only the encounter.
    const Dict first = ccc::win_proposal(state, 3, receipt(3), 40);
    ASSERT_TRUE(json::flag(first, "ok"));
    EXPECT_TRUE(json::flag(first, "first_win"));
    EXPECT_EQ(json::whole(first, "diamond_delta"), 40);
    // The rank follows the number of cleared tiers: 2 before this win, 3 once tier 3 is appended.
    EXPECT_EQ(json::whole(first, "retained_rank"), 3);
    const Dict &proposed = json::rec(first, "proposed_ledger");
    EXPECT_EQ(json::list(proposed, "cleared_tiers"), (List{1, 2, 3}));
    EXPECT_EQ(json::list(proposed, "claimed_reward_ids").back(), Value("mara_bellwatch:tier3:first"));
    EXPECT_EQ(json::list(proposed, "committed_encounter_ids").back(), Value("mara_bellwatch:9"));
    EXPECT_EQ(json::list(ccc::ledger(state), "cleared_tiers").size(), 2u) << "the state itself is untouched";

    // Tier 1 is already cleared, so no reward is due and the amount is not judged: 2.5, refused
    // for a first win above, passes here and pays 0.
    const Dict replay = ccc::win_proposal(state, 1, receipt(1), 2.5);
    ASSERT_TRUE(json::flag(replay, "ok"));
    EXPECT_FALSE(json::flag(replay, "first_win"));
    EXPECT_EQ(json::whole(replay, "diamond_delta"), 0);
    EXPECT_EQ(json::whole(replay, "retained_rank"), 2);
    EXPECT_EQ(json::list(json::rec(replay, "proposed_ledger"), "cleared_tiers").size(), 2u);

    // The 65th encounter drops the oldest.
    Dict full = state;
    List uids;
    for (int i = 1; i <= 64; ++i)
        uids.emplace_back("mara_bellwatch:" + std::to_string(i));
    // The list is filled to its limit with numbers 1 to 64. The proposal does not hold these
    // numbers against seq, which is still 5 in this state; valid_ledger does that for saved
    // ledgers.
    ledger_of(full)["committed_encounter_ids"] = uids;
    // Replaying tier 1 leaves the tiers and rewards alone, so the encounter list is what changes:
    // 64 plus the new one is 65, and number 1 falls off the front.
    const Dict grown = ccc::win_proposal(full, 1, receipt(1, "mara_bellwatch:65"), 0);
    const List &kept = json::list(json::rec(grown, "proposed_ledger"), "committed_encounter_ids");
    // The size must hold before front and back are read, since an empty list has neither.
    ASSERT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.front(), Value("mara_bellwatch:2"));
    EXPECT_EQ(kept.back(), Value("mara_bellwatch:65"));
}
