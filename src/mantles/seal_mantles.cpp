/*
 * Reads and judges the mantle content, checks and edits the saved mantle record, and turns owned
 * and worn mantles into attack and health percentages. Configuration comes first: until a document
 * is installed, a saved record fails its check and the bonuses stay zero. `snapshot` builds the
 * view on which claiming, the daily count and the gear suggestion rest. A player's operation
 * compares the revision its caller saw, takes a transaction snapshot, edits a working copy and
 * ends in `saved::commit`. Grants and the daily count write the state directly and raise the
 * revision themselves, so an older view is refused afterwards.
 */
#include "mantles/seal_mantles.h"
#include "base/clock.h"
#include "base/digest.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "mantles/class_summons.h"
#include "mantles/constellation.h"
#include "mantles/seal_mantles_saved.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace seal_mantles {

namespace {

bool mantle_whole(const Value *v, double lo, double hi) {
    return validator_kit::whole_in(v, lo, hi);
}

std::string mantle_index(std::string_view list, size_t i) {
    return std::string(list) + "[" + std::to_string(i) + "]";
}

// An entry of the unjudged awakening document: a finite number clamped to `lo`..`hi`, else `def`.
double awake_number(const Value *v, double lo, double hi, double def) {
    const std::optional<double> n = v ? json::finite_of(v) : std::nullopt;
    return n ? std::clamp(*n, lo, hi) : def;
}

// Floors before clamping, so 2.9 reads as 2 and -0.5 becomes -1, then `lo`. Saturating first keeps
// a huge number from overflowing the conversion to a whole number.
int64_t awake_whole(const Value *v, int64_t lo, int64_t hi, int64_t def) {
    const std::optional<double> n = v ? json::finite_of(v) : std::nullopt;
    return n ? std::clamp<int64_t>(json::saturate_int64(std::floor(*n)), lo, hi) : def;
}

} // namespace

