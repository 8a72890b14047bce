/*
 * Builds a handful of ordinary child nodes once, when this node first enters a tree, and then
 * counts processed frames down until it queues itself for freeing. The pictures come from the
 * summon sheets, the packaged skill effect paths and the sparkle texture. The children do the
 * drawing, so the code here only makes them and keeps the count.
 */
#include "ui/render_warmup.h"

#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/screen_content.h"
#include "ui/summon_reveal.h"

#include <algorithm>

RenderWarmup::RenderWarmup(const ScreenContent *content) : Control(NAME), _content(content) {
    set_mouse_filter(MouseFilter::Ignore);
    set_position({0, 0});
    set_size({SIDE, SIDE});
    set_z_index(CanvasItem::Z_MIN);
    // Absolute, so a parent's own z index cannot lift the node off the lowest layer.
    set_z_as_relative(false);
}

std::vector<std::string> RenderWarmup::_skill_fx_paths(const ScreenContent &content, FileSystem &pack) {
    std::vector<std::string> named;
    if (content.skill_effects)
        named = content.skill_effects->element_pictures();
    // The search keeps first-seen order and drops a path that two sources share.
    for (const auto &[id, art] : content.legend_skills.paths)
        for (const std::string &path : art.all())
            if (std::find(named.begin(), named.end(), path) == named.end())
                named.push_back(path);
    std::vector<std::string> packaged;
    for (std::string &path : named)
        if (pack.exists(path))
            packaged.push_back(std::move(path));
    return packaged;
}

void RenderWarmup::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Enter && !_built) {
        // Raised before the build, so entering a tree again adds no second set of children, even
        // when the first build found no resource cache.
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
        std::vector<TextureRegion> frames = summon_reveal::_sheet(*resources, sheet);
        // Only the texture is passed on, so the whole sheet is squeezed into the square, not one
        // frame of it.
        if (!frames.empty() && frames.front())
            _picture(frames.front().texture, true);
    }
    const std::vector<std::string> pictures =
        _content ? _skill_fx_paths(*_content, resources->files()) : std::vector<std::string>();
    for (const std::string &path : pictures) {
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
            // Simulates as long as one lifetime up front, so particles can exist within the few
            // frames the node lives.
            settings.preprocess = 0.5;
            settings.emission_center = {SIDE / 2, SIDE / 2};
            add_child(std::make_unique<ParticleEmitter>(settings, 1, "WarmSparkle"));
        }
}

void RenderWarmup::process(double dt) {
    (void)dt;
    if (_left <= 0)
        return;
    // From 3 the count goes 2, 1, 0, and the third call queues the freeing; the check above
    // ignores later calls.
    if (--_left == 0)
        queue_free();
}
