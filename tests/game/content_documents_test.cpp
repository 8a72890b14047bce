// Every registered content document over the shipped root: one of its numbers turned into a text (a
// text into a number where it holds none), and one field it cannot do without removed, each stop the
// load with an error naming the file, the row and the field. The content database's errors are what the
// start-up's content stop shows.

#include "game/content_db.h"
#include "game/content_documents.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The shipped root with one document replaced by an edited copy; everything else reads through.
class EditedDocumentRoot : public FileSystem {
public:
    // Holds base by reference, so the base file system has to outlive this object. The path is
    // matched by plain string equality in the methods below, so it must be spelled exactly as the
    // loader asks for it; another spelling of the same file would reach the shipped text and the
    // edit would go unseen.
    EditedDocumentRoot(FileSystem &base, std::string path, std::string text)
        : base_(base), path_(std::move(path)), text_(std::move(text)) {}
    // One comparison decides the source: the edited path answers from text_ without touching the
    // base, and any other path gets whatever the base returns, including an empty optional for a
    // file it does not have.
    std::optional<std::string> read_text(std::string_view path) override {
        return path == path_ ? std::optional<std::string>(text_) : base_.read_text(path);
    }
    // This and the other changing calls below fail with the same message instead of passing on to
    // the base, in step with read_only() returning true. A load that tried to write would get a
    // failed result, and the shared shipped root would stay as it was for the next case.
    FileResult write_text(std::string_view, std::string_view) override {
        return FileResult::fail("read-only");
    }
    // The edited path counts as present whatever the base holds, so exists() agrees with
    // read_text(), which has a text for it in any case.
    bool exists(std::string_view path) override { return path == path_ || base_.exists(path); }
    FileResult copy(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult remove(std::string_view) override { return FileResult::fail("read-only"); }
    FileResult rename(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult sync_dir(std::string_view) override { return FileResult::fail("read-only"); }
    std::optional<std::vector<std::string>> list(std::string_view dir) override { return base_.list(dir); }
    // The size must describe the edited text, since a changed document rarely keeps its length:
    // replacing the number 5 with "a text" in quotes adds seven bytes. Answering from the base
    // would give a length that disagrees with what read_text() returns for the same path.
    std::optional<int64_t> size(std::string_view path) override {
        return path == path_ ? std::optional<int64_t>(int64_t(text_.size())) : base_.size(path);
    }
    // Time, listing and absolute path come from the base even for the edited document. That fits
    // how the tests use the class, because each edited path is one the shipped root already holds.
    std::optional<int64_t> mtime(std::string_view path) override { return base_.mtime(path); }
    std::string absolute(std::string_view path) override { return base_.absolute(path); }
    bool read_only() const override { return true; }

private:
    FileSystem &base_;
    std::string path_;
    std::string text_;
};

// Keys and list indexes from the document's top down to one value.
using ValuePath = std::vector<std::string>;

// Walks the path one step at a time from the top and returns a pointer into doc itself, so the
// caller can overwrite or erase in place. The pointer is good only while doc lives and the
// containers on the way are not changed. Returns null when a step leads nowhere.
Value *document_value_at(Value &doc, const ValuePath &path) {
    Value *at = &doc;
    for (const std::string &step : path) {
        // The value reached so far decides how a step is read, not the look of the step. In
        // "beasts_v1.json" the step "3" indexes an array, while in "beast_mounts_v1.json" the step
        // "1" is an object key, which is why its error name is written beasts.1.cell and not
        // beasts[1].cell.
        if (at->is_array()) {
            // A step taken inside an array has to be a decimal index. std::stoul throws on a text
            // that does not begin with a number, so a key written where the document has a list
            // ends the test with an exception and not with a null result.
            const size_t i = std::stoul(step);
            // The bound is checked before the element is taken: in a list of three, "2" gives the
            // last element and "3" gives null.
            at = i < at->as_array().size() ? &at->as_array()[i] : nullptr;
        } else {
            // A missing key gives null, and so does a step that goes on below a number, a text or
            // another value that has no members.
            at = at->is_object() ? at->as_object().if_contains(step) : nullptr;
        }
        // Has to come before the next turn of the loop, which dereferences the pointer at once.
        if (!at)
            return nullptr;
    }
    // An empty path skips the loop and yields the document's top. The removal test depends on this
    // for fields that sit directly in the root.
    return at;
}

// One row drives up to two loads of the same document: one with the value at number changed in
// type, one with the field at required erased. Each path is paired with the name expected in the
// error, written out by hand and not derived from the path. The path member is a view, so it needs
// storage that outlives the row; the table's string literals give that.
struct DocumentCase {
    std::string_view path;
    // A number the shipped document holds (else a text), and the error's name for it.
    ValuePath number;
    // Usually the path with dots before keys and brackets around list indexes, so {"cave", "2",
    // "3"} becomes cave[2][3]. It may be shorter when the loader reports the enclosing field: the
    // mode catalog case edits element 0 of position but expects modes[0].position. Keys can hold
    // dots themselves, as "0.1.0" does in the patch notes, so the name cannot be split back into
    // steps.
    std::string number_field;
    // A field the document cannot do without; none when every field is optional.
    ValuePath required;
    // Left as an empty text in the rows whose required path is empty; the test skips the removal
    // for those and does not read it.
    std::string required_field;
};

// The table is built once, on the first call, and handed out by reference. Callers may therefore
// take begin() and end() from two separate calls and still hold iterators into the same vector.
// Indexes and keys in a row must exist in the shipped document, so reordering or shortening a list
// there can mean changing its row here.
const std::vector<DocumentCase> &document_cases() {
    static const std::vector<DocumentCase> cases = {
        {"data/combat/element_affinity.json",
         {"multipliers", "strong"},
         "multipliers.strong",
         {"elements"},
         "elements"},
        {"data/combat/region_elements_v1.json",
         {"regions", "region_01"},
         "regions.region_01",
         {"regions"},
         "regions"},
        {"data/combat/boss_knockback_v1.json", {"distance_world_units"}, "distance_world_units", {}, ""},
        {"data/tutorial/tutorials_v1.json",
         {"tutorials", "3", "trigger", "max_stage"},
         "tutorials[3].trigger.max_stage",
         {"tutorials", "0", "title"},
         "tutorials[0].title"},
        {"data/story/homage_v1.json", {"boss_taunts", "boss_01"}, "boss_taunts.boss_01", {}, ""},
        {"data/story/passages_en.json",
         {"scene_intro", "duration_seconds"},
         "scene_intro.duration_seconds",
         {"scene_crypt_pre", "title"},
         "scene_crypt_pre.title"},
        {"data/presentation/help_pages_v1.json",
         {"pages", "skill_mastery", "title"},
         "pages.skill_mastery.title",
         {"pages", "skill_mastery", "rows"},
         "pages.skill_mastery.rows"},
        {"data/presentation/leader_actors_v1.json",
         {"terminals", "leader_01_01"},
         "terminals.leader_01_01",
         {},
         ""},
        {"data/presentation/actor_foot_reach_v1.json", {"reach_px", "hound"}, "reach_px.hound", {}, ""},
        {"data/combat/hero_pace_v1.json", {"attack_speed_bonus"}, "attack_speed_bonus", {}, ""},
        {"data/progression/runes_v1.json",
         {"runes", "2", "tier"},
         "runes[2].tier",
         {"runewords", "1", "runes"},
         "runewords[1].runes"},
        {"data/progression/umbral_orb_v1.json",
         {"gacha", "4", "wait_minutes"},
         "gacha[4].wait_minutes",
         {"open", "resonance"},
         "open.resonance"},
        {"data/progression/sealed_shrine_v1.json",
         {"levels", "fiend", "2", "prob"},
         "levels.fiend[2].prob",
         {"statues", "1", "currency"},
         "statues[1].currency"},
        {"data/progression/catalogue_ad_gold_v1.json", {"ads_gold", "2"}, "ads_gold[2]", {}, ""},
        {"data/progression/vigil_font_v1.json",
         {"rows", "1", "max_level"},
         "rows[1].max_level",
         {"rows", "2", "cost_base"},
         "rows[2].cost_base"},
        {"data/progression/wyrmblood_v1.json",
         {"max_per_stat"},
         "max_per_stat",
         {"advanced_multiplier"},
         "advanced_multiplier"},
        {"data/progression/wyrmblood_awakening_v1.json",
         {"sparks_to_awaken"},
         "sparks_to_awaken",
         {"random_values"},
         "random_values"},
        {"data/progression/familiars_v1.json",
         {"levels", "2", "soul_cost"},
         "levels[2].soul_cost",
         {"cooldown"},
         "cooldown"},
        {"data/progression/morvane_lore_v1.json", {"base_cap"}, "base_cap", {"base_cap"}, "base_cap"},
        {"data/progression/class_summons.json",
         {"diamond_unit_cost"},
         "diamond_unit_cost",
         {"pool_revision"},
         "pool_revision"},
        {"data/progression/seal_mantles.json",
         {"records", "3", "grade"},
         "records[3].grade",
         {"records", "0", "name"},
         "records[0].name"},
        {"data/progression/dungeons_v1.json",
         {"dungeons", "hollow_cave", "name"},
         "dungeons.hollow_cave.name",
         {"dungeons", "drill_yard", "kind"},
         "dungeons.drill_yard.kind"},
        {"data/progression/dungeon_tables_v1.json", {"cave", "2", "3"}, "cave[2][3]", {"grove"}, "grove"},
        {"data/progression/growth_points_v1.json",
         {"base_points"},
         "base_points",
         {"stats", "str", "name"},
         "stats.str.name"},
        {"data/progression/drill_ledger_v1.json",
         {"grades", "3", "mentor_hp"},
         "grades[3].mentor_hp",
         {"sp_goal"},
         "sp_goal"},
        {"data/progression/heros_legacy_v1.json",
         {"ladder", "3", "AtkBuff"},
         "ladder[3].AtkBuff",
         {"level_cap"},
         "level_cap"},
        {"data/progression/constellation_v1.json",
         {"stars", "4", "point"},
         "stars[4].point",
         {"levels", "0", "need_make"},
         "levels[0].need_make"},
        {"data/progression/memory_tree_v1.json",
         {"nodes", "2", "cost"},
         "nodes[2].cost",
         {"levels", "0", "need_nodes"},
         "levels[0].need_nodes"},
        {"data/progression/catalogue_stage_drops_v1.json",
         {"monster_count", "0"},
         "monster_count[0]",
         {"monster_count"},
         "monster_count"},
        {"data/progression/catalogue_stage_curve_v1.json", {"hp", "0"}, "hp[0]", {"hp"}, "hp"},
        {"data/economy/stage_equipment_drops_v1.json", {"source_reference"}, "source_reference", {}, ""},
        {"data/presentation/best_gear_v1.json", {"rarity_colors", "Common"}, "rarity_colors.Common", {}, ""},
        {"data/progression/stage_cycles_v1.json", {"initial_horizon"}, "initial_horizon", {}, ""},
        {"data/equipment/paperdoll_swords_v1.json",
         {"swords", "common_blade_c0", "rarity_row"},
         "swords.common_blade_c0.rarity_row",
         {},
         ""},
        {"data/economy/rea700_tables.json",
         {"gacha_rewards", "0", "Count"},
         "gacha_rewards[0].Count",
         {"gacha_rewards", "0", "EquipmentIndex"},
         "gacha_rewards[0].EquipmentIndex"},
        {"data/presentation/beast_mounts_v1.json",
         {"beasts", "1", "cell"},
         "beasts.1.cell",
         {"beasts", "1", "sheet"},
         "beasts.1.sheet"},
        {"data/presentation/companion_party_v1.json",
         {"members", "2", "costumes", "1", "grade"},
         "members[2].costumes[1].grade",
         {"members", "0", "id"},
         "members[0].id"},
        {"data/progression/spirit_stats_v1.json",
         {"attack_hp", "3", "2"},
         "attack_hp[3][2]",
         {"columns"},
         "columns"},
        {"data/progression/companions_v2.json",
         {"companions", "veyra", "passives", "3", "k"},
         "companions.veyra.passives[3].k",
         {"companions", "sera", "passives", "1", "stat"},
         "companions.sera.passives[1].stat"},
        {"data/economy/engraving_v1.json",
         {"piece_drop_kills"},
         "piece_drop_kills",
         {"shapes", "shard", "base"},
         "shapes.shard.base"},
        {"data/equipment/collection_contract.json",
         {"combine_recipes", "weapon_common_g4", "count"},
         "combine_recipes.weapon_common_g4.count",
         {"types", "2", "id"},
         "types[2].id"},
        {"data/economy/equipment_enhance_v1.json", {"base_cap"}, "base_cap", {"price"}, "price"},
        {"data/economy/equipment_awakening_v1.json",
         {"rules", "max_step"},
         "rules.max_step",
         {"immortal", "weapon", "source"},
         "immortal.weapon.source"},
        {"data/economy/economy_balance_v2.json",
         {"weapon", "cost"},
         "weapon.cost",
         {"relic", "cap"},
         "relic.cap"},
        {"data/economy/quest_summon.json",
         {"summon", "cost"},
         "summon.cost",
         {"main_stage_count"},
         "main_stage_count"},
        {"data/economy/regional_essence.json",
         {"drop_chance"},
         "drop_chance",
         {"exchange_pale_cost"},
         "exchange_pale_cost"},
        {"data/loot.json",
         {"boss_tables", "boss_crypt_sentry", "weights", "rare"},
         "boss_tables.boss_crypt_sentry.weights.rare",
         {"boss_tables", "boss_crypt_sentry"},
         "boss_tables.boss_crypt_sentry"},
        {"data/economy/soul_weapons.json",
         {"recipes", "0", "souls"},
         "recipes[0].souls",
         {"recipes", "0", "id"},
         "recipes[0].id"},
        {"data/combat/catalogue_skills_v1.json",
         {"rules", "price", "base", "0"},
         "rules.price.base[0]",
         {},
         ""},
        {"data/progression/content_unlocks_v1.json",
         {"gates", "cinder_mine", "level"},
         "gates.cinder_mine.level",
         {"gates"},
         "gates"},
        {"data/progression/skill_mods_v1.json",
         {"stones", "combine_a_to_b"},
         "stones.combine_a_to_b",
         {"refine"},
         "refine"},
        {"data/progression/skill_brands_v1.json",
         {"unlock_level"},
         "unlock_level",
         {"brands", "thorns", "attack_cap"},
         "brands.thorns.attack_cap"},
        {"data/progression/beasts_v1.json",
         {"beasts", "3", "owned_factor"},
         "beasts[3].owned_factor",
         {"scouts", "1", "seconds"},
         "scouts[1].seconds"},
        {"data/progression/skill_stones_v1.json",
         {"stones", "3", "need_stage"},
         "stones[3].need_stage",
         {"slots", "1", "stat"},
         "slots[1].stat"},
        {"data/progression/skill_mastery_v1.json",
         {"awakenings", "0", "cost"},
         "awakenings[0].cost",
         {"awakenings", "0", "label"},
         "awakenings[0].label"},
        {"data/progression/skill_mastery_tree_v1.json",
         {"nodes", "0", "cost"},
         "nodes[0].cost",
         {"nodes", "0", "i"},
         "nodes[0].i"},
        {"data/progression/quest_board_v1.json",
         {"weekly", "1", "need"},
         "weekly[1].need",
         {"achievement", "2", "step"},
         "achievement[2].step"},
        {"data/progression/promotion_trials_v1.json",
         {"bosses", "1", "seconds"},
         "bosses[1].seconds",
         {"trials", "2", "boss"},
         "trials[2].boss"},
        {"data/economy/offers_v1.json",
         {"offers", "1", "max_buy"},
         "offers[1].max_buy",
         {"offers", "1", "name"},
         "offers[1].name"},
        {"data/economy/mailbox_gifts_v1.json",
         {"update_gifts", "0", "diamonds"},
         "update_gifts[0].diamonds",
         {"letters", "0", "text"},
         "letters[0].text"},
        {"data/progression/promotion_ranks_v1.json",
         {"ranks", "1", "multiplier"},
         "ranks[1].multiplier",
         {"ranks", "1", "name_en"},
         "ranks[1].name_en"},
        {"data/progression/wardens_garb_v1.json",
         {"garbs", "1", "multiplier"},
         "garbs[1].multiplier",
         {"garbs", "1", "line"},
         "garbs[1].line"},
        {"data/adventure/cinder_mine_areas_v1.json", {"areas", "2", "3"}, "areas[2][3]", {"areas"}, "areas"},
        {"data/adventure/cinder_mine_v1.json", {"gate_level"}, "gate_level", {"pity"}, "pity"},
        {"data/story/morvane_chronicle_v1.json",
         {"chapters", "2", "per", "hard", "seconds"},
         "chapters[2].per.hard.seconds",
         {"chapters", "0", "title"},
         "chapters[0].title"},
        {"data/progression/raven_errands_v1.json",
         {"errands", "2", "minutes"},
         "errands[2].minutes",
         {"errands", "4", "line"},
         "errands[4].line"},
        {"data/adventure/entries_v1.json",
         {"shared_glow_spend_cap"},
         "shared_glow_spend_cap",
         {"stock_caps", "glow"},
         "stock_caps.glow"},
        {"data/adventure/story_oath01.json", {"world_clear_gate"}, "world_clear_gate", {"rule"}, "rule"},
        {"data/adventure/story_oath02.json", {"arena_stage"}, "arena_stage", {"id"}, "id"},
        {"data/adventure/story_oath03.json", {"first_win_diamond"}, "first_win_diamond", {"rule"}, "rule"},
        {"data/adventure/story_oath04.json", {"login_glow"}, "login_glow", {"entry_glow"}, "entry_glow"},
        {"data/adventure/story_oath05.json",
         {"entry_glow"},
         "entry_glow",
         {"replay_reward"},
         "replay_reward"},
        {"data/adventure/story_oath06.json",
         {"replay_reward"},
         "replay_reward",
         {"login_glow"},
         "login_glow"},
        {"data/adventure/story_oath07.json",
         {"dialogue", "0", "text"},
         "dialogue[0].text",
         {"arena_stage"},
         "arena_stage"},
        {"data/adventure/story_oath08.json", {"title"}, "title", {"world_clear_gate"}, "world_clear_gate"},
        {"data/adventure/story_oath09.json", {"hook"}, "hook", {"first_win_diamond"}, "first_win_diamond"},
        {"data/progression/bound_lanterns.json",
         {"catalog", "3", "unlock_stage"},
         "catalog[3].unlock_stage",
         {"catalog", "0", "name"},
         "catalog[0].name"},
        {"data/progression/spirit_level_costs_v1.json", {"oil", "4"}, "oil[4]", {"cubes"}, "cubes"},
        {"data/progression/oath_companions.json",
         {"ranks", "1", "clear_stage"},
         "ranks[1].clear_stage",
         {"name"},
         "name"},
        {"data/progression/witness_groups.json",
         {"original_rules", "advanced_step"},
         "original_rules.advanced_step",
         {"roster", "0", "id"},
         "roster[0].id"},
        {"data/social/profanity_v1.json", {"words", "0"}, "words[0]", {}, ""},
        {"data/adventure/wanted_v1.json",
         {"regions", "0", "hunts", "1", "diamond"},
         "regions[0].hunts[1].diamond",
         {"regions", "2", "arena"},
         "regions[2].arena"},
        {"data/progression/attendance_v1.json", {"rewards", "3"}, "rewards[3]", {"quill"}, "quill"},
        {"data/events/pale_moon_v1.json",
         {"missions", "0", "need"},
         "missions[0].need",
         {"missions", "0", "counter"},
         "missions[0].counter"},
        {"data/progression/novice_diary_v1.json",
         {"tiers", "middle", "missions", "1", "need"},
         "tiers.middle.missions[1].need",
         {"days"},
         "days"},
        {"data/progression/guide_quests_v1.json",
         {"steps", "0", "need"},
         "steps[0].need",
         {"routes"},
         "routes"},
        // The guide's contract names what broke in its answer, not the field.
        {"data/progression/morvane_guide.json",
         {"steps", "1", "title"},
         "document",
         {"next_stage"},
         "document"},
        {"data/adventure/mode_catalog.json",
         {"modes", "0", "position", "0"},
         "modes[0].position",
         {"modes", "1", "tab"},
         "modes[1].tab"},
        {"data/presentation/patch_notes_v1.json",
         {"versions", "0.1.0", "1", "title"},
         "versions.0.1.0[1].title",
         {"versions", "0.1.0", "0", "text"},
         "versions.0.1.0[0].text"},
    };
    return cases;
}

// Loads all content with one document swapped for the edited tree and returns the errors of that
// load. The tree is printed back to text first, so the loader parses it from a file system just as
// it does the shipped one.
std::vector<std::string> errors_with(const std::string &path, const Value &doc) {
    // Static, so the pack is opened on the first call and shared by the later ones; there are up
    // to two calls for each row of the table. Sharing is possible because the wrapper around it
    // refuses writes.
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    EditedDocumentRoot edited(shipped, path, json::print(doc).text);
    // The database is a temporary that ends with this statement, while the returned vector is a
    // value of its own and outlives both it and the wrapper. The wrapper is declared before it and
    // so is still alive during the whole load.
    return ContentDB(edited).errors;
}

// Only the start of an error is compared, which leaves the wording after the field free to change.
// One match among the errors is enough, so further errors caused by the same edit do no harm. An
// empty list gives false, which is how a load that accepted the edit fails the test.
bool names_field(const std::vector<std::string> &errors, const std::string &prefix) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.starts_with(prefix); });
}

} // namespace

