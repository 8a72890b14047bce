// The pack kit's names, regions, art choices, colours, order, clocks, limits and amount texts.

#include "base/big_number.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "mantles/class_summons.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

namespace shop_packs {

namespace {

// The table is scanned in order and the first matching key wins. A missing key is not an error:
// the caller's `def` comes back, which is how the colour functions below chain their fallbacks.
uint32_t lookup(std::span<const Themed> table, std::string_view key, uint32_t def) {
    for (const Themed &t : table)
        if (t.key == key)
            return t.rgb;
    return def;
}

} // namespace

// An empty `words` leaves the text as it is, so every text here can also be built without a
// translator.
std::string said(const Words &words, std::string_view text) {
    return words ? words(text) : std::string(text);
}

// Keeps the order of the JSON list, because region_of picks a region by its position. An entry
// that is no object, or lacks an id or name, is dropped and the later ones move up one place. Bad
// region JSON gives an empty list, while bad profile JSON only leaves `art` empty.
std::vector<Region> regions_from(std::string_view regions_json, std::string_view profiles_json) {
    std::vector<Region> out;
    json::Parsed regions = json::parse_object(regions_json);
    if (!regions.ok() || !regions.value.is_object())
        return out;
    json::Parsed profiles = json::parse_object(profiles_json);
    const Dict empty;
    const Dict &prof = profiles.ok() && profiles.value.is_object() ? profiles.value.as_object() : empty;
    for (const Value &v : json::list(regions.value.as_object(), "regions")) {
        if (!v.is_object())
            continue;
        Region r;
        r.id = json::text(v.as_object(), "id");
        r.name = json::text(v.as_object(), "name_en");
        if (r.id.empty() || r.name.empty())
            continue;
        // Only a plain id is matched against the profiles, and the first profile with that
        // region_id decides the art, even when its file text is empty.
        if (offers::plain_id(r.id)) {
            for (const Value &p : json::list(prof, "regions")) {
                if (p.is_object() && json::text(p.as_object(), "region_id") == r.id) {
                    r.art = json::text(p.as_object(), "file");
                    break;
                }
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The two files are not equal: without the regions file there is no list at all, while a missing
// profiles file is passed on as empty text and costs only the art.
std::vector<Region> read_regions(FileSystem &files) {
    std::optional<std::string> regions = files.read_text(REGIONS_PATH);
    if (!regions)
        return {};
    return regions_from(*regions, files.read_text(PROFILES_PATH).value_or(""));
}

// Turns a stage offer's trigger value into a region and a round, wrapping round the list. With 20
// stages per region and 3 regions, value 65 gives index 3, so the first region (3 % 3 = 0) in
// round 2 (3 / 3 + 1). An offer of another kind, an empty list or a missing trigger gives a Region
// with an empty name, which display_name tests for.
Region region_of(const Dict &offer, const std::vector<Region> &regions) {
    if (json::text(offer, "kind") != "stage" || regions.empty())
        return {};
    const Value *trigger = offer.if_contains("trigger");
    if (!trigger || !trigger->is_object())
        return {};
    int64_t value = json::whole(trigger->as_object(), "value", 0);
    // Trigger values come from content; keep the sum and the division in range.
    value = std::clamp<int64_t>(value, 0, int64_t(1) << 53);
    const int64_t index = value / STAGES_PER_REGION; // (value + 1 − 1) / 20
    const int64_t count = int64_t(regions.size());
    Region r = regions[size_t(index % count)];
    // `r` is a copy, so setting the round leaves the shared region list untouched.
    r.round = index / count + 1;
    return r;
}

// The table starts at II, so pass 2 reads index 0 and pass 10 reads index 8. Below 2 the text is
// empty, as a first round carries no numeral, and from 11 on plain digits are used.
std::string roman(int64_t pass) {
    static constexpr std::array<std::string_view, 9> NUMERALS{"II",  "III",  "IV", "V", "VI",
                                                              "VII", "VIII", "IX", "X"};
    if (pass < 2)
        return {};
    if (pass <= 10)
        return std::string(NUMERALS[size_t(pass - 2)]);
    return std::to_string(pass);
}

// Only the name is translated; the numeral is added afterwards. A region in round 3 reads as its
// name followed by " III", and in round 1 as the name alone.
std::string region_name(const Region &region, const Words &words) {
    std::string name = said(words, region.name);
    if (region.round >= 2)
        name += " " + roman(region.round);
    return name;
}

// An empty region name means region_of found no region for the offer. The offer's own name is then
// returned without passing through `words`.
std::string display_name(const Dict &offer, const std::vector<Region> &regions, const Words &words) {
    const Region r = region_of(offer, regions);
    if (!r.name.empty())
        return fill("%s · %s", {said(words, "Region Pack"), region_name(r, words)});
    return json::text(offer, "name");
}

// Maps an offer to the kind that names its chest picture. A periodic offer uses its period, so
// "week" leads to chest_week.png, and "day" stands in when the period is empty. Special and top-up
// offers share the starter chest and the key shop uses the month one; other kinds pass through
// unchanged.
std::string kind_art_kind(const Dict &offer) {
    std::string kind = json::text(offer, "kind");
    if (kind == "periodic") {
        kind = json::text(offer, "period");
        if (kind.empty())
            kind = "day";
    } else if (kind == "special" || kind == "topup") {
        kind = "starter";
    } else if (kind == "key_shop") {
        kind = "month";
    }
    return kind;
}

// The order is the order of preference, since chest() takes the first path that exists. The
// general chest must stay last.
std::vector<std::string> chest_candidates(std::string_view kind) {
    std::vector<std::string> out;
    // A kind names a file only when it is a plain name; otherwise the general chest alone.
    if (offers::plain_id(kind))
        out.push_back(std::string(CHEST_DIR) + "chest_" + std::string(kind) + ".png");
    out.push_back(std::string(CHEST_DIR) + "chest.png");
    return out;
}

// A stage offer gets the region chest whatever its id. For the rest the loop does not stop at a
// match, so if PACK_ART held an id twice the later row would win. No row gives an empty path, and
// pack_art then falls back to the chest.
std::string pack_art_file(const Dict &offer) {
    std::string_view art;
    if (json::text(offer, "kind") == "stage") {
        art = "region_chest";
    } else {
        const std::string id = json::text(offer, "id");
        for (const Named &n : PACK_ART)
            if (n.id == id)
                art = n.art;
    }
    if (art.empty())
        return {};
    return std::string(FLOW_DIR) + std::string(art) + ".png";
}

// Stage offers and the "ember" theme share header_stage.png. The theme becomes part of a file
// name, so one that is not a plain id yields no path.
std::string key_art_file(const Dict &offer) {
    std::string theme = json::text(offer, "theme");
    if (json::text(offer, "kind") == "stage" || theme == "ember")
        theme = "stage";
    if (theme.empty() || !offers::plain_id(theme))
        return {};
    return fill("%sheader_%s.png", {HEADER_DIR, theme});
}

std::string chest(FileSystem &files, std::string_view kind) {
    for (const std::string &path : chest_candidates(kind))
        if (files.exists(path))
            return path;
    return {};
}

std::string kind_art(FileSystem &files, const Dict &offer) {
    return chest(files, kind_art_kind(offer));
}

std::string pack_art(FileSystem &files, const Dict &offer) {
    const std::string own = pack_art_file(offer);
    if (!own.empty() && files.exists(own))
        return own;
    return kind_art(files, offer);
}

// Unlike pack_art this has no substitute picture: the caller gets an empty string when the header
// is absent and must cope with it.
std::string key_art(FileSystem &files, const Dict &offer) {
    const std::string path = key_art_file(offer);
    return !path.empty() && files.exists(path) ? path : std::string();
}

// A missing theme is read as "ember", and an unknown one also ends at the ember colour. Zero is
// left only if the table has no ember row.
uint32_t theme_rgb(const Dict &offer) {
    const uint32_t ember = lookup(THEME_COLORS, "ember", 0);
    if (json::text(offer, "kind") == "stage")
        return lookup(THEME_COLORS, "stage", ember);
    return lookup(THEME_COLORS, json::text(offer, "theme", "ember"), ember);
}

// The theme colour is the default here, so an offer with no period, or one not in the table, keeps
// its theme's colour.
uint32_t period_rgb(const Dict &offer) {
    return lookup(PERIOD_COLORS, json::text(offer, "period"), theme_rgb(offer));
}

// Puts the FIRST_CARDS offers first, in that table's order and not the caller's, then the others
// in the order they came. Null entries are dropped. The result borrows the caller's pointers, so
// the offers must outlive it.
std::vector<const Dict *> flow_order(const std::vector<const Dict *> &offers) {
    std::vector<const Dict *> out;
    out.reserve(offers.size());
    // The second pass needs this test, or an offer already placed by the first pass would appear
    // twice.
    auto first = [](const Dict *o) {
        const std::string id = json::text(*o, "id");
        return std::find(std::begin(FIRST_CARDS), std::end(FIRST_CARDS), id) != std::end(FIRST_CARDS);
    };
    for (std::string_view id : FIRST_CARDS)
        for (const Dict *o : offers)
            if (o && json::text(*o, "id") == id)
                out.push_back(o);
    for (const Dict *o : offers)
        if (o && !first(o))
            out.push_back(o);
    return out;
}

// Negative seconds mean no clock and give an empty text. With `hms`, 3725 becomes 01:02:05, and
// hours may run past 24. Otherwise only the largest unit is shown, rounded down: 90000 gives 1d
// and 7199 gives 1h.
std::string clock_text(int64_t seconds, bool hms, const Words &words) {
    if (seconds < 0)
        return {};
    if (hms)
        return fill("%02d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
    if (seconds >= 86400)
        return fill(said(words, "Renews in %dd"), {seconds / 86400});
    if (seconds >= 3600)
        return fill(said(words, "Renews in %dh"), {seconds / 3600});
    // Under a minute the division gives 0, so the floor of 1 keeps the text from reading "0m".
    return fill(said(words, "Renews in %dm"), {std::max<int64_t>(1, seconds / 60)});
}

// A limit of zero or less means there is nothing to show. A known period takes precedence over the
// single-purchase wording: a weekly limit of 5 with 2 used reads "This week 2/5", a daily limit of
// 1 reads "Today 0/1", and only without a known period does a limit of 1 read "One only · 0/1".
std::string limit_text(int64_t max_buy, int64_t used, std::string_view period, const Words &words) {
    if (max_buy <= 0)
        return {};
    std::string_view word;
    if (period == "day")
        word = "Today";
    else if (period == "week")
        word = "This week";
    else if (period == "month")
        word = "This month";
    if (word.empty() && max_buy == 1)
        return fill(said(words, "One only · %d/1"), {used});
    if (!word.empty())
        return fill("%s %d/%d", {said(words, word), used, max_buy});
    return fill("%d/%d", {used, max_buy});
}

std::string limit_text(const GameState &game, const Dict &offer, const Words &words) {
    return limit_text(json::whole(offer, "max_buy", 0), offers::bought_in_period(game, offer),
                      json::text(offer, "period"), words);
}

// The grade is the id's position in class_summons::IDS counted from 1, so reordering that list
// changes the grades shown. An unknown id gives 0.
int64_t mantle_grade(std::string_view id) {
    const auto &ids = class_summons::IDS;
    const auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? 0 : int64_t(at - ids.begin()) + 1;
}

bool hero_type(std::string_view type) {
    return std::find(std::begin(HERO_TYPES), std::end(HERO_TYPES), type) != std::end(HERO_TYPES);
}

// The type decides the form: a mantle shows its grade, such as "G3", a look shows nothing, and
// hero types show a whole count, such as "x5". `abbreviated` matters only for the remaining types.
std::string amount_text(const Dict &reward, bool abbreviated) {
    const std::string type = json::text(reward, "type");
    if (type == "mantle")
        return fill("G%d", {mantle_grade(json::text(reward, "item"))});
    if (type == "look")
        return {};
    if (hero_type(type))
        return fill("x%d", {json::whole(reward, "amount", 0)});
    return BigNumber::short_text(json::num(reward, "amount", 0), abbreviated);
}

std::string amount_text(const Dict &reward) {
    return amount_text(reward, BigNumber::abbreviate);
}

} // namespace shop_packs

// Node builders: the app's region list and trimmed icons, small controls, clocks and reward cells.

namespace shop_packs {

namespace {

// Held in the ResourceCache through kept<KeptRegions>(), so the list belongs to that cache and is
// not a global.
struct KeptRegions {
    bool read = false;
    std::vector<Region> list;
};

// `done` maps a texture's key to its trimmed result, which is the same texture when nothing was
// cut. `lookups` counts the textures that were not found in `done`, not the calls.
struct KeptTrims {
    std::unordered_map<std::string, TextureRef> done;
    int lookups = 0;
};

// Rewrites `label` from its own timer every second while it and the host's game exist.
void tick_every_second(ScreenHost &host, Label &label, std::function<std::string(const GameState &)> text) {
    // The timer is a child of the label, so it goes when the label goes.
    auto *timer = label.make_child<Timer>("ClockTimer", 1.0, false);
    timer->set_autostart(true);
    NodeRef shown(&label);
    ScreenHost *h = &host;
    NodeRef host_ref(&host);
    // The callback owns `text`, and it checks both node references before it touches the raw host
    // pointer, so a tick that comes after either is gone does nothing.
    timer->timeout.connect([h, host_ref, shown, text = std::move(text)] {
        auto *l = shown.as<Label>();
        if (!l || !host_ref.alive() || !h->session().game())
            return;
        l->set_text(text(*h->session().game()));
    });
}

ResourceCache *cache_of(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

} // namespace

// Returns a reference into the cache's own storage. Its contents change on a reread and become
// empty after forget_regions, so copy a Region that has to be kept. Without a cache a shared empty
// list is returned.
const std::vector<Region> &regions(ResourceCache *files) {
    static const std::vector<Region> none;
    if (!files)
        return none;
    KeptRegions &kept = files->kept<KeptRegions>();
    // An empty list is read again next time: the files may be there by then.
    if (!kept.read || kept.list.empty()) {
        kept.list = read_regions(files->files());
        kept.read = true;
    }
    return kept.list;
}

void forget_regions(ResourceCache *files) {
    if (files)
        files->kept<KeptRegions>() = {};
}

// The returned function holds a plain pointer to `near`, so it must not be called once that
// control is gone. display_name uses it up within one call.
Words words_of(const Control &near) {
    const Control *c = &near;
    return [c](std::string_view text) { return ui_kit::tr_text(*c, text); };
}

Region region_of(ScreenHost &host, const Dict &offer) {
    return region_of(offer, regions(cache_of(host)));
}

std::string display_name(ScreenHost &host, const Dict &offer) {
    return display_name(offer, regions(cache_of(host)), words_of(host));
}

TextureRef picture(ScreenHost &host, std::string_view path) {
    if (path.empty())
        return nullptr;
    return offer_fx::tex(cache_of(host), path);
}

// Wrapping is off and the mouse is ignored, so a label inside a button does not take its clicks. A
// caller that wants wrapped text turns it on afterwards, as place_label does.
std::unique_ptr<Label> _text(ScreenHost &host, std::string text, int size, Color color, int outline) {
    auto label = ui_kit::label(host, std::move(text), size, color, outline);
    label->set_autowrap(TextWrap::None);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

// The node is returned even when the picture is missing; it then holds its `px` square empty, so
// the layout does not shift.
std::unique_ptr<TextureRect> _art(ScreenHost &host, std::string_view path, float px) {
    auto art = std::make_unique<TextureRect>("Art");
    art->set_texture(picture(host, path));
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_filter(CanvasItem::FilterMode::Nearest);
    art->set_custom_minimum_size({px, px});
    art->set_mouse_filter(MouseFilter::Ignore);
    return art;
}

// Returns the texture without its empty border, working it out once per key. A null texture or a
// missing cache hands the input straight back.
TextureRef trimmed(ResourceCache *files, const TextureRef &texture) {
    if (!texture || !files)
        return texture;
    KeptTrims &kept = files->kept<KeptTrims>();
    // A texture without a path is keyed by its id, so id 12 becomes "#12". Otherwise all pathless
    // textures would share one entry.
    const std::string key = texture->path().empty() ? "#" + std::to_string(texture->id()) : texture->path();
    if (auto it = kept.done.find(key); it != kept.done.end())
        return it->second;
    ++kept.lookups;
    TextureRef out = texture;
    // Pixels are read only for small images; a larger one is never trimmed.
    if (texture->width() <= TRIM_MAX_SIDE && texture->height() <= TRIM_MAX_SIDE) {
        // The texture may no longer hold its pixels. It is then requested again by path, and the
        // image is copied into `read` so that `held` does not depend on `again`, which ends with
        // its block.
        const Image *held = texture->image();
        Image read;
        if (!held && !texture->path().empty()) {
            if (TextureRef again = files->texture(texture->path(), true); again && again->image())
                read = *again->image();
            held = read.empty() ? nullptr : &read;
        }
        // The cut is measured on the image but applied for the texture, so both must have the same
        // size; otherwise the texture is left whole.
        if (held && held->width() == texture->width() && held->height() == texture->height()) {
            const PixelRect cut = trim_rect(held->width(), held->height(),
                                            std::span<const uint8_t>(held->data(), held->byte_size()));
            if (cut != PixelRect{0, 0, held->width(), held->height()})
                out = Texture::create(held->cropped(Rect2i{cut.x, cut.y, cut.w, cut.h}), false,
                                      texture->path() + "#trim");
        }
    }
    // Stored even when nothing was cut, so an image without a border is not examined again at the
    // next call.
    kept.done.emplace(key, out);
    // A cut-out is its own key too, so trimming it again gives it back unchanged.
    if (out != texture)
        kept.done.emplace(out->path(), out);
    return out;
}

int trim_lookups(ResourceCache *files) {
    return files ? files->kept<KeptTrims>().lookups : 0;
}

// Light overlays, glows, backdrops and pictures with another stretch mode keep their texture,
// since their empty border can be part of the look. The names are matched by substring, so
// renaming such a node can bring it under trimming.
void trim_icons(ResourceCache *files, Node &root) {
    screen_pass::walk(root, [files](Node &node) {
        auto *pic = dynamic_cast<TextureRect *>(&node);
        if (!pic || !pic->texture())
            return true;
        const std::string &name = pic->name();
        if (screen_pass::marked(*pic, screen_pass::LIGHT_OVERLAY) || name.find("Glow") != std::string::npos ||
            name.find("Backdrop") != std::string::npos ||
            pic->stretch_mode() != StretchMode::KeepAspectCentered)
            return true;
        pic->set_texture(trimmed(files, pic->texture()));
        pic->set_meta(screen_pass::ICON_FILL_OFF, true);
        return true;
    });
}

void _trim_window(ScreenHost &host) {
    Control *panel = host.modals().modal_panel();
    if (!panel)
        return;
    ResourceCache *files = cache_of(host);
    screen_pass::later(NodeRef(panel), "shop_packs_trim", [files](Node &n) { trim_icons(files, n); });
}

// The lambda copies the offer, so the clock does not rely on the caller's Dict staying alive. The
// first text is set here because the timer writes only after its first second.
std::unique_ptr<Label> _clock(ScreenHost &host, const Dict &offer, int size, Color color) {
    auto text = [offer](const GameState &game) {
        return clock_text(offers::seconds_left(game, offer), offers::is_timed(offer));
    };
    auto label =
        _text(host, host.session().game() ? text(*host.session().game()) : std::string(), size, color);
    label->set_name("OfferClock");
    tick_every_second(host, *label, text);
    return label;
}

std::unique_ptr<Control> clock_pill(ScreenHost &host, const Dict &offer, int text_size, float icon_px) {
    auto pill = std::make_unique<PanelContainer>("OfferClockPill");
    auto style = ui_kit::flat(Color::bytes(0x5a, 0x12, 0x0e), Color::bytes(0xe8, 0x8a, 0x2a), 2, 16);
    pill->add_theme_stylebox_override("panel", style);
    pill->set_h_size_flags(SizeFlags{Place::Center, false});
    auto *row = pill->make_child<HBoxContainer>("OfferClockRow");
    row->add_theme_constant_override("separation", 6);
    row->add(_art(host, CLOCK_ICON, icon_px));
    row->add(_clock(host, offer, text_size, WHITE));
    return pill;
}

// The path is tried by loading its picture, so a reward whose file is missing shows the diamond
// icon and not an empty tile.
std::string reward_art(ScreenHost &host, const Dict &reward) {
    std::string path = offers::reward_icon(host.session().game(), reward);
    if (path.empty() || !picture(host, path))
        path = std::string(offers::DIAMOND_ICON);
    return path;
}

// A missing file gives null and not an empty box, so the caller has to test the result before
// using it.
std::shared_ptr<StyleBox> flow_box(ScreenHost &host, std::string_view file, const Sides &margin,
                                   const Sides &content) {
    TextureRef art = picture(host, std::string(FLOW_DIR) + std::string(file));
    if (!art)
        return nullptr;
    auto box = std::make_shared<StyleBoxTexture>();
    box->texture = art;
    box->texture_margins = margin;
    box->set_content_margins(content);
    return box;
}

// Takes over the tile and centres it in a slot of fixed width. When the tile has a count label,
// the label and its band are removed and the picture grows into their room, with 6 px left on each
// side: a tile 87 wide gets a 75 px picture at (6, 6). The badge keeps its size.
std::unique_ptr<Control> _tile_slot(std::unique_ptr<Control> tile) {
    auto slot = std::make_unique<CenterContainer>("PackDetailTileSlot");
    slot->set_custom_minimum_size({TILE_SLOT_W, 0});
    const float side = tile->custom_minimum_size().x - 12;
    if (Node *count = tile->find("OfferTileCount")) {
        count->queue_free();
        if (Node *band = tile->find("OfferTileBand"))
            band->queue_free();
        screen_pass::walk(*tile, [side](Node &n) {
            if (auto *pic = dynamic_cast<TextureRect *>(&n); pic && pic->name() != "OfferTileBadge") {
                pic->set_custom_minimum_size({side, side});
                pic->set_rect(Rect2(6, 6, side, side));
            }
            return true;
        });
    }
    slot->add(std::move(tile));
    return slot;
}

std::unique_ptr<PanelContainer> reward_cell(ScreenHost &host, const Dict &reward, bool dim) {
    auto chip =
        window_kit::reward_chip(host, window_kit::Icon(reward_art(host, reward)), amount_text(reward), dim);
    chip->set_name("OfferReward");
    chip->tooltip = window_kit::_reward_name(host, reward);
    window_kit::inspectable(*chip, reward);
    return chip;
}

} // namespace shop_packs
