#include "combat/element_affinity.h"

#include "base/digest.h"
#include "combat/enemy.h"
#include "combat/enum_texts.h"
#include "game/content_cache.h"
#include "game/content_db.h"

#include <charconv>
#include <cmath>

namespace {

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

struct Loaded {
    Dict doc;
    std::vector<std::string> elements;
};

std::string as_text(const Value &v) {
    if (v.is_string())
        return std::string(v.as_string());
    auto printed = json::print(v);
    return printed.ok() ? printed.text : std::string();
}

Loaded load_rules(FileSystem &files) {
    Loaded out;
    out.doc = content_cache::read_document(files, RULES_PATH).doc;
    if (const auto *list = out.doc.if_contains("elements"); list && list->is_array())
        for (const auto &e : list->as_array())
            out.elements.push_back(as_text(e));
    return out;
}

// A document that did not parse to a non-empty object is looked for again on the next call.
content_cache::PerRoot<Loaded> rules_cache;
content_cache::PerRoot<Dict> regions_cache;
content_cache::PerRoot<std::string> fingerprint_cache;

std::shared_ptr<const Loaded> loaded(FileSystem &files) {
    return rules_cache.get(files, load_rules, [](const Loaded &l) { return !l.doc.empty(); });
}

std::shared_ptr<const Dict> regions(FileSystem &files) {
    return regions_cache.get(
        files,
        [](FileSystem &f) {
            auto doc = content_cache::read_document(f, REGIONS_PATH).doc;
            return Dict(json::rec(doc, "regions"));
        },
        [](const Dict &d) { return !d.empty(); });
}

std::string normalize_in(const Loaded &l, const Value &value) {
    if (!value.is_string())
        return "";
    std::string_view s = value.as_string();
    for (const auto &e : l.elements)
        if (e == s)
            return e;
    return "";
}

std::string relation_in(const Loaded &l, const Value &attacker, const Value &defender) {
    std::string a = normalize_in(l, attacker);
    std::string d = normalize_in(l, defender);
    if (a.empty() || d.empty())
        return "neutral";
    const auto &row = json::rec(json::rec(l.doc, "relations"), a);
    const auto *rel = row.if_contains(d);
    if (!rel || !rel->is_string())
        return "neutral";
    return std::string(rel->as_string());
}

double factor(const Dict &multipliers, std::string_view key, double missing) {
    const auto *v = multipliers.if_contains(key);
    if (!v)
        return missing;
    auto n = json::number_of(*v);
    return n ? *n : missing;
}

Value element_value(std::string_view s) {
    return Value(boost::json::string(s));
}

} // namespace

Dict rules(FileSystem &files) {
    return loaded(files)->doc;
}

std::vector<std::string> elements(FileSystem &files) {
    return loaded(files)->elements;
}

std::string normalize(FileSystem &files, const Value &value) {
    return normalize_in(*loaded(files), value);
}

std::string from_legacy(FileSystem &files, const Value &value) {
    auto l = loaded(files);
    std::string direct = normalize_in(*l, value);
    if (!direct.empty())
        return direct;
    const auto &map = json::rec(l->doc, "from_legacy");
    const auto *mapped = map.if_contains(as_text(value));
    if (!mapped)
        return "";
    return normalize_in(*l, *mapped);
}

std::string attack_element(FileSystem &files, const Value &legacy, const Dict &skill) {
    if (const auto *own = skill.if_contains("catalogue_element"))
        return normalize(files, *own);
    return from_legacy(files, legacy);
}

std::string region_element(FileSystem &files, std::string_view region_id) {
    auto table = regions(files);
    constexpr std::string_view prefix = "region_";
    int64_t n = 0;
    if (region_id.substr(0, prefix.size()) == prefix) {
        std::string_view digits = region_id.substr(prefix.size());
        int64_t parsed = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // Anything this large is no region; it also keeps n - 1 from overflowing.
        if (ec == std::errc() && end == digits.data() + digits.size() && parsed > -1'000'000'000'000 &&
            parsed < 1'000'000'000'000)
            n = parsed;
    }
    int64_t count = std::max<int64_t>(1, int64_t(table->size()));
    int64_t index = (n - 1) % count + 1; // the remainder keeps the sign of n - 1
    const auto *entry = table->if_contains(ContentDB::region_id(index));
    if (!entry)
        return "";
    return normalize(files, *entry);
}

std::string defender_element(FileSystem &files, const Dict &enemy) {
    const auto *e = enemy.if_contains("affinity_element");
    return e ? normalize(files, *e) : "";
}

std::string defender_element(FileSystem &files, const Enemy &enemy) {
    return normalize(files, Value(text_of(enemy.affinity_element)));
}

