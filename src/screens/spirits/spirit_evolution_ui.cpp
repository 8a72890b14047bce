/*
 * Draws the evolution window from the game state and redraws it whole after a pick or an
 * evolution. show() takes a snapshot, narrows it with _owned(), looks up the picked uid in the
 * host's meta and asks for a growth preview, which decides the counts, colours and enabled
 * buttons. A grid tile stores its uid and calls show() again; the two action buttons go through
 * evolve_one() or evolve_all(), which change the state first and call show() last, so the redraw
 * reads the new state. The preview's revision and ingredients are what grow_spirit() is given.
 */
#include "screens/spirits/spirit_evolution_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_parts.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <array>

namespace spirit_evolution_ui {

namespace {

namespace parts = bound_lanterns_ui::parts;

// Key in host.meta() for the picked uid. A stored uid that matches no owned spirit simply counts
// as no pick.
constexpr const char *PICK_KEY = "spirit_evolution_pick";
// Indexed by form, in step with TIER_COLORS. tr_tier() and tier_color() clamp to a literal 7, so a
// change of length has to reach both arrays and both clamps, or the index runs past the end.
constexpr std::array<const char *, 8> TIERS = {"Common",    "Great",  "Rare",   "Epic",
                                               "Legendary", "Mythic", "Primal", "Eternal"};
constexpr std::array<Color, 8> TIER_COLORS = {Color::bytes(0xc8, 0xc8, 0xc8), Color::bytes(0x6c, 0xd3, 0x6c),
                                              Color::bytes(0x5a, 0xa0, 0xf0), Color::bytes(0xb0, 0x70, 0xf0),
                                              Color::bytes(0xf0, 0xa0, 0x3a), Color::bytes(0xe0, 0x48, 0x48),
                                              Color::bytes(0x40, 0xd8, 0xd0), Color::bytes(0xf4, 0xf0, 0xe0)};
constexpr Color EMPTY_RIM = Color::bytes(0x61, 0x4f, 0x40);
constexpr Color GREEN_COUNT = Color::bytes(0x6c, 0xd3, 0x6c);
constexpr Color RED_COUNT = Color::bytes(0xe0, 0x6a, 0x5a);
constexpr Color GOLD_COUNT = Color::bytes(0xf0, 0xd7, 0x9a);
constexpr float ALTAR_TILE = 128, GRID_TILE = 118;

// A missing rarity reads as 1, and stray values are pulled into 1..5: 0 gives 1, 9 gives 5.
int64_t rarity_of(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "rarity", 1), 1, 5);
}

// A cost that is absent, null or not an object counts as a need of 0, which callers take to mean
// there is no count to show.
int64_t need_of(const Dict &preview) {
    const Value *cost = preview.if_contains("cost");
    return cost && cost->is_object() ? json::whole(cost->get_object(), "same_identity_spares") : 0;
}

Dict preview_of(const GameState &game, std::string_view uid) {
    return game.part<BoundLanterns>().growth_preview(game.state(), uid, "rarity");
}

// A framed square: the record's portrait inside a rim of its form's colour, or an empty one.
std::unique_ptr<PanelContainer> tile(ScreenHost &host, const Dict *record, float px, const std::string &name,
                                     Color rim, float rim_width = 3) {
    auto frame = std::make_unique<PanelContainer>(name);
    frame->add_theme_stylebox_override("panel", ui_kit::flat(window_kit::TILE_FILL, rim, rim_width, 8));
    frame->set_custom_minimum_size({px, px});
    // The frame is laid over a Button in the grid; ignoring the mouse lets the click reach that
    // button.
    frame->set_mouse_filter(MouseFilter::Ignore);
    // A null or empty record leaves the bare frame, which still holds its place at full size.
    if (record && !record->empty())
        frame->add(parts::spirit_art(host, *record, px - 12, "TileArt"));
    return frame;
}

std::unique_ptr<Label> caption(ScreenHost &host, const std::string &text, Color color,
                               const std::string &name, int size = ui_kit::FONT_BODY) {
    auto label = ui_kit::label(host, text, size, color);
    label->set_name(name);
    // Composed captions, such as the altar title, are joined from parts already passed through
    // tr_text, so the joined text must not be looked up again.
    label->set_auto_translate(AutoTranslate::Off);
    label->set_horizontal_alignment(TextAlign::Center);
    return label;
}

