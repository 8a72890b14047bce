// Skill mastery in the fight: an awakened page multiplies its element's damage skills' strikes and the
// damage of each strike; an attack family's step raises only its own skills; other skills keep theirs.

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "skills/skill_mastery.h"
#include "support/fight_setup.h"
#include "support/mastery_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace cat = catalogue_skill_runtime;

namespace {

struct MasteryFight : Fight {
    MasteryFight()
        : Fight([](fixture::Root &root) {
              skill_catalogue(root);
              mastery_content(root);
          }) {
        g().combat().enter(EncounterPhase::Wave);
        g().state()["active_slot_floor"] = 4;
        List slots;
        for (const char *id : {"mf_a", "mf_c", "mw_a"}) {
            json::rec_mut(g().state(), "skill_ranks")[id] = 1;
            slots.emplace_back(id);
        }
        g().state()["skill_slots"] = slots;
    }
    // The damage of each strike of one cast of `id` on a foe too strong to fall.
    std::vector<double> cast(const char *id) {
        cg.f->rec = Recorded{};
        cg.enemies().clear();
        add(foe("e1", 120, 1e9));
        g().combat().focus = 100.0;
        EXPECT_TRUE(json::flag(cat::fire(g(), id), "ok")) << id;
        std::vector<double> out;
        for (const Dict &e : events("hit"))
            if (json::text(e, "skill_id") == id)
                out.push_back(json::num(e, "amount", 0.0));
        return out;
    }
    void mastery(Dict pages, Dict nodes = {}) {
        Dict r{{"version", 1}, {"revision", 1}, {"pages", std::move(pages)}};
        if (!nodes.empty())
            r["nodes"] = std::move(nodes);
        g().state()[skill_mastery::KEY] = std::move(r);
    }
};

} // namespace

TEST(MasteryCast, AwakenedPagesAndFamiliesMultiplyStrikesAndDamage) {
    MasteryFight f;
    const std::vector<double> base_a = f.cast("mf_a");
    const std::vector<double> base_c = f.cast("mf_c");
    const std::vector<double> base_w = f.cast("mw_a");
    ASSERT_EQ(base_a.size(), 1u);
    ASSERT_EQ(base_w.size(), 1u);

    struct Case {
        const char *name;
        Dict pages;
        Dict nodes;
        const char *id;
        const std::vector<double> &base;
        size_t strikes;
        double factor;
    };
    const Case cases[] = {
        // Fire step 2: 1.5 on each of twice the strikes.
        {"an awakened page", Dict{{"fire", 2}}, {}, "mf_c", base_c, 2, 1.5},
        {"another element", Dict{{"fire", 2}}, {}, "mw_a", base_w, 1, 1.0},
        // The family node at 3 reaches step 3's 2.0, without adding strikes.
        {"the family's step", Dict{}, Dict{{"4", 3}}, "mf_a", base_a, 1, 2.0},
        {"outside the family", Dict{}, Dict{{"4", 3}}, "mf_c", base_c, 1, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.mastery(c.pages, c.nodes);
        const std::vector<double> hits = f.cast(c.id);
        ASSERT_EQ(hits.size(), c.strikes);
        for (double hit : hits)
            EXPECT_NEAR(hit, c.base[0] * c.factor, 1e-6 * c.base[0]);
    }
}
