/*
 * Turns two content documents and one saved record into Mastery: element pages that awaken damage
 * skills step by step, and a graded tree of nodes bought with the same points. The save keeps
 * steps, node levels and a revision but no balance: points earned are worked out from collections,
 * and points spent from those steps and levels. Loaded trees pass through resolve_tree, which
 * checks skill ids against the catalogue. Purchases go through awaken or buy_node, which check,
 * snapshot, write, recalculate and commit in that order. Casts read the outcome through tuned_hits
 * and tuned_damage, hero stats through apply_to_hero.
 */
#include "skills/skill_mastery.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/companions_v2.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace skill_mastery {

namespace {

namespace cat = catalogue_skill_runtime;

// Highest cost content may give an awakening or a node, and the highest revision valid() accepts.
// Sums and products saturate at a thousand times this, 1e15, which fits an int64_t and is still
// exact as a double.
constexpr int64_t MASTERY_POINT_LIMIT = 1'000'000'000'000;
// Ceiling for attack and health after the tree's percentages: a product that overflows to infinity
// is brought back to a finite number.
constexpr double MASTERY_STAT_MAX = 1e300;

// Adds in 128 bits and stops at 1e15, so a long run of large costs saturates instead of wrapping
// round to a negative total. Only the upper end is bounded; the point totals pass in nothing
// negative.
int64_t mastery_add(int64_t a, int64_t b) {
    const __int128 sum = __int128(a) + __int128(b);
    return sum > MASTERY_POINT_LIMIT * 1000 ? MASTERY_POINT_LIMIT * 1000 : int64_t(sum);
}

// The same ceiling for products. A node costing 1e12 at level 2,000 would give 2e15 and is held at
// 1e15.
int64_t mastery_times(int64_t a, int64_t b) {
    const __int128 product = __int128(a) * __int128(b);
    return product > MASTERY_POINT_LIMIT * 1000 ? MASTERY_POINT_LIMIT * 1000 : int64_t(product);
}

// A saved count: whole, within its bounds.
int64_t mastery_whole(const Value &v, int64_t hi) {
    // Clamping on read means a stored count outside the current content still gives a usable
    // number: with a bound of 5, a saved 7 reads as 5 and a saved -2 as 0.
    return std::clamp<int64_t>(json::whole(v), 0, hi);
}

// Read-only access to the saved record. Code that changes it starts from the copy view() returns,
// which also supplies the required fields when nothing is saved yet.
const Dict &mastery_record(const Dict &state) {
    return json::rec(state, KEY);
}

// A whole number written as text ("12"), or none.
std::optional<int64_t> mastery_key_number(std::string_view key) {
    // Twelve digits reach at most 999,999,999,999, so the loop below cannot overflow and needs no
    // check of its own.
    if (key.empty() || key.size() > 12)
        return std::nullopt;
    int64_t n = 0;
    for (char c : key) {
        // Signs, spaces and decimal points all end here, so a result is never negative. Leading
        // zeros are accepted: "07" gives 7.
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Raises only a leading ASCII letter from a to z, without consulting the locale; any other first
// character is left as it is. Used for player messages, not for lookups, which need the element as
// written.
std::string capitalised(std::string_view element) {
    std::string out(element);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// The one place that copes with a null database or an absent catalogue. Both look like an unknown
// id to the callers, which then fall back to neutral values.
const cat::Row *catalogue_row(const ContentDB *db, std::string_view id) {
    return db && db->catalogue_skills ? db->catalogue_skills->find(id) : nullptr;
}

// Asks for the parsed effect and also for an "effect" field in the raw row, so a row that holds
// the Damage value without stating it is left out. Pages, families and cast multipliers all share
// this test.
bool damage_row(const cat::Row &row) {
    return row.effect == cat::Effect::Damage && row.raw.contains("effect");
}

// A catalogue row's family as text: a text as written, a whole number in digits.
std::string row_family(const cat::Row &row) {
    const Value *f = row.raw.if_contains("family");
    if (!f)
        return "";
    if (f->is_string())
        return std::string(f->get_string());
    // Numbers and texts end in one form, so a family written as 3 in one row and "3" in another is
    // grouped together. Fractions, negatives and other kinds of value give an empty text, which
    // page_families skips.
    if (validator_kit::whole_in(f, 0, 1e9))
        return std::to_string(json::whole(*f));
    return "";
}

// Lower-case letters, digits and underscores, up to 40 characters. An empty id passes as well, and
// buy_node pays nothing for one.
bool wallet_id_ok(std::string_view id) {
    if (id.size() > 40)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Collects every problem into errors and goes on reading, so one pass reports them all. A page
// with a bad name or a repeated one is left out of the result.
Pages read_pages(const Dict &d, std::vector<std::string> &errors) {
    Pages made;
    made.loaded = true;
    const content_error::Fields top{PATH, d, "", errors};
    top.whole("unlock_rank", made.unlock_rank, 0, 1000);
    if (const List *pages = top.list("pages", true))
        for (size_t i = 0; i < pages->size(); ++i) {
            const Value &p = (*pages)[i];
            const std::string where = fill("pages[%d]", {int64_t(i)});
            if (!p.is_string() || p.get_string().empty())
                errors.push_back(content_error::line(PATH, where, "not a non-empty text"));
            else if (made.has_page(p.get_string()))
                errors.push_back(content_error::line(PATH, where, "a page listed twice"));
            else
                made.pages.emplace_back(p.get_string());
        }
    // Order matters here: the first record is step 1, the second step 2, and so on. Saves store
    // only the step number, so reordering the list changes what players have already bought.
    top.each_record("awakenings", true, [&](size_t, const content_error::Fields &f) {
        Awakening a;
        f.whole("cost", a.cost, 0, MASTERY_POINT_LIMIT, true);
        // A factor below 1 would weaken a skill the player paid to strengthen.
        f.real("damage", a.damage, 1.0, 1e6, true);
        f.whole("hits", a.hits, 1, 100);
        f.text("label", a.label, true);
        f.flag("requires_family_equipped", a.requires_family_equipped);
        made.awakenings.push_back(std::move(a));
    });
    return made;
}

void read_collections(const content_error::Fields &top, Tree &made) {
    top.each_record("collections", false, [&](size_t, const content_error::Fields &f) {
        Collection c;
        f.whole("point", c.point, -LEVEL_LIMIT, LEVEL_LIMIT, true);
        f.whole("max", c.max, 0, LEVEL_LIMIT, true);
        // A faulty member is reported and dropped while its collection is still kept.
        if (const List *members = f.list("members", true))
            for (size_t m = 0; m < members->size(); ++m) {
                const List *ref = (*members)[m].if_array();
                // Gives an empty text for a part that is absent or not a text, and for an entry
                // that is no array at all, so the test below has one kind of failure to look for.
                const auto part = [&](size_t k) {
                    return ref && k < ref->size() && (*ref)[k].is_string()
                               ? std::string((*ref)[k].get_string())
                               : std::string();
                };
                Member member{part(0), part(1), part(2)};
                const bool passive = member.kind == "companion_passive";
                // The order of these tests matters. When the entry is no array, ref is null and
                // kind is empty, so the condition is settled before ref->size() is reached. A
                // companion passive needs exactly three parts, any other kind exactly two.
                if (member.kind.empty() || member.id.empty() || (passive && member.passive.empty()) ||
                    ref->size() != (passive ? 3u : 2u)) {
                    f.fail(fill("members[%d]", {int64_t(m)}),
                           "not a [kind, id] or a companion passive reference");
                    continue;
                }
                c.members.push_back(std::move(member));
            }
        made.collections.push_back(std::move(c));
    });
}

void read_families(const content_error::Fields &top, Tree &made) {
    const std::optional<content_error::Fields> families = top.record("families");
    if (!families)
        return;
    for (const auto &[key, value] : families->row) {
        const auto number = mastery_key_number(key);
        // Zero is refused as a family number, while read_effects below accepts it as a stat code.
        if (!number || *number < 1) {
            families->fail(key, "not a family number of 1 or more");
            continue;
        }
        // The key is written again from the parsed number, so "07" is stored as "7" and
        // Tree::family finds it under that form.
        Family f{std::to_string(*number), {}};
        const List *ids = value.if_array();
        bool ok = ids && !ids->empty();
        for (size_t k = 0; ok && k < ids->size(); ++k)
            if ((*ids)[k].is_string() && !(*ids)[k].get_string().empty())
                f.skills.emplace_back((*ids)[k].get_string());
            else
                ok = false;
        // One bad id rejects the whole family, and an empty list is rejected too; nothing is kept
        // in part.
        if (!ok) {
            families->fail(key, "not a list of skill ids");
            continue;
        }
        made.families.push_back(std::move(f));
    }
}

// Maps the code a stat node carries in its upgrade field to a stat name. tree_totals later counts
// a name only if it is one of TREE_STATS, and this reader does not check that.
void read_effects(const content_error::Fields &top, Tree &made) {
    const std::optional<content_error::Fields> effects = top.record("effects");
    if (!effects)
        return;
    for (const auto &[key, value] : effects->row) {
        const auto number = mastery_key_number(key);
        if (!number)
            effects->fail(key, "not a stat code");
        else if (!value.is_string() || value.get_string().empty())
            effects->fail(key, "not a non-empty text");
        else
            made.effects[*number] = std::string(value.get_string());
    }
}

// Reads one node. Two numbers identify it: i is its index across the whole tree and the key used
// in saves, while n is its number within a grade, which the need lists refer to.
void read_node(const content_error::Fields &f, Tree &made) {
    Node node;
    f.whole("i", node.i, 0, 1'000'000'000, true);
    f.whole("grade", node.grade, 1, 1000, true);
    f.whole("n", node.n, 0, LEVEL_LIMIT, true);
    f.whole("x", node.x, 1, 3, true);
    f.whole("y", node.y, 1, 1000, true);
    f.whole("type", node.type, FAMILY_NODE, SEAL_NODE, true);
    f.whole("upgrade", node.upgrade, 0, LEVEL_LIMIT);
    f.real("value", node.value, 0.0, 1e6);
    f.whole("attack_type", node.attack_type, 0, 1'000'000'000);
    f.whole("cost", node.cost, 0, MASTERY_POINT_LIMIT, true);
    f.whole("max", node.max, 1, LEVEL_LIMIT, true);
    // Only the range of each number is checked here. Whether a linked node exists can't be known
    // until the whole list is read, so read_tree does that afterwards.
    if (const Value *need = f.present("need")) {
        const List *ids = need->if_array();
        if (!ids)
            f.fail("need", "not a list of node numbers");
        else
            for (const Value &v : *ids)
                if (validator_kit::whole_in(&v, 0, double(LEVEL_LIMIT)))
                    node.need.push_back(json::whole(v));
                else
                    f.fail("need", "not a list of node numbers");
    }
    if (const Value *reward = f.present("reward")) {
        const List *pair = reward->if_array();
        // The size test must come before the two element reads. The amount may not exceed the
        // currency cap, the same bound buy_node applies to the wallet.
        if (!pair || pair->size() != 2 || !(*pair)[0].is_string() || !wallet_id_ok((*pair)[0].get_string()) ||
            !validator_kit::whole_in(&(*pair)[1], 0, double(GameState::CURRENCY_CAP))) {
            f.fail("reward", "not a [wallet id, amount]");
        } else {
            node.reward_wallet = std::string((*pair)[0].get_string());
            node.reward_amount = json::whole((*pair)[1]);
        }
    }
    // The first node with an index wins; a second one is reported and not added, so a saved level
    // points to one node only.
    if (made.index.contains(node.i)) {
        f.fail("i", "an index given to two nodes");
        return;
    }
    // The position is recorded before the node is pushed, when size() is still the slot it will
    // take. Positions are stored rather than pointers because the vector moves its nodes as it
    // grows.
    made.index[node.i] = made.nodes.size();
    made.grades = std::max(made.grades, node.grade);
    made.nodes.push_back(std::move(node));
}

Tree read_tree(const Dict &d, std::vector<std::string> &errors) {
    Tree made;
    made.loaded = true;
    const content_error::Fields top{TREE_PATH, d, "", errors};
    read_collections(top, made);
    read_families(top, made);
    read_effects(top, made);
    // If the node list can't be read as expected, the link check is skipped and the tree is
    // returned as it stands, with the errors noted so far.
    if (!top.each_record("nodes", true, [&](size_t, const content_error::Fields &f) { read_node(f, made); }))
        return made;
    // Links name nodes of the same grade; one naming nothing would keep its node closed for good.
    for (size_t k = 0; k < made.nodes.size(); ++k) {
        const Node &node = made.nodes[k];
        // Compares against other.n within the same grade, never against i. A need of 4 in a grade
        // 2 node means the node numbered 4 in grade 2.
        for (int64_t number : node.need) {
            const bool found = std::any_of(made.nodes.begin(), made.nodes.end(), [&](const Node &other) {
                return other.grade == node.grade && other.n == number;
            });
            if (!found)
                errors.push_back(
                    content_error::line(TREE_PATH, fill("nodes[%d].need", {int64_t(k)}),
                                        fill("names no node %d of grade %d", {number, node.grade})));
        }
    }
    return made;
}

} // namespace

bool Pages::has_page(std::string_view element) const {
    return std::find(pages.begin(), pages.end(), element) != pages.end();
}

// The pointer refers into this tree's own vector, so it is good only while the tree exists and its
// nodes are not changed.
const Node *Tree::node(int64_t i) const {
    const auto it = index.find(i);
    return it == index.end() ? nullptr : &nodes[it->second];
}

const Family *Tree::family(std::string_view key) const {
    return find_row::where(families, &Family::key, key);
}

// An unknown code gives an empty text, which tree_totals takes as no stat.
std::string Tree::effect(int64_t code) const {
    const auto it = effects.find(code);
    return it == effects.end() ? std::string() : it->second;
}

// The type is erased to const void for the content loader, so the reader named here has to match
// the type that later code casts the document back to.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Pages>(files, PATH, errors, read_pages);
}

std::shared_ptr<const void> load_tree(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_read<Tree>(files, TREE_PATH, errors, read_tree);
}

// Second stage of loading, for checks that need another document. Only family skills and
// collection members of kind "skill" are looked up; the other member kinds are not checked here.
void resolve_tree(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Tree &t = content_document::of<Tree>(loaded);
    if (!t.loaded || !db.catalogue_skills)
        return;
    for (const Family &f : t.families)
        for (const std::string &id : f.skills)
            if (!db.catalogue_skills->find(id))
                errors.push_back(content_error::line(TREE_PATH, "families." + f.key,
                                                     fill("%s is no catalogue skill", {id})));
    for (size_t i = 0; i < t.collections.size(); ++i)
        for (const Member &m : t.collections[i].members)
            if (m.kind == "skill" && !db.catalogue_skills->find(m.id))
                errors.push_back(content_error::line(TREE_PATH, fill("collections[%d].members", {int64_t(i)}),
                                                     fill("%s is no catalogue skill", {m.id})));
}

const Node *node(const ContentDB *db, int64_t i) {
    return tree(db).node(i);
}

// Returns a copy, so a caller can edit it freely before storing it. The starting record carries
// the version, revision and pages that valid() insists on; nodes may be absent and is created by
// the first node purchase.
Dict view(const Dict &state) {
    if (const Value *v = state.if_contains(KEY); v && v->is_object())
        return v->get_object();
    return Dict{{"version", 1}, {"revision", 0}, {"pages", Dict{}}};
}

// The same rank opens both the pages and the tree, as grade_open calls this too.
bool unlocked(const ContentDB *db, const Dict &state) {
    return promotion::rank(state, db) >= doc(db).unlock_rank;
}

bool unlocked(const GameState &game) {
    return unlocked(game.data().get(), game.state());
}

std::string unlock_rank_name(const ContentDB *db) {
    const int64_t at = doc(db).unlock_rank;
    const auto &rows = promotion::rank_table(db).rows;
    // A rank beyond the table, or one without a name, is shown by number, such as "rank 12", so
    // the closed message is never left with a gap.
    if (at >= 0 && at < int64_t(rows.size()) && !rows[size_t(at)].name_en.empty())
        return rows[size_t(at)].name_en;
    return fill("rank %d", {at});
}

std::string closed_text(const ContentDB *db) {
    return fill("Reach %s to open Mastery.", {unlock_rank_name(db)});
}

// Steps completed on a page, from 0 up to the number of awakenings. Callers rely on that bound:
// they use step as the index of the next awakening and step - 1 as the index of the one reached.
int64_t step(const ContentDB *db, const Dict &state, std::string_view element) {
    const Value *v = json::rec(mastery_record(state), "pages").if_contains(element);
    return v ? mastery_whole(*v, doc(db).steps()) : 0;
}

bool is_damage_skill(const ContentDB *db, std::string_view id) {
    const cat::Row *row = catalogue_row(db, id);
    return row && damage_row(*row);
}

std::vector<std::string> page_skills(const ContentDB *db, std::string_view element) {
    std::vector<std::string> out;
    if (!db || !db->catalogue_skills)
        return out;
    for (const cat::Row &row : db->catalogue_skills->rows)
        if (damage_row(row) && row.element == element)
            out.push_back(row.id);
    return out;
}

// Groups one element's damage skills by family, keeping families and skills in catalogue order.
std::vector<std::vector<std::string>> page_families(const ContentDB *db, std::string_view element) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const std::string &id : page_skills(db, element)) {
        const std::string family = row_family(*catalogue_row(db, id));
        if (family.empty())
            continue;
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == family; });
        if (it == groups.end())
            groups.push_back({family, {id}});
        else
            it->second.push_back(id);
    }
    std::vector<std::vector<std::string>> out;
    for (auto &[family, ids] : groups)
        if (ids.size() >= 2)
            out.push_back(std::move(ids));
    return out;
}

// True once every skill of at least one family is equipped; skills spread over several families do
// not add up. With no qualifying family the answer is false, so an awakening that asks for one
// stays shut on that page.
bool family_equipped(const GameState &game, std::string_view element) {
    const std::vector<const cat::Row *> equipped = cat::equipped(game);
    for (const std::vector<std::string> &family : page_families(game.data().get(), element)) {
        const bool whole = std::all_of(family.begin(), family.end(), [&](const std::string &id) {
            return std::any_of(equipped.begin(), equipped.end(),
                               [&](const cat::Row *r) { return r->id == id; });
        });
        if (whole)
            return true;
    }
    return false;
}

// Puts different kinds of progress on one scale of whole levels, so collection_level can compare
// them. Something the player does not own counts as 0, and so does an unknown kind, which holds
// its whole collection at 0.
int64_t member_level(const Dict &state, const Member &member) {
    if (member.kind == "skill") {
        const Value *rank = json::rec(state, "skill_ranks").if_contains(member.id);
        return rank ? mastery_whole(*rank, LEVEL_LIMIT) : 0;
    }
    if (member.kind == "spirit_awakening" || member.kind == "spirit_grade") {
        const bool grade = member.kind == "spirit_grade";
        // A player may own several spirits with the same id; the best one counts, and they are not
        // added together.
        int64_t best = 0;
        for (const auto &entry : json::rec(json::rec(state, "bound_lanterns"), "instances")) {
            const Dict *spirit = entry.value().if_object();
            if (!spirit || json::text(*spirit, "id") != member.id)
                continue;
            // Rarity 1 to 5 becomes level 0 to 4, so the lowest grade earns nothing. Awakening
            // already starts at 0 and is used unchanged.
            const int64_t level =
                grade ? std::clamp<int64_t>(json::whole(*spirit, "rarity"), 1, 5) - 1
                      : std::clamp<int64_t>(json::whole(*spirit, "awakening"), 0, LEVEL_LIMIT);
            best = std::max(best, level);
        }
        return best;
    }
    if (member.kind == "companion_level") {
        const int64_t p = companions_v2::passive_total(state, member.id);
        // Five passive levels make one level up to 300, then ten are needed for each. A total of
        // 42 gives 8, 300 gives 60, and 400 gives 60 + 10 = 70. Both formulas meet at 60, so there
        // is no jump.
        return std::min(LEVEL_LIMIT, p <= 300 ? p / 5 : 60 + (p - 300) / 10);
    }
    if (member.kind == "companion_passive") {
        const Dict &levels = json::rec(json::rec(json::rec(state, companions_v2::KEY), "levels"), member.id);
        const Value *level = levels.if_contains(member.passive);
        return level ? mastery_whole(*level, LEVEL_LIMIT) : 0;
    }
    return 0;
}

// A collection is only as high as its weakest member. Members at 4, 7 and 2 give level 2; members
// at 9 and 7 with a max of 5 give 5.
int64_t collection_level(const Dict &state, const Collection &collection) {
    // A collection worth zero or negative points has no level, so it can never lower the earned
    // total. The test for no members is needed as well: the loop would otherwise leave the lowest
    // at LEVEL_LIMIT.
    if (collection.point <= 0 || collection.members.empty())
        return 0;
    int64_t lowest = LEVEL_LIMIT;
    for (const Member &m : collection.members)
        lowest = std::min(lowest, member_level(state, m));
    return std::clamp<int64_t>(lowest, 0, collection.max);
}

// Worked out afresh from current progress on each call, with nothing stored. A collection worth 3
// at level 2 and one worth 5 at level 1 give 6 + 5 = 11.
int64_t points_earned(const ContentDB *db, const Dict &state) {
    int64_t earned = 0;
    for (const Collection &c : tree(db).collections)
        earned = mastery_add(earned, mastery_times(c.point, collection_level(state, c)));
    return earned;
}

// Prices the saved steps and levels at the costs in today's content, so changing a cost also
// changes what past purchases take from the balance.
int64_t points_spent(const ContentDB *db, const Dict &state) {
    const Dict &record = mastery_record(state);
    const Pages &p = doc(db);
    int64_t spent = 0;
    // A page the content dropped still counts what was paid for it.
    for (const auto &entry : json::rec(record, "pages")) {
        const int64_t s = mastery_whole(entry.value(), p.steps());
        // Each step has its own price, so the costs are summed one by one: step 2 with costs of
        // 100 and 250 counts 350.
        for (int64_t k = 0; k < s; ++k)
            spent = mastery_add(spent, p.awakenings[size_t(k)].cost);
    }
    const Tree &t = tree(db);
    for (const auto &entry : json::rec(record, "nodes")) {
        const auto index = mastery_key_number(entry.key());
        const Node *n = index ? t.node(*index) : nullptr;
        // Each level of a node costs the same, so level 3 at cost 5 counts 15. A node no longer in
        // the tree counts nothing, which gives its points back, unlike a dropped page.
        if (n)
            spent = mastery_add(spent, mastery_times(n->cost, mastery_whole(entry.value(), n->max)));
    }
    return spent;
}

// Spending can exceed earnings when progress drops or prices rise; that shows as 0 rather than as
// a debt. Existing purchases stay, and new ones wait until earnings catch up.
int64_t points_available(const ContentDB *db, const Dict &state) {
    return std::max<int64_t>(0, points_earned(db, state) - points_spent(db, state));
}

namespace {

// The result lies between 1 and MASTERY_POINT_LIMIT whatever was saved. Clamping to one below the
// limit before adding keeps the new number inside the range valid() accepts.
int64_t raised_revision(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "revision"), 0, MASTERY_POINT_LIMIT - 1) + 1;
}

