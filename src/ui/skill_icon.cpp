/*
 * Draws a skill's picture, or a coloured ground with a letter when no texture was found. resolve()
 * gathers name, element, rarity and texture into fields, and draw() reads only those fields, so a
 * change to the skill or the database has to pass through resolve(). Without a tree there is no
 * resource cache, so an icon set up early shows its letter until it enters the tree and resolves
 * again.
 */
#include "ui/skill_icon.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/utf8.h"
#include "game/content_db.h"
#include "skills/skill_rarity.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The pointer leads into the database's own table, so use it only while that database lives. Null
// stands for no database, an empty or unknown id, or a row that is not an object.
const Dict *skill_row(const ContentDB *db, std::string_view id) {
    if (!db || id.empty())
        return nullptr;
    const Value *v = db->skills.if_contains(id);
    return v ? v->if_object() : nullptr;
}

Color darker(Color c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

} // namespace

// Names must match exactly, case included. An unknown element takes the last entry of the table,
// physical, so that entry has to stay last.
Color SkillIcon::element_color(std::string_view element) {
    for (const auto &[name, color] : ELEMENT_COLORS)
        if (name == element)
            return color;
    return ELEMENT_COLORS.back().second;
}

Color SkillIcon::rarity_color(std::string_view rarity) {
    uint32_t rgb = skill_rarity::COLORS.front();
    for (size_t i = 0; i < skill_rarity::ORDER.size(); ++i) {
        const std::string_view name = skill_rarity::ORDER[i];
        if (name.size() == rarity.size() &&
            std::equal(name.begin(), name.end(), rarity.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values, which a plain char above 127 can
                // be, hence the casts.
                return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
            }))
            rgb = skill_rarity::COLORS[i];
    }
    // The table packs red, green and blue into one number: 0x3a7fd0 gives 58, 127 and 208.
    return Color::bytes(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

std::string SkillIcon::icon_path(const ContentDB *db, ResourceCache *files, std::string_view id) {
    // The catalogue runtime names this too; until it does, the row's field is read here.
    if (const Dict *row = skill_row(db, id))
        // A row may name its icon as the skills table does (`icon_path`) or as the catalogue does.
        for (const char *field : {"icon_path", "icon"}) {
            const std::string own = json::text(*row, field);
            if (!own.empty() && files && files->exists(own))
                return own;
        }
    // This path is not checked here, so resolve() asks whether the file exists before loading it.
    return "assets/presentation/icons/" + std::string(id) + ".png";
}

SkillIcon::SkillIcon(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    auto letter = ui_kit::label(*this, "", ui_kit::FONT_HEADER, WHITE, 4);
    letter->set_name("SkillIconLetter");
    letter->set_auto_translate(AutoTranslate::Off);
    letter->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    letter->set_horizontal_alignment(TextAlign::Center);
    letter->set_vertical_alignment(TextVAlign::Center);
    letter_ = add(std::move(letter));
}

// A database given directly wins. Otherwise the nearest ScreenHost above decides, so the answer
// depends on where the icon stands in the tree.
const ContentDB *SkillIcon::content() const {
    if (db_)
        return db_.get();
    for (const Node *n = parent(); n; n = n->parent())
        if (auto *host = dynamic_cast<const ScreenHost *>(n))
            return host->session().db();
    return nullptr;
}

void SkillIcon::set_skill(std::string id) {
    skill_ = std::move(id);
    resolve();
}

// Sets presented_ for good: later calls of resolve() still update name and picture but keep this
// element and rarity.
void SkillIcon::set_presentation(std::string element, std::string rarity) {
    element_ = std::move(element);
    rarity_ = std::move(rarity);
    presented_ = true;
    queue_redraw();
}

void SkillIcon::set_content(std::shared_ptr<const ContentDB> db) {
    db_ = std::move(db);
    resolve();
}

std::string SkillIcon::letter() const {
    const std::string &from = name_.empty() ? skill_ : name_;
    return upper_case(truncate_chars(from, 1));
}

void SkillIcon::resolve() {
    const ContentDB *db = content();
    const Dict *row = skill_row(db, skill_);
    name_ = row ? json::text(*row, "name_en", skill_) : skill_;
    if (!presented_) {
        element_ = row ? json::text(*row, "element", "physical") : "physical";
        rarity_ = row ? json::text(*row, "rarity", "Common") : "Common";
    }
    texture_ = nullptr;
    ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (files && !skill_.empty()) {
        const std::string path = icon_path(db, files, skill_);
        if (files->exists(path))
            texture_ = files->texture(path);
    }
    // Letter and picture exclude each other; the label is hidden as soon as there is a texture.
    letter_->set_text(texture_ ? "" : letter());
    letter_->set_visible(!texture_);
    queue_redraw();
}

void SkillIcon::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Enter)
        resolve();
}

void SkillIcon::on_resized() {
    const float side = std::min(size().x, size().y);
    // The letter follows the shorter side: 100 units give a size of 45, and small icons stop at
    // FONT_BADGE.
    letter_->set_font_size(std::max(ui_kit::FONT_BADGE, int(std::floor(side * 0.45f))));
}

void SkillIcon::draw(Canvas &canvas) {
    const Rect2 all(Vec2(), size());
    // Without a texture full_art has no effect, and the drawn fallback below is used.
    if (texture_ && full_art) {
        canvas.draw_texture_rect(texture_, all);
        return;
    }
    const Color ground = element_color(element_);
    const float rim = std::max(2.0f, std::floor(std::min(size().x, size().y) * 0.05f));
    canvas.draw_rect(all, darker(ground, texture_ ? 0.35f : 0.75f));
    if (texture_) {
        // The picture is inset by two rims on each side: at 100 units the rim is 5, so the picture
        // starts at 10 and is 80 wide.
        const Rect2 inner(Vec2(rim, rim) * 2, size() - Vec2(rim, rim) * 4);
        canvas.draw_texture_rect(texture_, inner);
    } else {
        // A shine across the top, in the element's colour.
        canvas.draw_rect(Rect2(all.position, Vec2(size().x, size().y * 0.35f)), ground.with_alpha(0.5f));
    }
    // Inset by half a rim on each side, so that a stroke centred on this outline stays inside the
    // control.
    canvas.draw_rect(Rect2(Vec2(rim, rim) * 0.5f, size() - Vec2(rim, rim)), rarity_color(rarity_), false,
                     rim);
}