// Goes from the registry to the table: a newly registered document that ships fails here until it
// gets a row in document_cases() or a place in the list of exceptions below.
TEST(ContentDocuments, EveryRegisteredDocumentHasACase) {
    const std::string_view judged_elsewhere[] = {
        // Kept whole as records by the game state, which reads them
        // as such; only the field rules check their numbers.
        "data/ui/active_slot_progression.json", "data/combat/normal_attack_profiles.json",
        "data/combat/encounter_flow.json", "data/combat/field_cycle.json", "data/story/region_quests.json",
        // Ship without rows; their modules' tests write some.
        "data/economy/rea700_stage_drop_metadata_v1.json", "data/economy/rea700_normal_stage_farm_v1.json",
        // Read whole and never judged: each entry is bounds-checked where the mantle rules read it.
        "data/progression/mantle_awakening_v1.json"};
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    for (const ContentDocument &record : shipped_content_documents().documents) {
        SCOPED_TRACE(std::string(record.path));
        // A document the game does not ship yet is tested by its module with documents of its own.
        if (!shipped.exists(record.path))
            continue;
        // The full path is compared, so a renamed document or a new version number in its file
        // name drops out of the exceptions and then needs a case.
        if (std::find(std::begin(judged_elsewhere), std::end(judged_elsewhere), record.path) !=
            std::end(judged_elsewhere))
            continue;
        // EXPECT and not ASSERT, so the loop goes on and one run reports each uncovered document,
        // with its path supplied by the trace above.
        EXPECT_TRUE(std::any_of(document_cases().begin(), document_cases().end(),
                                [&](const DocumentCase &c) { return c.path == record.path; }));
    }
}