constexpr const char *SAVE_FAILED = "Mastery could not be saved. Nothing was spent.";

} // namespace

// Buys the next step of one page. No points are deducted anywhere: raising the step is the
// payment, since points_spent counts its cost from then on.
Dict awaken(GameState &game, std::string_view element) {
    const ContentDB *db = game.data().get();
    const Pages &p = doc(db);
    if (!p.has_page(element))
        return game.result(false, "Unknown page.");
    if (!unlocked(db, game.state()))
        return game.result(false, closed_text(db));
    const int64_t now = step(db, game.state(), element);
    if (now >= p.steps())
        return game.result(false, "This page is fully awakened.");
    // Steps count from 1 and the list from 0, so the current step is also the index of the next
    // awakening: at step 2, awakenings[2] is the third.
    const Awakening &next = p.awakenings[size_t(now)];
    if (points_available(db, game.state()) < next.cost)
        return game.result(false, fill("Requires %d Mastery points.", {next.cost}));
    if (next.requires_family_equipped && !family_equipped(game, element))
        return game.result(false, fill("Equip every skill of one %s family to face this awakening.",
                                       {capitalised(element)}));

    // Has to be taken before the first write, so that it holds the state from before the purchase
    // when it is handed to the commit.
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    json::rec_mut(record, "pages")[element] = now + 1;
    record["revision"] = raised_revision(record);
    game.state()[KEY] = std::move(record);
    // Runs after the record is in place and before the commit, so the derived values are computed
    // with the new step included.
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    return game.result(true, fill("%s mastery · Awakening %d", {capitalised(element), now + 1}));
}