bool valid_defender(FileSystem &files, const Value &value) {
    return value.is_null() || !normalize(files, value).empty();
}

std::string relation(FileSystem &files, const Value &attacker, const Value &defender) {
    return relation_in(*loaded(files), attacker, defender);
}

double multiplier(FileSystem &files, const Value &attacker, const Value &defender) {
    auto l = loaded(files);
    return factor(json::rec(l->doc, "multipliers"), relation_in(*l, attacker, defender), 1.0);
}

Dict counters(FileSystem &files, const Value &defender) {
    auto l = loaded(files);
    std::string strong, weak;
    for (const auto &e : l->elements) {
        std::string rel = relation_in(*l, element_value(e), defender);
        if (rel == "strong")
            strong = e;
        if (rel == "weak")
            weak = e;
    }
    return Dict{{"strong", strong}, {"weak", weak}};
}

Dict profile(FileSystem &files, const Value &element) {
    auto l = loaded(files);
    std::string self = normalize_in(*l, element);
    List strong, weak;
    for (const auto &e : l->elements) {
        std::string rel = relation_in(*l, element_value(self), element_value(e));
        if (rel == "strong")
            strong.emplace_back(e);
        if (rel == "weak")
            weak.emplace_back(e);
    }
    return Dict{{"element", self},
                {"strong_against", std::move(strong)},
                {"weak_against", std::move(weak)},
                {"multipliers", json::rec(l->doc, "multipliers")}};
}

std::string fingerprint(FileSystem &files) {
    auto l = loaded(files);
    auto compute = [&](FileSystem &) {
        Dict shown;
        for (std::string_view key : {"schema_version", "design_id", "elements", "relations", "multipliers"}) {
            const auto *v = l->doc.if_contains(key);
            shown[key] = v ? *v : Value(nullptr);
        }
        return digest::sha256_hex(json::print_sorted(shown).text);
    };
    // Rules that are not there yet are looked for again, so their digest is not kept either.
    return *fingerprint_cache.get(files, compute, [&](const std::string &) { return !l->doc.empty(); });
}

std::vector<std::string> validation_errors(FileSystem &files, const Dict &candidate) {
    if (!candidate.empty())
        return validation_errors_of(candidate);
    return validation_errors_of(loaded(files)->doc);
}

std::vector<std::string> validation_errors_of(const Dict &doc) {
    std::vector<std::string> out;
    const auto *list = doc.if_contains("elements");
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
        names.push_back(e.is_string() ? name : as_text(e));
    }

    const auto &multipliers = json::rec(doc, "multipliers");
    for (std::string_view key : {"strong", "weak", "neutral"}) {
        double f = factor(multipliers, key, -1.0);
        if (!std::isfinite(f) || !(f > 0.0))
            out.push_back("Invalid affinity multiplier: " + std::string(key));
    }
    if (factor(multipliers, "neutral", 0.0) != 1.0 || !(factor(multipliers, "strong", 0.0) > 1.0) ||
        !(factor(multipliers, "weak", 1.0) < 1.0))
        out.push_back("Affinity multiplier directions are invalid");

    const auto &relations = json::rec(doc, "relations");
    if (relations.size() != names.size())
        out.push_back("Affinity matrix row count");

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
            std::string reverse = cell(defender, attacker);
            if ((value == "strong" && reverse != "weak") || (value == "weak" && reverse != "strong") ||
                (value == "neutral" && reverse != "neutral"))
                out.push_back("Affinity relation must be reciprocal");
        }
        if (strong != 1 || weak != 1)
            out.push_back("Each affinity requires one strength and one weakness");
    }
    return out;
}

} // namespace element_affinity

namespace element_affinity {

void check_content(const ContentDB &db, std::vector<std::string> &errors) {
    FileSystem &files = db.files();
    for (const auto &e : validation_errors(files))
        errors.push_back(e);
    for (const Dict *table : {&db.enemies, &db.bosses})
        for (const auto &kv : *table) {
            const auto *element = kv.value().as_object().if_contains("affinity_element");
            if (element && !valid_defender(files, *element))
                errors.push_back(std::string(kv.key()) + ": invalid defender affinity_element");
        }
    for (const auto &kv : db.skills) {
        const auto *element = kv.value().as_object().if_contains("catalogue_element");
        if (!element || normalize(files, *element).empty())
            errors.push_back(std::string(kv.key()) +
                             ": catalogue_element must be one of the four reference elements");
    }
}

std::string content_element(const ContentDB &db, const Value &value) {
    return normalize(db.files(), value);
}

void warm(const ContentDB &db) {
    fingerprint(db.files());
    region_element(db.files(), "region_01");
}

} // namespace element_affinity