// For each row, edits a copy of the parsed document, loads everything with it and looks for an
// error that starts with the path and the field name. The ASSERT checks guard the table itself,
// meaning that the paths lead somewhere in the shipped text; they end the whole test, while a
// failed EXPECT lets the remaining rows run.
TEST(ContentDocuments, ATextForANumberOrAMissingRequiredFieldStopsTheLoadNamingIt) {
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    // The baseline for the rest: the unedited root loads without errors, so an error seen below
    // comes from the edit made there and not from a document that was already broken.
    ASSERT_TRUE(ContentDB(shipped).errors.empty());
    for (const DocumentCase &c : document_cases()) {
        const std::string path(c.path);
        SCOPED_TRACE(path);
        const std::optional<std::string> text = shipped.read_text(path);
        ASSERT_TRUE(text);
        // Kept const as the starting point for both edits, so that neither can carry over into the
        // other.
        const Value doc = json::parse_object(*text).value;

        Value retyped = doc;
        Value *number = document_value_at(retyped, c.number);
        // The row has to lead to a number or a text, because the swap below turns one into the
        // other. A missing value shows up here under its field name, before anything is written
        // through the pointer.
        ASSERT_TRUE(number && (json::number_of(*number) || number->is_string())) << c.number_field;
        // The replacement is of the opposite type, so it is wrong for the field whatever it held.
        // For wait_minutes a number gives way to "a text"; for a title the text gives way to 7.
        if (number->is_string())
            *number = 7;
        else
            *number = "a text";
        // The closing colon and space pin the whole field name. For the region elements the prefix
        // ends in "regions.region_01: ", so an error about a longer name such as
        // regions.region_012 would not pass for it.
        EXPECT_TRUE(names_field(errors_with(path, retyped), path + ": " + c.number_field + ": "));

        // Must come before the parent path is formed below, since end() - 1 and back() are not
        // valid on an empty vector.
        if (c.required.empty())
            continue;
        // Starts again from doc and not from retyped, so the error expected below has to come from
        // the missing field alone. In the lore document both edits hit base_cap, which would
        // otherwise still hold a text.
        Value removed = doc;
        // All steps but the last lead to the object that holds the field. {"tutorials", "0",
        // "title"} gives {"tutorials", "0"}, the first tutorial, from which "title" is erased;
        // {"elements"} gives an empty path and so the document's root.
        ValuePath parent(c.required.begin(), c.required.end() - 1);
        Value *holder = document_value_at(removed, parent);
        // The holder must be an object, so the last step of a required path is a key and not a
        // list index. Checking that the key is there first keeps a stale row from erasing nothing
        // and then blaming the loader for not complaining.
        ASSERT_TRUE(holder && holder->is_object() && holder->as_object().contains(c.required.back()));
        // Takes the key out together with whatever is under it, which for the loot case is the
        // complete boss_crypt_sentry table. The loader then sees an absent field, not one that is
        // present with an empty value.
        holder->as_object().erase(c.required.back());
        EXPECT_TRUE(names_field(errors_with(path, removed), path + ": " + c.required_field + ": "));
    }
}