// The first family that lists the skill wins. A skill in none gives an empty key, which
// family_step reads as 0 and step_damage then turns into a factor of 1.
std::string family_of(const ContentDB *db, std::string_view id) {
    for (const Family &f : tree(db).families)
        if (std::find(f.skills.begin(), f.skills.end(), id) != f.skills.end())
            return f.key;
    return "";
}

// Adds up the levels of all family nodes whose attack_type is this family, capped at the number of
// awakenings. Two such nodes at levels 2 and 1 make step 3, and the skill then uses the damage of
// the third awakening.
int64_t family_step(const ContentDB *db, const Dict &state, std::string_view family) {
    // Read on every damage cast: the key is compared as the number it writes.
    const auto key = mastery_key_number(family);
    if (!key)
        return 0;
    const Tree &t = tree(db);
    int64_t sum = 0;
    for (const auto &entry : json::rec(mastery_record(state), "nodes")) {
        const auto index = mastery_key_number(entry.key());
        const Node *n = index ? t.node(*index) : nullptr;
        if (n && n->type == FAMILY_NODE && n->attack_type == *key)
            sum = mastery_add(sum, mastery_whole(entry.value(), n->max));
    }
    return std::min(sum, doc(db).steps());
}

// Converts a step to its damage factor. Step 0 and anything past the last awakening give 1.0,
// which leaves damage unchanged.
double step_damage(const ContentDB *db, int64_t s) {
    const Pages &p = doc(db);
    if (s < 1 || s > p.steps())
        return 1.0;
    return p.awakenings[size_t(s - 1)].damage;
}

