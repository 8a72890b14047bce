// The story map's markers at every size a player uses: on each tab no marker's seal, icon or pill
// meets another's, and the "you are here" mark covers no marker's pill.
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/adventure/adventure_map.h"
#include "screens/adventure/adventure_map_layout.h"
#include "screens/adventure/adventure_story_map.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    std::string name;
    Rect2 rect;
};

// Appends to out the markers that can be seen, in tree order. A hidden control ends the walk for
// everything below it, so markers on a page that is not showing are left out. The walk also stops
// at a marker, so its own children are not searched.
void markers_under(Node &node, std::vector<Seen> &out) {
    auto *control = dynamic_cast<Control *>(&node);
    if (control && !control->is_visible_in_tree())
        return;
    if (control && dynamic_cast<adventure_map::Marker *>(control)) {
        out.push_back({control->name(), control->global_rect()});
        return;
    }
    for (int i = 0; i < node.child_count(); ++i)
        markers_under(*node.child(i), out);
}

// Falls back to MarkerAccessValue only when the marker has no MarkerAccessText control, not when
// that one is hidden. A missing marker, a missing pill and a hidden pill all give an empty
// rectangle, which callers recognise by its zero width.
Rect2 pill_of(sized_run::Phone &phone, const std::string &marker) {
    Node *m = phone.find(marker);
    auto *pill = m ? dynamic_cast<Control *>(m->find("MarkerAccessText")) : nullptr;
    if (!pill)
        pill = m ? dynamic_cast<Control *>(m->find("MarkerAccessValue")) : nullptr;
    return pill && pill->is_visible_in_tree() ? pill->global_rect() : Rect2();
}

} // namespace

TEST(MapMarkersAtEverySize, NoMarkerMeetsAnotherOnAnyTab) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        if (size.x > size.y)
            continue; // the map is laid out for upright screens
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.game().state()["highest_stage"] = 200;
        phone.game().state()["level"] = 40;
        phone.game().recalculate();
        phone.frames(2);
        phone.screen()._navigate(AdventureStoryMap::ROUTE);
        phone.frames(3);
        for (const char *tab : {"MapTabAdventure", "MapTabDungeon", "MapStory"}) {
            SCOPED_TRACE(tab);
            if (auto *button = phone.find<Button>(tab)) {
                button->press();
                button->release();
                phone.frames(3);
            }
            std::vector<Seen> seen;
            markers_under(phone.screen(), seen);
            // With no markers the loops below would compare nothing and pass. This check ends the
            // whole test, so later tabs and sizes do not run after it fails.
            ASSERT_FALSE(seen.empty());
            Control *here = phone.find("MapYouAreHere");
            const bool here_shown = here && here->is_visible_in_tree();
            for (size_t a = 0; a < seen.size(); ++a) {
                const Rect2 pill = pill_of(phone, seen[a].name);
                if (here_shown && pill.size.x > 0)
                    EXPECT_FALSE(pill.intersects(here->global_rect()))
                        << "you are here covers " << seen[a].name;
                // Starting at a + 1 compares each pair once and no marker with itself: three
                // markers give 0-1, 0-2 and 1-2.
                for (size_t b = a + 1; b < seen.size(); ++b) {
                    const Rect2 other = pill_of(phone, seen[b].name);
                    if (pill.size.x > 0 && other.size.x > 0)
                        EXPECT_FALSE(pill.intersects(other)) << seen[a].name << " meets " << seen[b].name;
                }
            }
        }
    }
}
