// The reward applier: the one routine that adds a reward row to the game, the names and pictures of
// every reward type, the immediate save the deliveries and claims share, and the questions about
// what the player has been delivered.

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/paperdoll_look.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shop/dungeon_keys.h"
#include "shop/offer_hooks.h"
#include "shop/offers.h"

#include <algorithm>

namespace offers {

namespace {

// The rows are walked in order and the first match wins. The returned view points into the table
// itself, so the table must outlive it. An unknown type gives an empty view, which callers test to
// choose a fallback.
template <size_t N>
std::string_view pay_table_text(const std::array<Named, N> &table, std::string_view type) {
    for (const Named &n : table)
        if (n.type == type)
            return n.text;
    return {};
}

// Adds to a wallet within the game's currency cap; answers what was added.
int64_t pay_credit(GameState &game, std::string_view wallet, int64_t amount) {
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    // A damaged balance is pulled into range first, so the room left below the cap cannot be
    // negative.
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, wallet, 0), 0, GameState::CURRENCY_CAP);
    // Comparing with the room left avoids a sum that could overflow: with 3 units of room, an
    // amount of 10 adds 3. The amount must not be negative, because a negative one would be
    // subtracted.
    const int64_t next = held + std::min(amount, GameState::CURRENCY_CAP - held);
    wallets[wallet] = next;
    return next - held;
}

// These type names double as wallet keys, so `pay` can credit them without translation.
bool pay_wallet_type(std::string_view type) {
    return type == "diamond" || type == "hollow_jade" || type == "skill_ticket" || type == "class_ticket" ||
           type == "grove_ticket" || type == "ember_key";
}

// The equipment types of a category in catalogue order.
std::vector<std::string> pay_types_of(const GameState &game, std::string_view category) {
    std::vector<std::string> ids;
    for (const Value &t : json::list(game.part<EquipmentCollection>().contract(), "types"))
        if (const Dict *row = t.if_object(); row && json::text(*row, "category") == category)
            ids.push_back(json::text(*row, "id"));
    return ids;
}

// The type an equipment row gives: its position, kept within the category; "" without types.
std::string pay_equipment_type(const GameState &game, std::string_view category, std::string_view item) {
    const std::vector<std::string> ids = pay_types_of(game, category);
    if (ids.empty())
        return "";
    // Positions count from 1: in a category of four types, position 0 gives the first and position
    // 9 the fourth.
    const int64_t n = std::clamp<int64_t>(item_position(item), 1, int64_t(ids.size()));
    return ids[size_t(n - 1)];
}

// While the event is visible the wax itself is added. Otherwise it melts into diamonds by whole
// groups and the remainder is dropped: 50 pieces at 20 per group and 30 diamonds each make 2
// groups, so 60 diamonds.
bool pay_moon_wax(GameState &game, int64_t amount) {
    const OfferHooks &hooks = shipped_offer_hooks();
    if (hooks.event_visible(game))
        return hooks.add_moon_wax(game.state().edit(), std::min(amount, MOON_WAX_CAP));
    int64_t per = 20;
    int64_t melt = 30;
    hooks.event_melt(game.data().get(), per, melt);
    // The division below needs a group of at least one piece.
    if (per < 1)
        per = 20;
    // The product can exceed 64 bits, so it is formed in 128 and cut to the currency cap before it
    // is narrowed.
    const __int128 diamonds = __int128(amount / per) * std::max<int64_t>(0, melt);
    pay_credit(game, "diamond", int64_t(std::min<__int128>(diamonds, GameState::CURRENCY_CAP)));
    return true;
}

// The first copy of an unowned skill sets rank 1, and each further copy turns into 10 skill
// tickets. Three copies give rank 1 and 20 tickets when the skill is new, or 30 tickets when it is
// owned.
bool pay_skill(GameState &game, std::string_view id, int64_t amount) {
    if (!game.data() || !game.data()->skills.contains(id))
        return false;
    int64_t k = amount;
    Dict &ranks = json::rec_mut(game.state(), "skill_ranks");
    if (!ranks.contains(id)) {
        ranks[id] = 1;
        --k;
    }
    // The test against a tenth of the cap comes before the multiplication, so `10 * k` cannot
    // overflow.
    if (k > 0)
        pay_credit(game, "skill_ticket", k > GameState::CURRENCY_CAP / 10 ? GameState::CURRENCY_CAP : 10 * k);
    return true;
}