namespace {

// The awakening a damage skill's page has reached; null at step 0 and for any other skill.
const Awakening *page_record(const ContentDB *db, const Dict &state, const cat::Row *row) {
    if (!row || !damage_row(*row))
        return nullptr;
    const int64_t s = step(db, state, row->element);
    return s < 1 ? nullptr : &doc(db).awakenings[size_t(s - 1)];
}

// A factor a cast multiplies by: finite and at least 1, else the cast keeps its base.
double cast_factor(double f) {
    return std::isfinite(f) && f >= 1.0 ? f : 1.0;
}

} // namespace

// Extra hits come from the element page alone; family nodes raise damage but not hits. The early
// return spares players without a Mastery record the catalogue lookup.
int64_t hits_multiplier(const ContentDB *db, const Dict &state, std::string_view id) {
    if (!state.contains(KEY))
        return 1;
    const Awakening *a = page_record(db, state, catalogue_row(db, id));
    return a ? std::max<int64_t>(1, a->hits) : 1;
}

double damage_multiplier(const ContentDB *db, const Dict &state, std::string_view id) {
    if (!state.contains(KEY))
        return 1.0;
    const cat::Row *row = catalogue_row(db, id);
    // Checked before the family lookup, because family lists may name skills that are not damage
    // skills, and those must keep a factor of 1.
    if (!row || !damage_row(*row))
        return 1.0;
    const Awakening *a = page_record(db, state, row);
    const double page = a ? a->damage : 1.0;
    const double family = step_damage(db, family_step(db, state, family_of(db, id)));
    // The better of the two sources applies, not their product: a page at 1.5 and a family at 2.0
    // give 2.0, not 3.0.
    return cast_factor(std::max(page, family));
}

