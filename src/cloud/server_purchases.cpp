/*
 * Checks signed store tokens and keeps one record per order in the server's store, tying the order
 * to the account that first verified it. verify_purchase unpacks the token with spur_read,
 * compares the account, then reads or creates the record; consume_purchase takes only an order id
 * and depends on the record made by that earlier call. Both do their store work in a transaction
 * and pass its result, with a verdict set inside it, to spur_outcome, which builds the answer.
 */
#include "cloud/server_purchases.h"

#include "base/digest.h"
#include "base/log.h"
#include "cloud/server_documents.h"
#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"
#include "cloud/store.h"

#include <sodium.h>

#include <array>
#include <optional>

namespace server_purchases {

namespace {

using server_functions::answered;
using server_functions::refused;

// Two hex digits for each byte: 32 bytes give 64 digits.
constexpr size_t SPUR_MAC_HEX = crypto_auth_hmacsha256_BYTES * 2;

std::string spur_path(std::string_view order_id) {
    return std::string(ORDERS) + "/" + std::string(order_id);
}

// The exact length is checked first, which keeps the indexes below in range. Upper-case digits are
// refused, so a MAC has just one accepted spelling.
std::optional<std::array<unsigned char, crypto_auth_hmacsha256_BYTES>> spur_unhex(std::string_view hex) {
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> out{};
    if (hex.size() != SPUR_MAC_HEX)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = nibble(hex[2 * i]);
        const int lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For the pair "a3" this is 10 * 16 + 3 = 163.
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return out;
}

// Whether `mac` is the key's MAC of `body`, compared in constant time.
bool spur_signed(std::string_view key, std::string_view body,
                 const std::array<unsigned char, crypto_auth_hmacsha256_BYTES> &mac) {
    crypto_auth_hmacsha256_state state;
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> own{};
    // The multi-part form is used because it accepts a key of any length.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(body.data()), body.size());
    crypto_auth_hmacsha256_final(&state, own.data());
    // The state is derived from the key, so it is wiped once the MAC is made.
    sodium_memzero(&state, sizeof state);
    return sodium_memcmp(own.data(), mac.data(), own.size()) == 0;
}

struct SpurToken {
    std::string order_id;
    std::string sku;
    std::string account;
};

// The token's record once its MAC holds; the status to refuse with otherwise.
std::optional<SpurToken> spur_read(std::string_view key, std::string_view token, std::string &why) {
    // Set up front so that each early return means a malformed token; only a MAC that does not
    // match changes it. The value matters only when nothing is returned.
    why = "INVALID_ARGUMENT";
    if (token.empty() || token.size() > store::TOKEN_MAX)
        return std::nullopt;
    // Splits at the last dot. A dot at position 0 would leave an empty body.
    const size_t dot = token.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    const std::string_view body = token.substr(0, dot);
    const auto mac = spur_unhex(token.substr(dot + 1));
    if (!mac)
        return std::nullopt;
    // The MAC covers the Base64 text as received, so it is checked before anything is decoded or
    // parsed.
    if (!spur_signed(key, body, *mac)) {
        why = "PERMISSION_DENIED";
        return std::nullopt;
    }
    const std::optional<std::string> text = digest::base64_decode(body);
    if (!text)
        return std::nullopt;
    const json::Parsed parsed = json::parse_object(*text);
    if (!parsed.ok())
        return std::nullopt;
    const Dict &record = parsed.value.get_object();
    SpurToken out{json::text(record, "order_id"), json::text(record, "sku"), json::text(record, "account")};
    // The order id becomes part of a store path, so it must pass the document id check even in a
    // signed token.
    if (!server_documents::id_ok(out.order_id) || !store::sku_ok(out.sku) || out.account.empty())
        return std::nullopt;
    return out;
}

Dict spur_outcome(Mock &m, std::string_view function, bool committed, const std::string &verdict, Dict data) {
    // The verdict comes first, because a refusal also ends the transaction with false. No verdict
    // and no commit means that the store itself failed.
    if (!verdict.empty())
        return refused(verdict);
    if (!committed) {
        log_line::warn("MORVANE_SERVER", std::string(function) + " not answered: " + m.store().last_error());
        return refused("INTERNAL");
    }
    return answered(std::move(data));
}

} // namespace

Dict verify_purchase(Mock &m, const Dict &data) {
    const std::string &key = m.server().purchase_key();
    if (key.empty()) {
        log_line::warn("MORVANE_SERVER", "verifyPurchase: this server has no purchase key");
        return refused("FAILED_PRECONDITION");
    }
    const Value *given = data.if_contains("token");
    if (!given || !given->is_string())
        return refused("INVALID_ARGUMENT");
    std::string why;
    const std::optional<SpurToken> token = spur_read(key, given->get_string(), why);
    if (!token)
        return refused(why);
    // The token carries a hash of the buyer's account id, so the caller's id is hashed for the
    // comparison.
    if (token->account != digest::sha256_hex(m.uid))
        return refused("PERMISSION_DENIED");

    ServerStore &s = m.store();
    const double t = m.now();
    const std::string path = spur_path(token->order_id);
    bool consumed = false;
    std::string verdict;
    const bool stored = s.transaction([&] {
        // The transaction may run this function several times, so results of an earlier attempt
        // are cleared.
        verdict.clear();
        consumed = false;
        const std::optional<Dict> order = s.get(path);
        // An empty result can mean no such order or a failed read. Without this check a failed
        // read would go on to the put below and could reset a consumed order to unconsumed.
        if (!s.last_error().empty())
            return false;
        if (order) {
            if (json::text(*order, "uid") != m.uid || json::text(*order, "sku") != token->sku) {
                verdict = "PERMISSION_DENIED";
                return false;
            }
            // Verifying again writes nothing and reports the stored flag, which tells the caller
            // whether the order was already used up.
            consumed = json::flag(*order, "consumed");
            return true;
        }
        return s.put(path,
                     Dict{{"uid", m.uid}, {"sku", token->sku}, {"consumed", false}, {"verified_at", t}});
    });
    return spur_outcome(m, "verifyPurchase", stored, verdict,
                        Dict{{"order_id", token->order_id}, {"sku", token->sku}, {"consumed", consumed}});
}

Dict consume_purchase(Mock &m, const Dict &data) {
    const std::string order_id = json::text(data, "order_id");
    const Value *given = data.if_contains("order_id");
    if (!given || !given->is_string() || !server_documents::id_ok(order_id))
        return refused("INVALID_ARGUMENT");
    ServerStore &s = m.store();
    const double t = m.now();
    const std::string path = spur_path(order_id);
    std::string verdict;
    const bool stored = s.transaction([&] {
        verdict.clear();
        std::optional<Dict> order = s.get(path);
        if (!s.last_error().empty())
            return false;
        // Another account's order is answered as none at all.
        if (!order || json::text(*order, "uid") != m.uid) {
            verdict = "NOT_FOUND";
            return false;
        }
        // A repeated call succeeds without a write, so consumed_at keeps the time of the first
        // one.
        if (json::flag(*order, "consumed"))
            return true;
        (*order)["consumed"] = true;
        (*order)["consumed_at"] = t;
        return s.put(path, *order);
    });
    return spur_outcome(m, "consumePurchase", stored, verdict,
                        Dict{{"order_id", order_id}, {"consumed", true}});
}

} // namespace server_purchases
