#include "ui/render_warmup.h"

#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_cache.h"
#include "ui/summon_reveal.h"

#include <set>

namespace {

void add_path(std::vector<std::string> &out, std::set<std::string, std::less<>> &seen, const Value *v) {
    if (!v || !v->is_string())
        return;
    std::string path(v->get_string());
    if (path.empty() || !seen.insert(path).second)
        return;
    out.push_back(std::move(path));
}

} // namespace

RenderWarmup::RenderWarmup() : Control(NAME) {
    set_mouse_filter(MouseFilter::Ignore);
    set_position({0, 0});
    set_size({SIDE, SIDE});
    set_z_index(CanvasItem::Z_MIN);
    set_z_as_relative(false);
}

std::vector<std::string> RenderWarmup::_skill_fx_paths(FileSystem &pack) {
    std::vector<std::string> named;
    std::set<std::string, std::less<>> seen;
    content_cache::Document fx = content_cache::read_document(pack, SKILL_FX);
    if (fx.ok()) {
        if (const Value *sheets = fx.doc.if_contains("sheets"); sheets && sheets->is_array())
            for (const Value &sheet : sheets->get_array())
                if (sheet.is_object())
                    add_path(named, seen, sheet.get_object().if_contains("texture"));
        if (const Value *elements = fx.doc.if_contains("elements"); elements && elements->is_object())
            for (const auto &[key, element] : elements->get_object()) {
                (void)key;
                if (!element.is_object())
                    continue;
                add_path(named, seen, element.get_object().if_contains("impact"));
                add_path(named, seen, element.get_object().if_contains("aura"));
            }
    }
    content_cache::Document legendary = content_cache::read_document(pack, LEGENDARY_SKILLS);
    if (legendary.ok())
        for (std::string_view group : {"skills", "variants"}) {
            const Value *rows = legendary.doc.if_contains(group);
            if (!rows || !rows->is_object())
                continue;
            for (const auto &[key, row] : rows->get_object()) {
                (void)key;
                if (!row.is_object())
                    continue;
                for (std::string_view field :
                     {"path", "curtain_path", "giant_path", "strike_path", "prepare_path"})
                    add_path(named, seen, row.get_object().if_contains(field));
            }
        }
    std::vector<std::string> packaged;
    for (std::string &path : named)
        if (pack.exists(path))
            packaged.push_back(std::move(path));
    return packaged;
}

void RenderWarmup::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Enter && !_built) {
        _built = true;
        _build();
        set_process(true);
    }
}

void RenderWarmup::_picture(const TextureRef &texture, bool additive) {
    auto *copy = make_child<TextureRect>("WarmPicture");
    copy->set_texture(texture);
    copy->set_ignore_texture_size(true);
    copy->set_stretch_mode(StretchMode::Scale);
    copy->set_position({0, 0});
    copy->set_size({SIDE, SIDE});
    copy->set_mouse_filter(MouseFilter::Ignore);
    copy->set_additive(additive);
}

void RenderWarmup::_build() {
    auto *resources = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (!resources)
        return;
    for (std::string_view sheet : summon_reveal::SHEETS) {
        std::vector<TextureRef> frames = summon_reveal::_sheet(*resources, sheet);
        if (!frames.empty() && frames.front())
            _picture(frames.front(), true);
    }
    for (const std::string &path : _skill_fx_paths(resources->files())) {
        if (!is_image_path(path))
            continue;
        TextureRef picture = resources->texture(path);
        if (!picture)
            continue;
        _picture(picture, false);
        _picture(picture, true);
    }
    if (resources->exists(SPARKLE))
        if (TextureRef sparkle = resources->texture(SPARKLE)) {
            ParticleSettings settings;
            settings.texture = sparkle;
            settings.amount = 2;
            settings.lifetime = 0.5;
            settings.preprocess = 0.5;
            settings.emission_center = {SIDE / 2, SIDE / 2};
            add_child(std::make_unique<ParticleEmitter>(settings, 1, "WarmSparkle"));
        }
}

void RenderWarmup::process(double dt) {
    (void)dt;
    if (_left <= 0)
        return;
    if (--_left == 0)
        queue_free();
}
