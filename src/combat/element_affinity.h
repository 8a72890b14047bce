#pragma once
// The four reference elements: which element an attack carries, which one a defender has, how they
// relate (strong, weak, neutral) and the damage factor of each relation. The rules and the element of
// each region come from packaged files; every call names the packaged root they are read from.
// Content loading checks the rules and the defenders; damage, casting, the skill chips and the
// element screens read the relations.
//
// A missing or broken rules file leaves everything untyped: every relation neutral, every factor 1.

#include "base/files.h"
#include "base/json.h"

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

// The rules document.
Dict rules(FileSystem &files);
std::vector<std::string> elements(FileSystem &files);

// Element names.
std::string normalize(FileSystem &files, const Value &value);
std::string from_legacy(FileSystem &files, const Value &value);
std::string attack_element(FileSystem &files, const Value &legacy, const Dict &skill = {});
std::string region_element(FileSystem &files, std::string_view region_id);
std::string defender_element(FileSystem &files, const Dict &enemy);
// The same for an enemy of the fight.
std::string defender_element(FileSystem &files, const Enemy &enemy);
bool valid_defender(FileSystem &files, const Value &value);

// Relations and factors.
std::string relation(FileSystem &files, const Value &attacker, const Value &defender);
double multiplier(FileSystem &files, const Value &attacker, const Value &defender);
// {strong, weak}: the attackers strong and weak against `defender`.
Dict counters(FileSystem &files, const Value &defender);
// {element, strong_against, weak_against, multipliers}.
Dict profile(FileSystem &files, const Value &element);

// Digest of the rules (elements, relations, factors and the two identity keys).
std::string fingerprint(FileSystem &files);

// Faults of `candidate`, or of the loaded rules when it is empty; empty means valid.
std::vector<std::string> validation_errors(FileSystem &files, const Dict &candidate = {});
std::vector<std::string> validation_errors_of(const Dict &doc);
// The content database's checks: the rules, then every enemy's, boss's and skill's element.
void check_content(const ContentDB &db, std::vector<std::string> &errors);
// The reference element a content value names, over the database's root.
std::string content_element(const ContentDB &db, const Value &value);
// Reads the rules, the region elements and the digest now, on the main thread.
void warm(const ContentDB &db);

} // namespace element_affinity