void evolve_one(ScreenHost &host, const std::string &uid) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Previewed anew at the click instead of reusing what the window was drawn with, so the
    // revision and ingredients match the present state. If the step can no longer apply, nothing
    // is spent and the window is just redrawn.
    const Dict preview = preview_of(*game, uid);
    if (json::flag(preview, "can_apply")) {
        const Dict result = game->grow_spirit(uid, "rarity", json::whole(preview, "revision"),
                                              json::list(preview, "ingredients"));
        const bool ok = json::flag(result, "ok");
        host.feedback().play_ui_cue(ok ? "upgrade" : "error");
        if (!ok)
            host.feedback()._toast_message(json::text(result, "message"));
        host.session()._update_hud();
    }
    show(host);
}

void evolve_all(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = host.session().db();
    // Without a content database the stage limit passed on is 0.
    const Quick done = quick(*game, db ? db->max_stage() : 0);
    // A run cut short sounds as an error even when some steps went through: three evolutions and
    // then a refusal play "error" while the toast still counts 3.
    host.feedback().play_ui_cue(done.count > 0 && done.stopped.empty() ? "upgrade" : "error");
    host.feedback()._toast_message(done.count > 0 || !done.stopped.empty()
                                       ? fill("%d evolution(s).", {done.count})
                                       : std::string("No spirit can evolve yet."));
    host.session()._update_hud();
    show(host);
}

} // namespace

std::string tr_tier(int64_t form) {
    // Clamping comes before the cast, since a negative form turned into size_t would become a huge
    // index. Forms start at 0 and rarities at 1, so rarity 3 is looked up as form 2, "Rare".
    return TIERS[size_t(std::clamp<int64_t>(form, 0, 7))];
}

Color tier_color(int64_t form) {
    return TIER_COLORS[size_t(std::clamp<int64_t>(form, 0, 7))];
}

std::string _count_text(const Dict &record, const Dict &preview) {
    if (record.empty())
        return "";
    const int64_t need = need_of(preview);
    // No copies are asked for. "MAX" needs both a missing or null cost and a rarity of 5 or more;
    // a cost object that asks for no copies leaves the text blank, as does a lower rarity.
    if (need <= 0) {
        const Value *cost = preview.if_contains("cost");
        const bool no_cost = !cost || cost->is_null();
        return no_cost && json::whole(record, "rarity", 1) >= 5 ? "MAX" : "";
    }
    // With 2 spare copies and 3 needed this reads "2/3", which _count_color() paints red; at "3/3"
    // it turns green.
    return fill("%d/%d", {json::whole(preview, "spare_count"), need});
}

Color _count_color(const Dict &preview) {
    const int64_t need = need_of(preview);
    if (need <= 0)
        return GOLD_COUNT;
    return json::whole(preview, "spare_count") >= need ? GREEN_COUNT : RED_COUNT;
}

// Joins two parts of the snapshot: the roster says what is owned and in which order, the instances
// hold the records. The results hold their own strings and record, so they stay valid after the
// snapshot is gone and while grow_spirit() changes the state.
std::vector<Owned> _owned(const Dict &snapshot) {
    std::vector<Owned> out;
    if (!json::flag(snapshot, "ok"))
        return out;
    const std::string founding = json::text(snapshot, "id");
    const Dict &instances = json::rec(snapshot, "instances");
    for (const Value &v : json::list(snapshot, "roster")) {
        if (!v.is_object())
            continue;
        const Dict &entry = v.get_object();
        const std::string id = json::text(entry, "id");
        if (id == founding || !json::flag(entry, "owned"))
            continue;
        // The mastery entry names the main instance by base_uid; without one, the roster id itself
        // serves as the key. An entry whose key finds no record object is left out.
        const std::string uid = json::text(json::rec(entry, "mastery"), "base_uid", id);
        const Value *record = instances.if_contains(uid);
        if (!record || !record->is_object())
            continue;
        out.push_back(
            {uid, id, json::text(entry, "element"), json::text(entry, "name"), record->get_object()});
    }
    return out;
}

