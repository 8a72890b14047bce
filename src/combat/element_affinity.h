#pragma once
// The four reference elements: which element an attack carries, which one a defender has, how they
// relate (strong, weak, neutral) and the damage factor of each relation. The rules and the element of
// each region are read with the content database into the tables below; every call names the
// database they were read into. Content loading checks the rules and the defenders; damage, casting,
// the skill chips and the element screens read the relations, without a lock or a look-up by text.
//
// Without a rules file everything is untyped: every relation neutral, every factor 1 (and the content
// database reports the missing elements).

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
struct Enemy;

// The four reference elements, and none; the rules file names them.
enum class Element { None, Water, Fire, Wind, Earth };
std::string_view text_of(Element element);
// An unknown name is no element.
Element element_from(std::string_view text);

namespace element_affinity {

inline constexpr std::string_view RULES_PATH = "data/combat/element_affinity.json";
inline constexpr std::string_view REGIONS_PATH = "data/combat/region_elements_v1.json";

// The rules as read.
struct Rules {
    // As written: the digest and the element profile show it, the checks judge it.
    Dict doc;
    std::vector<std::string> elements;
    // Over the indexes of `elements`, attacker-major: the relation's text ("neutral" where the file
    // names none) and its factor.
    std::vector<std::string> relations;
    std::vector<double> factors;
    // The factor of an untyped attack or defender.
    double untyped_factor = 1.0;
    std::map<std::string, std::string, std::less<>> from_legacy;
    std::string fingerprint;
    // Every field had its type; only then are the relations judged.
    bool well_typed = true;
};
struct RegionElements {
    // Region id -> element, as written.
    Dict regions;
};

// Their content documents, read and checked once with the content database.
std::shared_ptr<const void> load_rules(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load_regions(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument RULES_CONTENT{RULES_PATH, load_rules, nullptr};
inline constexpr ContentDocument REGIONS_CONTENT{REGIONS_PATH, load_regions, nullptr};

// The rules document.
Dict rules(const ContentDB &db);
std::vector<std::string> elements(const ContentDB &db);

// Element names.
std::string normalize(const ContentDB &db, const Value &value);
std::string from_legacy(const ContentDB &db, const Value &value);
std::string attack_element(const ContentDB &db, const Value &legacy, const Dict &skill = {});
std::string region_element(const ContentDB &db, std::string_view region_id);
std::string defender_element(const ContentDB &db, const Dict &enemy);
// The same for an enemy of the fight.
std::string defender_element(const ContentDB &db, const Enemy &enemy);
bool valid_defender(const ContentDB &db, const Value &value);

// Relations and factors.
std::string relation(const ContentDB &db, const Value &attacker, const Value &defender);
double multiplier(const ContentDB &db, const Value &attacker, const Value &defender);
// {strong, weak}: the attackers strong and weak against `defender`.
Dict counters(const ContentDB &db, const Value &defender);
// {element, strong_against, weak_against, multipliers}.
Dict profile(const ContentDB &db, const Value &element);

// Digest of the rules (elements, relations, factors and the two identity keys).
std::string fingerprint(const ContentDB &db);

// Faults of `candidate`, or of the loaded rules when it is empty; empty means valid.
std::vector<std::string> validation_errors(const ContentDB &db, const Dict &candidate = {});
std::vector<std::string> validation_errors_of(const Dict &doc);
// The content database's checks: the rules, then every enemy's, boss's and skill's element.
void check_content(const ContentDB &db, std::vector<std::string> &errors);

} // namespace element_affinity
