// The shipped companion documents against the build's packaged root: both views are ready on
// artgen's art, every member's looks are in the actor manifest with their sheets, two members shoot,
// the rules read the same looks, the beasts have ride art, and the boot prefetch asks for every member's
// sheets.

#include "atlas_fixture.h"

#include "artgen_companions.h"
#include "beasts/beasts.h"
#include "game/content_db.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace atlas_test;

TEST(ShippedCompanions, BothViewsAreReadyOnTheShippedArt) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    ResourceCache cache(pack, clock);
    const std::optional<Dict> manifest = actor_manifest::read(pack);
    ASSERT_TRUE(manifest);

    CompanionFollowView follow;
    follow.load(&cache);
    EXPECT_TRUE(follow.ready) << (follow.faults().empty() ? "" : follow.faults()[0]);

    CompanionPartyView party;
    party.load(&cache, json::rec(*manifest, "actors"), nullptr);
    ASSERT_TRUE(party.ready) << (party.faults().empty() ? "" : party.faults()[0]);
    const std::vector<std::string> ids{"mara_bellwatch", "veyra", "neral", "sera"};
    ASSERT_EQ(party.config().members.size(), ids.size());
    int shooters = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const CompanionPartyView::Member &m = party.config().members[i];
        SCOPED_TRACE(m.id);
        EXPECT_EQ(m.id, ids[i]);
        for (const std::string &actor : m.actors) {
            const CompanionPartyView::ActorRow *row = party.actor_row(actor);
            ASSERT_NE(row, nullptr) << actor;
            EXPECT_TRUE(row->clip("idle") && row->clip("move") && row->clip("attack"));
            EXPECT_NE(party.texture(actor), nullptr);
        }
        EXPECT_EQ(party.worn_actor(Dict{}, m.id), m.actors[0]);
        if (!m.projectile.empty()) {
            ++shooters;
            EXPECT_TRUE(
                pack.exists(CompanionPartyView::shot_path(party.config().projectiles->path, m.projectile)));
        }
    }
    EXPECT_EQ(shooters, 2);
    EXPECT_NE(party.actor_row("neral_adept")->clip("cast"), nullptr);

    const std::vector<std::string> sheets = CompanionPartyView::boot_sheets(pack);
    for (const CompanionPartyView::Member &m : party.config().members)
        for (const std::string &actor : m.actors)
            EXPECT_NE(std::find(sheets.begin(), sheets.end(), party.actor_row(actor)->file), sheets.end())
                << actor;

    // The rules read the same looks from the content database.
    const ContentDB db(pack);
    for (const CompanionPartyView::Member &m : party.config().members)
        EXPECT_EQ(companion_options::costumes(db, m.id), m.looks) << m.id;
    for (int64_t index : {1, 2}) {
        SCOPED_TRACE(index);
        const beasts::RideRow *row = beasts::rides(db).find(index);
        ASSERT_TRUE(row && row->present());
        const TextureRef sheet = cache.texture(row->sheet);
        ASSERT_TRUE(sheet);
        EXPECT_GE(sheet->size().y, float(row->cell * 3));
        EXPECT_GE(sheet->size().x,
                  float(row->cell * std::max({row->idle.frames, row->run.frames, row->attack.frames})));
    }
}