int64_t grades(const ContentDB *db) {
    return tree(db).grades;
}

// Nodes come in document order, as pointers into the loaded tree that must not outlive it.
std::vector<const Node *> grade_nodes(const ContentDB *db, int64_t grade) {
    std::vector<const Node *> out;
    for (const Node &n : tree(db).nodes)
        if (n.grade == grade)
            out.push_back(&n);
    return out;
}

int64_t node_level(const ContentDB *db, const Dict &state, int64_t index) {
    const Value *v = json::rec(mastery_record(state), "nodes").if_contains(std::to_string(index));
    if (!v)
        return 0;
    const Node *n = node(db, index);
    // A node missing from the content has no max of its own, so its saved level is bounded by
    // LEVEL_LIMIT instead.
    return mastery_whole(*v, n ? n->max : LEVEL_LIMIT);
}

// Looks a node up by its number within a grade, as need lists do. Use node() for the tree-wide
// index found in saves.
const Node *_by_number(const ContentDB *db, int64_t grade, int64_t number) {
    for (const Node &n : tree(db).nodes)
        if (n.grade == grade && n.n == number)
            return &n;
    return nullptr;
}

// The first grade opens with Mastery itself. Later ones need at least one level in the
// highest-numbered node of the grade before; its other nodes are not looked at here.
bool grade_open(const ContentDB *db, const Dict &state, int64_t grade) {
    if (!unlocked(db, state))
        return false;
    if (grade <= 1)
        return true;
    const Node *last = nullptr;
    for (const Node &n : tree(db).nodes)
        if (n.grade == grade - 1 && (!last || n.n > last->n))
            last = &n;
    // A previous grade without nodes leaves last null, so a gap in the grade numbers keeps
    // everything after it shut.
    return last && node_level(db, state, last->i) > 0;
}

