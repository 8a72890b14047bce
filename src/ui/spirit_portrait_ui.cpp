/*
 * Finds the picture for a spirit record and hangs it in a parent control as a sized widget. A
 * record goes through `add` to `frame`, which tries the staged art first and the pet form's cut of
 * an atlas second. Both ways load images through `spirit_image`, whose cache hangs on the
 * `ResourceCache` and remembers misses as well as hits. Two parsers turn content documents into
 * checked tables: one fault drops all pet forms, while a faulty attack clip row drops only itself.
 * Staged art goes by the drawn stage, pet forms by the stored one.
 */
#include "ui/spirit_portrait_ui.h"

#include "engine/resources.h"
#include "engine/tree.h"
#include "game/content_documents.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_portrait.h"
#include "ui/screen_pass.h"
#include "ui/skills_density_layout.h"
#include "ui/spirit_aura.h"

#include <cmath>

namespace spirit_portrait_ui {

namespace {

// A whole number from content within bounds, or nullopt.
std::optional<int64_t> spirit_pet_whole(const Value *v, double lo, double hi) {
    const std::optional<double> x = json::finite_of(v);
    // The bounds are tested before the cast, since casting a double too large for int64_t is
    // undefined. With bounds 0 to 10, 3.0 gives 3, while 3.5 and 11 give nothing.
    if (!x || *x != std::floor(*x) || *x < lo || *x > hi)
        return std::nullopt;
    return int64_t(*x);
}

} // namespace

// Faults only gather in `errors` during the loop, so one pass can report several of them, and they
// are acted on at the end. A missing `enabled` or `forms` is no fault: it reads as off or as no
// forms.
PetForms parse_pet_forms(const Dict &doc) {
    PetForms out;
    auto bad = [&](const std::string &field, std::string_view what) {
        out.errors.push_back(content_error::line(PETS_PATH, field, what));
    };
    bool enabled = false;
    if (const Value *on = doc.if_contains("enabled")) {
        if (!on->is_bool())
            bad("enabled", "not a truth value");
        else
            enabled = on->get_bool();
    }
    std::map<std::string, PetForm, std::less<>> forms;
    if (const Value *table = doc.if_contains("forms")) {
        if (!table->is_object())
            bad("forms", "not a record");
        else
            for (const auto &[key, value] : table->get_object()) {
                const std::string at = "forms[" + std::string(key) + "]";
                if (!value.is_object()) {
                    bad(at, "not a record");
                    continue;
                }
                const Dict &row = value.get_object();
                PetForm form;
                const std::optional<int64_t> stage = spirit_pet_whole(
                    row.if_contains("visual_evolution_stage"), 0, double(spirit_portrait::MAX_STAGE));
                if (!stage)
                    bad(at + ".visual_evolution_stage", "not a whole stage");
                const Value *texture = row.if_contains("texture");
                if (!texture || !texture->is_string() || !path_ok(texture->get_string()))
                    bad(at + ".texture", "not a packaged path");
                const List &size = json::list(row, "atlas_size");
                const std::optional<int64_t> w =
                    size.size() == 2 ? spirit_pet_whole(&size[0], 1, 16384) : std::nullopt;
                const std::optional<int64_t> h =
                    size.size() == 2 ? spirit_pet_whole(&size[1], 1, 16384) : std::nullopt;
                if (!w || !h)
                    bad(at + ".atlas_size", "not [width, height]");
                const List &rects = json::list(row, "rects");
                const List *first = !rects.empty() && rects[0].is_array() ? &rects[0].get_array() : nullptr;
                std::optional<double> r[4];
                if (first && first->size() == 4)
                    for (size_t i = 0; i < 4; ++i)
                        r[i] = json::finite_of(&(*first)[i]);
                const bool four = r[0] && r[1] && r[2] && r[3];
                // The lines below dereference all four numbers, so a row without them must end
                // here. A rectangle with no width or height would show nothing and is refused too.
                if (!four || *r[2] <= 0 || *r[3] <= 0) {
                    bad(at + ".rects[0]", "not [x, y, w, h] with a size");
                    continue;
                }
                // Tested only when the atlas size could be read. In an atlas of [64, 64] the
                // rectangle [10, 0, 60, 64] ends at 10 + 60 = 70 and is refused; one that ends
                // exactly at 64 is allowed.
                if (w && h &&
                    (*r[0] < 0 || *r[1] < 0 || *r[0] + *r[2] > double(*w) || *r[1] + *r[3] > double(*h)))
                    bad(at + ".rects[0]", "outside the atlas");
                // Skips rows whose values cannot be read at all. A row with a refused path or a
                // rectangle outside its atlas still enters the local map, but its error makes the
                // test after the loop discard that map.
                if (!stage || !texture || !texture->is_string() || !w || !h)
                    continue;
                form.visual_evolution_stage = *stage;
                form.texture = std::string(texture->get_string());
                form.atlas_size = Vec2i{int(*w), int(*h)};
                form.portrait = Rect2(float(*r[0]), float(*r[1]), float(*r[2]), float(*r[3]));
                forms.emplace(std::string(key), std::move(form));
            }
    }
    // A document with a fault leaves every form off rather than half of them.
    if (out.errors.empty()) {
        out.enabled = enabled;
        // A faultless document that is switched off also answers no forms, though its rows were
        // checked.
        if (enabled)
            out.forms = std::move(forms);
    }
    return out;
}

PetForms load_pet_forms(FileSystem &pack) {
    std::vector<std::string> errors;
    const content_cache::Document doc = content_error::read(pack, PETS_PATH, errors);
    if (!doc.ok()) {
        PetForms off;
        off.errors = std::move(errors);
        return off;
    }
    return parse_pet_forms(doc.doc);
}

AttackClips parse_attack_clips(const Dict &doc) {
    AttackClips out;
    auto bad = [&](const std::string &field, std::string_view what) {
        out.errors.push_back(content_error::line(ATTACK_PATH, field, what));
    };
    const Value *table = doc.if_contains("clips");
    // Unlike `forms` in the pet document, a missing `clips` counts as a fault.
    if (!table || !table->is_object()) {
        bad("clips", "not a record");
        return out;
    }
    for (const auto &[key, value] : table->get_object()) {
        const std::string at = "clips[" + std::string(key) + "]";
        // The key names a file of the spirit's own: "<id>_e<form>" with an id that may name one.
        const size_t cut = std::string_view(key).rfind("_e");
        // The last "_e" splits the key, so an id may hold one itself: "lamp_echo_e3" gives
        // "lamp_echo" and "3". A key without "_e" leaves both parts empty and fails the test on
        // `form`, as does "lamp_e123" with more than two digits.
        const std::string_view id = cut == std::string_view::npos ? "" : std::string_view(key).substr(0, cut);
        const std::string_view form =
            cut == std::string_view::npos ? "" : std::string_view(key).substr(cut + 2);
        if (!spirit_portrait::safe_id(id) || form.empty() || form.size() > 2 ||
            form.find_first_not_of("0123456789") != std::string_view::npos) {
            bad(at, "not a spirit id and form");
            continue;
        }
        if (!value.is_object()) {
            bad(at, "not a record");
            continue;
        }
        const Dict &row = value.get_object();
        const Value *texture = row.if_contains("texture");
        const bool texture_ok = texture && texture->is_string() && path_ok(texture->get_string()) &&
                                texture->get_string().starts_with("assets/");
        if (!texture_ok)
            bad(at + ".texture", "not a packaged path");
        const std::optional<int64_t> cell =
            spirit_pet_whole(row.if_contains("cell"), 1, double(CLIP_CELL_MAX));
        if (!cell)
            bad(at + ".cell", "not a whole side in pixels");
        const std::optional<int64_t> frames =
            spirit_pet_whole(row.if_contains("frames"), 1, double(CLIP_FRAMES_MAX));
        if (!frames)
            bad(at + ".frames", "not a whole count of frames");
        // All three fields are checked before this point, so a row can report several faults.
        // Other rows keep their clips.
        if (texture_ok && cell && frames)
            out.clips.emplace(std::string(key),
                              AttackClip{std::string(texture->get_string()), *cell, *frames});
    }
    return out;
}

AttackClips load_attack_clips(FileSystem &pack) {
    std::vector<std::string> errors;
    const content_cache::Document doc = content_error::read(pack, ATTACK_PATH, errors);
    if (!doc.ok()) {
        AttackClips off;
        off.errors = std::move(errors);
        return off;
    }
    return parse_attack_clips(doc.doc);
}

// Has to spell the key as the document does, because clips are stored under the document's own
// text: form 3 of "lamp" is "lamp_e3", with no leading zero.
std::string clip_key(std::string_view id, int64_t form) {
    return std::string(id) + "_e" + std::to_string(form);
}

Caches &caches(ResourceCache &art) {
    return art.kept<Caches>();
}

int64_t stage_of(const Dict &record) {
    return bound_lanterns::evolution_of(record);
}

int64_t stored_stage(const Dict &record) {
    const Value *v = record.if_contains("evolution_stage");
    // A fraction or a number outside -1 to 1000000 reads as -1, the same answer as a missing
    // field, so callers cannot tell these cases apart.
    const std::optional<int64_t> stage = v ? spirit_pet_whole(v, -1, 1e6) : std::nullopt;
    return stage.value_or(-1);
}

std::string form_key(std::string_view id, int64_t stage) {
    return std::string(id) + ":e" + std::to_string(stage);
}

namespace {

TextureRef spirit_image(ResourceCache &art, std::string_view path) {
    Caches &kept = caches(art);
    if (auto held = kept.images.find(path); held != kept.images.end())
        return held->second;
    // Counts first requests only, including those for an empty path or an absent file. The null
    // texture is stored like any other, so a file that appears later is not picked up by this
    // cache.
    ++kept.asks;
    TextureRef texture = !path.empty() && art.exists(path) ? art.texture(path) : nullptr;
    kept.images.emplace(std::string(path), texture);
    return texture;
}

} // namespace

TextureRef stage_texture(ResourceCache &art, const Dict &record) {
    const std::string id = json::text(record, "id");
    // Tested before the stage is looked at, so this spirit's picture is the same at every stage.
    if (id == FIXED_ID)
        return spirit_image(art, FIXED_ART);
    const std::string path = spirit_portrait::path_for(id, stage_of(record));
    return path.empty() ? nullptr : spirit_image(art, path);
}

TextureRegion frame(ResourceCache &art, const PetForms &forms, const Dict &record) {
    if (TextureRef staged = stage_texture(art, record))
        return TextureRegion{staged, Rect2(Vec2(), staged->size())};
    // Returns before the cache is touched, so a call with the forms off leaves no empty answer
    // behind for a later call with them on.
    if (!forms.enabled)
        return {};
    const std::string key = form_key(json::text(record, "id"), stored_stage(record));
    Caches &kept = caches(art);
    // The key holds no trace of which `forms` gave the answer. For one `ResourceCache` the first
    // answer for a key stands, even if a later call passes other forms.
    if (auto held = kept.portraits.find(key); held != kept.portraits.end())
        return held->second;
    // Stores an empty region first, so each early return below leaves the failure cached. The
    // reference stays valid while `spirit_image` runs, since that call adds to `images` and not to
    // this map.
    TextureRegion &answer = kept.portraits[key];
    auto form = forms.forms.find(key);
    // The row must agree with its own key: a form under ":e3" with visual stage 2 is not used. A
    // stored stage of -1 never matches a parsed form, whose stage is at least 0.
    if (form == forms.forms.end() || form->second.visual_evolution_stage != stored_stage(record))
        return answer;
    TextureRef image = spirit_image(art, form->second.texture);
    // The rectangle is measured in pixels of the declared atlas, so on an image of another size it
    // would cut the wrong part.
    if (!image || image->width() != form->second.atlas_size.x || image->height() != form->second.atlas_size.y)
        return answer;
    const Rect2 &r = form->second.portrait;
    if (r.left() < 0 || r.top() < 0 || r.right() > image->size().x || r.bottom() > image->size().y)
        return answer;
    answer = TextureRegion{image, r};
    return answer;
}

Portrait::Portrait() : TextureRect("SpiritPortrait") {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(CanvasItem::FilterMode::Nearest);
    // Leaves the size to `fit`; the texture's own pixel size does not count towards the minimum.
    set_ignore_texture_size(true);
    set_stretch_mode(StretchMode::KeepAspectCentered);
    set_h_size_flags(SizeFlags{Place::Center, false});
    set_v_size_flags(SizeFlags{Place::Center, false});
    // Its region is the portrait's own cut of an atlas: the icon filling leaves it as it is.
    set_meta(screen_pass::ICON_FILL_OFF, true);
}

void Portrait::fit() {
    fitted_ = true;
    const double dp = skills_density_layout::read_metrics(*this).dp;
    const Vec2 scale = screen_scale();
    // Each axis is divided by its own scale, so a stretched canvas still gives a square on screen.
    // With dp 2 and scale 1.5, 112 × 2 / 1.5 = 149.3 rounds up to 150. The floor of 0.01 prevents
    // a division by zero.
    set_custom_minimum_size({float(std::ceil(PORTRAIT_DP * dp / std::max(0.01f, scale.x))),
                             float(std::ceil(PORTRAIT_DP * dp / std::max(0.01f, scale.y)))});
}

void Portrait::notification(Notice notice) {
    TextureRect::notification(notice);
    // Sizing waits for the tree because the units and the scale depend on the screen. Entering
    // again keeps the earlier size; a resized view always computes it anew.
    if ((notice == Notice::Enter && !fitted_) || notice == Notice::ViewResized)
        fit();
}

bool add(Control &parent, ResourceCache &art, const PetForms &forms, const Dict &record) {
    const TextureRegion art_region = frame(art, forms, record);
    if (!art_region)
        return false;
    const std::string id = json::text(record, "id");
    // The metas carry the drawn stage, while the accessible name below shows the stored one. The
    // "form_key" meta can therefore differ from the key `frame` used for the pet form.
    const int64_t stage = stage_of(record);
    auto portrait = std::make_unique<Portrait>();
    portrait->set_texture(art_region.texture);
    portrait->set_region(art_region.region);
    portrait->set_meta("spirit_id", Value(id));
    portrait->set_meta("evolution_stage", Value(stage));
    portrait->set_meta("form_key", Value(form_key(id, stage)));
    portrait->accessible_name =
        id + " · evolution " + std::to_string(stored_stage(record)) + " artwork preview";
    // Has to come before `parent.add`, which takes ownership and leaves `portrait` null.
    spirit_aura::attach(*portrait, id, stage);
    parent.add(std::move(portrait));
    return true;
}

} // namespace spirit_portrait_ui
