#pragma once
// The emulated server's purchase functions, routed from `server_functions`:
//
// "verifyPurchase" {token} reads a store token for the signed-in account and answers {order_id, sku,
// consumed}. A token is `BODY.MAC`: BODY the Base64 of a JSON record {order_id, sku, account,
// purchased_at} (`account` the SHA-256 hex of the buyer's account id), MAC the HMAC-SHA-256 of BODY
// under the server's purchase key, as 64 lower-case hex digits. The key is a setting of the server
// process (`EmulatedServer::set_purchase_key`); without one nothing verifies. The first verify of an
// order records it for its account.
//
// "consumePurchase" {order_id} marks a verified order of the account consumed and answers {order_id,
// consumed: true}, also when it already was. The record under `purchases/<order_id>` is the
// authority on whether an order was delivered; no client reads or writes it.
//
// Refusals: "INVALID_ARGUMENT" (no token, a broken one, a bad order id), "PERMISSION_DENIED" (a
// token not made with the key, or bought by another account), "NOT_FOUND" (consuming an order this
// account never verified), "FAILED_PRECONDITION" (no purchase key), "INTERNAL" (the store failed;
// nothing changed). Each runs in one transaction.

#include "base/json.h"

#include <string>
#include <string_view>

class Mock;

namespace server_purchases {

inline constexpr std::string_view ORDERS = "purchases";

Dict verify_purchase(Mock &device, const Dict &data);
Dict consume_purchase(Mock &device, const Dict &data);

} // namespace server_purchases