// Each linked node needs just one level, not its maximum. A node without links opens together with
// its grade, and a link that names no node keeps it closed.
bool node_open(const ContentDB *db, const Dict &state, int64_t index) {
    const Node *n = node(db, index);
    if (!n || !grade_open(db, state, n->grade))
        return false;
    return std::all_of(n->need.begin(), n->need.end(), [&](int64_t number) {
        const Node *linked = _by_number(db, n->grade, number);
        return linked && node_level(db, state, linked->i) > 0;
    });
}

// Gives the interface and buy_node one shared verdict, so what is shown and what is allowed cannot
// differ. Level, max and cost are filled in even when the purchase is refused; ok stays unset
// until every test has passed.
Quote node_quote(const ContentDB *db, const Dict &state, int64_t index) {
    Quote q;
    q.node = node(db, index);
    if (!q.node) {
        q.reason = "Unknown node.";
        return q;
    }
    q.level = node_level(db, state, index);
    q.max = q.node->max;
    q.cost = q.node->cost;
    if (!unlocked(db, state))
        q.reason = closed_text(db);
    else if (q.level >= q.max)
        q.reason = "Maximum level";
    else if (!grade_open(db, state, q.node->grade))
        q.reason = "Complete the previous grade first.";
    else if (!node_open(db, state, index))
        q.reason = "Learn the linked nodes first.";
    else if (points_available(db, state) < q.cost)
        q.reason = fill("Requires %d Mastery points.", {q.cost});
    else
        q.ok = true;
    return q;
}

