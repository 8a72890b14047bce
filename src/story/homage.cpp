/*
 * Reads the homage document into three id-to-line maps and a list of loading tips, and answers
 * look-ups from them. `load` wraps the result of `read` in the shared pointer that `CONTENT`
 * registers, and `texts` gets that object back from the content database through the same
 * `CONTENT`. The look-ups take a `Texts` by reference and return copies, so no state is kept here.
 */
#include "story/homage.h"

#include "base/format.h"
#include "base/json.h"
#include "game/content_cache.h"
#include "game/content_db.h"

namespace homage {
namespace {

using Lines = std::map<std::string, std::string, std::less<>>;

// A missing key is no error and leaves `out` empty. A bad entry is reported by its path, such as
// `boss_taunts.x`, and the loop goes on, so one pass gathers the problems of the whole record.
void read_homage_lines(const Dict &doc, std::string_view key, Lines &out, std::vector<std::string> &errors) {
    const Value *v = doc.if_contains(key);
    if (!v)
        return;
    if (!v->is_object()) {
        errors.push_back(content_error::line(PATH, key, "not a record"));
        return;
    }
    for (const auto &entry : v->get_object()) {
        if (entry.value().is_string() && !entry.value().get_string().empty())
            out.emplace(std::string(entry.key()), std::string(entry.value().get_string()));
        else
            errors.push_back(
                content_error::line(PATH, std::string(key) + "." + std::string(entry.key()), "not a text"));
    }
}

std::string homage_line(const Lines &lines, std::string_view id) {
    const auto it = lines.find(id);
    return it == lines.end() ? std::string() : it->second;
}

} // namespace

Texts read(FileSystem &files, std::vector<std::string> &errors) {
    Texts t;
    // The caller's list may already hold errors, so success is judged by growth, not by emptiness:
    // 3 before and 3 after keeps the texts, 3 before and 4 after drops them all.
    const size_t before = errors.size();
    const content_cache::Document doc = content_error::read(files, PATH, errors);
    read_homage_lines(doc.doc, "boss_taunts", t.boss_taunts, errors);
    read_homage_lines(doc.doc, "region_entry", t.region_entry, errors);
    read_homage_lines(doc.doc, "equipment_flavor", t.equipment_flavor, errors);
    if (const Value *v = doc.doc.if_contains("loading_tips")) {
        if (!v->is_array())
            errors.push_back(content_error::line(PATH, "loading_tips", "not a list"));
        else
            for (size_t i = 0; i < v->get_array().size(); ++i) {
                const Value &tip = v->get_array()[i];
                if (tip.is_string() && !tip.get_string().empty())
                    t.loading_tips.emplace_back(tip.get_string());
                else
                    errors.push_back(
                        content_error::line(PATH, fill("loading_tips[%d]", {int64_t(i)}), "not a text"));
            }
    }
    if (errors.size() != before)
        t = Texts{};
    return t;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Texts>(read(files, errors));
}

const Texts &texts(const ContentDB &db) {
    return content_document::of<Texts>(db.document(CONTENT));
}

std::string taunt(const Texts &texts, std::string_view boss_id) {
    return homage_line(texts.boss_taunts, boss_id);
}

std::string region_entry(const Texts &texts, std::string_view region_id) {
    return homage_line(texts.region_entry, region_id);
}

std::string equipment_flavor(const Texts &texts, std::string_view id, std::string_view /*rarity*/) {
    return homage_line(texts.equipment_flavor, id);
}

std::string loading_tip(const Texts &texts, Rng &rng) {
    // An empty list would make the range 0 to -1. With 3 tips the draw runs from 0 to 2.
    if (texts.loading_tips.empty())
        return {};
    return texts.loading_tips[size_t(rng.randi_range(0, int64_t(texts.loading_tips.size()) - 1))];
}

} // namespace homage
