/*
 * Reads two JSON documents into lookup tables and answers which element something has, how two
 * elements relate and by what factor. load_rules flattens the relation matrix into parallel
 * arrays, and the queries turn each name into its index and read one cell, so the loop order there
 * and the arithmetic in cell_of must agree. Names the rules don't list are untyped and fall back
 * to neutral. The validation works on the raw document instead of the tables, and check_content
 * runs it before it checks the elements of enemies, bosses and skills.
 */
#include "combat/element_affinity.h"

#include "base/digest.h"
#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/enemy.h"
#include "combat/enum_texts.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_documents.h"

#include <charconv>
#include <cmath>

namespace {

// These texts link the enum to the names in the rules file. An enum value whose text is not among
// the loaded elements counts as untyped in the queries.
constexpr EnumTexts<Element, 5> ELEMENTS{{{Element::None, ""},
                                          {Element::Water, "water"},
                                          {Element::Fire, "fire"},
                                          {Element::Wind, "wind"},
                                          {Element::Earth, "earth"}}};

} // namespace

std::string_view text_of(Element element) {
    return enum_text(ELEMENTS, element);
}
Element element_from(std::string_view text) {
    return enum_value(ELEMENTS, text);
}

namespace element_affinity {
namespace {

// A string gives its bare characters and any other value its JSON text, so the number 3 becomes
// "3". A value that can't be printed gives an empty text.
std::string as_text(const Value &v) {
    if (v.is_string())
        return std::string(v.as_string());
    auto printed = json::print(v);
    return printed.ok() ? printed.text : std::string();
}

// An absent key and a value that is no number both give `missing`, so the caller chooses what a
// gap means: loading passes the harmless 1.0, validation passes numbers that fail its tests.
double factor(const Dict &multipliers, std::string_view key, double missing) {
    const auto *v = multipliers.if_contains(key);
    if (!v)
        return missing;
    auto n = json::number_of(*v);
    return n ? *n : missing;
}

// Wraps a plain name so that it can go through the same lookups as values taken from documents.
Value element_value(std::string_view s) {
    return Value(boost::json::string(s));
}

// A record of texts at `key`; each bad entry is an error naming it.
void read_texts(const Dict &doc, std::string_view path, std::string_view key, bool required,
                std::map<std::string, std::string, std::less<>> *out, std::vector<std::string> &errors) {
    // With a null `out` the entries are only checked. A bad entry doesn't stop the loop, so the
    // good ones around it are still stored.
    const Value *v = doc.if_contains(key);
    if (!v) {
        if (required)
            errors.push_back(content_error::line(path, key, "missing"));
        return;
    }
    if (!v->is_object()) {
        errors.push_back(content_error::line(path, key, "not a record"));
        return;
    }
    for (const auto &kv : v->get_object()) {
        if (!kv.value().is_string())
            errors.push_back(
                content_error::line(path, std::string(key) + "." + std::string(kv.key()), "not a text"));
        else if (out)
            out->emplace(std::string(kv.key()), std::string(kv.value().get_string()));
    }
}

// Judges only the types of the fields. Whether names, relations and factors make sense is left to
// validation_errors_of, which check_content skips when this step reported anything.
void check_rule_types(const Dict &doc, std::vector<std::string> &errors) {
    const content_error::Fields top{RULES_PATH, doc, "", errors};
    if (const List *elements = top.list("elements", true))
        for (size_t i = 0; i < elements->size(); ++i)
            if (!(*elements)[i].is_string())
                top.fail(fill("elements[%d]", {int64_t(i)}), "not a text");
    if (const std::optional<content_error::Fields> relations = top.record("relations", true))
        for (const auto &row : relations->row)
            if (const std::optional<content_error::Fields> cells = relations->record(row.key()))
                for (const auto &cell : cells->row)
                    if (!cell.value().is_string())
                        cells->fail(cell.key(), "not a text");
    if (const std::optional<content_error::Fields> multipliers = top.record("multipliers", true))
        for (const auto &kv : multipliers->row)
            if (!json::finite_of(&kv.value()))
                multipliers->fail(kv.key(), "not a finite number");
}

// The static lives as long as the program, so callers may hold the reference. It has no elements
// and an untyped factor of 1.0, which makes every pair neutral.
const Rules &no_rules() {
    static const Rules none;
    return none;
}

// The stored pointer has no type, so the cast holds only as long as the loader named in
// RULES_CONTENT makes a Rules. Change the two together.
const Rules &loaded(const ContentDB &db) {
    const void *rules = db.document(RULES_CONTENT);
    return rules ? *static_cast<const Rules *>(rules) : no_rules();
}

// Here too the cast must match what load_regions makes. Without the document the table is empty
// and no region has an element.
const Dict &region_table(const ContentDB &db) {
    static const Dict none;
    const void *regions = db.document(REGIONS_CONTENT);
    return regions ? static_cast<const RegionElements *>(regions)->regions : none;
}

// The index of the element `value` names, or -1.
int index_in(const Rules &l, const Value &value) {
    // Only a string can name an element, and the comparison is exact, including case. If a name is
    // listed twice, the first index wins.
    if (!value.is_string())
        return -1;
    std::string_view s = value.as_string();
    for (size_t i = 0; i < l.elements.size(); ++i)
        if (l.elements[i] == s)
            return int(i);
    return -1;
}

// Returns the name as the rules list it, or an empty text, which the callers take to mean no
// element.
std::string normalize_in(const Rules &l, const Value &value) {
    const int i = index_in(l, value);
    return i < 0 ? std::string() : l.elements[size_t(i)];
}

// The cell of a typed pair, or -1 for an untyped one.
int cell_of(const Rules &l, const Value &attacker, const Value &defender) {
    const int a = index_in(l, attacker);
    const int d = index_in(l, defender);
    if (a < 0 || d < 0)
        return -1;
    // Rows belong to attackers. With four elements, attacker 2 against defender 1 is cell 2 * 4 +
    // 1 = 9, the same place load_rules filled.
    return a * int(l.elements.size()) + d;
}

std::string relation_in(const Rules &l, const Value &attacker, const Value &defender) {
    const int cell = cell_of(l, attacker, defender);
    return cell < 0 ? std::string("neutral") : l.relations[size_t(cell)];
}

} // namespace

// Returns a table in every case. Faults go to `errors`, and whatever could be read stays usable.
std::shared_ptr<const void> load_rules(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Rules>();
    const content_cache::Document read = content_error::read(files, RULES_PATH, errors);
    // A missing file is judged by the content checks: the game has no elements without it.
    if (!read.ok())
        return made;
    made->doc = read.doc;
    // `errors` may already hold lines from elsewhere, so only growth during the type check counts
    // against well_typed. The from_legacy texts are read after that comparison, and a bad one
    // there doesn't keep the relations from being judged.
    const size_t reported = errors.size();
    check_rule_types(made->doc, errors);
    made->well_typed = errors.size() == reported;
    read_texts(made->doc, RULES_PATH, "from_legacy", false, &made->from_legacy, errors);
    // An entry that is not a string still takes a slot under its JSON text, so the later indexes
    // match the file.
    if (const auto *list = made->doc.if_contains("elements"); list && list->is_array())
        for (const auto &e : list->as_array())
            made->elements.push_back(as_text(e));
    const Dict &relations = json::rec(made->doc, "relations");
    const Dict &multipliers = json::rec(made->doc, "multipliers");
    // The attacker must stay the outer loop, since cell_of counts in rows of attackers. Both
    // arrays get one entry per pair and so share the same index.
    for (const std::string &attacker : made->elements)
        for (const std::string &defender : made->elements) {
            const auto *rel = json::rec(relations, attacker).if_contains(defender);
            // A missing row, a missing cell or a cell that is no text becomes "neutral". A
            // relation text without a usable multiplier gets the factor 1.0; with "strong" set to
            // 1.5, each strong pair stores 1.5.
            const std::string text = rel && rel->is_string() ? std::string(rel->as_string()) : "neutral";
            made->relations.push_back(text);
            made->factors.push_back(factor(multipliers, text, 1.0));
        }
    // An untyped pair takes the same factor as a neutral one.
    made->untyped_factor = factor(multipliers, "neutral", 1.0);
    Dict shown;
    // An absent key goes into the digest as null. from_legacy is not in this list, so a change to
    // that mapping leaves the fingerprint as it was.
    for (std::string_view key : {"schema_version", "design_id", "elements", "relations", "multipliers"}) {
        const auto *v = made->doc.if_contains(key);
        shown[key] = v ? *v : Value(nullptr);
    }
    made->fingerprint = digest::sha256_hex(json::print_sorted(shown).text);
    return made;
}

std::shared_ptr<const void> load_regions(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<RegionElements>();
    const content_cache::Document read = content_error::read(files, REGIONS_PATH, errors);
    if (!read.ok())
        return made;
    // The null target means check only. The record is then kept as written, bad entries included,
    // and region_element later finds no element for those.
    read_texts(read.doc, REGIONS_PATH, "regions", true, nullptr, errors);
    made->regions = json::rec(read.doc, "regions");
    return made;
}

Dict rules(const ContentDB &db) {
    return loaded(db).doc;
}

std::vector<std::string> elements(const ContentDB &db) {
    return loaded(db).elements;
}

std::string normalize(const ContentDB &db, const Value &value) {
    return normalize_in(loaded(db), value);
}

std::string from_legacy(const ContentDB &db, const Value &value) {
    const Rules &l = loaded(db);
    // A name the rules already list wins over the mapping, even if the mapping has an entry for
    // it.
    std::string direct = normalize_in(l, value);
    if (!direct.empty())
        return direct;
    // Looking up by as_text lets a numeric value find its entry: 2 matches the key "2".
    const auto mapped = l.from_legacy.find(as_text(value));
    if (mapped == l.from_legacy.end())
        return "";
    // The mapped text must itself be a listed element; otherwise the result is empty.
    return normalize_in(l, element_value(mapped->second));
}

// A skill that has its own element key is decided by it alone. If that value names no element the
// attack is untyped, and the legacy value is not tried.
std::string attack_element(const ContentDB &db, const Value &legacy, const Dict &skill) {
    if (const auto *own = skill.if_contains("catalogue_element"))
        return normalize(db, *own);
    return from_legacy(db, legacy);
}

// Regions beyond the table repeat its elements in a cycle. With 10 entries, region_12 gives (12 -
// 1) % 10 + 1 = 2 and shares the element of region 2.
std::string region_element(const ContentDB &db, std::string_view region_id) {
    const Dict &table = region_table(db);
    constexpr std::string_view prefix = "region_";
    int64_t n = 0;
    if (region_id.substr(0, prefix.size()) == prefix) {
        // The number must fill the whole rest of the id, so "region_12b" leaves n at 0. With 10
        // entries that gives index -1 % 10 + 1 = 0, outside the cycle of 1 to 10.
        std::string_view digits = region_id.substr(prefix.size());
        int64_t parsed = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // Anything this large is no region; it also keeps n - 1 from overflowing.
        if (ec == std::errc() && end == digits.data() + digits.size() && parsed > -1'000'000'000'000 &&
            parsed < 1'000'000'000'000)
            n = parsed;
    }
    // At least 1, because an empty table would otherwise make the remainder divide by zero.
    int64_t count = std::max<int64_t>(1, int64_t(table.size()));
    int64_t index = (n - 1) % count + 1; // the remainder keeps the sign of n - 1
    const auto *entry = table.if_contains(ContentDB::region_id(index));
    if (!entry)
        return "";
    return normalize(db, *entry);
}

std::string defender_element(const ContentDB &db, const Dict &enemy) {
    const auto *e = enemy.if_contains("affinity_element");
    return e ? normalize(db, *e) : "";
}

std::string defender_element(const ContentDB &db, const Enemy &enemy) {
    // The enum's text is still looked up in the loaded rules, so an enemy has no element when the
    // rules don't list it.
    return normalize(db, Value(text_of(enemy.affinity_element)));
}

// Null is accepted as a defender without an element; any other value must name a listed one.
bool valid_defender(const ContentDB &db, const Value &value) {
    return value.is_null() || !normalize(db, value).empty();
}

std::string relation(const ContentDB &db, const Value &attacker, const Value &defender) {
    return relation_in(loaded(db), attacker, defender);
}

// Reads the stored factor by index, without going through the relation's text.
double multiplier(const ContentDB &db, const Value &attacker, const Value &defender) {
    const Rules &l = loaded(db);
    const int cell = cell_of(l, attacker, defender);
    return cell < 0 ? l.untyped_factor : l.factors[size_t(cell)];
}

Dict counters(const ContentDB &db, const Value &defender) {
    const Rules &l = loaded(db);
    std::string strong, weak;
    // The element in the loop is the attacker here. A later match would replace an earlier one,
    // but valid rules have one strong and one weak attacker per defender: each row has one of
    // each, and reciprocity carries that over to the columns.
    for (const auto &e : l.elements) {
        std::string rel = relation_in(l, element_value(e), defender);
        if (rel == "strong")
            strong = e;
        if (rel == "weak")
            weak = e;
    }
    return Dict{{"strong", strong}, {"weak", weak}};
}

Dict profile(const ContentDB &db, const Value &element) {
    const Rules &l = loaded(db);
    std::string self = normalize_in(l, element);
    List strong, weak;
    // The reverse direction of counters: `element` attacks and the loop runs over the defenders.
    // An unknown element is neutral to all, so both lists stay empty.
    for (const auto &e : l.elements) {
        std::string rel = relation_in(l, element_value(self), element_value(e));
        if (rel == "strong")
            strong.emplace_back(e);
        if (rel == "weak")
            weak.emplace_back(e);
    }
    return Dict{{"element", self},
                {"strong_against", std::move(strong)},
                {"weak_against", std::move(weak)},
                {"multipliers", json::rec(l.doc, "multipliers")}};
}

std::string fingerprint(const ContentDB &db) {
    return loaded(db).fingerprint;
}

std::vector<std::string> validation_errors(const ContentDB &db, const Dict &candidate) {
    if (!candidate.empty())
        return validation_errors_of(candidate);
    return validation_errors_of(loaded(db).doc);
}

// Works on the document as written, because the loaded tables fill gaps with "neutral" and would
// hide the missing cells this must find.
std::vector<std::string> validation_errors_of(const Dict &doc) {
    std::vector<std::string> out;
    const auto *list = doc.if_contains("elements");
    // Stops at once, since the matrix checks below need a full list of names to compare against.
    if (!list || !list->is_array() || list->as_array().size() != 4)
        return {"Affinity rules require the four reference elements"};

    std::vector<std::string> names;
    for (const auto &e : list->as_array()) {
        std::string name = e.is_string() ? std::string(e.as_string()) : std::string();
        bool bad = !e.is_string() || name.empty() || name == "physical" || name == "none";
        for (const auto &earlier : names)
            if (e.is_string() && earlier == name)
                bad = true;
        if (bad)
            out.push_back("Invalid or duplicate affinity element");
        // A bad name is kept as well, so the row and column counts are still compared with four.
        names.push_back(e.is_string() ? name : as_text(e));
    }

    const auto &multipliers = json::rec(doc, "multipliers");
    for (std::string_view key : {"strong", "weak", "neutral"}) {
        // The fallback of -1.0 makes a missing factor fail the test for a positive number.
        double f = factor(multipliers, key, -1.0);
        if (!std::isfinite(f) || !(f > 0.0))
            out.push_back("Invalid affinity multiplier: " + std::string(key));
    }
    // Each fallback fails its own comparison, so a missing factor is also reported here. Strong
    // 1.5, weak 0.75 and neutral 1 pass; neutral must be exactly 1.
    if (factor(multipliers, "neutral", 0.0) != 1.0 || !(factor(multipliers, "strong", 0.0) > 1.0) ||
        !(factor(multipliers, "weak", 1.0) < 1.0))
        out.push_back("Affinity multiplier directions are invalid");

    const auto &relations = json::rec(doc, "relations");
    if (relations.size() != names.size())
        out.push_back("Affinity matrix row count");

    // Gives an empty text for a missing row, a missing cell or one that is no text, which the loop
    // below then counts as an unknown relation.
    auto cell = [&](const std::string &a, const std::string &d) -> std::string {
        const auto &row = json::rec(relations, a);
        const auto *v = row.if_contains(d);
        return v && v->is_string() ? std::string(v->as_string()) : std::string();
    };
    for (const auto &attacker : names) {
        const auto &row = json::rec(relations, attacker);
        if (row.size() != names.size())
            out.push_back("Incomplete affinity row: " + attacker);
        int strong = 0, weak = 0;
        for (const auto &defender : names) {
            std::string value = cell(attacker, defender);
            if (value == "strong")
                ++strong;
            if (value == "weak")
                ++weak;
            if (value != "strong" && value != "weak" && value != "neutral")
                out.push_back("Unknown affinity relation");
            if (attacker == defender && value != "neutral")
                out.push_back("Self affinity must be neutral");
            // If water is strong against fire, fire must be weak against water. Both orders of a
            // pair are visited, so a strong cell facing a neutral one is reported twice.
            std::string reverse = cell(defender, attacker);
            if ((value == "strong" && reverse != "weak") || (value == "weak" && reverse != "strong") ||
                (value == "neutral" && reverse != "neutral"))
                out.push_back("Affinity relation must be reciprocal");
        }
        // With four elements, a valid row holds one strong, one weak and two neutral cells, one of
        // these being the element against itself.
        if (strong != 1 || weak != 1)
            out.push_back("Each affinity requires one strength and one weakness");
    }
    return out;
}

void check_content(const ContentDB &db, std::vector<std::string> &errors) {
    // Rules whose fields have the wrong types were reported by field already.
    if (loaded(db).well_typed)
        for (const auto &e : validation_errors(db))
            errors.push_back(e);
    for (auto [table, path] :
         {std::pair{&db.enemies, "data/enemies.json"}, std::pair{&db.bosses, "data/bosses.json"}})
        for (const auto &kv : *table) {
            // Enemies and bosses may leave the element out or set it to null. Only a value that
            // names no listed element is an error.
            const auto *element = kv.value().as_object().if_contains("affinity_element");
            if (element && !valid_defender(db, *element))
                errors.push_back(content_error::line(path, std::string(kv.key()) + ".affinity_element",
                                                     "invalid defender affinity_element"));
        }
    // The catalogue's own skills join this table at load; the rest are data/skills.json's.
    for (const auto &kv : db.skills) {
        const auto *element = kv.value().as_object().if_contains("catalogue_element");
        // Skills are held to more than defenders: an absent, null or unknown element is an error
        // for each of them.
        if (!element || normalize(db, *element).empty())
            errors.push_back(content_error::line(
                catalogue_skill_runtime::has_skill(db, kv.key()) ? catalogue_skill_runtime::PATH
                                                                 : "data/skills.json",
                std::string(kv.key()) + ".catalogue_element",
                "catalogue_element must be one of the four reference elements"));
    }
}

} // namespace element_affinity
