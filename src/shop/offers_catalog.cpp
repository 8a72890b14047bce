// The offer catalogue: read once with the content database, each offer checked against the rules the
// offer state and `pay` rely on, and indexed by id.

#include "base/format.h"
#include "combat/paperdoll_look.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shop/offers.h"

#include <algorithm>
#include <set>

namespace offers {

namespace {

// 365 days of 24 hours. The same bound caps an offer's window and the catalogue's
// `free_mail_hours`.
constexpr int64_t CATALOG_WINDOW_HOURS = 8760;
constexpr int64_t CATALOG_COOLDOWN_DAYS = 3650;
// Bounds trigger values, `min_stage` and fund stages, and `order` on both sides of zero.
constexpr int64_t CATALOG_NUMBER_LIMIT = 1'000'000'000;
// Pass scores: diary points, or the Moon Wax earned in a monthly event (at most its wallet cap).
constexpr int64_t CATALOG_SCORE_LIMIT = 100'000'000;
// The highest `q` a quiz row may carry; numbering may start at 0.
constexpr int64_t CATALOG_QUESTION_LIMIT = 16;

// An exact, case-sensitive match. No table holds an empty name, so callers test for an empty text
// first, or a field left blank would also be reported as unknown.
template <size_t N> bool catalog_among(const std::array<std::string_view, N> &names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool catalog_timed_type(std::string_view type) {
    return catalog_among(TIMED_TYPES, type);
}

// The trigger types whose value is a text.
bool catalog_text_trigger(std::string_view type) {
    // These three carry a text in `value`. `always` and `event` need no value, and the remaining
    // types carry a whole number; `catalog_trigger` branches on this.
    return type == "gate" || type == "unlock_timed" || type == "diary";
}

// One reward row at `where` (an offer's "rewards[2]" and the like).
void catalog_row(const Value &value, const std::string &where, std::vector<std::string> &errors) {
    // A value that is no record ends the check of this row only. Errors are collected rather than
    // thrown, so one start lists the faults of the whole catalogue.
    const Dict *row = value.if_object();
    if (!row) {
        errors.push_back(content_error::line(PATH, where, "not a record"));
        return;
    }
    const content_error::Fields f{PATH, *row, where + ".", errors};
    std::string type;
    f.text("type", type, true, false);
    // `gold` and `xp` have names and icons but are not in `PAID_TYPES`, so a row of either is
    // refused here.
    if (!type.empty() && !catalog_among(PAID_TYPES, type))
        f.fail("type", fill("not a reward the game pays: %s", {type}));
    int64_t amount = 0;
    f.whole("amount", amount, 1, GameState::CURRENCY_CAP, true);
    std::string item;
    if (type == "weapon" || type == "accessory") {
        // Only the prefix is tested here, because the number of positions comes from the equipment
        // contract. For a weapon, "weapon_13" passes and "accessory_13" fails; "weapon_" also
        // passes here, but `resolve` refuses it as position 0.
        f.text("item", item, true, false);
        if (!item.empty() && !item.starts_with(type + "_"))
            f.fail("item", fill("must be %s_ and a position", {type}));
    } else if (type == "skill" || type == "spirit" || type == "mantle" || type == "look") {
        // The id may later become part of an icon path, so its characters are tested here. Whether
        // it names anything is asked later: skills and looks in `resolve`, spirits and mantles
        // through `check_reward_items`.
        f.text("item", item, true, false);
        if (!item.empty() && !plain_id(item))
            f.fail("item", "not a plain id");
    }
    // Read for its range alone. The catalogue keeps the raw record, so this 5 is not written into
    // a row that has no grade.
    int64_t grade = 5;
    f.whole("grade", grade, 1, 5);
}

void catalog_rows(const Dict &offer, std::string_view key, const std::string &where,
                  std::vector<std::string> &errors) {
    // A missing list is allowed; one that is present must be an array, and each of its rows is
    // checked on its own.
    const Value *v = offer.if_contains(key);
    if (!v)
        return;
    const std::string at = where + std::string(key);
    if (!v->is_array()) {
        errors.push_back(content_error::line(PATH, at, "not a list"));
        return;
    }
    const List &rows = v->get_array();
    for (size_t i = 0; i < rows.size(); ++i)
        catalog_row(rows[i], fill("%s[%d]", {at, int64_t(i)}), errors);
}

// A list of records at `key`; null (reported) when present and not one.
const List *catalog_records(const Dict &offer, std::string_view key, const std::string &where,
                            std::vector<std::string> &errors) {
    const Value *v = offer.if_contains(key);
    if (!v)
        return nullptr;
    if (!v->is_array()) {
        errors.push_back(content_error::line(PATH, where + std::string(key), "not a list"));
        return nullptr;
    }
    // Every entry is tested before the list is handed back, so callers may use `get_object()` on
    // each without asking again. The first entry that is no record refuses the whole list, and its
    // rows are then not checked further.
    for (size_t i = 0; i < v->get_array().size(); ++i)
        if (!v->get_array()[i].is_object()) {
            errors.push_back(
                content_error::line(PATH, fill("%s%s[%d]", {where, key, int64_t(i)}), "not a record"));
            return nullptr;
        }
    return &v->get_array();
}

// The trigger is the one nested record an offer must have. Its type decides what `value` has to
// be, so an empty or unknown type ends the check before `value` is read.
void catalog_trigger(const Dict &offer, const std::string &where, std::vector<std::string> &errors) {
    const Value *v = offer.if_contains("trigger");
    if (!v || !v->is_object()) {
        errors.push_back(content_error::line(PATH, where + "trigger", v ? "not a record" : "missing"));
        return;
    }
    const content_error::Fields f{PATH, v->get_object(), where + "trigger.", errors};
    std::string type;
    f.text("type", type, true, false);
    if (type.empty())
        return;
    if (!catalog_among(PLAIN_TYPES, type) && !catalog_timed_type(type)) {
        f.fail("type", fill("unknown trigger type: %s", {type}));
        return;
    }
    if (catalog_text_trigger(type)) {
        std::string value;
        f.text("value", value, true, false);
        // Of the text triggers, only `diary` has its value compared with a fixed list here; `gate`
        // and `unlock_timed` values need only be text.
        if (type == "diary" && !value.empty() && !catalog_among(DIARY_TIERS, value))
            f.fail("value", "not a diary tier");
    } else if (type != "always" && type != "event") {
        int64_t value = 0;
        f.whole("value", value, 0, CATALOG_NUMBER_LIMIT, true);
    }
}

// Checks one offer without changing or storing it. `n`, `text` and `flag` are scratch variables,
// reused from field to field. `kind`, `cooldown`, `removes_ads`, `steps` and `quiz` are kept
// because the ownership rule at the end combines them.
void catalog_offer(const Dict &offer, const std::string &where, std::vector<std::string> &errors) {
    const content_error::Fields f{PATH, offer, where, errors};
    std::string text;
    f.text("name", text, true, false);
    std::string kind;
    f.text("kind", kind, true, false);
    if (!kind.empty() && !catalog_among(KINDS, kind))
        f.fail("kind", fill("unknown kind: %s", {kind}));
    catalog_trigger(offer, where, errors);
    int64_t n = 0;
    f.whole("window_hours", n, 0, CATALOG_WINDOW_HOURS);
    int64_t cooldown = 0;
    f.whole("cooldown_days", cooldown, 0, CATALOG_COOLDOWN_DAYS);
    // Starts as a member of `PERIODS`, so an offer that names no period passes the test below.
    std::string period = "none";
    f.text("period", period);
    if (!catalog_among(PERIODS, period))
        f.fail("period", fill("unknown period: %s", {period}));
    f.whole("max_buy", n, 0, BOUGHT_LIMIT);
    f.whole("order", n, -CATALOG_NUMBER_LIMIT, CATALOG_NUMBER_LIMIT);
    bool flag = false;
    f.flag("popup", flag);
    f.flag("free", flag);
    bool removes_ads = false;
    f.flag("ad_free", removes_ads);
    f.text("sku", text);
    f.text("requires", text);
    f.text("need", text);
    if (const Value *cost = f.present("cost")) {
        if (!cost->is_object())
            f.fail("cost", "not a record");
        else
            content_error::Fields{PATH, cost->get_object(), where + "cost.", errors}.whole(
                "amount", n, 1, GameState::CURRENCY_CAP, true);
    }
    for (std::string_view key : {"rewards", "daily_rewards", "first_purchase_extra"})
        catalog_rows(offer, key, where, errors);
    f.whole("daily_days", n, 1, DAYS_LIMIT);
    f.whole("mileage", n, 0, GameState::CURRENCY_CAP);
    f.whole("min_stage", n, 0, CATALOG_NUMBER_LIMIT);
    double price = 0.0;
    f.real("base_price_usd", price, 0.0, 1e6);

    const List *steps = catalog_records(offer, "stage_rewards", where, errors);
    // The last accepted stage. Equal stages may follow each other: 10, 20, 20 passes, while 10,
    // 20, 15 fails at the third step. A step whose stage is refused leaves this value alone, so
    // the next is compared with the one before it.
    int64_t last = 0;
    for (size_t i = 0; steps && i < steps->size(); ++i) {
        const std::string at = fill("%sstage_rewards[%d]", {where, int64_t(i)});
        const Dict &step = (*steps)[i].get_object();
        int64_t stage = 0;
        const content_error::Fields s{PATH, step, at + ".", errors};
        if (s.whole("stage", stage, 1, CATALOG_NUMBER_LIMIT, true)) {
            if (stage < last)
                s.fail("stage", "steps must come in ascending stage order");
            last = stage;
        }
        catalog_rows(step, "rewards", at + ".", errors);
    }
    const List *quiz = catalog_records(offer, "quiz", where, errors);
    for (size_t i = 0; quiz && i < quiz->size(); ++i) {
        const std::string at = fill("%squiz[%d]", {where, int64_t(i)});
        const Dict &row = (*quiz)[i].get_object();
        // `free` and `paid` are single rows, not lists, and either may be absent.
        content_error::Fields{PATH, row, at + ".", errors}.whole("q", n, 0, CATALOG_QUESTION_LIMIT, true);
        for (std::string_view key : {"free", "paid"})
            if (const Value *reward = row.if_contains(key))
                catalog_row(*reward, at + "." + std::string(key), errors);
    }
    const List *track = catalog_records(offer, "pass_track", where, errors);
    for (size_t i = 0; track && i < track->size(); ++i) {
        const std::string at = fill("%spass_track[%d]", {where, int64_t(i)});
        const Dict &row = (*track)[i].get_object();
        // Unlike a quiz row, each step of the track must have its reward.
        content_error::Fields{PATH, row, at + ".", errors}.whole("score", n, 0, CATALOG_SCORE_LIMIT, true);
        if (const Value *reward = row.if_contains("reward"))
            catalog_row(*reward, at + ".reward", errors);
        else
            errors.push_back(content_error::line(PATH, at + ".reward", "missing"));
    }
    // Owning these is for good: a cooldown would clear the count that says they are owned.
    const bool ownership = removes_ads || (steps && !steps->empty()) || (quiz && !quiz->empty()) ||
                           kind == "diary_pass" || kind == "event_pass" || kind == "promotion_pass";
    // A fund with a cooldown of 30 days is refused; leaving the field out counts as 0 and passes.
    // An empty `stage_rewards` or `quiz` list does not make an offer owned.
    if (ownership && cooldown != 0)
        f.fail("cooldown_days", "must be 0 for an offer the player owns for good");
}

// Every reward row of an offer, with where it stands.
template <class Visit> void catalog_each_row(const Dict &offer, const std::string &where, Visit &&visit) {
    // Visits the same places `catalog_offer` checks. A new field that holds rewards must be added
    // to both, or its items would never reach `resolve` and `check_reward_items`. The path given
    // to the visitor reads like "offers[4].stage_rewards[1].rewards[0]".
    auto rows = [&](const Dict &d, std::string_view key, const std::string &at) {
        const List &list = json::list(d, key);
        for (size_t i = 0; i < list.size(); ++i)
            if (const Dict *row = list[i].if_object())
                visit(*row, fill("%s%s[%d]", {at, key, int64_t(i)}));
    };
    for (std::string_view key : {"rewards", "daily_rewards", "first_purchase_extra"})
        rows(offer, key, where);
    const List &steps = json::list(offer, "stage_rewards");
    for (size_t i = 0; i < steps.size(); ++i)
        if (const Dict *step = steps[i].if_object())
            rows(*step, "rewards", fill("%sstage_rewards[%d].", {where, int64_t(i)}));
    // An empty `free` or `paid` record counts as no reward and is not visited.
    const List &quiz = json::list(offer, "quiz");
    for (size_t i = 0; i < quiz.size(); ++i)
        if (const Dict *row = quiz[i].if_object())
            for (std::string_view key : {"free", "paid"})
                if (!json::rec(*row, key).empty())
                    visit(json::rec(*row, key), fill("%squiz[%d].%s", {where, int64_t(i), key}));
    const List &track = json::list(offer, "pass_track");
    for (size_t i = 0; i < track.size(); ++i)
        if (const Dict *row = track[i].if_object(); row && !json::rec(*row, "reward").empty())
            visit(json::rec(*row, "reward"), fill("%spass_track[%d].reward", {where, int64_t(i)}));
}

} // namespace

// The index holds positions, not pointers, because `load` fills it before the offers reach their
// final list. The answer points into `offers` and is valid only while the catalogue lives
// unchanged.
const Dict *Catalogue::find(std::string_view id) const {
    const auto it = index.find(std::string(id));
    return it == index.end() ? nullptr : &offers[it->second].get_object();
}

// Always answers a catalogue, never null; on failure it is one with `loaded` false and no offers.
// A first pass checks each offer and fills the index, a second checks references between offers,
// and the data is moved in only when both found nothing.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Catalogue>();
    content_cache::Document read = content_error::required(files, PATH, errors);
    if (!read.ok())
        return made;
    // Errors already in the list do not count against this document, so the count is compared
    // instead of asking whether the list is empty.
    const size_t before = errors.size();
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.whole("free_mail_hours", made->free_mail_hours, 0, CATALOG_WINDOW_HOURS);
    std::set<std::string> skus;
    const List *rows = top.each_record("offers", true, [&](size_t i, const content_error::Fields &f) {
        std::string id;
        f.text("id", id, true, false);
        if (!id.empty() && !plain_id(id))
            f.fail("id", "not a plain id");
        else if (!id.empty() && !made->index.emplace(id, i).second)
            f.fail("id", fill("%s is listed twice", {id}));
        catalog_offer(f.row, f.where, errors);
        // An offer may go without a `sku`, so only the texts that are not empty have to differ.
        const std::string sku = json::text(f.row, "sku");
        if (!sku.empty() && !skus.insert(sku).second)
            f.fail("sku", fill("%s is sold twice", {sku}));
    });
    if (!rows)
        return made;
    // A separate pass, since `requires` may name an offer further down the file and the index is
    // complete only now.
    for (size_t i = 0; i < rows->size(); ++i) {
        const Dict *offer = (*rows)[i].if_object();
        const std::string needs = offer ? json::text(*offer, "requires") : "";
        if (!needs.empty() && !made->index.count(needs))
            errors.push_back(content_error::line(PATH, fill("offers[%d].requires", {int64_t(i)}),
                                                 fill("names no offer: %s", {needs})));
    }
    // One error refuses the whole catalogue. The index must be cleared with it: `offers` is still
    // empty, and `find` would otherwise use a position beyond its end.
    if (errors.size() != before) {
        made->index.clear();
        return made;
    }
    // `rows` points into `read.doc`, so it must not be used after this move. `offers` is then
    // filled from the document in its new place, in the same order, which keeps the indexed
    // positions right.
    made->document = std::move(read.doc);
    made->offers = made->document.at("offers").get_array();
    made->loaded = true;
    return made;
}

// Runs once the content is at hand, for the tests `load` could not make from the file alone. A
// catalogue that failed to load is skipped, as its errors are already reported.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Catalogue &c = content_document::of<Catalogue>(loaded);
    if (!c.loaded)
        return;
    const EquipmentCollection equipment(&db);
    const paperdoll_look::Look &looks = paperdoll_look::look(&db);
    auto types_of = [&](std::string_view category) {
        int64_t n = 0;
        for (const Value &t : json::list(equipment.contract(), "types"))
            if (const Dict *row = t.if_object(); row && json::text(*row, "category") == category)
                ++n;
        return n;
    };
    for (size_t i = 0; i < c.offers.size(); ++i) {
        const std::string where = fill("offers[%d].", {int64_t(i)});
        catalog_each_row(c.offers[i].get_object(), where, [&](const Dict &row, const std::string &at) {
            const std::string type = json::text(row, "type");
            const std::string item = json::text(row, "item");
            const auto fail = [&](std::string_view what) {
                errors.push_back(content_error::line(PATH, at + ".item", what));
            };
            if (type == "skill" && !db.skills.contains(item))
                fail(fill("names no skill: %s", {item}));
            else if (type == "look" && !paperdoll_look::grantable(looks, item))
                fail(fill("names no look the game can grant: %s", {item}));
            else if (type == "weapon" || type == "accessory") {
                // Positions count from 1. With 13 weapon types, "weapon_13" passes, while
                // "weapon_14", "weapon_0" and "weapon_x" fail, the last because `item_position`
                // answers 0 for it.
                const int64_t count = types_of(type);
                const int64_t position = item_position(item);
                if (position < 1 || position > count)
                    fail(fill("names no %s position of the collection's %d", {type, count}));
            }
        });
    }
}

