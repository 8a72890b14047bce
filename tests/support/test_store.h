#pragma once
// A platform store played from a script, for the tests only: it sells the products it is given and,
// for every paid purchase, issues a token in the form the emulated server reads (see
// `server_purchases.h`), signed with a key it makes at its start and hands to that server alone. It
// keeps the purchases it was not told to forget, as a real store does. `install` puts its methods
// and signal on a scripted `MorvaneCloud`, next to whatever else that plugin answers.

#include "base/digest.h"
#include "base/json.h"
#include "cloud/plugin.h"
#include "cloud/server_emulation.h"
#include "cloud/store.h"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A token over `record` signed with `key`, as the server's verifier reads one.
inline std::string signed_token(std::string_view key, const Dict &record) {
    const std::string body = digest::base64_encode(json::print(Value(record)).text);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(body.data()), body.size());
    crypto_auth_hmacsha256_final(&state, mac);
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return body + "." + hex;
}

// A fresh random key.
inline std::string random_key() {
    if (sodium_init() < 0)
        return {};
    std::string key(32, '\0');
    randombytes_buf(key.data(), key.size());
    return key;
}

class TestStore {
public:
    using Products = std::map<std::string, std::string, std::less<>>;

    // Makes its key and gives it to `server`.
    TestStore(EmulatedServer &server, Products products) : state_(std::make_shared<State>()) {
        state_->key = random_key();
        state_->products = std::move(products);
        server.set_purchase_key(state_->key);
    }

    // Adds "storeProducts", "storePurchase", "storePending", "storeAck" and `store_purchase` to
    // `plugin`; the flow's end is the plugin's reply, a poll or more later.
    void install(ScriptedPlugin &plugin) const {
        std::shared_ptr<State> st = state_;
        ScriptedPlugin *p = &plugin;
        plugin.add_signal("store_purchase");
        plugin.add_method("storeProducts", [st](const List &) {
            Dict out;
            for (const auto &[sku, price] : st->products)
                out[sku] = price;
            return Value(json::print(Value(out)).text);
        });
        plugin.add_method("storePurchase", [st, p](const List &args) {
            const std::string sku =
                args.size() > 0 && args[0].is_string() ? std::string(args[0].get_string()) : "";
            const std::string account =
                args.size() > 1 && args[1].is_string() ? std::string(args[1].get_string()) : "";
            st->accounts.push_back(account);
            if (!st->products.contains(sku))
                return Value(R"({"ok":false,"error_code":"unknown_sku"})");
            if (!st->fail_next.empty()) {
                p->reply("store_purchase",
                         json::print(Value(Dict{{"ok", false}, {"sku", sku}, {"error_code", st->fail_next}}))
                             .text);
                st->fail_next.clear();
                return Value(R"({"ok":true})");
            }
            const std::string order = "order-" + std::to_string(++st->orders);
            const std::string token = signed_token(
                st->key,
                Dict{{"order_id", order}, {"sku", sku}, {"account", account}, {"purchased_at", st->orders}});
            st->pending.push_back(store::Purchase{sku, token});
            p->reply("store_purchase",
                     json::print(Value(Dict{{"ok", true}, {"sku", sku}, {"token", token}})).text);
            return Value(R"({"ok":true})");
        });
        plugin.add_method("storePending", [st](const List &) {
            List out;
            for (const store::Purchase &purchase : st->pending)
                out.push_back(Value(Dict{{"sku", purchase.sku}, {"token", purchase.token}}));
            return Value(json::print(Value(out)).text);
        });
        plugin.add_method("storeAck", [st](const List &args) {
            const std::string token =
                !args.empty() && args[0].is_string() ? std::string(args[0].get_string()) : "";
            const size_t before = st->pending.size();
            std::erase_if(st->pending,
                          [&](const store::Purchase &purchase) { return purchase.token == token; });
            if (st->pending.size() < before)
                st->acked_tokens.push_back(token);
            return Value(st->acked_before(token) ? R"({"ok":true})" : R"({"ok":false})");
        });
    }

    // The next purchase ends unpaid with this reason ("cancelled").
    void fail_next(std::string reason) { state_->fail_next = std::move(reason); }
    // Any record signed with the store's key.
    std::string sign(const Dict &record) const { return signed_token(state_->key, record); }
    // A paid purchase's token for `uid`, made outside the purchase flow.
    std::string token_for(std::string_view order_id, std::string_view sku, std::string_view uid) const {
        return signed_token(state_->key, Dict{{"order_id", order_id},
                                              {"sku", sku},
                                              {"account", digest::sha256_hex(uid)},
                                              {"purchased_at", 1}});
    }
    // The same record signed with another key: what a forger could make.
    std::string forged_for(std::string_view order_id, std::string_view sku, std::string_view uid) const {
        return signed_token(random_key(), Dict{{"order_id", order_id},
                                               {"sku", sku},
                                               {"account", digest::sha256_hex(uid)},
                                               {"purchased_at", 1}});
    }

    const std::vector<store::Purchase> &pending() const { return state_->pending; }
    // The account argument of every "storePurchase" call, in order.
    const std::vector<std::string> &accounts() const { return state_->accounts; }
    // The tokens acknowledged, in order.
    const std::vector<std::string> &acked() const { return state_->acked_tokens; }

private:
    struct State {
        std::string key;
        Products products;
        std::vector<store::Purchase> pending;
        std::vector<std::string> accounts;
        std::string fail_next;
        int orders = 0;
        std::vector<std::string> acked_tokens;
        bool acked_before(const std::string &token) const {
            return std::find(acked_tokens.begin(), acked_tokens.end(), token) != acked_tokens.end();
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace test_support