bool pay_splinters(GameState &game, int64_t amount) {
    const EquipmentCollection &collection = game.part<EquipmentCollection>();
    // The collection record has to exist before its cube count is read and written.
    collection.ensure(game.state());
    Dict &record = json::rec_mut(game.state(), EquipmentCollection::KEY);
    const int64_t held = std::clamp<int64_t>(json::whole(record, "cubes", 0), 0, EquipmentCollection::LIMIT);
    record["cubes"] = held + std::min(amount, EquipmentCollection::LIMIT - held);
    // Previews that remember a collection revision rebuild once it changes.
    EquipmentCollection::raise_revision(game.state());
    return true;
}

bool pay_packaged(const GameState &game, const std::string &path) {
    FileSystem *pack = game.services().pack;
    return pack && pack->exists(path);
}

} // namespace

// Answers whether the row was handled, which is not the same as whether the balance moved: a
// wallet type at its cap still returns true. Zero or negative amounts and unknown types return
// false. This routine does not call `_save`; storing the result is left to its caller.
bool pay(GameState &game, const Dict &row) {
    const int64_t amount = std::min(json::whole(row, "amount", 0), GameState::CURRENCY_CAP);
    if (amount <= 0)
        return false;
    const std::string type = json::text(row, "type");
    const std::string item = json::text(row, "item");
    if (pay_wallet_type(type)) {
        // The report carries what was really added after the cap, not the amount the row asked
        // for.
        game.hold_earn(type, pay_credit(game, type, amount), "mail");
        return true;
    }
    if (type == "element_stones") {
        // Each stone receives the full amount; it is not shared out among them.
        for (std::string_view stone : STONES)
            pay_credit(game, stone, amount);
        return true;
    }
    if (type == "oath_sigil")
        return shipped_offer_hooks().add_oath_sigils(game.state().edit(), amount);
    if (type == "soul_splinter")
        return pay_splinters(game, amount);
    if (type == "morvane_quill")
        return dungeon_keys::add(game.state(), "glow", std::min(amount, CANDLE_CAP));
    if (type == "violet_quill")
        return dungeon_keys::add(game.state(), "violet", std::min(amount, CANDLE_CAP));
    if (type == "moon_wax")
        return pay_moon_wax(game, amount);
    if (type == "weapon" || type == "accessory")
        return shipped_offer_hooks().add_equipment(game, type, item, amount);
    if (type == "look")
        return paperdoll_look::grant(paperdoll_look::look(game.data().get()), game.state().edit(), item);
    if (type == "skill")
        return pay_skill(game, item, amount);
    if (type == "spirit")
        return _pay_spirit(game, item, std::clamp<int64_t>(json::whole(row, "grade", 5), 1, 5), amount);
    if (type == "mantle")
        return shipped_offer_hooks().add_mantles(game, item, amount);
    return false;
}

// Grade and amount are checked again here because this can be called without going through `pay`.
bool _pay_spirit(GameState &game, std::string_view id, int64_t grade, int64_t amount) {
    return amount > 0 &&
           shipped_offer_hooks().add_spirits(game, id, std::clamp<int64_t>(grade, 1, 5), amount);
}

std::string_view name_of(std::string_view type) {
    return pay_table_text(NAMES, type);
}

std::string_view icon_of(std::string_view type) {
    return pay_table_text(ICONS, type);
}

std::string reward_name(const Dict &row) {
    const std::string type = json::text(row, "type");
    const std::string_view name = name_of(type);
    return name.empty() ? type : std::string(name);
}