// Collects the faults of the whole document instead of stopping at the first; only an unusable
// `records` list ends it early, since the checks after it walk that list. An empty result is what
// lets `install` read every row as a record without testing again.
std::vector<std::string> content_problems(const Dict &doc, std::string_view path) {
    std::vector<std::string> errors;
    auto fail = [&](std::string_view field, std::string_view what) {
        errors.push_back(content_error::line(path, field, what));
    };
    const Value *schema = doc.if_contains("schema_version");
    if (!mantle_whole(schema, 1, 2))
        fail("schema_version", "must be 1 or 2");
    if (!validator_kit::is_flag(doc.if_contains("enabled")))
        fail("enabled", "must be true or false");
    for (const char *key : {"unlock_stage", "unlock_level"})
        if (!mantle_whole(doc.if_contains(key), 1, 100'000))
            fail(key, "must be a whole number from 1 to 100000");
    const std::string acquisition = json::text(doc, "acquisition");
    if (acquisition != "first_gift_only" && acquisition != "collection_v2")
        fail("acquisition", "must be \"first_gift_only\" or \"collection_v2\"");
    // The key has to be present and false; leaving it out is an error too.
    const Value *paid = doc.if_contains("paid_pool_enabled");
    if (!paid || !paid->is_bool() || paid->get_bool())
        fail("paid_pool_enabled", "must be false");
    // Only schema 2 carries these three counts. Under schema 1 they are not asked for, and
    // `daily_cycles` and `daily_stage` answer with fixed numbers.
    if (schema && json::whole(*schema) == 2) {
        const struct {
            const char *key;
            double hi;
        } counts[] = {{"enhancement_rank_cap", 2'000}, {"daily_cycles", 20}, {"daily_stage", 100'000}};
        for (const auto &c : counts)
            if (!mantle_whole(doc.if_contains(c.key), 1, c.hi))
                fail(c.key, fill("must be a whole number from 1 to %s", {content_error::number_text(c.hi)}));
    }
    const Value *records = doc.if_contains("records");
    if (!records || !records->is_array() || records->get_array().empty() ||
        records->get_array().size() > 20) {
        fail("records", "must be a list of 1 to 20 mantles");
        return errors;
    }
    const List &rows = records->get_array();
    std::set<std::string> ids;
    std::set<int64_t> grades;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string where = mantle_index("records", i);
        const Dict *row = rows[i].if_object();
        if (!row) {
            fail(where, "must be a record");
            continue;
        }
        for (const char *key : {"id", "name"})
            if (json::text(*row, key).empty())
                fail(where + "." + key, "must be a non-empty text");
        if (const std::string id = json::text(*row, "id"); !id.empty() && !ids.insert(id).second)
            fail(where + ".id", id + " is named twice");
        // Only a grade in range enters the set, so a bad one is reported here and its gap may be
        // reported again by the check for missing grades below.
        if (!mantle_whole(row->if_contains("grade"), 1, 20))
            fail(where + ".grade", "must be a whole number from 1 to 20");
        else if (!grades.insert(json::whole(*row, "grade")).second)
            fail(where + ".grade", "is given twice");
        for (const char *key : {"equipped_attack_percent", "equipped_health_percent", "owned_attack_percent",
                                "owned_health_percent"})
            if (!validator_kit::number_in(row->if_contains(key), 0, double(LIMIT)))
                fail(where + "." + key, "must be a number from 0 to 1e12");
        if (const Value *art = row->if_contains("portrait_path"); art && !art->is_string())
            fail(where + ".portrait_path", "must be a text");
    }
    const std::string first = json::text(doc, "first_id");
    if (first.empty() || !ids.contains(first))
        fail("first_id", "must name a mantle");
    // With n rows the grades must be exactly 1 to n. Grades 1, 2 and 4 in three rows stop at g = 3
    // and report grade 3 as missing; only the first gap is named.
    for (int64_t g = 1; g <= int64_t(rows.size()); ++g)
        if (!grades.contains(g)) {
            fail("records",
                 fill("grade %d is missing: grades must run from 1 to %d", {g, int64_t(rows.size())}));
            break;
        }
    return errors;
}

// Never refuses a document: each entry that cannot be read takes its default and each one out of
// range is clamped. The results are therefore always within bounds, but a typing error in the
// tables shows only as a zero, a default or a price of 1.
Awakening read_awakening(const Dict &doc) {
    Awakening a;
    a.base_cap = awake_whole(doc.if_contains("base_cap"), 0, 100'000, 0);
    a.cap_per_awakening = awake_whole(doc.if_contains("cap_per_awakening"), 0, 100'000, 0);
    a.owned_factor = awake_number(doc.if_contains("owned_factor"), 0.0, 1e12, 0.0);
    for (const Value &v : json::list(doc, "init_value"))
        a.init_value.push_back(awake_number(&v, 0.0, 1e12, 0.0));
    for (const Value &v : json::list(doc, "awakening")) {
        const Dict *row = v.if_object();
        AwakeningStep s;
        if (row) {
            s.value = awake_number(row->if_contains("value"), 0.0, 1e12, 0.0);
            s.dark_rain = awake_whole(row->if_contains("dark_rain"), 0, LIMIT, 0);
            s.light_shards = awake_whole(row->if_contains("light_shards"), 0, LIMIT, 0);
        }
        // An entry that is not a record still takes its place, as a step of zeros. `init_value`
        // finds step k at position k - 1, so skipping a bad entry would shift every later step.
        a.steps.push_back(s);
    }
    for (const Value &v : json::list(doc, "forms")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        // A form without a readable `from_step` gets LIMIT, so `form` does not pick it at ordinary
        // step counts. Defaulting to 0 would let it take over from the forms listed before it.
        a.forms.push_back({awake_whole(row->if_contains("from_step"), 0, LIMIT, LIMIT),
                           json::text(*row, "name"), json::text(*row, "portrait_path")});
    }
    // A price that reads as nothing costs 1, so no level is ever free.
    for (const Value &v : json::list(doc, "price"))
        a.price.push_back(awake_whole(&v, 1, LIMIT, 1));
    for (const Value &v : json::list(doc, "init_price"))
        a.init_price.push_back(awake_whole(&v, 1, LIMIT, 1));
    return a;
}

std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<Content>(
        files, DATA_PATH, errors, [&](const Dict &doc, Content &content) {
            // The database tells a broken document's problems; `errors` of the record keeps only a missing
            // one.
            if (std::vector<std::string> problems = content_problems(doc, DATA_PATH); !problems.empty()) {
                // A document with any problem leaves the content unloaded: `loaded` stays false,
                // and `configure_from` then installs nothing.
                errors.insert(errors.end(), problems.begin(), problems.end());
                return;
            }
            content.document = doc;
            // Hashed from the sorted, canonical print, so reordering the keys of the document does
            // not change the hash while a changed value does.
            content.hash = digest::sha256_hex(json::print_sorted(doc, json::Reals::Canonical).text);
            content.loaded = true;
        });
}

// Lets the shop's reward check ask whether a mantle id exists. While the content is not loaded
// every id counts as undefined.
void resolve_offers(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const Content &c = content_document::of<Content>(loaded);
    const auto defined = [&](std::string_view id) {
        if (!c.loaded)
            return false;
        for (const Value &v : json::list(c.document, "records"))
            if (const Dict *r = v.if_object(); r && json::text(*r, "id") == id)
                return true;
        return false;
    };
    offers::check_reward_items(db, "mantle", defined, errors);
}

std::shared_ptr<const void> load_awakening(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<Awakening>(
        files, AWAKE_PATH, errors, [](const Dict &doc, Awakening &tables) { tables = read_awakening(doc); });
}

} // namespace seal_mantles

namespace seal_mantles::saved {

// Returns a reference into `state`, not a copy. It must not be used after the sub-state is
// assigned anew, which `commit` and `record_field_cycle` both do; take what is needed from it
// first.
const Dict &sub(const Dict &state) {
    return json::rec(state, KEY);
}

int64_t revision(const Dict &s) {
    return std::clamp<int64_t>(json::whole(s, "revision"), 0, LIMIT);
}

bool discovered(const Dict &s, std::string_view id) {
    for (const Value &v : json::list(s, "discovered"))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

int64_t copies(const Dict &s, std::string_view id) {
    return std::clamp<int64_t>(json::whole(json::rec(s, "copies"), id), 0, LIMIT);
}

void discover(Dict &s, std::string_view id) {
    if (!discovered(s, id))
        json::list_mut(s, "discovered").emplace_back(id);
}

// Lays the saved fields over a fresh record. A field the save lacks gets its default, while fields
// that `empty` does not list, such as `daily` or `enhancements`, are carried along unchanged.
Dict working(const Dict &state) {
    Dict s = SealMantles::empty();
    for (const auto &kv : sub(state))
        s[kv.key()] = kv.value();
    return s;
}

// The shared end of a player's operation. `snapshot` must be taken before anything is changed, and
// `from` is the revision the caller was checked against. The new state is in place before the
// recalculation, so the hero's stats are worked out from it before the transaction is committed.
Dict commit(GameState &game, Dict snapshot, Dict s, int64_t from, std::string_view unsaved,
            std::string_view message, bool recalculate, const Dict &extra) {
    // Raising the revision makes a repeated request stale: after a change from 4 to 5, a second
    // one still carrying 4 is refused by `equip` and the claims. They also refuse at LIMIT, where
    // the number could no longer move.
    s["revision"] = std::min(LIMIT, from + 1);
    game.state()[KEY] = std::move(s);
    if (recalculate)
        game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, unsaved);
    return game.result(true, message, extra);
}

} // namespace seal_mantles::saved

namespace sm = seal_mantles;

namespace {

constexpr int64_t MANTLE_LIMIT = sm::LIMIT;
// What a missing list or record reads as: lasting, so names taken from it stay valid.
const List NO_LIST;
const Dict NO_DICT;

// Awakening steps of the sub-state `s`.
int64_t mantle_steps(const Dict &s) {
    return std::clamp<int64_t>(json::whole(s, "awakening"), 0, 1'000'000);
}

bool mantle_owned(const Dict &s, std::string_view id) {
    // A mantle stays owned at 0 copies once it was discovered, so giving up the last copy neither
    // takes it off nor ends its owned bonus.
    return sm::saved::copies(s, id) > 0 || sm::saved::discovered(s, id);
}

int64_t mantle_published(const GameState &game) {
    // Without a database this is 0, and as `unlock_stage` is at least 1 the stage requirement then
    // cannot be met.
    return game.data() ? game.data()->max_stage() : 0;
}

Dict mantle_fresh_daily(int64_t day) {
    return Dict{{"version", 1}, {"day", day}, {"cycles", 0}, {"claimed", false}, {"last_uid", ""}};
}

// "stage:run:cycle" as three whole numbers, or nothing.
bool mantle_uid_parts(std::string_view uid, int64_t out[3]) {
    // The first two parts end at a colon and the last takes all that remains, so "20:3:7" gives
    // 20, 3 and 7, while "20:3:7:1" fails because "7:1" is not all digits. Empty parts fail as
    // well. After a failure `out` may be partly filled.
    for (int k = 0; k < 3; ++k) {
        const size_t stop = k < 2 ? uid.find(':') : uid.size();
        // At most 13 digits reach `std::stoll`, which keeps the number far inside 64 bits, so it
        // cannot throw for overflow. The exact bound is tested after the conversion.
        if (stop == std::string_view::npos || stop == 0 || stop > 13)
            return false;
        const std::string_view digits = uid.substr(0, stop);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        out[k] = std::stoll(std::string(digits));
        if (out[k] > MANTLE_LIMIT)
            return false;
        uid = k < 2 ? uid.substr(stop + 1) : std::string_view();
    }
    return true;
}

} // namespace

// Configuration.

SealMantles::SealMantles() = default;
SealMantles::~SealMantles() = default;

// `content_` may point into `own_`, so both are dropped together. Pointers handed out by `record`
// and `record_of_grade` end here too. The awakening tables and the curve are kept, because
// `configure` does not supply them.
void SealMantles::unconfigure() {
    configuration_ok_ = false;
    content_ = nullptr;
    own_.reset();
    records_.clear();
    prefix_.clear();
}

// Appends to `records_`, so `unconfigure` has to run first or the rows would be doubled. `content`
// is kept by pointer and must outlive its use here; `get_object` relies on `content_problems`
// having found nothing.
void SealMantles::install(const sm::Content *content) {
    content_ = content;
    for (const Value &v : json::list(content->document, "records"))
        records_.push_back(v.get_object());
    configuration_ok_ = true;
}

// Installs a document given directly, held in `own_`, in place of the database's. On failure the
// mantles stay unconfigured and `content_errors_` says why. The clock, the database, the awakening
// tables and the curve are left as they were.
bool SealMantles::configure(const Value *document, std::string_view name) {
    unconfigure();
    content_errors_ = validator_kit::unloaded_content(document, "Seal mantles", name);
    if (!content_errors_.empty())
        return false;
    const Dict &doc = document->get_object();
    content_errors_ = sm::content_problems(doc, name);
    if (!content_errors_.empty())
        return false;
    own_ = std::make_unique<sm::Content>();
    own_->document = doc;
    own_->hash = digest::sha256_hex(json::print_sorted(doc, json::Reals::Canonical).text);
    own_->loaded = true;
    install(own_.get());
    return true;
}

void SealMantles::configure_from(const ContentDB *db, const ServerClock *clock) {
    db_ = db;
    clock_ = clock;
    unconfigure();
    const auto &content = feature_kit::doc<sm::Content>(db, sm::CONTENT);
    // A broken document is the database's error already; a missing one is reported here.
    content_errors_ = content_loaders::untold_errors(content);
    if (content.loaded)
        install(&content);
    // The awakening tables are copied whether or not the main document was installed. Their errors
    // are added to the list but do not clear `configuration_ok_`; without tables the bonuses
    // simply come out as zero.
    awake_ = feature_kit::doc<sm::Awakening>(db, sm::AWAKENING_CONTENT);
    content_errors_.insert(content_errors_.end(), awake_.errors.begin(), awake_.errors.end());
    curve_ = equipment_collection::attack_curve(db);
}

void SealMantles::configure_awakening(sm::Awakening tables) {
    awake_ = std::move(tables);
    prefix_.clear();
}

void SealMantles::configure_curve(std::vector<int64_t> level_values) {
    curve_ = std::move(level_values);
}

const Dict &SealMantles::content() const {
    // The lasting empty record lets callers hold the returned reference and read keys from it even
    // while nothing is configured.
    static const Dict none;
    return content_ ? content_->document : none;
}

const std::string &SealMantles::content_hash() const {
    static const std::string none;
    return content_ ? content_->hash : none;
}

const Dict *SealMantles::record(std::string_view id) const {
    for (const Dict &r : records_)
        if (json::text(r, "id") == id)
            return &r;
    return nullptr;
}

const Dict *SealMantles::record_of_grade(int64_t grade) const {
    for (const Dict &r : records_)
        if (json::whole(r, "grade") == grade)
            return &r;
    return nullptr;
}

std::string SealMantles::mantle_of_grade(int64_t grade) const {
    const Dict *r = record_of_grade(grade);
    return r ? json::text(*r, "id") : "";
}

bool SealMantles::enabled() const {
    return configuration_ok_ && json::flag(content(), "enabled");
}

bool SealMantles::collection() const {
    return configuration_ok_ && json::text(content(), "acquisition") == "collection_v2";
}

int64_t SealMantles::daily_cycles() const {
    // Schema 1 has no such key, so 3 cycles apply, and stage 20 in `daily_stage`. These two also
    // judge saved daily records, so a change here changes which saves pass `problem`.
    return json::whole(content(), "schema_version") == 2 ? json::whole(content(), "daily_cycles", 3) : 3;
}

int64_t SealMantles::daily_stage() const {
    return json::whole(content(), "schema_version") == 2 ? json::whole(content(), "daily_stage", 20) : 20;
}

std::string SealMantles::first_id() const {
    return json::text(content(), "first_id");
}

// The saved sub-state.

Dict SealMantles::empty() {
    // Holds only the fields every record has. `daily`, `enhancements`, `awakening` and
    // `copy_protection` are absent until something writes them, and `problem` accepts their
    // absence.
    return Dict{{"version", 1},         {"revision", 0},  {"copies", Dict{}},
                {"discovered", List{}}, {"equipped", ""}, {"first_claimed", false}};
}

// Returns the text of the first fault, or "" for a good record. The order matters: shapes are
// checked first, then the `owned` set is built from `discovered`, and the later checks of copies,
// locks, reserves, levels and the worn mantle all look names up in that set.
std::string SealMantles::problem(const Dict &s) const {
    using validator_kit::whole_in;
    const size_t n = records_.size();
    if (const Value *v = s.if_contains("version"); v && !whole_in(v, 1, 1))
        return "version must be 1";
    if (const Value *v = s.if_contains("revision"); v && !whole_in(v, 0, double(MANTLE_LIMIT)))
        return "revision out of range";
    const Value *copies = s.if_contains("copies");
    if (copies && (!copies->is_object() || copies->get_object().size() > n))
        return "copies must be a record of at most one entry per mantle";
    const Value *seen = s.if_contains("discovered");
    if (seen && (!seen->is_array() || seen->get_array().size() > n))
        return "discovered must be a list of at most one entry per mantle";
    if (const Value *v = s.if_contains("equipped"); v && !v->is_string())
        return "equipped must be a text";
    if (const Value *v = s.if_contains("first_claimed"); v && !v->is_bool())
        return "first_claimed must be true or false";
    // Views into the strings of `s`, which stays unchanged for the whole call. A failing insert is
    // what reveals a repeated name.
    std::set<std::string_view> owned;
    for (const Value &v : seen ? seen->get_array() : NO_LIST) {
        if (!v.is_string() || !record(v.get_string()) || !owned.insert(v.get_string()).second)
            return "discovered names an unknown or repeated mantle";
    }
    // Each counted mantle must be listed as discovered, even at a count of 0. That is why code
    // adding copies also calls `discover`.
    for (const auto &kv : copies ? copies->get_object() : NO_DICT) {
        if (!owned.contains(kv.key()))
            return "copies of a mantle not discovered";
        if (!whole_in(&kv.value(), 0, double(MANTLE_LIMIT)))
            return "a copy count is out of range";
    }
    if (json::flag(s, "first_claimed") && !owned.contains(first_id()))
        return "the first mantle is claimed but not discovered";
    if (const Value *v = s.if_contains("copy_protection")) {
        const Dict *p = v->if_object();
        if (!p || !whole_in(p->if_contains("version"), 1, 1))
            return "copy_protection must be a record of version 1";
        const Value *locks = p->if_contains("locks");
        if (locks && !locks->is_array())
            return "copy_protection.locks must be a list";
        std::set<std::string_view> locked;
        for (const Value &l : locks ? locks->get_array() : NO_LIST)
            if (!l.is_string() || !owned.contains(l.get_string()) || !locked.insert(l.get_string()).second)
                return "copy_protection.locks names an unowned or repeated mantle";
        const Value *reserved = p->if_contains("reserved");
        if (reserved && !reserved->is_object())
            return "copy_protection.reserved must be a record";
        // A reserve may not exceed the copies held: with 3 copies, 3 reserved passes and 4 fails.
        // `remove_copies_in` lowers the reserve along with the copies to keep this true.
        for (const auto &kv : reserved ? reserved->get_object() : NO_DICT)
            if (!owned.contains(kv.key()) ||
                !whole_in(&kv.value(), 0, double(sm::saved::copies(s, kv.key()))))
                return "copy_protection.reserved keeps more than the copies held";
    }
    // Levels are held to the highest cap the content can ever give, not to the player's cap of the
    // moment. A level already reached therefore does not spoil the save when the constellation
    // part of the cap is lower.
    if (const Value *v = s.if_contains("enhancements")) {
        if (!v->is_object())
            return "enhancements must be a record";
        for (const auto &kv : v->get_object())
            if (!owned.contains(kv.key()) || !whole_in(&kv.value(), 0, double(max_level_cap())))
                return "an enhancement level is out of range";
    }
    if (const Value *v = s.if_contains("awakening"); v && !whole_in(v, 0, double(awake_.steps.size())))
        return "awakening out of range";
    if (const Value *v = s.if_contains("daily")) {
        const Dict *d = v->if_object();
        const int64_t target = daily_cycles();
        if (!d || !whole_in(d->if_contains("version"), 1, 1) ||
            !whole_in(d->if_contains("day"), 0, double(MANTLE_LIMIT)) ||
            !whole_in(d->if_contains("cycles"), 0, double(target)) ||
            !validator_kit::is_flag(d->if_contains("claimed")) ||
            !validator_kit::is_text(d->if_contains("last_uid")))
            return "daily must be a daily record";
        const int64_t cycles = json::whole(*d, "cycles");
        // Claiming is possible only at the full count, so a claimed record has to hold exactly the
        // target number of cycles.
        if (json::flag(*d, "claimed") && cycles != target)
            return "daily is claimed before it is full";
        const std::string uid = json::text(*d, "last_uid");
        int64_t parts[3] = {0, 0, 0};
        // Without a last cycle nothing may have been counted. Otherwise the id must be one
        // `record_field_cycle` could have written: with a daily stage of 20, "25:1:4" passes,
        // "19:1:4" fails on its stage and "25:1:0" on its cycle number.
        if (uid.empty() ? cycles != 0
                        : !mantle_uid_parts(uid, parts) || parts[0] < daily_stage() || parts[2] <= 0)
            return "daily.last_uid is not a counted field cycle";
    }
    if (const std::string worn = json::text(s, "equipped"); !worn.empty() && !owned.contains(worn))
        return "equipped names a mantle not owned";
    return "";
}

bool SealMantles::valid(const Dict &state, SaveCheck &check) const {
    const Value *v = state.if_contains(sm::KEY);
    // A save without the sub-state passes even when the content did not load. A save that has one
    // is refused then, because its names and bounds cannot be judged.
    if (!v)
        return true;
    if (!configuration_ok_)
        return validator_kit::fail(check, sm::KEY, "its content did not load");
    if (!v->is_object())
        return validator_kit::fail(check, sm::KEY, "must be a record");
    if (const std::string why = problem(v->get_object()); !why.empty())
        return validator_kit::fail(check, sm::KEY, why);
    return true;
}

// The same verdict without the reason, for callers with no `SaveCheck`; the two must stay in step.
bool SealMantles::valid(const Dict &state) const {
    const Value *v = state.if_contains(sm::KEY);
    if (!v)
        return true;
    return configuration_ok_ && v->is_object() && problem(v->get_object()).empty();
}

// Stricter than `valid`, which also passes a state without the record while nothing is configured.
// Views and operations need the content as well.
bool SealMantles::usable(const Dict &state) const {
    return configuration_ok_ && valid(state);
}

// Effects and caps.

const sm::Awakening &SealMantles::awake_doc() const {
    return awake_;
}

// The curve holds hundred-thousandths: an entry of 150000 is a factor of 1.5. Level 0 reads the
// first entry, and a level past the end keeps the last one.
double SealMantles::level_factor(int64_t level) const {
    if (curve_.empty())
        return 0.0;
    const int64_t at = std::clamp<int64_t>(level, 0, int64_t(curve_.size()) - 1);
    return double(curve_[size_t(at)]) / 100'000.0;
}

int64_t SealMantles::awakening(const Dict &state) {
    return std::clamp<int64_t>(json::whole(sm::saved::sub(state), "awakening"), 0, 1'000'000);
}

// Grade 20 takes its value from the awakening step once there is one: at step 3 it reads the third
// step instead of the twentieth `init_value`, and 0 past the last step. The other grades ignore
// the step, and a grade without an entry gives 0.
double SealMantles::init_value(int64_t grade, int64_t step) const {
    if (grade == 20 && step > 0)
        return step <= int64_t(awake_.steps.size()) ? awake_.steps[size_t(step - 1)].value : 0.0;
    return grade >= 1 && grade <= int64_t(awake_.init_value.size()) ? awake_.init_value[size_t(grade - 1)]
                                                                    : 0.0;
}

// The last matching entry in list order wins, so the forms must be listed by rising `from_step`.
// With forms from 0, 5 and 10, step 7 gives the one from 5. Null when none has started yet; the
// pointer lasts until the tables are replaced.
const sm::MantleForm *SealMantles::form(int64_t step) const {
    const sm::MantleForm *kept = nullptr;
    for (const sm::MantleForm &f : awake_.forms)
        if (f.from_step <= step)
            kept = &f;
    return kept;
}

// Steps beyond the table add nothing. With a base of 100, 10 per awakening and 3 steps the cap is
// 130. Only when `state` is given does the constellation's addition count, read at the clock's
// current second, or at second 0 without a clock.
int64_t SealMantles::level_cap(const Dict &s, const Dict *state) const {
    const int64_t steps = std::min<int64_t>(json::whole(s, "awakening"), int64_t(awake_.steps.size()));
    const int64_t base = awake_.base_cap + awake_.cap_per_awakening * std::max<int64_t>(0, steps);
    if (!state)
        return base;
    const int64_t now = clock_ ? json::saturate_int64(std::floor(clock_->unix())) : 0;
    return level_cap(db_, *state, now, base);
}

// The ceiling `problem` uses for enhancement levels: all awakening steps plus the most the
// constellation can add under this content.
int64_t SealMantles::max_level_cap() const {
    return highest_cap(db_, awake_.base_cap + awake_.cap_per_awakening * int64_t(awake_.steps.size()));
}

int64_t SealMantles::level_cap(const ContentDB *db, const Dict &state, int64_t now, int64_t base) {
    return base + constellation::max_level_add(db, state, now);
}

int64_t SealMantles::highest_cap(const ContentDB *db, int64_t base) {
    return base + constellation::max_level_add_cap(db);
}

SealMantles::GradeBonus SealMantles::_grade_bonus(const Dict &s, std::string_view id) const {
    const Dict *r = record(id);
    if (!r)
        return {};
    // The percentages in the content's own rows take no part here, and `snapshot` writes these
    // results over them. An initial value of 40 with a level factor of 1.5 gives 60 percent worn,
    // and with an owned factor of 0.25 another 15 percent for owning it.
    const int64_t level = std::max<int64_t>(0, json::whole(json::rec(s, "enhancements"), id));
    const double equipped = init_value(json::whole(*r, "grade"), mantle_steps(s)) * level_factor(level);
    return {equipped, equipped * awake_.owned_factor};
}

int64_t SealMantles::_today() const {
    if (!clock_)
        return 0;
    // Whole UTC days since the Unix epoch, so second 90,000 falls on day 1. The day is never
    // negative and stays 0 without a clock.
    return std::max<int64_t>(0, json::saturate_int64(std::floor(clock_->unix() / 86'400.0)));
}

// The view.

Dict SealMantles::bonus(const Dict &state) const {
    // The worn mantle counts twice, once among the owned and once as worn: 15 percent owned and 60
    // percent equipped make 75. Attack and health get the same number. A disabled feature or a
    // record that fails its check gives zeros under the same keys, so readers need no special
    // case.
    double owned = 0.0, equipped = 0.0;
    if (enabled() && valid(state)) {
        const Dict &s = sm::saved::sub(state);
        for (const Value &v : json::list(s, "discovered"))
            if (v.is_string())
                owned += _grade_bonus(s, v.get_string()).owned;
        if (const std::string worn = json::text(s, "equipped"); !worn.empty())
            equipped = _grade_bonus(s, worn).equipped;
    }
    return Dict{{"owned_attack_percent", owned},       {"owned_health_percent", owned},
                {"equipped_attack_percent", equipped}, {"equipped_health_percent", equipped},
                {"attack_percent", owned + equipped},  {"health_percent", owned + equipped}};
}

void SealMantles::apply_to_stats(HeroStats &stats, const Dict &state) const {
    Dict b = bonus(state);
    // Keeps the stat finite and not negative: an overflow becomes 1e300, and a result that is not
    // a number becomes 0.
    auto scaled = [](double value, double percent) {
        const double v = value * (1.0 + percent / 100.0);
        return std::isfinite(v) ? std::clamp(v, 0.0, 1e300) : (v > 0.0 ? 1e300 : 0.0);
    };
    // A zero bonus leaves the numbers exactly as they were.
    if (const double p = json::num(b, "attack_percent"); p != 0.0)
        stats.attack = scaled(stats.attack, p);
    if (const double p = json::num(b, "health_percent"); p != 0.0)
        stats.health = scaled(stats.health, p);
    // Moved only after both percentages were read from `b`.
    stats.seal_mantle_bonus = std::move(b);
}

Dict SealMantles::fingerprint(const Dict &state) const {
    // Empty when the mantles change nothing, which `fingerprint_piece` turns into a null value, so
    // a hero without a mantle bonus carries no mantle entry.
    const Dict b = bonus(state);
    const double attack = json::num(b, "attack_percent"), health = json::num(b, "health_percent");
    if (attack == 0.0 && health == 0.0)
        return {};
    return Dict{{"attack_percent", attack}, {"health_percent", health}};
}

Dict SealMantles::snapshot(const Dict &state, int64_t published) const {
    // The refusal lacks keys such as `bonus`, `equipped` and `level_cap`, so a caller must test
    // `ok` before reading them. Its empty rows and false flags keep the claims closed.
    if (!usable(state))
        return Dict{{"ok", false},   {"enabled", false}, {"unlocked", false},    {"claimable", false},
                    {"revision", 0}, {"rows", List{}},   {"message", UNREADABLE}};
    const Dict &doc = content();
    const Dict &s = sm::saved::sub(state);
    const bool on = enabled();
    const int64_t unlock_stage = json::whole(doc, "unlock_stage");
    const int64_t unlock_level = json::whole(doc, "unlock_level");
    // Looks for the unlock stage itself among the first clears; having cleared some higher stage
    // is not enough.
    bool cleared = false;
    for (const Value &v : json::list(state, "first_clears"))
        if (const std::optional<double> n = json::number_of(v); n && *n == double(unlock_stage))
            cleared = true;
    const bool reached = unlock_stage <= published && cleared;
    const int64_t level = json::whole(state, "level");
    const bool first_claimed = json::flag(s, "first_claimed");
    // Once the first mantle was claimed the feature stays unlocked, even if the content later asks
    // for a higher stage or level.
    const bool unlocked = (reached && level >= unlock_level && level <= 1'000'000) || first_claimed;
    std::string message =
        fill("Requires Level %d and victory over the Stage %d boss.", {unlock_level, unlock_stage});
    if (unlock_stage > published)
        message = "These mantles await a road beyond this build.";
    else if (unlocked)
        message = "Claim the first mantle, then equip it. Your Path remains your own.";
    // Set last so that it overrides the others. Before that, a stage beyond the published ones
    // outranks the message for an unlocked player.
    if (!on)
        message = "Seal Mantles are resting in this build. Your collection is preserved.";

    const int64_t steps = mantle_steps(s);
    const int64_t cap = level_cap(s, &state);
    const std::string worn = json::text(s, "equipped");
    List rows;
    for (const Dict &r : records_) {
        const std::string id = json::text(r, "id");
        // Starts from the content's row, so its other fields reach the window untouched, and then
        // writes the player's values over it.
        Dict row = r;
        const int64_t grade = json::whole(r, "grade");
        if (grade == 20)
            if (const sm::MantleForm *f = form(steps)) {
                // Only grade 20 changes its look with awakening. A form without a name or portrait
                // leaves that part of the content's row in place.
                row["name"] = f->name.empty() ? json::text(r, "name") : f->name;
                if (!f->portrait_path.empty())
                    row["portrait_path"] = f->portrait_path;
            }
        const GradeBonus g = _grade_bonus(s, id);
        row["copies"] = sm::saved::copies(s, id);
        row["discovered"] = sm::saved::discovered(s, id);
        row["equipped"] = !worn.empty() && worn == id;
        row["enhancement_level"] = std::max<int64_t>(0, json::whole(json::rec(s, "enhancements"), id));
        row["enhancement_cap"] = cap;
        row["stars"] = grade == 20 ? steps : 0;
        row["equipped_attack_percent"] = g.equipped;
        row["equipped_health_percent"] = g.equipped;
        row["owned_attack_percent"] = g.owned;
        row["owned_health_percent"] = g.owned;
        rows.emplace_back(std::move(row));
    }
    return Dict{{"ok", true},
                {"enabled", on},
                {"unlocked", unlocked},
                {"claimable", on && unlocked && !first_claimed},
                {"revision", sm::saved::revision(s)},
                {"first_claimed", first_claimed},
                {"equipped", worn},
                {"rows", std::move(rows)},
                {"bonus", bonus(state)},
                {"message", message},
                {"awakening", steps},
                {"level_cap", cap}};
}

// The first mantle and wearing one.

Dict SealMantles::claim_first(GameState &game, int64_t revision) const {
    // `claimable` already covers a readable record, the enabled switch, the unlock and the claim
    // not having been made, so only the revision and the limits remain to be tested here.
    const Dict view = snapshot(game.state(), mantle_published(game));
    const int64_t current = json::whole(view, "revision");
    if (!json::flag(view, "claimable") || revision != current || current >= MANTLE_LIMIT)
        return game.result(false, "This mantle cannot be claimed. Review its requirements.");
    const std::string first = first_id();
    if (sm::saved::copies(sm::saved::sub(game.state()), first) >= MANTLE_LIMIT)
        return game.result(false, "The mantle collection has reached its limit.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict s = sm::saved::working(game.state());
    // Adds to the count instead of setting it to 1, because copies of the same mantle may have
    // come through `grant` before the first claim.
    json::rec_mut(s, "copies")[first] = sm::saved::copies(s, first) + 1;
    sm::saved::discover(s, first);
    s["first_claimed"] = true;
    return sm::saved::commit(game, std::move(snapshot), std::move(s), revision,
                             "The mantle could not be saved. Nothing was claimed.",
                             "The mantle is yours. Equip it to receive its equipped effect.");
}

// An empty `id` takes the mantle off, and that works even while the feature is disabled. Putting
// one on needs the feature enabled, a mantle the content has and one the player owns. Choosing
// what is already worn is refused, so no revision is spent on it.
Dict SealMantles::equip(GameState &game, std::string_view id, int64_t revision) const {
    if (!usable(game.state()))
        return game.result(false, "The mantle record cannot be read.");
    const Dict &s = sm::saved::sub(game.state());
    const int64_t current = sm::saved::revision(s);
    if (revision != current || current >= MANTLE_LIMIT || id == json::text(s, "equipped"))
        return game.result(false, "Review the current mantle selection.");
    if (!id.empty() && (!enabled() || !record(id) || !mantle_owned(s, id)))
        return game.result(false, "Choose an owned mantle.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict working = sm::saved::working(game.state());
    working["equipped"] = id;
    return sm::saved::commit(game, std::move(snapshot), std::move(working), revision,
                             "Your mantle selection could not be saved. The previous selection remains.",
                             id.empty() ? "Mantle removed." : "Mantle equipped.");
}

// The daily mantle.

Dict SealMantles::daily_snapshot(const Dict &state, int64_t published) const {
    const Dict view = snapshot(state, published);
    if (!json::flag(view, "ok"))
        return Dict{{"ok", false}, {"claimable", false}};
    const Dict &s = sm::saved::sub(state);
    const int64_t today = _today();
    const int64_t target = daily_cycles();
    Dict d = s.contains("daily") ? json::rec(s, "daily") : mantle_fresh_daily(today);
    // A full count not yet claimed outlives its day. With a target of 3, a record of day 100 with
    // 3 cycles is still owed on day 102, while one with 2 cycles is replaced by a fresh count. The
    // replacement exists only in this answer; nothing is written.
    const bool owed = json::whole(d, "cycles") >= target && !json::flag(d, "claimed");
    if (today > json::whole(d, "day") && !owed)
        d = mantle_fresh_daily(today);
    const bool on = json::flag(view, "enabled") && json::flag(view, "unlocked") && collection();
    // When the clock stands before the saved day, claiming waits until it catches up, so turning
    // it back opens no second claim.
    const bool reversed = today < json::whole(d, "day");
    return Dict{{"ok", true},
                {"enabled", on},
                {"claimable", on && owed && !reversed},
                {"day", json::whole(d, "day")},
                {"cycles", json::whole(d, "cycles")},
                {"target", target},
                {"stage", daily_stage()},
                {"claimed", json::flag(d, "claimed")},
                {"revision", sm::saved::revision(s)},
                {"clock_reversed", reversed}};
}

// Counts a finished field cycle toward the daily mantle. It writes to the state without a
// transaction or recalculation, since the count changes no stats, and so does not itself decide
// when the save is written.
void SealMantles::record_field_cycle(GameState &game) const {
    if (!collection() || game.combat().mode != FightMode::Field || game.save_path().empty())
        return;
    if (game.combat().stage < daily_stage())
        return;
    const int64_t today = _today();
    const int64_t target = daily_cycles();
    const Dict &stored = sm::saved::sub(game.state());
    // The stored record often decides alone; the view is built only when it does not.
    if (const Value *v = stored.if_contains("daily"); v && v->is_object()) {
        const Dict &d = v->get_object();
        const int64_t day = json::whole(d, "day");
        const bool full = json::whole(d, "cycles") >= target;
        const bool claimed = json::flag(d, "claimed");
        if (day == today && (claimed || full))
            return;
        if (day < today && full && !claimed)
            return;
    }
    const Dict view = snapshot(game.state(), mantle_published(game));
    if (!json::flag(view, "enabled") || !json::flag(view, "unlocked") ||
        json::whole(view, "revision") >= MANTLE_LIMIT)
        return;
    const Value *cycle_v = game.state().if_contains("field_cycle");
    if (!cycle_v || !cycle_v->is_object())
        return;
    const Dict &cycle = cycle_v->get_object();
    const int64_t stage = game.combat().stage;
    // The run may be 0 but the cycle must be at least 1 and no part may pass the limit. These are
    // the terms on which `problem` accepts `last_uid`, so a looser test here would write a record
    // that fails its own check.
    const int64_t run = std::clamp<int64_t>(json::whole(cycle, "run"), 0, MANTLE_LIMIT);
    const int64_t number = std::clamp<int64_t>(json::whole(cycle, "cycle"), 0, MANTLE_LIMIT);
    if (number <= 0 || stage > MANTLE_LIMIT)
        return;
    const std::string uid = fill("%d:%d:%d", {stage, run, number});
    Dict d = stored.contains("daily") ? json::rec(stored, "daily") : mantle_fresh_daily(today);
    // The id names one cycle of one run, so reporting the same cycle again adds nothing. A clock
    // behind the saved day also counts nothing.
    if (today < json::whole(d, "day") || json::text(d, "last_uid") == uid)
        return;
    const bool full = json::whole(d, "cycles") >= target;
    if (today > json::whole(d, "day")) {
        // An owed mantle blocks the new day's count until it is claimed, since starting afresh
        // would wipe it out.
        if (full && !json::flag(d, "claimed"))
            return;
        d = mantle_fresh_daily(today);
    }
    if (json::flag(d, "claimed") || json::whole(d, "cycles") >= target)
        return;
    d["cycles"] = json::whole(d, "cycles") + 1;
    d["last_uid"] = uid;
    Dict s = sm::saved::working(game.state());
    s["daily"] = std::move(d);
    // Cannot pass the limit, because a revision already there returned above. A claim made with a
    // view from before this cycle is refused and has to read the view again.
    s["revision"] = sm::saved::revision(s) + 1;
    game.state()[sm::KEY] = std::move(s);
}

Dict SealMantles::claim_daily(GameState &game, int64_t revision) const {
    const Dict daily = daily_snapshot(game.state(), mantle_published(game));
    const int64_t current = json::whole(daily, "revision");
    if (!json::flag(daily, "claimable") || revision != current || current >= MANTLE_LIMIT)
        return game.result(false, "Complete this daily weave before claiming.");
    const std::string first = first_id();
    if (sm::saved::copies(sm::saved::sub(game.state()), first) >= MANTLE_LIMIT)
        return game.result(false, "Your mantle copy storage is full.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict s = sm::saved::working(game.state());
    json::rec_mut(s, "copies")[first] = sm::saved::copies(s, first) + 1;
    sm::saved::discover(s, first);
    // The record is certain to exist: a claim needs a full count, and a fresh record made only for
    // the view has 0 cycles.
    Dict &d = json::rec_mut(s, "daily");
    d["claimed"] = true;
    // A mantle owed from an earlier day closes today's count.
    d["day"] = _today();
    return sm::saved::commit(game, std::move(snapshot), std::move(s), revision,
                             "The mantle could not be saved. Your earned copy remains claimable.",
                             "Ash Linen received. Equip or combine it when ready.");
}

namespace seal_mantles {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // A check made without a game passes no runtime on, so the mantles' own content is not
    // consulted from here.
    return runtime_valid(check.game ? &check.game->part<SealMantles>() : nullptr, SAVED.key, state, check);
}

void record_cycle(GameState &game) {
    game.part<SealMantles>().record_field_cycle(game);
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    game.part<SealMantles>().apply_to_stats(stats, game.state());
}

Value fingerprint_piece(const GameState &game) {
    Dict mantles = game.part<SealMantles>().fingerprint(game.state());
    return mantles.empty() ? Value() : Value(std::move(mantles));
}

void suggest_best_gear(GameState &game, const best_gear::Look &look, List &out) {
    constexpr const char *CLASS_FALLBACK = "4fd0e0";
    const Dict snapshot = game.part<SealMantles>().snapshot(game.state(), mantle_published(game));
    if (!json::flag(snapshot, "ok") || !json::flag(snapshot, "enabled"))
        return;
    const List &rows = json::list(snapshot, "rows");
    auto strength = [](const Dict &row) {
        // Health weighs half as much as attack: 60 percent of each gives 90. `debug_mantle_zero`
        // ranks by the same sum, so both agree on which mantle is better.
        return json::num(row, "equipped_attack_percent") + 0.5 * json::num(row, "equipped_health_percent");
    };
    // Stays 0 when nothing is worn, so owned mantles are then compared with 0.
    double worn = 0.0;
    for (const Value &v : rows)
        if (v.is_object() && json::flag(v.get_object(), "equipped"))
            worn = strength(v.get_object());
    best_gear::Best best;
    for (const Value &v : rows) {
        if (!v.is_object())
            continue;
        const Dict &row = v.get_object();
        if (json::flag(row, "equipped") ||
            (json::whole(row, "copies") <= 0 && !json::flag(row, "discovered")))
            continue;
        const double value = strength(row);
        best.offer(value, worn, [&] {
            const std::string id = json::text(row, "id");
            Dict s;
            s["kind"] = "mantle";
            s["id"] = id;
            s["name"] = json::text(row, "name", id);
            s["value"] = value;
            s["worn"] = worn;
            s["icon"] = json::text(row, "portrait_path");
            s["rotation"] = 0.0;
            s["label"] = fill("%d grade", {json::whole(row, "grade", 1)});
            s["color"] = look.class_color.empty() ? std::string(CLASS_FALLBACK) : look.class_color;
            // Carried along so that `equip_best_gear` hands it to `equip`, which refuses the
            // suggestion if the mantles changed after it was made.
            s["revision"] = json::whole(snapshot, "revision");
            return s;
        });
    }
    if (best.record)
        out.emplace_back(std::move(*best.record));
}

Dict equip_best_gear(GameState &game, const Dict &suggestion) {
    return game.part<SealMantles>().equip(game, json::text(suggestion, "id"),
                                          json::whole(suggestion, "revision"));
}

int64_t discovered(const Dict &state) {
    const List &seen = json::list(json::rec(state, KEY), "discovered");
    return int64_t(std::count_if(seen.begin(), seen.end(), [](const Value &v) { return v.is_string(); }));
}

// Fills in missing fields, so it also works on a new, empty sub-state. Adds only what fits and
// returns that: with room for 2, asking for 5 adds 2. A negative `n` adds nothing, yet the mantle
// is still discovered and the revision rises. The id is not checked here; an unknown one makes the
// record fail `problem`, so callers must check it as `grant` does.
int64_t add_copies_in(Dict &sub, std::string_view id, int64_t n) {
    for (const auto &kv : SealMantles::empty())
        if (!sub.contains(kv.key()))
            sub[kv.key()] = kv.value();
    const int64_t have = sm::saved::copies(sub, id);
    const int64_t added = std::clamp<int64_t>(n, 0, MANTLE_LIMIT - have);
    json::rec_mut(sub, "copies")[id] = have + added;
    sm::saved::discover(sub, id);
    sub["revision"] = std::min(MANTLE_LIMIT, sm::saved::revision(sub) + 1);
    return added;
}

// Takes at most what is held and returns that number. The mantle stays discovered, and worn if it
// was.
int64_t remove_copies_in(Dict &sub, std::string_view id, int64_t n) {
    const int64_t have = sm::saved::copies(sub, id);
    const int64_t removed = std::clamp<int64_t>(n, 0, have);
    if (Value *held = json::rec_mut(sub, "copies").if_contains(id))
        *held = have - removed;
    // With 5 copies, 4 of them reserved, taking 3 leaves 2 and lowers the reserve to 2. Keeping 4
    // would make `problem` refuse the record.
    if (Value *p = sub.if_contains("copy_protection"); p && p->is_object())
        if (Value *r = p->get_object().if_contains("reserved"); r && r->is_object())
            if (Value *kept = r->get_object().if_contains(id); kept && json::whole(*kept) > have - removed)
                *kept = have - removed;
    sub["revision"] = std::min(MANTLE_LIMIT, sm::saved::revision(sub) + 1);
    return removed;
}

int64_t add_copies(SavedState &state, std::string_view id, int64_t n) {
    return add_copies_in(json::rec_mut(state, KEY), id, n);
}
int64_t add_copies(Dict &state, std::string_view id, int64_t n) {
    return add_copies_in(json::rec_mut(state, KEY), id, n);
}
int64_t remove_copies(SavedState &state, std::string_view id, int64_t n) {
    return remove_copies_in(json::rec_mut(state, KEY), id, n);
}
int64_t remove_copies(Dict &state, std::string_view id, int64_t n) {
    return remove_copies_in(json::rec_mut(state, KEY), id, n);
}

// Runs on a save just read, before its check, and gives mantles stored under a numbered name their
// present id. It needs no content or game, and a sub-state that is missing or not a record is left
// as it is.
void repair_read(const GameState * /*game*/, Dict &state) {
    Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return;
    Dict &sub = v->get_object();
    // "seal_mantle_NN" for grade NN, 1..19; anything else is left for the save check.
    auto renamed = [](std::string_view id) -> std::string {
        constexpr std::string_view STAND_IN = "seal_mantle_";
        if (!id.starts_with(STAND_IN) || id.size() != STAND_IN.size() + 2)
            return "";
        const std::string_view digits = id.substr(STAND_IN.size());
        if (digits.find_first_not_of("0123456789") != std::string_view::npos)
            return "";
        const int grade = (digits[0] - '0') * 10 + (digits[1] - '0');
        // A number with no id in the table gives "", which the callers take as no change.
        return grade >= 1 && grade <= int(class_summons::IDS.size())
                   ? std::string(class_summons::IDS[size_t(grade - 1)])
                   : "";
    };
    if (Value *c = sub.if_contains("copies"); c && c->is_object()) {
        Dict &copies = c->get_object();
        // Collected first and applied afterwards, because erasing and adding keys while walking
        // the same record would invalidate the walk.
        std::vector<std::pair<std::string, std::string>> moves;
        for (const auto &kv : copies)
            if (std::string to = renamed(kv.key()); !to.empty())
                moves.emplace_back(std::string(kv.key()), std::move(to));
        for (const auto &[from, to] : moves) {
            // Both names may be present in one save, so their counts are added: 3 under the old
            // name and 2 under the new become 5, held to the limit.
            const double sum = json::num(copies, from) + json::num(copies, to);
            copies.erase(from);
            copies[to] = std::min(double(LIMIT), sum);
        }
    }
    if (Value *d = sub.if_contains("discovered"); d && d->is_array()) {
        List kept;
        for (const Value &e : d->get_array()) {
            Value id = e;
            if (e.is_string())
                if (std::string to = renamed(e.get_string()); !to.empty())
                    id = to;
            // Renaming can produce an id that is already listed, and `problem` refuses a repeated
            // one, so only the first is kept. The order of discovery is otherwise unchanged.
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const Value &k) { return json::identical(k, id); }))
                kept.emplace_back(std::move(id));
        }
        *d = std::move(kept);
    }
    if (Value *e = sub.if_contains("equipped"); e && e->is_string())
        if (std::string to = renamed(e->get_string()); !to.empty())
            *e = to;
}

bool grant(GameState &game, std::string_view id, int64_t amount) {
    // False for an amount of 0 or less, for a mantle the content lacks, and when the count is
    // already full. A partial grant still answers true. No transaction is opened here, so saving
    // is left to the caller.
    if (amount <= 0 || !game.part<SealMantles>().record(id))
        return false;
    return add_copies(game.state(), id, amount) > 0;
}

std::string portrait(const GameState &game, std::string_view id) {
    // The content's picture; the awakening form of grade 20 is applied only in the rows of
    // `snapshot`.
    const Dict *r = game.part<SealMantles>().record(id);
    return r ? json::text(*r, "portrait_path") : "";
}

} // namespace seal_mantles

std::unique_ptr<SealMantles> seal_mantles::make_runtime(GameState &game) {
    auto mantles = std::make_unique<SealMantles>();
    // The installed content belongs to the game's database and is only pointed to, so the runtime
    // has to be configured again when that database is replaced.
    mantles->configure_from(game.data().get(), game.services().server_clock);
    return mantles;
}

// Sets up a mantle that is discovered but has 0 copies and is stronger than the worn one. It picks
// from all rows, owned or not, and changes nothing when no mantle is worn or none is strictly
// better.
debug_grants::Done seal_mantles::debug_mantle_zero(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const Value *held = game.state().if_contains(seal_mantles::KEY);
        if (!held || !held->is_object() || !held->get_object().contains("copies") ||
            !held->get_object().at("copies").is_object())
            return std::string("no mantles");
        const Dict view = game.state().view();
        const Dict snap = game.part<SealMantles>().snapshot(view, json::whole(view, "highest_stage"));
        auto value = [](const Dict &row) {
            return json::num(row, "equipped_attack_percent") +
                   json::num(row, "equipped_health_percent") / 2.0;
        };
        std::optional<double> worn;
        // Points into `snap`, which therefore has to live until the id is copied out below. On
        // equal values the earlier row is kept.
        const Dict *best = nullptr;
        for (const Value &v : json::list(snap, "rows")) {
            const Dict &row = v.as_object();
            if (json::flag(row, "equipped"))
                worn = value(row);
            else if (!best || value(row) > value(*best))
                best = &row;
        }
        if (!worn || !best || value(*best) <= *worn)
            return std::string("no better mantle");
        const std::string id = json::text(*best, "id");
        // Edited as a copy, since `held` points into the state that the assignment below replaces.
        // Only this mantle's count and the discovered list change before the bump.
        Dict mantles = held->get_object();
        json::rec_mut(mantles, "copies")[id] = 0;
        List &discovered = json::list_mut(mantles, "discovered");
        if (std::none_of(discovered.begin(), discovered.end(),
                         [&](const Value &d) { return d.is_string() && d.get_string() == id; }))
            discovered.emplace_back(id);
        debug_grants::bump(mantles);
        game.state()[seal_mantles::KEY] = std::move(mantles);
        return fill("mantle %s at 0 copies", {id});
    });
}
