// Draws the placeholder art into the build tree's packaged assets: artgen <source data folder>
// <packaged root>. One icon per skill catalogue row, at assets/presentation/icons/<id>.png: the
// element's colour, a rim in the rarity's colour and a glyph for what the skill does. And the
// placeholder sound with its manifest under assets/audio/sonilo/ (placeholder_sounds.h). None of it
// is committed; the build runs this before it packs, so every test and the game find it.
//
// Later placeholder art grows this tool.

#include "artgen_actors.h"
#include "artgen_adventure_map.h"
#include "artgen_ally_kit.h"
#include "artgen_ambient.h"
#include "artgen_arena.h"
#include "artgen_beasts.h"
#include "artgen_boss_fx.h"
#include "artgen_camp_art.h"
#include "artgen_chat.h"
#include "artgen_combo.h"
#include "artgen_community.h"
#include "artgen_companions.h"
#include "artgen_crests.h"
#include "artgen_diary.h"
#include "artgen_familiar_fx.h"
#include "artgen_familiars.h"
#include "artgen_forge.h"
#include "artgen_gain_icons.h"
#include "artgen_garb_frames.h"
#include "artgen_gear.h"
#include "artgen_guide.h"
#include "artgen_help.h"
#include "artgen_hud_icons.h"
#include "artgen_key_chests.h"
#include "artgen_leftovers.h"
#include "artgen_legacy.h"
#include "artgen_legend_fx.h"
#include "artgen_mailbox.h"
#include "artgen_mantles.h"
#include "artgen_mastery_art.h"
#include "artgen_menu_plates.h"
#include "artgen_moon_vigil.h"
#include "artgen_oath_companion.h"
#include "artgen_online.h"
#include "artgen_portraits.h"
#include "artgen_quest_icons.h"
#include "artgen_refinement_art.h"
#include "artgen_result_art.h"
#include "artgen_reward_reveal.h"
#include "artgen_rewards_hub.h"
#include "artgen_scenes.h"
#include "artgen_shop_kit.h"
#include "artgen_shop_page.h"
#include "artgen_shrine.h"
#include "artgen_skill_fx.h"
#include "artgen_spirit_ui.h"
#include "artgen_summon_reveal.h"
#include "artgen_support_art.h"
#include "artgen_tutorial.h"
#include "artgen_two_hand.h"
#include "artgen_umbral.h"
#include "base/files.h"
#include "base/json.h"
#include "engine/image.h"
#include "placeholder_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drawing works in fractions of the icon, so glyph and shading scale with this size. RIM is in
// pixels and does not.
constexpr int ICON_SIZE = 64;
constexpr int RIM = 4;
constexpr const char *CATALOGUE = "combat/catalogue_skills_v1.json";
constexpr const char *ICON_DIR = "assets/presentation/icons";
constexpr const char *REGIONS = "regions.json";
// The icons' stamp and the sounds' stamp share this file name. write_sounds appends it straight to
// the sounds folder name without adding a separator.
constexpr const char *STAMP = ".artgen";

// Channels are 0 to 255 and are not clamped here. Alpha is left to the Color constructor.
Color rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// The match is exact and case-sensitive. A missing or unknown element falls through to grey, so
// the row still gets an icon.
Color element_colour(std::string_view element) {
    if (element == "fire")
        return rgb(196, 72, 44);
    if (element == "water")
        return rgb(52, 118, 204);
    if (element == "wind")
        return rgb(78, 176, 140);
    if (element == "earth")
        return rgb(146, 108, 62);
    return rgb(120, 120, 128);
}

// Rarities outside the four named ones, an empty one included, get the plain grey rim.
Color rarity_colour(std::string_view rarity) {
    if (rarity == "magic")
        return rgb(96, 168, 255);
    if (rarity == "rare")
        return rgb(240, 208, 84);
    if (rarity == "epic")
        return rgb(178, 94, 230);
    if (rarity == "legendary")
        return rgb(255, 142, 36);
    return rgb(168, 168, 168);
}

