/*
 * Decides whether a kept growth card can be reused. refresh() finds the card, compares the
 * structure text stored on it with one made from the current summary, and on a match rewrites only
 * the available count. The stored mark must come from _structure() too, or the texts would not
 * match.
 */
#include "ui/growth_points_panel.h"

#include "engine/widgets.h"
#include "game/game_state.h"
#include "ui/page_parking.h"
#include "ui/screen_host.h"

namespace growth_points_panel {

int64_t growth_step(const ScreenHost &host) {
    // A missing request gives 1, and 0 or a negative one is raised to 1.
    return std::max<int64_t>(1, json::whole(host.get_meta("growth_request"), 1));
}

std::string _structure(const ScreenHost &host, const Dict &summary) {
    List stats;
    const Dict &rules = json::rec(summary, "rules");
    const Dict &spent = json::rec(summary, "spent");
    for (const auto &entry : json::rec(rules, "stats"))
        stats.push_back(List{Value(std::string(entry.key())), json::whole(spent, entry.key())});
    // Only whether points are left goes in, not how many: going from 5 to 4 keeps the card, from 1
    // to 0 calls for a rebuild.
    const List structure{std::move(stats), json::whole(summary, "available") > 0, growth_step(host)};
    return json::print_sorted(Value(structure), json::Reals::Canonical).text;
}

bool refresh(ScreenHost &host, Node &parent) {
    Node *card = nullptr;
    for (Node *node : page_parking::live(&parent))
        if (node->name() == CARD) {
            card = node;
            break;
        }
    if (!card || !host.game())
        return false;
    const Dict summary = host.game()->growth_points_summary();
    const Value built = card->get_meta(STRUCTURE_MARK);
    if (!built.is_string() || built.as_string() != _structure(host, summary))
        return false;
    if (auto *available = dynamic_cast<Label *>(card->find(AVAILABLE)))
        available->set_text(std::to_string(json::whole(summary, "available")));
    return true;
}

} // namespace growth_points_panel