Quick quick(GameState &game, int64_t max_stage) {
    Quick done;
    const BoundLanterns &lanterns = game.part<BoundLanterns>();
    // A pass raises a spirit by at most one step, so further passes pick up those that can climb
    // again. If one spirit can take two steps, passes 1 and 2 apply them and pass 3 finds nothing:
    // count is 2, passes is 3. The cap ends the loop even if steps remain.
    while (done.passes < QUICK_PASSES) {
        ++done.passes;
        int64_t this_pass = 0;
        for (const Owned &o : _owned(lanterns.snapshot(game.state(), max_stage))) {
            // Previewed just before its own step, not once for the whole pass, because an earlier
            // evolution in the same pass has already changed the state this one depends on.
            const Dict preview = lanterns.growth_preview(game.state(), o.uid, "rarity");
            if (!json::flag(preview, "can_apply"))
                continue;
            const Dict result = game.grow_spirit(o.uid, "rarity", json::whole(preview, "revision"),
                                                 json::list(preview, "ingredients"));
            // The steps made before the refusal stay applied and stay in count.
            if (!json::flag(result, "ok")) {
                done.stopped = json::text(result, "message");
                return done;
            }
            ++this_pass;
            ++done.count;
        }
        if (this_pass == 0)
            break;
    }
    return done;
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict snapshot = parts::snapshot(host);
    const std::vector<Owned> owned = _owned(snapshot);
    const std::string picked = json::text(host.meta(), PICK_KEY);
    // Points into owned, which must not be altered while this function runs. Handlers outlive the
    // call, so they capture copies of the uid and never this pointer.
    const Owned *chosen = nullptr;
    for (const Owned &o : owned)
        if (!picked.empty() && o.uid == picked)
            chosen = &o;
    // With no pick the preview is empty, which leaves the need at 0, the count blank and the
    // Evolution button disabled.
    const Dict preview = chosen ? preview_of(*game, chosen->uid) : Dict{};

    VBoxContainer *box = window_kit::window(host, "SPIRIT EVOLUTION", NAME);
    if (!box)
        return;
    HBoxContainer *actions = window_kit::page_sheet(host);
    // Captured by the handlers below, so the host must outlive the window's buttons.
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { bound_lanterns_ui::show(*h); });

    // The altar: the chosen spirit, the arrow, what it becomes.
    auto *altar = box->make_child<HBoxContainer>("EvolutionAltar");
    altar->set_alignment(BoxAlign::Center);
    altar->add_theme_constant_override("separation", 18);
    const Dict *record = chosen ? &chosen->record : nullptr;
    const int64_t rarity = record ? rarity_of(*record) : 1;
    altar->add(tile(host, record, ALTAR_TILE, "EvolutionFrom",
                    record ? tier_color(BoundLanterns::grade(*record)) : EMPTY_RIM));
    auto *arrow = altar->add(caption(host, ">", ui_kit::GOLD, "EvolutionArrow", 40));
    arrow->set_v_size_flags(SizeFlags{Place::Center, false});
    if (!record)
        arrow->set_modulate(Color(1, 1, 1, 0.4f));
    if (record && rarity < 5) {
        // A copy with the rarity raised by one, used for the result's portrait and colour; the
        // owned record stays as it is.
        Dict raised = *record;
        raised["rarity"] = rarity + 1;
        const Color halo = tier_color(BoundLanterns::grade(raised));
        auto *result = altar->add(tile(host, &raised, ALTAR_TILE, "EvolutionTo", halo));
        auto *glow = result->add(std::make_unique<ColorRect>("EvolutionHalo"));
        glow->set_color(halo.with_alpha(0.45f));
        glow->set_mouse_filter(MouseFilter::Ignore);
        // tile() has already added the portrait, and later children draw on top. Moving the halo
        // to the front of the list puts it behind the art instead of tinting it.
        result->move_child(glow, 0);
    } else {
        // At rarity 5, or with no pick, an empty frame keeps the altar's two-tile layout.
        altar->add(tile(host, nullptr, ALTAR_TILE, "EvolutionTo", EMPTY_RIM));
    }

    std::string title = "Please select the spirit to evolve";
    if (chosen) {
        // The present tier is form rarity - 1 and the next is form rarity: at rarity 2 the title
        // ends in "Great > Rare", at rarity 5 in "Legendary" alone.
        title = ui_kit::tr_text(*box, chosen->name) + " · " + ui_kit::tr_text(*box, tr_tier(rarity - 1));
        if (rarity < 5)
            title += " > " + ui_kit::tr_text(*box, tr_tier(rarity));
    }
    box->add(caption(host, title, ui_kit::BONE, "EvolutionCaption", ui_kit::FONT_HEADER));

    // The materials: the spirit with its level, and the copies the step takes.
    auto *materials = box->make_child<HBoxContainer>("EvolutionMaterials");
    materials->set_alignment(BoxAlign::Center);
    materials->add_theme_constant_override("separation", 40);
    auto *left = materials->make_child<VBoxContainer>("MaterialSpirit");
    left->add(tile(host, record, GRID_TILE, "MaterialSpiritTile",
                   record ? tier_color(BoundLanterns::grade(*record)) : EMPTY_RIM));
    left->add(caption(host,
                      chosen ? fill(ui_kit::tr_text(*box, "Lv.%d"),
                                    {game->part<BoundLanterns>().effective_level(game->state(), chosen->uid)})
                             : std::string(),
                      ui_kit::BONE, "MaterialLevel"));
    auto *right = materials->make_child<VBoxContainer>("MaterialCopies");
    const int64_t need = need_of(preview), have = json::whole(preview, "spare_count");
    // Stands for the copies to be spent. It stays empty when no copies are needed, and the tile is
    // then a bare frame.
    Dict fresh;
    if (chosen && need > 0)
        fresh = game->part<BoundLanterns>()._record(chosen->id);
    auto *copies =
        right->add(tile(host, fresh.empty() ? nullptr : &fresh, GRID_TILE, "MaterialCopiesTile", EMPTY_RIM));
    if (!fresh.empty() && have < need)
        copies->set_modulate(Color(1, 1, 1, 0.45f));
    right->add(caption(host, _count_text(record ? *record : Dict{}, preview), _count_color(preview),
                       "MaterialCount"));

    const bool can = chosen && json::flag(preview, "can_apply");
    std::string reason;
    // The preview's message appears only when copies are not what is lacking. At 1 of 3 the red
    // count already explains the disabled button; with enough copies, or none needed, the message
    // is the explanation.
    if (chosen && !can && have >= need)
        reason = json::text(preview, "message");
    auto why = window_kit::_row_label(host, reason, ui_kit::FONT_BODY, ui_kit::MUTED);
    why->set_name("EvolutionReason");
    why->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(why));

    // The grid, one tile per owned spirit.
    GridContainer *grid = parts::grid(host, *box, "EvolutionGrid", 5, GRID_TILE);
    bool any = false;
    for (const Owned &o : owned) {
        const Dict own_preview = preview_of(*game, o.uid);
        const bool ready = json::flag(own_preview, "can_apply");
        // Quick Evolution is enabled by the same can_apply test that quick() makes for each
        // spirit.
        any = any || ready;
        const bool selected = chosen && chosen->uid == o.uid;
        const std::string uid = o.uid;
        auto button = std::make_unique<Button>("EvolutionTile_" + o.id);
        button->set_custom_minimum_size({GRID_TILE, GRID_TILE});
        button->tooltip = o.name;
        // The uid is taken by value because owned is gone by the time of a click. It has to be
        // stored before show() runs, as show() reads the pick back from meta.
        button->pressed.connect([h, uid] {
            h->meta()[PICK_KEY] = uid;
            show(*h);
        });
        const int64_t form = BoundLanterns::grade(o.record);
        auto *face = button->add(tile(host, &o.record, GRID_TILE, "TileFrame",
                                      selected ? ui_kit::BONE : tier_color(form), selected ? 6.0f : 3.0f));
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        const std::string element = "assets/presentation/familiars/fam_" + o.element + ".png";
        auto *badge = button->add(window_kit::_art(element, 30));
        badge->set_name("TileElement");
        badge->set_anchors_and_offsets_preset(LayoutPreset::TopLeft, 4);
        auto *count = button->add(caption(host, _count_text(o.record, own_preview), _count_color(own_preview),
                                          "TileCount", ui_kit::FONT_SMALL));
        count->set_anchors_and_offsets_preset(LayoutPreset::BottomWide, 4);
        // A ready tile keeps full brightness and gets the dot, selected or not; selection then
        // shows in its wider, bone-coloured rim. Of the tiles that can't evolve, the selected one
        // is brightened and the others are dimmed.
        if (ready)
            dungeon_kit::red_dot(*button);
        else if (!selected)
            button->set_modulate(Color(1, 1, 1, 0.55f));
        else
            button->set_modulate(Color(1.15f, 1.15f, 1.15f, 1));
        grid->add(std::move(button));
    }
    if (owned.empty())
        box->add(caption(host, "No spirit yet.", ui_kit::MUTED, "EvolutionEmpty"));

    const std::string pick = chosen ? chosen->uid : std::string();
    // The false turn makes the single evolution button, the true turn the quick one. The first
    // depends on the picked spirit's preview, the second on whether any owned spirit is ready, so
    // Quick Evolution works without a pick.
    for (const bool all : {false, true}) {
        auto button = widgets::small_button(
            host.kit(), all ? "Quick Evolution" : "Evolution",
            [h, all, pick] { all ? evolve_all(*h) : evolve_one(*h, pick); }, !all,
            window_kit::SYSTEM_ACTION_MIN.x, window_kit::SYSTEM_ACTION_MIN.y);
        button->set_name(all ? "QuickEvolution" : "Evolution");
        const bool enabled = all ? any : can;
        button->set_disabled(!enabled);
        if (all && !enabled)
            button->tooltip = "No spirit can evolve yet.";
        if (!enabled)
            button->set_modulate(Color(1, 1, 1, 0.5f));
        ui_kit::hold_button(*button, 22, 18);
        actions->add(std::move(button));
    }
}

} // namespace spirit_evolution_ui