// A t of 0 gives a and a t of 1 gives b, with no clamping. The result is opaque whatever the alpha
// of the inputs, which keeps the icon's background and glyph solid.
Color mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// Projects the point onto the line and clamps the position t to the segment, so a point beyond an
// end is measured to that end and strokes get round caps. The two ends must differ, because the
// squared length is the divisor.
float distance_to_segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Whether the glyph of `effect` covers the point (x, y), in units of the icon (0..1).
bool glyph(std::string_view effect, float x, float y) {
    // Offsets from the icon's centre. y grows downwards, so a negative cy is the upper half.
    const float cx = x - 0.5f, cy = y - 0.5f;
    const float r = std::hypot(cx, cy);
    // w is the distance to either side of the line, so a stroke is twice as wide: 0.07 gives 0.14
    // of the icon, about 9 of its 64 pixels.
    auto stroke = [&](float ax, float ay, float bx, float by, float w) {
        return distance_to_segment(x, y, ax, ay, bx, by) < w;
    };
    // Any effect with this prefix shares the one glyph. The two strokes meet at y 0.32, above
    // their outer ends at 0.62.
    if (effect.starts_with("buff_")) // a chevron pointing up
        return stroke(0.25f, 0.62f, 0.5f, 0.32f, 0.07f) || stroke(0.5f, 0.32f, 0.75f, 0.62f, 0.07f);
    // Two bars through the centre, each 0.16 thick and 0.52 long.
    if (effect == "mana_regen" || effect == "hp_regen" || effect == "restore") // a cross
        return (std::abs(cx) < 0.08f && std::abs(cy) < 0.26f) ||
               (std::abs(cy) < 0.08f && std::abs(cx) < 0.26f);
    // Both effects share the band between radius 0.17 and 0.27. For "recharge" the upper right
    // quarter is cut out, which tells the two apart.
    if (effect == "dodge" || effect == "recharge") // a ring
        return r > 0.17f && r < 0.27f && !(effect == "recharge" && cx > 0.0f && cy < 0.0f);
    // The larger of the two offsets is constant along a square's outline, so limits of 0.15 and
    // 0.25 leave a square frame.
    if (effect == "record_release") // a hollow square
        return std::max(std::abs(cx), std::abs(cy)) < 0.25f && std::max(std::abs(cx), std::abs(cy)) > 0.15f;
    // Each test is a thin diamond reaching 0.3 along one axis and 0.1 along the other. Together
    // they make the four points.
    if (effect == "stat_multiplier") // a four-pointed star
        return std::abs(cx) + std::abs(cy) * 3.0f < 0.3f || std::abs(cy) + std::abs(cx) * 3.0f < 0.3f;
    // A blade across the icon.
    return stroke(0.28f, 0.72f, 0.72f, 0.28f, 0.06f) || stroke(0.24f, 0.56f, 0.44f, 0.76f, 0.045f);
}

Image icon(const Dict &row) {
    const Color base = element_colour(json::text(row, "element"));
    const Color rim = rarity_colour(json::text(row, "rarity"));
    // A row without an effect reads as "damage", which glyph does not list, so it gets the blade
    // like any other unlisted effect.
    const std::string effect = json::text(row, "effect", "damage");
    Image image(ICON_SIZE, ICON_SIZE);
    for (int py = 0; py < ICON_SIZE; ++py)
        for (int px = 0; px < ICON_SIZE; ++px) {
            // With 64 pixels and a rim of 4, the rim is pixels 0 to 3 and 60 to 63 on both axes.
            const bool edge = px < RIM || py < RIM || px >= ICON_SIZE - RIM || py >= ICON_SIZE - RIM;
            // Samples at the pixel's centre: pixel 0 is at about 0.008 and pixel 63 at about
            // 0.992, so the glyph is sampled symmetrically.
            const float x = (float(px) + 0.5f) / float(ICON_SIZE), y = (float(py) + 0.5f) / float(ICON_SIZE);
            // The background darkens from top to bottom, up to 45 percent of the way to near
            // black.
            Color c = mix(base, rgb(16, 14, 20), 0.45f * y);
            // The glyph is off-white with 15 percent of the element's colour, unaffected by the
            // darkening behind it.
            if (glyph(effect, x, y))
                c = mix(rgb(250, 246, 232), base, 0.15f);
            // The rim is chosen last, so it covers any part of a glyph that reaches the border.
            image.set_pixel(px, py, edge ? rim : c);
        }
    return image;
}

