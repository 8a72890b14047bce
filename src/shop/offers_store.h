#pragma once
// Money packs through the platform's store. A purchase is delivered only on the server's word: the
// store's token goes to the server, which answers the order it names and whether that order was
// consumed; an order not yet consumed is delivered by `offers::grant` under the id "iap:" and the
// order, then consumed on the server, and only then acknowledged to the store. A purchase whose
// delivery could not be saved stays unconsumed and unacknowledged, so the walk of the store's pending
// purchases at the next start delivers it. The grant's delivery ids guard the gap between a save
// and the server's consume.
//
// One `Purchases` per running game, made by the main screen once the save is loaded, over the app's
// store plugin and the game's transport; without either, money packs are not ready and `buy` refuses.
// Main thread only.

#include "base/json.h"
#include "base/signal.h"
#include "cloud/store.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

class CloudPlugin;
class GameState;
namespace cloud_backend {
class Backend;
}

namespace offers_store {

// The delivery id of a store order.
std::string delivery_id(std::string_view order_id);
// The money pack sold under `sku`, or null.
const Dict *offer_of_sku(const GameState &game, std::string_view sku);

class Purchases {
public:
    // `plugin` or `backend` null: no store, nothing is ever delivered.
    Purchases(GameState &game, CloudPlugin *plugin, cloud_backend::Backend *backend);
    ~Purchases();
    Purchases(const Purchases &) = delete;
    Purchases &operator=(const Purchases &) = delete;

    // A store to buy from and a server to verify with.
    bool ready() const;
    // Starts the store's purchase of a money pack that `can_buy` passed; delivers nothing. The
    // answer {ok, message, id, pending} of a started purchase announces nothing.
    Dict start(const Dict &offer);
    // Delivers what the store holds paid and not acknowledged: at every start, after the load.
    void deliver_pending();
    // Verifies one paid purchase and, when the server has not consumed its order, delivers it.
    void deliver(const store::Purchase &purchase);

private:
    void on_verified(const store::Purchase &purchase, const store::Verified &verified);

    GameState &game_;
    CloudPlugin *plugin_;
    cloud_backend::Backend *backend_;
    ScopedConnection outcome_link_;
    // Tokens on their way through the server, so a start-up walk and a flow's end never meet twice.
    std::set<std::string> in_flight_;
    // The server's answers may come after this object went.
    std::shared_ptr<Purchases *> alive_;
};

} // namespace offers_store
