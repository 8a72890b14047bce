/*
 * Reads the brand set on a skill from the save and the brand pictures from the content document,
 * while the fight hooks do nothing and report no active brand. The load function turns the
 * document into a Brands object that the content database holds, and icon_of looks pictures up
 * there.
 */
#include "progression/skill_brands.h"

#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

namespace skill_brands {

// No brand can be set on a skill yet: nothing bleeds and nothing strikes back.
void tick_enemy(GameState & /*game*/, Enemy & /*enemy*/, double /*dt*/) {}
void reflect(GameState & /*game*/, Enemy & /*source*/, double /*taken*/) {}

Dict active(const GameState & /*game*/, std::string_view /*id*/) {
    return {};
}

void on_strike(GameState & /*game*/, const Dict & /*brand*/, Enemy & /*enemy*/, double /*dealt*/) {}

void on_cast(GameState & /*game*/, std::string_view /*id*/, const Dict & /*brand*/,
             const std::vector<std::string> & /*targets*/) {}

std::string brand_of(const Dict &state, std::string_view id) {
    return json::text(json::rec(json::rec(state, KEY), "slots"), id);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Brands>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    const Value *rows = read.doc.if_contains("brands");
    // A document without brands is no error and gives an empty picture map.
    if (!rows)
        return made;
    if (!rows->is_object()) {
        errors.push_back(content_error::line(PATH, "brands", "not a record"));
        return made;
    }
    for (const auto &[brand, row] : rows->get_object()) {
        const std::string where = "brands." + std::string(brand);
        if (!row.is_object()) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            // A bad row is reported and skipped, so the brands after it still load.
            continue;
        }
        const Value *icon = row.get_object().if_contains("icon");
        // A row may leave its icon out without an error; only an icon that is present and unusable
        // is reported.
        if (!icon)
            continue;
        if (!icon->is_string() || !path_ok(icon->get_string()))
            errors.push_back(content_error::line(PATH, where + ".icon", "not a packaged path"));
        else
            made->icons.emplace(std::string(brand), std::string(icon->get_string()));
    }
    return made;
}

const Brands &brands(const ContentDB &db) {
    // The type named here has to be the one load creates, because the document is handed over as a
    // pointer to const void.
    return content_document::of<Brands>(db.document(CONTENT));
}

std::string icon_of(const GameState &game, std::string_view brand) {
    // The content pointer is tested first because brands needs a database reference.
    if (!game.data())
        return "";
    const Brands &all = brands(*game.data());
    const auto found = all.icons.find(brand);
    return found == all.icons.end() ? std::string() : found->second;
}

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

} // namespace skill_brands
