// The catalogue of every spirit and one spirit up close: its form, level, equip effect and role, the
// claim, level and equip actions, the preview a reward inspection opens, and the attack clip.

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_parts.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_portrait.h"
#include "spirits/spirit_role_rules.h"
#include "trials/vigil_font.h"
#include "ui/button_states.h"
#include "ui/hold_repeat.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/spirit_portrait_ui.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace bound_lanterns_ui {

namespace wk = window_kit;

namespace {

// Draws the spirit catalogue and the window of one spirit, and sends its claim, level and equip
// presses to the game. A catalogue card opens _pet_detail, which reads a fresh snapshot, picks the
// record to show, draws the form, level, effects and role from it, and then adds the actions. A
// grade above zero makes that window a preview of a reward: it is drawn from a made-up record and
// ends before the actions. Claim and level presses rebuild the window and then show their message.
// Attack strips are kept in the resource cache, shared by every opening.
constexpr Color CLAIM_EDGE = Color::bytes(0xc9, 0x94, 0x47);
constexpr Color OWNED_EDGE = Color::bytes(0x6e, 0x52, 0x35);
constexpr Color SHORT_RED = Color::bytes(0xe0, 0x6a, 0x5a);
constexpr float CORNER = 30, ROLE_ART = 88;
constexpr int ROLE_NAME_MIN = 18; // the badge size a long role name steps down to
// Multiplied into the art, this leaves 8% of each colour: a dark silhouette of a spirit not yet
// owned.
constexpr Color UNOWNED_TINT{0.08f, 0.08f, 0.08f, 1};
constexpr Color CLOSED_TINT{1, 1, 1, 0.4f};

std::string definition_text(const BoundLanterns &runtime, std::string_view id, std::string_view key) {
    const Value *definition = runtime.definitions().if_contains(id);
    return definition && definition->is_object() ? json::text(definition->get_object(), key) : std::string();
}

// The packaged strip of a clip, when its cells divide it; failures are kept too, so a clip without
// art costs one look-up. Bounded by the content's clip keys.
struct ClipImages {
    std::map<std::string, TextureRef, std::less<>> strips;
};

// Returns the strip for a clip key, or null when it cannot be used. The first answer for a key is
// kept, so a key must always stand for the same clip; later calls do not look at `clip` again.
TextureRef clip_strip(ResourceCache &art, const std::string &key,
                      const spirit_portrait_ui::AttackClip &clip) {
    // The map belongs to the resource cache, not to a window, so it outlives the window that first
    // asked.
    ClipImages &kept = art.kept<ClipImages>();
    if (auto held = kept.strips.find(key); held != kept.strips.end())
        return held->second;
    TextureRef image = art.exists(clip.texture) ? art.texture(clip.texture) : nullptr;
    // The width must be a whole number of cells, the height at least one cell, and there must be a
    // cell for each frame. With cells of 64 and 6 frames, 384 × 64 passes; 400 × 64 does not
    // divide, and 320 × 64 has only 5 cells. `cell` must not be zero, as it is a divisor here.
    if (image && (image->width() % clip.cell != 0 || image->height() < clip.cell ||
                  image->width() / clip.cell < clip.frames))
        image = nullptr;
    // A null is stored as well; the look-up at the top then returns it without touching the files.
    kept.strips.emplace(key, image);
    return image;
}

// The attack clip of the record's spirit and form in `area`, its timer owned by the picture; false
// when the spirit has none that can be shown.
bool animated(ScreenHost &host, Control &area, const BoundLanterns &runtime, const Dict &record) {
    // Each missing piece, from the tree to the strip, ends in false before anything is added to
    // `area`, so the caller can put a still picture there instead.
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    const ScreenContent *content = host.session().screen_content();
    const std::string id = json::text(record, "id");
    // Only a catalogue spirit names a file.
    if (!files || !content || !runtime.definitions().contains(id) || !spirit_portrait::safe_id(id))
        return false;
    // The key joins the spirit and its form, so one spirit may have a clip in one form and none in
    // another.
    const std::string key = spirit_portrait_ui::clip_key(id, spirit_role_rules::evolution_of(record));
    auto found = content->spirit_attacks.clips.find(key);
    if (found == content->spirit_attacks.clips.end())
        return false;
    // Copied by value, because the timer's callback keeps using the cell size and frame count
    // after this function has returned.
    const spirit_portrait_ui::AttackClip clip = found->second;
    TextureRef strip = clip_strip(*files, key, clip);
    if (!strip)
        return false;
    auto picture = std::make_unique<TextureRect>("SpiritAttackClip");
    picture->set_texture(strip);
    // Only one cell of the strip is visible at a time. This shows the first one until the timer
    // moves the region.
    picture->set_region(Rect2(0, 0, float(clip.cell), float(clip.cell)));
    // Without this the whole strip's size would count for the layout, not the area the picture is
    // anchored to.
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    // Nearest filtering keeps the pixels' edges hard when a small cell is scaled up.
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_mouse_filter(MouseFilter::Ignore);
    picture->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The ring under it shows through.
    picture->set_meta(screen_pass::NO_TILE_BACKING, true);
    picture->set_meta(screen_pass::ICON_FILL_OFF, true);
    // As a child of the picture, the timer goes away with it when the window is closed or rebuilt.
    auto *timer = picture->make_child<Timer>(CLIP_TIMER_NAME, CLIP_TICK, false);
    timer->set_autostart(true);
    // Taken before the picture is moved into `area`, since the unique_ptr is empty from then on.
    // The callback tests the reference at every tick, where a raw pointer could dangle.
    NodeRef ref(picture.get());
    // The counter must live on between ticks, so it is on the heap and shared with the callback.
    auto tick = std::make_shared<int64_t>(0);
    timer->timeout.connect([ref, clip, tick] {
        auto *p = ref.as<TextureRect>();
        if (!p)
            return;
        *tick = (*tick + 1) % (clip.frames + CLIP_REST);
        // The counter runs over the frames plus CLIP_REST extra ticks, then starts again at 0,
        // which makes a pause between attacks. clip_cell turns it into a cell number, and the
        // region moves by whole cells: cell 3 at a size of 64 starts at x = 192.
        const float x = float(clip_cell(*tick, clip.frames) * clip.cell);
        p->set_region(Rect2(x, 0, float(clip.cell), float(clip.cell)));
    });
    area.add_child(std::move(picture));
    return true;
}

// One catalogue entry as a button. A spirit is owned, claimable or locked, and this decides the
// border, the tint of the art, the foot line and the red dot.
std::unique_ptr<Button> catalogue_card(ScreenHost &host, const BoundLanterns &runtime, const Dict &entry,
                                       const Dict &view) {
    const std::string id = json::text(entry, "id");
    const bool owned = json::flag(entry, "owned");
    const bool claimable = json::flag(entry, "claimable");
    const Dict record = main_record(runtime, entry, view);
    auto card = std::make_unique<Button>("SpiritDetail_" + id);
    card->set_custom_minimum_size({CARD_W, CARD_H});
    // Claimable is tested first, so its thicker border wins over the owned look.
    const auto look = claimable ? ui_kit::edged(wk::ROW_BG, CLAIM_EDGE, 3, 10)
                      : owned   ? ui_kit::edged(wk::ROW_BG, OWNED_EDGE, 2, 10)
                                : ui_kit::edged(wk::ROW_DONE_BG, wk::ROW_DONE_EDGE, 2, 10);
    button_states::one_look(*card, look);
    // These overrides come after one_look, so that hover and pressed get their own brighter fill.
    card->add_theme_stylebox_override(
        "hover", ui_kit::edged(wk::ROW_READY_BG, claimable ? CLAIM_EDGE : OWNED_EDGE, 2, 10));
    card->add_theme_stylebox_override(
        "pressed", ui_kit::edged(wk::ROW_READY_BG, claimable ? CLAIM_EDGE : OWNED_EDGE, 2, 10));
    const std::string name = json::text(entry, "name");
    card->accessible_name = name;
    auto *column = card->make_child<VBoxContainer>("CatalogueColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 8);
    // The column covers the card, so it must let the mouse through for the card to receive the
    // press.
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 2);
    auto art = parts::spirit_art(host, record, CARD_ART, "CatalogueArt");
    art->set_h_size_flags(SizeFlags{Place::Center, false});
    // A claimable spirit is still dark here: the tint goes by ownership, while the border and dot
    // tell that it can be claimed.
    if (!owned)
        art->set_modulate(UNOWNED_TINT);
    column->add_child(std::move(art));
    auto title = ui_kit::plain_label(host, name, ui_kit::FONT_BODY, owned ? ui_kit::BONE : ui_kit::MUTED);
    title->set_name("CatalogueName");
    title->set_horizontal_alignment(TextAlign::Center);
    title->set_autowrap(TextWrap::WordSmart);
    title->set_max_lines(2);
    // The name may take two lines. A fixed minimum height keeps the foot at the same place on
    // cards with a one-line name.
    title->set_custom_minimum_size({0, NAME_H - 24});
    column->add_child(std::move(title));
    auto *foot = column->make_child<HBoxContainer>("CatalogueFoot");
    foot->set_alignment(BoxAlign::Center);
    foot->set_mouse_filter(MouseFilter::Ignore);
    // An owned or claimable spirit shows its card value; a locked one shows a lock and the stage
    // that unlocks it.
    if (owned || claimable) {
        const CardStat stat = card_stat(runtime, entry, view);
        foot->add_child(parts::icon(host, stat.icon, 26));
        foot->add_child(ui_kit::plain_label(host, stat.text, 18, ui_kit::GOLD))->set_name("CatalogueValue");
    } else {
        foot->add_child(wk::glyph(wk::Glyph::Lock, 20, ui_kit::MUTED));
        foot->add_child(ui_kit::plain_label(host, fill("%d", {json::whole(entry, "unlock_stage")}), 18,
                                            ui_kit::MUTED))
            ->set_name("CatalogueStage");
    }
    parts::element_badge(*card, json::text(entry, "element"), CORNER);
    // The mark goes by the uid of the entry's main spirit, not by the spirit's id.
    if (_in_slot(view, main_uid(entry))) {
        auto e = ui_kit::plain_label(host, "E", 20, ui_kit::GOLD);
        e->set_name("CatalogueEquipped");
        card->add_child(parts::corner(std::move(e), LayoutPreset::TopRight, CORNER, 4));
    }
    if (claimable)
        ui_kit::red_dot(*card);
    ScreenHost *h = &host;
    card->pressed.connect([h, id] {
        h->feedback().play_ui_cue("click");
        _pet_detail(*h, id);
    });
    return card;
}

// The role panel: picture, name, card value and line; closed below Legendary.
void role_panel(ScreenHost &host, VBoxContainer &box, const BoundLanterns &runtime, const Dict &entry,
                const Dict &view, const Dict &record, double power, bool preview, bool owned,
                const std::string &main) {
    const std::string id = json::text(entry, "id");
    const std::string role = json::text(entry, "role");
    // Decides the whole panel's look: while the skill is closed, the picture, name and line are
    // faded and a label takes the button's place.
    const bool open = spirit_role_rules::skill_open(record);
    auto panel = std::make_unique<PanelContainer>("SpiritRolePanel");
    panel->add_theme_stylebox_override("panel", ui_kit::edged(wk::ROW_BG, wk::ROW_EDGE, 2, 10));
    // The tooltip carries the full description, since the visible line may be the short form.
    panel->tooltip = ui_kit::tr_text(host, _description(role, power));
    auto *row = panel->make_child<HBoxContainer>("SpiritRoleRow");
    row->add_theme_constant_override("separation", 12);
    const std::string skill = fill(SKILL_ART, {id});
    // The spirit's own skill picture is used when its texture can be found; otherwise the icon of
    // its role stands in.
    std::unique_ptr<Control> picture = wk::_tex(host, wk::Icon(skill))
                                           ? wk::_art(wk::Icon(skill), ROLE_ART)
                                           : parts::icon(host, role_icon(role), ROLE_ART);
    picture->set_name("SpiritRoleArt");
    if (!open)
        picture->set_modulate(CLOSED_TINT);
    row->add_child(std::move(picture));
    auto *text = row->make_child<VBoxContainer>("SpiritRoleText");
    text->set_h_size_flags(EXPAND_FILL);
    auto name =
        ui_kit::plain_label(host, ui_kit::tr_text(host, role_name(role)), ui_kit::FONT_BODY, ui_kit::BONE);
    name->set_name("SpiritRoleName");
    // One line: the name steps down to the badge size when it is too wide.
    const float room = std::max(120.0f, host.size().x - 2 * wk::SHEET_SIDE - ROLE_ART - 120);
    const FontRef font = ui_kit::face(host);
    // Each pass measures the name at `size` and, if it is too wide, sets one step less for the
    // next pass to measure. A name that fits at 20 is set to 20, measured once more and left
    // there. The pass at 19 may set 18, where the loop ends without measuring, so a very long name
    // can still be wider than the room. Without a font the body size stays.
    for (int size = ui_kit::FONT_BODY; font && size > ROLE_NAME_MIN; --size) {
        if (font->string_width(name->text(), size) <= room)
            break;
        name->add_theme_font_size_override("font_size", size - 1);
    }
    if (!open)
        name->set_modulate(CLOSED_TINT);
    text->add_child(std::move(name));
    // A preview hands over its own record, so the value is that of the reward's grade and not of
    // the spirit the player has.
    const CardStat stat = card_stat(runtime, entry, view, preview ? &record : nullptr);
    text->add_child(ui_kit::plain_label(host, stat.text, ui_kit::FONT_BODY, ui_kit::GOLD))
        ->set_name("SpiritRoleValue");
    // The short line is worked out from the entry and the view, which know nothing of a preview's
    // record; a preview therefore shows the full description with the power already computed.
    std::string line = preview ? ui_kit::tr_text(host, _description(role, power))
                               : _short_effect(runtime, entry, view, [&host](std::string_view t) {
                                     return ui_kit::tr_text(host, t);
                                 });
    // A line with exactly one separator is split in two there: "A · B" becomes A above B. With two
    // or more it stays whole and wraps by width. The length replaced is taken in bytes, as the dot
    // is more than one byte in UTF-8.
    if (!preview)
        if (const size_t dot = line.find(" · ");
            dot != std::string::npos && line.find(" · ", dot + 1) == std::string::npos)
            line.replace(dot, std::string_view(" · ").size(), "\n");
    auto effect = ui_kit::plain_label(host, line, 18, ui_kit::MUTED);
    effect->set_name("SpiritRoleLine");
    effect->set_autowrap(TextWrap::WordSmart);
    if (!open)
        effect->set_modulate(CLOSED_TINT);
    text->add_child(std::move(effect));
    // A closed skill names the tier that opens it, owned or not. ENHANCE appears only for an owned
    // spirit with an open skill, and never in a preview, where the caller passes `owned` as false.
    if (!open) {
        row->add_child(_opens_label(host, tier_names(runtime), spirit_role_rules::SKILL_GRADE));
    } else if (owned) {
        ScreenHost *h = &host;
        _act(
            host, *row, "ENHANCE", "SpiritEnhance", [h, main] { _development(*h, main); }, true, 160);
    }
    box.add_child(std::move(panel));
}

// Lists the stats the spirit gives when equipped. `partner` is true only when it stands in slot 0,
// and is passed on to the stat calculation.
void effect_rows(ScreenHost &host, VBoxContainer &box, const BoundLanterns &runtime, const GameState &game,
                 const Dict &record, bool partner) {
    const EquipStats stats = equip_stats(runtime, game.state(), record, partner, true);
    // With no stat above zero the caption is left out too. As soon as one is, every row is drawn,
    // including those at zero.
    if (std::none_of(STAT_ROWS.begin(), STAT_ROWS.end(),
                     [&stats](const StatRow &r) { return stats.of(r.key) > 0; }))
        return;
    box.add_child(ui_kit::label(host, "Equip effect", ui_kit::FONT_BODY, ui_kit::MUTED))
        ->set_name("SpiritEffectCaption");
    const int64_t form = spirit_role_rules::evolution_of(record);
    for (const StatRow &stat : STAT_ROWS) {
        auto *row = box.make_child<HBoxContainer>("SpiritEffect_" + std::string(stat.key));
        row->add_theme_constant_override("separation", 10);
        row->add_child(parts::icon(host, stat.icon, 28));
        auto caption = ui_kit::label(host, std::string(stat.caption), ui_kit::FONT_BODY, ui_kit::BONE);
        caption->set_h_size_flags(EXPAND_FILL);
        caption->set_horizontal_alignment(TextAlign::Left);
        row->add_child(std::move(caption));
        row->add_child(ui_kit::plain_label(host, "+" + stat_pct(stats.of(stat.key)), ui_kit::FONT_BODY,
                                           ui_kit::GREEN))
            ->set_name("SpiritEffectValue");
        // A stat not yet open at this form keeps its row and value, but faded and with the tier
        // that opens it.
        if (!spirit_role_rules::stat_open(stat.key, form)) {
            row->set_modulate(CLOSED_TINT);
            // Finds the form at which this stat opens; 0 stays if the table has no entry for it.
            int64_t opens = 0;
            for (const spirit_role_rules::StatGrade &g : spirit_role_rules::STAT_GRADES)
                if (g.stat == stat.key)
                    opens = g.form;
            row->add_child(_opens_label(host, tier_names(runtime), opens));
        }
    }
}

// The price line and the DEVELOPMENT and LEVEL UP buttons of an owned spirit. `main` is the uid
// that is levelled and priced, while `id` only serves to reopen the window and name the held
// button.
void level_actions(ScreenHost &host, VBoxContainer &box, BoundLanterns &runtime, const GameState &game,
                   const std::string &id, const std::string &main, const Dict &record) {
    const Dict &state = game.state();
    // The level paid for, not the effective level shown higher up in the window; the cap is
    // compared with this one.
    const int64_t own = json::whole(record, "normal_level", 1);
    const int64_t cap = runtime.level_cap(record, state);
    // The two currencies lie in different parts of the state: oil in the vigil font's view,
    // splinters in the equipment collection's record under "cubes".
    const double oil = json::num(vigil_font::view(state), "oil");
    const double splinters = json::num(json::rec(state, EquipmentCollection::KEY), "cubes");
    const int64_t oil_price = runtime.oil_cost(state, main), splinter_price = runtime.cube_cost(state, main);
    const bool top = own >= cap;
    // A negative price means there is none to pay, so it never counts as affordable, whatever the
    // player holds.
    const bool oil_ok = oil_price >= 0 && oil >= double(oil_price);
    const bool splinter_ok = splinter_price >= 0 && splinters >= double(splinter_price);
    auto *cost = box.make_child<HBoxContainer>("SpiritLevelCost");
    cost->set_alignment(BoxAlign::Center);
    cost->add_theme_constant_override("separation", 8);
    // At the cap MAX replaces both prices, so no price is shown for a level that cannot be bought.
    if (top) {
        cost->add_child(ui_kit::plain_label(host, "MAX", ui_kit::FONT_BODY, ui_kit::GOLD))
            ->set_name("SpiritLevelMax");
    } else {
        cost->add_child(wk::_art(wk::Icon(OIL), 30));
        // Each price is coloured by its own test, so the player sees which of the two is short.
        cost->add_child(ui_kit::plain_label(host, BigNumber::short_text(double(oil_price)), ui_kit::FONT_BODY,
                                            oil_ok ? ui_kit::BONE : SHORT_RED))
            ->set_name("SpiritOilPrice");
        cost->add_child(wk::_art(wk::Icon(SPLINTER), 30));
        cost->add_child(ui_kit::plain_label(host, BigNumber::short_text(double(splinter_price)),
                                            ui_kit::FONT_BODY, splinter_ok ? ui_kit::BONE : SHORT_RED))
            ->set_name("SpiritSplinterPrice");
    }
    auto *row = box.make_child<HBoxContainer>("SpiritLevelRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    _act(
        host, *row, "DEVELOPMENT", "SpiritDevelopment", [h, main] { _development(*h, main); }, false, 160);
    Button *level = _act(
        host, *row, "LEVEL UP", "SpiritLevelUp",
        [h, id, main] {
            GameState *g = h->session().game();
            if (!g)
                return;
            const Dict result = g->part<BoundLanterns>().level_with_oil(*g, main);
            h->feedback().play_ui_cue(json::flag(result, "ok") ? "upgrade" : "error");
            // The window is rebuilt after success and refusal alike, to show the new level and
            // prices; the toast is sent after the rebuild.
            _pet_detail(*h, id);
            h->feedback()._toast_message(json::text(result, "message"));
        },
        true, ACT_W);
    // One level costs both currencies, so lacking either one blocks the button, as does the cap.
    level->set_disabled(top || !oil_ok || !splinter_ok);
    // Each level rebuilds the window and with it this button, so the hold is registered under a
    // name made from the spirit's id, which stays the same. Without a clock the button still works
    // by single taps.
    if (const Clock *clock = host.session().services().clock)
        hold_repeat::attach(*level, "SpiritLevelUp_" + id, *clock);
}

} // namespace