// Buys one level of a node. As in awaken, the raised level is itself the payment. The level comes
// from the quote, read before anything is written.
Dict buy_node(GameState &game, int64_t index) {
    const ContentDB *db = game.data().get();
    const Quote q = node_quote(db, game.state(), index);
    if (!q.ok)
        return game.result(false, q.reason);

    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    json::rec_mut(record, "nodes")[std::to_string(index)] = q.level + 1;
    record["revision"] = raised_revision(record);
    game.state()[KEY] = std::move(record);
    std::string paid;
    const Node &n = *q.node;
    // Only seal nodes pay a reward, and they pay for each level bought, not just the first. The
    // wallet changes within the same transaction as the node level, so one commit covers both.
    if (n.type == SEAL_NODE && !n.reward_wallet.empty() && n.reward_amount > 0) {
        Dict &wallets = game.state().rec_mut("wallets");
        const int64_t held =
            std::clamp<int64_t>(json::whole(wallets, n.reward_wallet), 0, GameState::CURRENCY_CAP);
        // The held amount is brought into range before adding, and the sum is then limited to the
        // currency cap.
        wallets[n.reward_wallet] = std::min(GameState::CURRENCY_CAP, held + n.reward_amount);
        paid = fill(" · +%d %s", {n.reward_amount,
                                  n.reward_wallet == "diamond" ? std::string("Diamonds") : n.reward_wallet});
    }
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    return game.result(true, fill("Mastery node · Lv.%d%s", {q.level + 1, paid}));
}

Dict tree_totals(const ContentDB *db, const Dict &state) {
    Dict totals;
    // Seeding every known stat does two jobs: a name outside TREE_STATS finds no entry and is
    // ignored below, and starting from 0.0 rather than 0 keeps each entry a double for
    // as_double().
    for (std::string_view s : TREE_STATS)
        totals[s] = 0.0;
    const Tree &t = tree(db);
    for (const auto &entry : json::rec(mastery_record(state), "nodes")) {
        const auto index = mastery_key_number(entry.key());
        const Node *n = index ? t.node(*index) : nullptr;
        if (!n || n->type != STAT_NODE)
            continue;
        const std::string stat = t.effect(n->upgrade);
        Value *total = stat.empty() ? nullptr : totals.if_contains(stat);
        // The value counts once per level: a node worth 0.5 at level 4 adds 2.0 percentage points,
        // and nodes with the same stat add together.
        if (total)
            *total = total->as_double() + n->value * double(mastery_whole(entry.value(), n->max));
    }
    return totals;
}