// The order of the tests decides the picture. Types with their own rule come first, then the icon
// table, then pictures chosen by item, and finally the diamond. `game` may be null, in which case
// the lookups that need it are skipped.
std::string reward_icon(const GameState *game, const Dict &row) {
    const std::string type = json::text(row, "type");
    const std::string item = json::text(row, "item");
    const OfferHooks &hooks = shipped_offer_hooks();
    if (type == "moon_wax") {
        const std::string icon = game ? hooks.event_currency_icon(game->data().get()) : "";
        return icon.empty() ? std::string(DIAMOND_ICON) : icon;
    }
    if (type == "violet_quill")
        return std::string(dungeon_keys::icon("violet"));
    if (type == "grove_ticket")
        return std::string(dungeon_keys::icon("verdigris"));
    if (type == "look")
        return item == "event_vigilmoon" ? "assets/presentation/paperdoll/swords/event_vigilmoon/icon.png"
                                         : "assets/presentation/icons/wardens_garb_pd/pale_moon_vigil.png";
    if (const std::string_view icon = icon_of(type); !icon.empty())
        return std::string(icon);
    if (type == "skill" && plain_id(item))
        return game ? catalogue_skill_runtime::icon_for(*game, item)
                    : fill("assets/presentation/icons/%s.png", {item});
    if (type == "spirit") {
        if (game && plain_id(item)) {
            // Grades 1 to 5 map to art numbers 0 to 4. Grade 5 tries the file ending in `_e4`,
            // then `_e0`, and a grade above 5 counts as 5.
            const int64_t k = std::max<int64_t>(0, std::min<int64_t>(json::whole(row, "grade", 5), 5) - 1);
            for (int64_t e : {k, int64_t(0)}) {
                const std::string art = fill("assets/presentation/spirits/pixellab_v1/%s_e%d.png", {item, e});
                if (pay_packaged(*game, art))
                    return art;
            }
        }
        return "assets/presentation/icons/vigil_font.png";
    }
    if (type == "mantle" && game) {
        const std::string portrait = plain_id(item) ? hooks.mantle_portrait(*game, item) : "";
        return portrait.empty() ? "assets/presentation/icons/errands/class_ticket.png" : portrait;
    }
    if ((type == "weapon" || type == "accessory") && game) {
        const std::string id = pay_equipment_type(*game, type, item);
        const std::string texture =
            id.empty() ? "" : json::text(game->part<EquipmentCollection>().definition(id), "texture");
        if (!texture.empty())
            return texture;
    }
    return std::string(DIAMOND_ICON);
}

// A packaged picture named after the offer wins; otherwise the first reward lends its icon. An
// empty reward list, or a first entry that is not a record, falls back to the diamond.
std::string topup_icon(const GameState *game, const Dict &offer) {
    const std::string id = json::text(offer, "id");
    if (game && plain_id(id)) {
        const std::string art = fill("assets/presentation/icons/topup/%s.png", {id});
        if (pay_packaged(*game, art))
            return art;
    }
    const List &rows = json::list(offer, "rewards");
    const Dict *first = rows.empty() ? nullptr : rows.front().if_object();
    return first ? reward_icon(game, *first) : std::string(DIAMOND_ICON);
}

// `previous` must be the snapshot taken before the rewards were applied, since a failed save puts
// it back. Held reports leave only after the save succeeded, so a delivery that was rolled back is
// not reported.
bool _save(GameState &game, Dict previous) {
    if (json::flag(game.save_game(true), "ok")) {
        game.send_held_reports();
        return true;
    }
    game._restore_path_snapshot(std::move(previous));
    game._discard_failed_save_temp();
    return false;
}

int64_t keys(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "ember_key", 0));
}

bool ad_free(const GameState &game) {
    const Dict &state = game.state();
    if (state.empty())
        return false;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        if (json::flag(o, "ad_free") && bought(state, json::text(o, "id")) > 0)
            return true;
    }
    return false;
}

// One purchase of `id` is discounted, so the question can be asked after that purchase was
// counted: a count of 1 for `id` is ignored, while 2 leaves one to judge.
bool _no_paid_purchase(const GameState &game, std::string_view id) {
    const Catalogue &c = catalogue(game);
    for (const auto &kv : json::rec(view(game.state()), "bought")) {
        const int64_t count = json::whole(kv.value(), 0) - (kv.key() == id ? 1 : 0);
        if (count <= 0)
            continue;
        // An offer that is no longer in the catalogue counts as paid.
        const Dict *o = c.find(kv.key());
        if (!o || !json::flag(*o, "free"))
            return false;
    }
    return true;
}

} // namespace offers
