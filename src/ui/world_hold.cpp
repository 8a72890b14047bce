/*
 * Stops a host's own processing while any live owner holds it and restarts it when a release finds
 * none left. Holds sit in the host's WorldHoldTable, keyed by owner id; hosts without that table
 * are ignored. Meanwhile a keeper child can maintain the overlay order.
 */
#include "ui/world_hold.h"

#include "engine/tree.h"

#include <memory>
#include <string>

namespace {

WorldHoldTable *table_of(Node *host) {
    return dynamic_cast<WorldHoldTable *>(host);
}

// Keeps the host's overlay order while the host's own loop is stopped, and goes once the world is
// no longer held.
class OverlayOrderKeeper : public Node {
public:
    explicit OverlayOrderKeeper(Node &host) : Node(world_hold::KEEPER), host_(&host) {
        set_process(true);
        // Lets the keeper run even when its surroundings are paused.
        set_process_mode(ProcessMode::Always);
    }

protected:
    void process(double /*dt*/) override {
        Node *host = host_.get();
        if (!host || !world_hold::held(host)) {
            queue_free();
            return;
        }
        if (WorldHoldTable *table = table_of(host))
            table->keep_overlay_order();
    }

private:
    NodeRef host_;
};

} // namespace

namespace world_hold {

bool alive(const NodeRef &holder) {
    return holder.alive() && holder.inside_tree() && !holder.queued_for_freeing();
}

// Drops dead holders from the table, then returns a copy, so later changes to the table don't
// affect the caller's map.
std::map<uint64_t, NodeRef> live(Node *host) {
    WorldHoldTable *table = table_of(host);
    if (!table)
        return {};
    std::erase_if(table->world_holds, [](const auto &entry) { return !alive(entry.second); });
    return table->world_holds;
}

bool held(const Node *host) {
    const auto *table = dynamic_cast<const WorldHoldTable *>(host);
    if (!table)
        return false;
    for (const auto &[id, holder] : table->world_holds)
        if (alive(holder))
            return true;
    return false;
}

void hold(Node *host, const Node *owner) {
    WorldHoldTable *table = table_of(host);
    if (!table || !owner)
        return;
    live(host);
    // Keyed by id, so an owner holding twice has one entry and one release ends it.
    table->world_holds[owner->id()] = NodeRef(owner);
    host->set_process(false);
    if (!table->offers_overlay_order())
        return;
    if (Tree *tree = host->tree()) {
        // The deferred call may run after the host is gone, hence a NodeRef.
        const NodeRef ref(host);
        tree->defer(host, [ref] {
            if (auto *t = table_of(ref.get()))
                t->keep_overlay_order();
        });
    }
    // A keeper about to go counts as gone, so a new hold period gets one of its own.
    Node *keeper = host->find_child(KEEPER);
    // Renaming frees the KEEPER name for the replacement.
    if (keeper && keeper->queued_for_freeing())
        keeper->set_name(std::string(KEEPER) + "Gone");
    if (!keeper || keeper->queued_for_freeing())
        host->add_child(std::make_unique<OverlayOrderKeeper>(*host));
}

void release(Node *host, const Node *owner) {
    WorldHoldTable *table = table_of(host);
    if (!table)
        return;
    // A null owner removes no entry but still prunes dead ones.
    if (owner)
        table->world_holds.erase(owner->id());
    if (live(host).empty())
        host->set_process(true);
}

} // namespace world_hold