// Call this once for each fresh set of stats: it multiplies and adds to what is already there, so
// a second call would apply the bonuses twice.
void apply_stats(HeroStats &stats, const ContentDB *db, const Dict &state) {
    if (!state.contains(KEY))
        return;
    const Dict totals = tree_totals(db, state);
    const auto total = [&](std::string_view stat) { return json::num(totals, stat); };
    // With no positive total the stats are left exactly as they came, mastery_tree included.
    if (std::none_of(TREE_STATS.begin(), TREE_STATS.end(),
                     [&](std::string_view s) { return total(s) > 0.0; }))
        return;
    stats.attack = std::clamp(stats.attack * (1.0 + total("attack_percent") / 100.0), 0.0, MASTERY_STAT_MAX);
    // Must be read before health is changed. The floor of 0.001 keeps the division below from
    // dividing by zero. With health 1000 and a 10 percent bonus, health becomes 1100 and
    // regeneration is multiplied by 1.1.
    const double before = std::max(0.001, stats.health);
    stats.health = std::clamp(stats.health * (1.0 + total("health_percent") / 100.0), 0.0, MASTERY_STAT_MAX);
    // Regeneration keeps its share of health.
    stats.inscription_hp_regen *= stats.health / before;
    // These stats hold fractions, so percentages are divided by 100 and added: 5 percent adds
    // 0.05. Attack and health above are multiplied instead, and so also scale whatever was applied
    // earlier.
    stats.inscription_gold += total("gold_percent") / 100.0;
    stats.inscription_xp += total("exp_percent") / 100.0;
    stats.witness_skill_damage += total("skill_damage_percent") / 100.0;
    stats.orb_boss_damage += total("boss_damage_percent") / 100.0;
    stats.orb_normal_damage += total("normal_damage_percent") / 100.0;
    stats.mastery_tree = totals;
}

// Judges the saved record's shape and ranges, stopping at the first problem. Unlike the readers
// above, which clamp, this refuses numbers that are out of range.
bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &record) {
        const Value *version = record.if_contains("version");
        if (!validator_kit::whole_in(version, 1, 1))
            return validator_kit::fail(check, KEY, "version must be 1");
        if (!validator_kit::number_in(record.if_contains("revision"), 0, double(MASTERY_POINT_LIMIT)))
            return validator_kit::fail(check, KEY, "revision must be a number");
        const Value *pages = record.if_contains("pages");
        if (!validator_kit::is_record(pages))
            return validator_kit::fail(check, KEY, "pages must be a record");
        const Pages &p = doc(check.data);
        const Tree &t = tree(check.data);
        // Without content only the shapes are judged; a step count has no bound to meet then.
        const double steps = p.loaded ? double(p.steps()) : double(LEVEL_LIMIT);
        for (const auto &entry : pages->get_object())
            if (!validator_kit::whole_in(&entry.value(), 0, steps))
                return validator_kit::fail(check, KEY,
                                           fill("pages.%s must be a whole step from 0 to %d",
                                                {std::string(entry.key()), int64_t(steps)}));
        const Value *nodes = record.if_contains("nodes");
        // A record without nodes is complete, since view() starts one that way and awaken never
        // adds them.
        if (!nodes)
            return true;
        if (!nodes->is_object())
            return validator_kit::fail(check, KEY, "nodes must be a record");
        for (const auto &entry : nodes->get_object()) {
            const auto index = mastery_key_number(entry.key());
            if (!index)
                return validator_kit::fail(check, KEY,
                                           fill("nodes.%s is no node index", {std::string(entry.key())}));
            const Node *n = t.loaded ? t.node(*index) : nullptr;
            // A node the tree does not know is still accepted, up to LEVEL_LIMIT, so removing a
            // node from the content does not by itself make older saves fail.
            const double most = n ? double(n->max) : double(LEVEL_LIMIT);
            if (!validator_kit::whole_in(&entry.value(), 0, most))
                return validator_kit::fail(check, KEY,
                                           fill("nodes.%s must be a whole level from 0 to %d",
                                                {std::string(entry.key()), int64_t(most)}));
        }
        return true;
    });
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_stats(stats, game.data().get(), game.state());
}

// Multiplies a skill's own hit count by its page's factor: 3 hits with a factor of 2 give 6.
// Without an awakening the factor is 1 and the count stays as given, up to the ceiling in
// mastery_times.
int64_t tuned_hits(const GameState &game, std::string_view id, int64_t hits) {
    return mastery_times(hits, hits_multiplier(game.data().get(), game.state(), id));
}

double tuned_damage(const GameState &game, std::string_view id) {
    return damage_multiplier(game.data().get(), game.state(), id);
}

} // namespace skill_mastery