void check_reward_items(const ContentDB &db, std::string_view type,
                        const std::function<bool(std::string_view item)> &defined,
                        std::vector<std::string> &errors) {
    // Takes the catalogue out of `db`, so it must be loaded there before a feature's check calls
    // this. A refused catalogue has no offers and adds no errors.
    const Catalogue &c = catalogue(&db);
    for (size_t i = 0; i < c.offers.size(); ++i)
        catalog_each_row(c.offers[i].get_object(), fill("offers[%d].", {int64_t(i)}),
                         [&](const Dict &row, const std::string &at) {
                             const std::string item = json::text(row, "item");
                             if (json::text(row, "type") == type && !defined(item))
                                 errors.push_back(content_error::line(PATH, at + ".item",
                                                                      fill("names no %s: %s", {type, item})));
                         });
}

const Dict &doc(const GameState &game) {
    return catalogue(game).document;
}

const List &all(const GameState &game) {
    return catalogue(game).offers;
}

const Dict &offer(const GameState &game, std::string_view id) {
    // One shared empty record, so the returned reference stays valid for an unknown id too.
    // Callers recognise that case by `empty()`.
    static const Dict none;
    const Dict *found = catalogue(game).find(id);
    return found ? *found : none;
}

// The whole rest after the first underscore must be digits: "weapon_07" gives 7, "weapon_1_2"
// gives 0. Callers can treat 0 as no position, since positions start at 1.
int64_t item_position(std::string_view item) {
    const size_t cut = item.find('_');
    if (cut == std::string_view::npos || cut + 1 >= item.size())
        return 0;
    int64_t n = 0;
    for (char c : item.substr(cut + 1)) {
        if (c < '0' || c > '9')
            return 0;
        // Capped at each digit, so a long run of digits cannot overflow: the largest value before
        // the cap is 10,000,000,009, which fits in 64 bits.
        n = std::min<int64_t>(n * 10 + (c - '0'), 1'000'000'000);
    }
    return n;
}

// Dots, slashes and capitals are refused, so an id that passes cannot name another folder or add a
// file extension when it is put into a path.
bool plain_id(std::string_view id) {
    if (id.empty() || id.size() > 64)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

} // namespace offers
