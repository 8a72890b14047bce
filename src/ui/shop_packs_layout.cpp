// The pack kit's amount texts for cards and tiles.

#include "base/big_number.h"
#include "base/format.h"
#include "base/json.h"
#include "ui/shop_packs.h"

#include <string>

namespace shop_packs {

std::string thousands(int64_t n) {
    return group_thousands(std::to_string(n < 0 ? 0 : n));
}

std::string card_amount(const Dict &reward, bool abbreviated) {
    const std::string type = json::text(reward, "type");
    if (type == "mantle" || type == "look")
        return amount_text(reward, abbreviated);
    // A reward without an amount counts as one.
    const int64_t amount = json::whole(reward, "amount", 1);
    if (hero_type(type))
        return fill("×%d", {amount});
    // 999999 is still written out in full; 1000000 is the first amount to be shortened. Negative
    // amounts also take this branch and show as 0.
    if (amount < 1'000'000)
        return thousands(amount);
    return BigNumber::short_text(double(amount), abbreviated);
}

std::string card_amount(const Dict &reward) {
    // Reads the shared setting at the time of the call, so texts made earlier keep their old form.
    return card_amount(reward, BigNumber::abbreviate);
}

} // namespace shop_packs