// A music and an ambient loop for every region of the table, whatever its state: generated regions
// play the loops of the region they are made from.
int write_sounds(FileSystem &source, const std::string &root) {
    // An unreadable file, a parse failure and an empty list all leave this vector empty, and the
    // check below reports them with one message.
    std::vector<std::string> regions;
    if (const auto text = source.read_text(REGIONS)) {
        const json::Parsed doc = json::parse_object(*text);
        if (doc.ok())
            for (const Value &v : json::list(doc.value.get_object(), "regions"))
                if (const Dict *row = v.if_object())
                    regions.push_back(json::text(*row, "id"));
    }
    if (regions.empty()) {
        std::fprintf(stderr, "artgen: no regions in %s\n", REGIONS);
        return 1;
    }
    RealFileSystem pack(root);
    const placeholder_sounds::Set set = placeholder_sounds::make(regions);
    std::string error = placeholder_sounds::write(pack, set);
    if (error.empty()) {
        // The stamp follows a successful write of the sounds and holds their number. A failure
        // here goes into the same error string, so both cases are reported below.
        FileResult stamped = pack.write_text(std::string(placeholder_sounds::DIR) + STAMP,
                                             std::to_string(set.sounds.size()) + "\n");
        error = stamped.error;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Exit codes are 2 for wrong arguments, 1 for a failure in this file, and otherwise whatever a
// failing step returns. The first failure ends the run, so later steps are not reached.
int main(int argc, char **argv) {
    // The tests' packaged root is drawn with frame tabs, small marks that tell a sheet's frames apart
    // in a picture; the game's art goes without them.
    const bool frame_tabs = argc == 4 && std::string_view(argv[3]) == "--frame-tabs";
    // A fourth argument other than the exact flag leaves frame_tabs false with argc at 4, so it
    // ends in the usage message instead of being ignored.
    if (argc != 3 && !frame_tabs) {
        std::fprintf(stderr, "usage: artgen <source data folder> <packaged root> [--frame-tabs]\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path out = std::filesystem::path(argv[2]) / ICON_DIR;
    RealFileSystem files(source.string());
    const auto text = files.read_text(CATALOGUE);
    // An unread file gets an empty result here, and the next check tests text before doc, so that
    // result's own state does not matter.
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok()) {
        std::fprintf(stderr, "artgen: cannot read %s/%s\n", source.c_str(), CATALOGUE);
        return 1;
    }
    // The error code keeps a failure from throwing. A folder that could not be made shows up when
    // an icon cannot be saved.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // This step returns true on success, the reverse of the int steps further down, where 0 is
    // success.
    if (!artgen_hud_icons::draw(files, argv[2]))
        return 1;
    int drawn = 0;
    for (const Value &v : json::list(doc.value.get_object(), "skills")) {
        // An entry that is not an object gives a null row and so an empty id. The empty check
        // below skips it, so row is not null where icon uses it.
        const Dict *row = v.if_object();
        const std::string id = row ? json::text(*row, "id") : "";
        // Ids name files: only plain ones are drawn (the content check reports the others).
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            }))
            continue;
        const std::string path = (out / (id + ".png")).string();
        if (!icon(*row).save_png(path)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
        // Skipped rows are not counted. Two rows with the same id count twice but leave one file,
        // the later one.
        ++drawn;
    }
    RealFileSystem icons(out.string());
    // Written after the loop, so a failed icon leaves this stamp untouched.
    if (FileResult stamped = icons.write_text(STAMP, std::to_string(drawn) + "\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    // From here on a step returns 0 when it succeeded, and any other value becomes the exit code.
    // This one is not passed frame_tabs and draws its sheets with default options.
    if (const int failed = artgen_actors::run(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_gain_icons::write(argv[2]))
        return failed;
    if (const int failed = artgen_refinement_art::write(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_forge::write(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_scenes::write(argv[2]))
        return failed;
    if (const int failed = artgen_legacy::write(source.string(), argv[2]))
        return failed;
    // A step whose output can carry frame tabs is handed the flag. A new sheet step that can mark
    // its frames needs it passed on the same way.
    if (const int failed = artgen_ambient::write(source.string(), argv[2], frame_tabs))
        return failed;
    if (const int failed = artgen_gear::run(argv[2]))
        return failed;
    if (const int failed = artgen_skill_fx::run(source.string(), argv[2], frame_tabs))
        return failed;
    if (const int failed = artgen_result_art::write(argv[2]))
        return failed;
    if (const int failed = artgen_combo::run(source.string(), argv[2], frame_tabs))
        return failed;
    if (const int failed = artgen_boss_fx::run(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_familiar_fx::write(argv[2]))
        return failed;
    if (const int failed = artgen_two_hand::run(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_legend_fx::write(source.string(), argv[2], frame_tabs))
        return failed;
    if (const int failed = artgen_companions::write(source.string(), argv[2], frame_tabs))
        return failed;
    if (const int failed = artgen_portraits::write(argv[2]))
        return failed;
    if (const int failed = artgen_garb_frames::write(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_menu_plates::write(argv[2]))
        return failed;
    if (const int failed = artgen_mastery_art::write(argv[2]))
        return failed;
    if (const int failed = artgen_quest_icons::write(argv[2]))
        return failed;
    if (const int failed = artgen_guide::write(argv[2]))
        return failed;
    if (const int failed = artgen_moon_vigil::write(argv[2]))
        return failed;
    if (const int failed = artgen_diary::write(argv[2]))
        return failed;
    // This step takes the already opened source folder instead of its path.
    if (const int failed = artgen_mantles::write(files, argv[2]))
        return failed;
    if (const int failed = artgen_familiars::write(files, argv[2]))
        return failed;
    if (const int failed = artgen_adventure_map::write(argv[2]))
        return failed;
    if (const int failed = artgen_ally_kit::write(argv[2]))
        return failed;
    if (const int failed = artgen_spirit_ui::write(argv[2]))
        return failed;
    if (const int failed = artgen_summon_reveal::write(argv[2], frame_tabs))
        return failed;
    if (const int failed = artgen_reward_reveal::write(argv[2]))
        return failed;
    if (const int failed = artgen_shop_kit::write(argv[2]))
        return failed;
    if (const int failed = artgen_key_chests::write(argv[2]))
        return failed;
    if (const int failed = artgen_shop_page::write(argv[2]))
        return failed;
    if (const int failed = artgen_leftovers::write(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_help::write(argv[2]))
        return failed;
    if (const int failed = artgen_arena::write(argv[2]))
        return failed;
    if (const int failed = artgen_tutorial::write(argv[2]))
        return failed;
    if (const int failed = artgen_mailbox::write(argv[2]))
        return failed;
    if (const int failed = artgen_rewards_hub::write(argv[2]))
        return failed;
    if (const int failed = artgen_online::write(argv[2]))
        return failed;
    if (const int failed = artgen_oath_companion::write(files, argv[2]))
        return failed;
    if (const int failed = artgen_support_art::write(files, argv[2]))
        return failed;
    if (const int failed = artgen_camp_art::write(files, argv[2]))
        return failed;
    if (const int failed = artgen_crests::write(argv[2]))
        return failed;
    if (const int failed = artgen_community::write(argv[2]))
        return failed;
    if (const int failed = artgen_chat::write(argv[2]))
        return failed;
    if (const int failed = artgen_beasts::write(source.string(), argv[2]))
        return failed;
    if (const int failed = artgen_shrine::write(argv[2]))
        return failed;
    if (const int failed = artgen_umbral::write(argv[2]))
        return failed;
    // The sounds come last and their result is the exit code, so 0 means that every step before
    // them succeeded too.
    return write_sounds(files, argv[2]);
}