// One card per roster entry, in roster order, owned or not. The help button gets a callback that
// opens the catalogue again.
void _catalogue(ScreenHost &host) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    VBoxContainer *box = parts::view_window(host, "SPIRIT CATALOGUE", CATALOGUE_NAME);
    if (!box)
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    ScreenHost *h = &host;
    _help(host, *box, "spirit_catalogue", _rule_args(runtime), [h] { _catalogue(*h); });
    GridContainer *grid = parts::grid(host, *box, "SpiritCatalogueGrid", int(CATALOGUE_COLUMNS), CARD_W);
    for (const Value &entry : json::list(view, "roster"))
        if (entry.is_object())
            grid->add_child(catalogue_card(host, runtime, entry.get_object(), view));
}

// Opens one spirit's window. With `grade` above zero it previews a reward of that grade, without
// wallets or actions; otherwise it shows the player's own spirit, or the claim when there is none.
// The claim and level callbacks call it again to redraw.
void _pet_detail(ScreenHost &host, const std::string &id, int grade) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    // No game, a snapshot that is not ok and an unknown id all end as a null pointer and are
    // handled together below.
    const Dict *found = game && json::flag(view, "ok") ? parts::roster_row(view, id) : nullptr;
    if (!found) {
        // A reward's spirit the collection cannot show still tells what the reward is.
        if (grade > 0)
            wk::reward_info(host, Dict{{"type", "spirit"}, {"item", id}, {"grade", grade}}, DETAIL_NAME);
        return;
    }
    const Dict entry = *found;
    BoundLanterns &runtime = game->part<BoundLanterns>();
    const bool preview = grade > 0;
    // The preview's record is made from the id and grade alone; the normal one comes from the
    // roster entry and the view.
    const Dict record = preview ? preview_record(runtime, id, grade) : main_record(runtime, entry, view);
    const std::string main = main_uid(entry);
    // False in every preview, even of a spirit the player has. This one flag keeps the wallets,
    // the slot line and ENHANCE out of it.
    const bool owned = json::flag(entry, "owned") && !preview;
    // The slot number when equipped, else -1. Slot 0 is the partner's and changes the power, the
    // effects and the icon, so it is tested apart from the others below.
    const int64_t slot = owned ? parts::slot_of(view, main) : -1;
    const Value *definition = runtime.definitions().if_contains(id);
    // A spirit without a definition record gets a power of 0 and the window still opens.
    const double power = definition && definition->is_object()
                             ? spirit_role_rules::value(definition->get_object(), record, slot == 0)
                             : 0.0;

    VBoxContainer *box = parts::view_window(host, ascii_case::upper(json::text(entry, "name")), DETAIL_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    Dict args = _rule_args(runtime);
    args["unlock"] = json::whole(entry, "unlock_stage");
    // The grade goes along, so coming back from the help reopens a preview as a preview.
    _help(host, *box, "spirit_detail", args, [h, id, grade] { _pet_detail(*h, id, grade); });
    const Dict &state = game->state();
    if (owned) {
        wk::header_wallet(host, wk::Icon(SPLINTER),
                          json::num(json::rec(state, EquipmentCollection::KEY), "cubes"), "Soul Splinters",
                          "SpiritSplinters");
        wk::header_wallet(host, wk::Icon(OIL), json::num(vigil_font::view(state), "oil"), "Lantern Oil",
                          "SpiritOil");
    }

    const int64_t form = spirit_role_rules::evolution_of(record);
    auto *head = box->make_child<HBoxContainer>("SpiritDetailHead");
    head->set_alignment(BoxAlign::Center);
    head->add_theme_constant_override("separation", 10);
    const std::string element = json::text(entry, "element");
    // An element without an icon gets no badge.
    if (const std::string_view badge = element_icon(element); !badge.empty()) {
        auto icon = wk::_art(wk::Icon(badge), 36);
        icon->tooltip = ascii_case::upper(element);
        head->add_child(std::move(icon));
    }
    const List &tiers = tier_names(runtime);
    // The form serves as an index into the tier names, so it is checked for sign, range and type
    // first; a form outside the list leaves the label out.
    if (form >= 0 && size_t(form) < tiers.size() && tiers[size_t(form)].is_string())
        head->add_child(ui_kit::plain_label(host, ui_kit::tr_text(host, tiers[size_t(form)].get_string()),
                                            ui_kit::FONT_BODY, grade_rim(form).lightened(0.3f)))
            ->set_name("SpiritDetailTier");

    auto *area = box->make_child<Control>("SpiritDetailArt");
    area->set_custom_minimum_size({CLIP_SIDE, CLIP_SIDE});
    area->set_h_size_flags(SizeFlags{Place::Center, false});
    area->set_mouse_filter(MouseFilter::Ignore);
    auto ring = wk::_art(wk::Icon(RING), CLIP_SIDE);
    ring->set_name("SpiritDetailRing");
    ring->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The ring is added first, so the clip or the still picture is drawn over it.
    area->add_child(std::move(ring));
    // A preview always uses the still picture, and the order of the test means no clip is looked
    // up for it. In the other case animated() has already added its picture when it returns true,
    // so the still is added only on false.
    if (preview || !animated(host, *area, runtime, record)) {
        // The side of CLIP_SIDE - 32 matches the inset of 16 on each edge.
        auto art = parts::spirit_art(host, record, CLIP_SIDE - 32, "SpiritDetailStill");
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 16);
        art->set_meta(screen_pass::NO_TILE_BACKING, true);
        if (!json::flag(entry, "owned") && !preview)
            art->set_modulate(UNOWNED_TINT);
        area->add_child(std::move(art));
    }

    auto *level_line = box->make_child<HBoxContainer>("SpiritDetailLevelLine");
    level_line->set_alignment(BoxAlign::Center);
    level_line->add_theme_constant_override("separation", 10);
    // An owned spirit shows its effective level, any other the level in its record, or 1 if that
    // has none.
    const int64_t level =
        owned ? runtime.effective_level(state, main) : json::whole(record, "normal_level", 1);
    level_line
        ->add_child(ui_kit::plain_label(
            host, fill(ui_kit::tr_text(host, "Lv.%d / %d"), {level, runtime.level_cap(record, state)}),
            ui_kit::FONT_BODY, ui_kit::BONE))
        ->set_name("SpiritDetailLevel");
    if (slot >= 0) {
        level_line->add_child(parts::icon(host, slot == 0 ? PARTNER_ICON : EFFECT_ICON, 28));
        level_line
            ->add_child(ui_kit::plain_label(host, ui_kit::tr_text(host, parts::slot_caption(slot)),
                                            ui_kit::FONT_BODY, slot == 0 ? ui_kit::GOLD : ui_kit::MUTED))
            ->set_name("SpiritDetailSlot");
    }
    effect_rows(host, *box, runtime, *game, record, slot == 0);
    role_panel(host, *box, runtime, entry, view, record, power, preview, owned, main);
    // A preview ends here: everything below changes the player's state.
    if (preview)
        return;

    // Claim and unequip send the revision of the snapshot this window was drawn from, so the game
    // can tell if the state has moved on since.
    const int64_t revision = json::whole(view, "revision");
    if (!owned) {
        const int64_t stage = json::whole(entry, "unlock_stage");
        const bool claimable = json::flag(entry, "claimable");
        auto *line = box->make_child<HBoxContainer>("SpiritClaimLine");
        line->set_alignment(BoxAlign::Center);
        line->tooltip = fill(ui_kit::tr_text(host, "Free after Stage %d boss"), {stage});
        line->add_child(wk::_art(wk::Icon(wk::BATTLE_GLYPH), 30));
        line->add_child(ui_kit::plain_label(host, fill("%d", {stage}), ui_kit::FONT_BODY, ui_kit::BONE))
            ->set_name("SpiritClaimStage");
        auto *row = box->make_child<HBoxContainer>("SpiritClaimRow");
        row->set_alignment(BoxAlign::Center);
        // The button stays pressable while the spirit is locked and is only faded, so that a press
        // can answer with the stage that frees it.
        Button *claim = _act(
            host, *row, "CLAIM FREE SPIRIT", "SpiritClaim",
            [h, id, stage, claimable, revision] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                if (!claimable) {
                    h->feedback().play_ui_cue("error");
                    h->feedback()._toast_message(
                        fill(ui_kit::tr_text(*h, "Free after Stage %d boss"), {stage}));
                    return;
                }
                const Dict result = g->claim_spirit(id, revision);
                h->feedback().play_ui_cue(json::flag(result, "ok") ? "reward" : "error");
                // Redrawn after either outcome: once claimed, the spirit is owned and the level
                // and equip rows take this row's place.
                _pet_detail(*h, id);
                h->feedback()._toast_message(json::text(result, "message"));
            },
            true, ACT_W);
        if (!claimable)
            claim->set_modulate(Color{1, 1, 1, 0.5f});
    } else {
        level_actions(host, *box, runtime, *game, id, main, record);
        auto *row = box->make_child<HBoxContainer>("SpiritEquipRow");
        row->set_alignment(BoxAlign::Center);
        // One button or the other, by whether the spirit is in a slot. Unequip puts an empty uid
        // into that slot; equip leaves the choice of slot to _quick_equip.
        if (slot >= 0)
            _act(
                host, *row, "UNEQUIP", "SpiritUnequip",
                [h, slot, revision] {
                    if (GameState *g = h->session().game())
                        _finish(*h, g->part<BoundLanterns>().equip_slot(*g, "", slot, revision));
                },
                false, 160);
        else
            _act(
                host, *row, "EQUIP", "SpiritEquip", [h, main] { _quick_equip(*h, main); }, false, 160);
    }
}

} // namespace bound_lanterns_ui
