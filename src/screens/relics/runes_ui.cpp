/*
 * Builds the rune windows: a tabbed main window, one rune's detail, the transmute choice and the
 * socket picker. Each window is drawn once from the saved rune record, and its controls do not
 * follow later changes, apart from the advert countdown and the transmute choice. A tap calls an
 * operation on the game state, whose result usually goes through _refresh: cue, toast, HUD, then a
 * function that opens a window again with fresh numbers. Draws at the altar take another path,
 * from _summon to reveal. The chosen tab and the bulk count live as metadata on the host, so they
 * outlast the windows that are rebuilt.
 */
#include "screens/relics/runes_ui.h"

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/layout.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "relics/runes.h"
#include "screens/relics/runes_ui_text.h"
#include "shop/ad_service.h"
#include "shop/ad_summons.h"
#include "shop/offers.h"
#include "ui/equipment_detail_ui.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/kept_tab.h"
#include "ui/scene_art.h"
#include "ui/screen_host.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace runes_ui {

namespace {

namespace wk = window_kit;

// The order is shared with TABS, BACKDROPS and the cases of rn_tab_body: 0 is the blade, 1 the
// bag, 2 the words, 3 the altar. A new or moved tab has to change in all four places, or a label
// opens the wrong page.
constexpr const char *TAB_LABELS[] = {"BLADE", "BAG", "WORDS", "ALTAR"};
// Indexed by tab. Entry 3 has a second use: _altar falls back to it when its own picture has no
// texture.
constexpr const char *BACKDROPS[] = {"assets/presentation/system_backdrops/runes.png",
                                     "assets/presentation/system_backdrops/runes_bag.png",
                                     "assets/presentation/system_backdrops/runes_words.png",
                                     "assets/presentation/system_backdrops/runes_altar.png"};
constexpr float BAG_CELL = 120;
constexpr float SOCKET_PX = 72;
constexpr float WORD_TILE = 60;
constexpr float ACT_H = 84;

// Text that does not parse as a colour becomes MUTED, so a band without a usable colour still
// draws.
Color rn_hex(const std::string &hex) {
    return Color::from_hex(hex).value_or(ui_kit::MUTED);
}

// The label comes back unattached and owned by the caller, which can still set alignment, wrapping
// or fitting before moving it into a parent.
std::unique_ptr<Label> rn_text(ScreenHost &host, const std::string &text, int size, Color color,
                               const std::string &name = "") {
    auto label = ui_kit::plain_label(host, text, size, color);
    if (!name.empty())
        label->set_name(name);
    return label;
}

// The parent takes ownership; the returned pointer only borrows the label, for callers that go on
// to adjust it.
Label *rn_add(ScreenHost &host, Control &parent, const std::string &text, int size, Color color,
              const std::string &name = "", bool centred = true) {
    auto label = rn_text(host, text, size, color, name);
    if (centred)
        label->set_horizontal_alignment(TextAlign::Center);
    return parent.add(std::move(label));
}

// A width of 0 is what _act and _summon_button pass before they set the expand flag, leaving the
// row to share out the width. The name is how other code finds the button in the tree.
Button *rn_button(ScreenHost &host, Control &parent, const std::string &text, const std::string &name,
                  std::function<void()> call, bool primary, float w, float h) {
    auto button = widgets::small_button(host.kit(), text, std::move(call), primary, w, h);
    button->set_name(name);
    return parent.add(std::move(button));
}

// A rune's tile: its icon framed in `rim`, dimmed when none is held.
std::unique_ptr<PanelContainer> rn_tile(ScreenHost &host, const runes::Rune *rune, Color rim, float px,
                                        bool dim) {
    auto tile = wk::icon_tile(host, wk::Icon(rune ? rune->icon : std::string()), rim, px);
    if (dim)
        tile->set_modulate(Color(1, 1, 1, 0.45f));
    return tile;
}

// A small dark chip at the bottom centre of `cell`.
Label *_count_badge(ScreenHost &host, Control &cell, const std::string &text, Color color, int px) {
    // The chip ignores the mouse so that a tap on the number still reaches the tile below. The
    // result is the label inside, not the chip; _pick uses that to give the label another name.
    auto *chip = cell.make_child<PanelContainer>("RuneCountBadge");
    chip->add_theme_stylebox_override("panel", wk::_cell_style(Color::bytes(0x14, 0x10, 0x0c, 0xdd)));
    chip->set_mouse_filter(MouseFilter::Ignore);
    chip->set_h_size_flags(SizeFlags{Place::Center, false});
    chip->set_v_size_flags(SizeFlags{Place::End, false});
    return rn_add(host, *chip, text, px, color, "RuneCountText");
}

// The cost row: the rune's icon with "×copies", then Grave Salt; empty when neither applies.
std::unique_ptr<HBoxContainer> _cost(ScreenHost &host, const runes::Content &c, const std::string &rune_id,
                                     int64_t copies, int64_t salt, bool gain = false) {
    // The two halves are independent. Copies need a positive count and a rune id; salt needs a
    // positive amount, so the -1 that marks a missing price draws nothing. For example, copies 3
    // with salt 50 gives icon, ×3, icon, 50, while an empty id with salt 50 gives only the last
    // two. With `gain` the salt is a reward, green with a plus sign.
    auto row = std::make_unique<HBoxContainer>();
    row->set_name("ActCost");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 4);
    row->set_mouse_filter(MouseFilter::Ignore);
    if (copies > 0 && !rune_id.empty()) {
        if (const runes::Rune *r = c.rune(rune_id))
            row->add_child(wk::_art(wk::Icon(r->icon), 26));
        row->add_child(rn_text(host, "×" + std::to_string(copies), ui_kit::FONT_SMALL, ui_kit::BONE));
    }
    if (salt > 0) {
        row->add_child(wk::_art(wk::Icon(c.salt_icon), 26));
        row->add_child(rn_text(host, (gain ? "+" : "") + _num(double(salt)), ui_kit::FONT_SMALL,
                               gain ? ui_kit::GREEN : ui_kit::BONE));
    }
    return row;
}

// The rune action button: the caption fitted to its room, the cost row below it.
Button *_act(ScreenHost &host, Control &parent, const std::string &caption,
             std::unique_ptr<HBoxContainer> cost, std::function<void()> action, bool primary, bool enabled,
             const std::string &name) {
    // The button gets no text of its own because the caption and the cost are drawn as children
    // over it; accessible_name carries the caption instead. A disabled action also drops the
    // primary look.
    Button *b = rn_button(host, parent, "", name, std::move(action), primary && enabled, 0, ACT_H);
    b->set_h_size_flags(EXPAND_FILL);
    b->set_disabled(!enabled);
    b->accessible_name = caption;
    auto *column = b->make_child<VBoxContainer>("ActColumn");
    column->set_anchors_preset(LayoutPreset::FullRect);
    column->set_alignment(BoxAlign::Center);
    column->set_mouse_filter(MouseFilter::Ignore);
    auto label = rn_text(host, caption, ui_kit::FONT_BODY,
                         enabled ? Color::bytes(255, 255, 255) : ui_kit::MUTED, "ActCaption");
    label->set_horizontal_alignment(TextAlign::Center);
    // Shrinks a long caption from FONT_BODY towards FONT_BADGE to fit a room of 168. It runs
    // before the label is moved into the column, while this function still owns it.
    ui_kit::_fit_now(*label, caption, 168, ui_kit::FONT_BODY, ui_kit::FONT_BADGE, false);
    column->add_child(std::move(label));
    // A null or childless row is left out, so a free action shows its caption alone in the centre.
    // The check must come before the move, which gives the row away.
    if (cost && cost->child_count() > 0)
        column->add_child(std::move(cost));
    return b;
}

// The common end of a rune action. The message is toasted on success and on failure alike, and
// `then` runs in both cases, so a refused action also redraws its window from the saved state.
// `then` comes last because it replaces the window that holds the tapped button.
void _refresh(ScreenHost &host, const Dict &result, const std::function<void()> &then) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? "upgrade" : "error");
    if (const std::string message = json::text(result, "message"); !message.empty())
        host.feedback()._toast_message(message);
    host.session()._update_hud();
    if (then)
        then();
}

// Runs one step under the bulk choice. The count is read at the tap, not when the button was
// built, and the qualified call picks the overload outside this unnamed namespace, which takes the
// game, the count and the step. It hands back one result for the whole batch, hence one cue, one
// toast and one redraw.
void _many(ScreenHost &host, const std::function<Dict(GameState &)> &step,
           const std::function<void()> &then) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = runes_ui::_many(*game, bulk(host), [&] { return step(*game); });
    _refresh(host, result, then);
}

void _bulk_row(ScreenHost &host, Control &parent, const std::function<void()> &then) {
    auto *row = parent.make_child<HBoxContainer>("RuneBulkRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", ui_kit::GAP);
    // Runs parallel to BULK_CHOICES: the loop takes its length from that array and uses the same
    // index here, so a further choice needs a caption too.
    const char *captions[] = {"×1", "×10", "ALL"};
    for (size_t i = 0; i < std::size(BULK_CHOICES); ++i) {
        const int64_t n = BULK_CHOICES[i];
        // `then` is captured by value because the parameter is a reference that may end with this
        // call, while the button lives on. The highlighted choice is the one whose count equals
        // bulk(host).
        rn_button(
            host, *row, captions[i], fill("RuneBulk_%d", {n}),
            [&host, n, then] {
                // The choice is stored first, since `then` draws the row again and the new row
                // reads the stored count to decide which button is lit.
                set_bulk(host, n);
                then();
            },
            bulk(host) == n, 110, ui_kit::CONTROL_SM);
    }
}

// A negative index, for a tab that is not in the list, becomes 0, so the result can be used
// directly on BACKDROPS.
int rn_tab_index(const ScreenHost &host) {
    return std::max(0, kept_tab::index(TABS, tab(host)));
}

// The word card: the name and its status control, the recipe tiles and the word's effect line.
void _word_card(ScreenHost &host, Control &parent, GameState &game, const runes::Word &word,
                const std::string &weapon) {
    const runes::Content &c = runes::doc(game);
    // The status picks exactly one control at the right of the head: "active" a green word,
    // "ready" the CARVE button, "sockets" the number of sockets needed, and anything else a row of
    // pips.
    const std::string status = runes::word_status(game, weapon, word.id);
    const Dict progress = runes::recipe_progress(game, word.id);
    // Active and ready words share the "ready" card style; the active one then has its panel
    // replaced by a green border, so the override has to follow the creation of the card.
    auto *card = parent.add(wk::row_card(status == "active" || status == "ready" ? "ready" : ""));
    card->set_name("RuneWord_" + word.id);
    if (status == "active")
        card->add_theme_stylebox_override("panel", wk::_cell_style(wk::CELL_BG, ui_kit::GREEN, 3));
    auto *column = card->make_child<VBoxContainer>("RuneWordColumn");
    column->add_theme_constant_override("separation", 6);
    auto *head = column->make_child<HBoxContainer>("RuneWordHead");
    head->add_theme_constant_override("separation", ui_kit::GAP);
    // The band colour is kept for words that are not "missing"; those show their name in plain
    // BONE.
    const Color band = status == "missing" ? ui_kit::BONE : rn_hex(band_color(c, _word_band(c, word)));
    Label *name =
        head->add(rn_text(host, ascii_case::upper(word.name), ui_kit::FONT_HEADER, band, "RuneWordName"));
    name->set_h_size_flags(EXPAND_FILL);
    name->set_overrun(TextOverrun::Ellipsis);
    if (status == "active") {
        head->add_child(rn_text(host, "ACTIVE", ui_kit::FONT_BODY, ui_kit::GREEN, "RuneWordActive"));
    } else if (status == "ready") {
        // The id is copied for the callback, because `word` is only a reference and the tap comes
        // long after this function has returned.
        const std::string id = word.id;
        rn_button(
            host, *head, "CARVE", "RuneCarve_" + id,
            [&host, id] {
                _refresh(host, host.session().game()->rune_carve_word(id), [&host] { show(host); });
            },
            true, 160, 52);
    } else if (status == "sockets") {
        // This is the length of the recipe, not the number of sockets on the blade: a word of four
        // runes reads "4 SOCKETS".
        head->add_child(rn_text(host, fill("%d SOCKETS", {int64_t(word.runes.size())}), ui_kit::FONT_BODY,
                                ui_kit::ORANGE, "RuneWordSockets"));
    } else {
        auto *pips = head->make_child<HBoxContainer>("RuneWordPips");
        pips->add_theme_constant_override("separation", 4);
        pips->set_v_size_flags(SizeFlags{Place::Center, false});
        // The pips show how many, not which. With 2 owned of a recipe of 4, the first two are gold
        // whichever runes they are; the tiles below show the ones that are lacking.
        const int64_t owned = json::whole(progress, "owned");
        for (size_t i = 0; i < word.runes.size(); ++i) {
            auto *pip = pips->make_child<ColorRect>(fill("RuneWordPip%d", {int64_t(i)}),
                                                    int64_t(i) < owned ? ui_kit::GOLD
                                                                       : Color::bytes(0x2a, 0x20, 0x18));
            pip->set_custom_minimum_size({12, 12});
            pip->set_mouse_filter(MouseFilter::Ignore);
        }
    }
    auto *tiles = column->make_child<HBoxContainer>("RuneWordRunes");
    tiles->add_theme_constant_override("separation", 6);
    // One flag per place in the recipe, read with the same index as word.runes. Flags by place
    // rather than by id let two places with the same rune look different.
    const std::vector<bool> missing = missing_tiles(word.runes, json::list(progress, "missing"));
    for (size_t i = 0; i < word.runes.size(); ++i) {
        const runes::Rune *r = c.rune(word.runes[i]);
        const bool gone = missing[i];
        // A rune id that the content does not know still takes its place in the recipe: no icon,
        // the colour of an empty band, the raw id as tooltip, and no tap, since there is no detail
        // to open.
        auto tile =
            rn_tile(host, r, gone ? Color::bytes(0x30, 0x28, 0x20) : rn_hex(band_color(c, r ? r->band : "")),
                    WORD_TILE, gone);
        tile->set_name("RuneWordRune_" + word.runes[i]);
        tile->tooltip = r ? r->name : word.runes[i];
        const std::string id = word.runes[i];
        if (r)
            wk::tap_only(*tile, [&host, id] { _detail(host, id); });
        tiles->add_child(std::move(tile));
    }
    // The effect line already includes resonance. With per_rank 0.1 and rank 3 the scale is 1.3,
    // so an effect of 10 is described as 13; at rank 0 the scale is 1.
    const double scale = 1.0 + c.per_rank * double(runes::resonance(runes::view(game), word.id));
    auto fx =
        rn_text(host, describe(word.effects, scale), ui_kit::FONT_SMALL, ui_kit::BONE, "RuneEffectChips");
    fx->set_autowrap(TextWrap::Word);
    column->add_child(std::move(fx));

    const Dict record = runes::view(game);
    bool awakened = false;
    // Entries that are not strings are skipped. A word that is not in this list ends its card
    // here, without the resonance button.
    for (const Value &v : json::list(record, "awakened"))
        awakened = awakened || (v.is_string() && v.as_string() == word.id);
    if (!awakened)
        return;
    const int64_t rank = runes::resonance(record, word.id);
    // A price of -1 means that no further rank exists. It has to be tested before the comparison
    // with the salt, because any purse would cover -1.
    const int64_t price = runes::resonance_cost(c, rank);
    const bool top = price == -1;
    const bool enough = !top && runes::salt(record) >= price;
    const std::string id = word.id;
    Button *b = rn_button(
        host, *column, "", "RuneResonate_" + id,
        [&host, id] { _refresh(host, host.session().game()->rune_resonate(id), [&host] { show(host); }); },
        enough, 160, 80);
    // Only the top rank disables the button. With too little salt it can still be tapped: it loses
    // the primary look, its price turns red, and the answer of rune_resonate is toasted by
    // _refresh.
    b->set_disabled(top);
    auto *face = b->make_child<VBoxContainer>("RuneResonateFace");
    face->set_anchors_preset(LayoutPreset::FullRect);
    face->set_alignment(BoxAlign::Center);
    face->set_mouse_filter(MouseFilter::Ignore);
    auto *line = face->make_child<HBoxContainer>("RuneResonateLine");
    line->set_alignment(BoxAlign::Center);
    line->set_mouse_filter(MouseFilter::Ignore);
    if (top) {
        line->add_child(rn_text(host, ui_kit::tr_text(host, "MAX"), ui_kit::FONT_BODY, ui_kit::MUTED,
                                "RuneResonateRank"));
        b->accessible_name = "MAX";
        return;
    }
    const std::string caption = fill(ui_kit::tr_text(host, "LV. %d"), {rank});
    b->accessible_name = caption;
    line->add_child(rn_text(host, caption, ui_kit::FONT_BODY, ui_kit::BONE, "RuneResonateRank"));
    line->add_child(std::make_unique<equipment_detail_ui::Arrow>("RuneResonateArrow", "up"));
    line->add_child(
        rn_text(host, std::to_string(rank + 1), ui_kit::FONT_BODY, ui_kit::GREEN, "RuneResonateNext"));
    auto cost = _cost(host, c, "", 0, price);
    // _cost adds the icon first and the amount after it, so the last child is the number to
    // colour. The salt is short only when the price is above what is held, so with a purse of zero
    // or more the price is positive and the row has that label.
    if (!enough)
        if (auto *amount = dynamic_cast<Label *>(cost->child(cost->child_count() - 1)))
            amount->add_theme_color_override("font_color", Color::bytes(0xe0, 0x6a, 0x5a));
    face->add_child(std::move(cost));
    b->tooltip = fill("Resonance · %d Grave Salt", {price});
}

// Places the hall picture and the blade on its dais whenever the scene changes size.
class BladeScene : public Control {
public:
    // Either texture may be null; its child is then not made and its pointer stays null, which
    // place() checks. The constructor gives no positions: the pictures are laid out when the scene
    // is resized.
    BladeScene(TextureRef hall, TextureRef blade) : hall_(std::move(hall)), blade_(std::move(blade)) {
        set_name("RuneBladeScene");
        set_clip_contents(true);
        set_mouse_filter(MouseFilter::Ignore);
        if (hall_) {
            hall_art_ = make_child<TextureRect>("RuneHallArt");
            hall_art_->set_texture(hall_);
            hall_art_->set_ignore_texture_size(true);
            // Plain scaling does not distort the hall, because place() already gives it a
            // rectangle in the picture's own proportions. The blade keeps its aspect instead,
            // since its rectangle is a square whatever the shape of the texture.
            hall_art_->set_stretch_mode(StretchMode::Scale);
            hall_art_->set_modulate(Color(0.8f, 0.8f, 0.8f, 1));
            hall_art_->set_mouse_filter(MouseFilter::Ignore);
        }
        if (blade_) {
            blade_art_ = make_child<TextureRect>("RuneBladeArt");
            blade_art_->set_texture(blade_);
            blade_art_->set_ignore_texture_size(true);
            blade_art_->set_stretch_mode(StretchMode::KeepAspectCentered);
            blade_art_->set_mouse_filter(MouseFilter::Ignore);
        }
    }
    void on_resized() override { place(); }

private:
    // Scales the hall to cover the scene and centres it; clipping hides the rest. A scene of
    // 700×400 and a picture of 1400×1000 give k = max(0.5, 0.4) = 0.5, so the art is 700×500 at
    // (0, -50), with 50 cut off at top and bottom. Without a hall the scene's own size stands in,
    // which makes k 1.
    void place() {
        const Vec2 s = size();
        const Vec2 t = hall_ ? hall_->size() : s;
        // Keeps the division below, and the one in blade_rect, away from a zero size, as when a
        // scene without a hall has not been given its size yet.
        if (t.x <= 0 || t.y <= 0)
            return;
        const float k = std::max(s.x / t.x, s.y / t.y);
        if (hall_art_) {
            hall_art_->set_position((s - t * k) * 0.5f);
            hall_art_->set_size(t * k);
        }
        if (blade_art_) {
            const Rect2 r = runes_ui::blade_rect(s, t);
            blade_art_->set_position(r.position);
            blade_art_->set_size(r.size);
        }
    }
    TextureRef hall_, blade_;
    TextureRect *hall_art_ = nullptr;
    TextureRect *blade_art_ = nullptr;
};

// Draws one tile per socket the blade has, then locked tiles up to the cap. With a cap of 4 and a
// row of 2, tiles 0 and 1 can be tapped and 2 and 3 carry a lock. A row longer than the cap is
// still shown in full.
void rn_socket_row(ScreenHost &host, Control &parent, GameState &game, const std::string &weapon) {
    const runes::Content &c = runes::doc(game);
    const runes::Row row = runes::sockets(game, weapon);
    const int64_t count = int64_t(row.size());
    auto *sockets = parent.make_child<HBoxContainer>("RuneSockets");
    sockets->set_alignment(BoxAlign::Center);
    sockets->add_theme_constant_override("separation", ui_kit::GAP);
    const Dict record = runes::view(game);
    for (int64_t i = 0; i < std::max(c.socket_cap, count); ++i) {
        const std::string name = fill("RuneSocket_%d", {i});
        // A locked tile gets no tap handler, so the picker is not opened from here for an index
        // outside the row.
        if (i >= count) {
            auto tile = wk::icon_tile(host, wk::Icon(SOCKET_RING), wk::TILE_RIM, SOCKET_PX);
            tile->set_name(name);
            tile->set_modulate(Color(1, 1, 1, 0.45f));
            tile->tooltip = "Reforge for another socket";
            tile->set_meta("locked", true);
            auto lock = wk::glyph(wk::Glyph::Lock, 28, ui_kit::GOLD);
            lock->set_name("RuneSocketLock");
            tile->add_child(std::move(lock));
            sockets->add_child(std::move(tile));
            continue;
        }
        const std::string &id = row[size_t(i)];
        // An empty entry is an open socket, and an id unknown to the content is drawn the same
        // way, with the ring and the plus sign.
        const runes::Rune *r = id.empty() ? nullptr : c.rune(id);
        auto tile = r ? rn_tile(host, r, rn_hex(band_color(c, r->band)), SOCKET_PX, false)
                      : wk::icon_tile(host, wk::Icon(SOCKET_RING), wk::TILE_RIM, SOCKET_PX);
        tile->set_name(name);
        tile->tooltip = r ? r->name : std::string("Empty socket");
        if (!r)
            tile->add_child(rn_text(host, "+", ui_kit::FONT_HEADER, ui_kit::GOLD, "RuneSocketPlus"));
        else if (const int64_t level = runes::mastery(record, id); level > 0)
            _count_badge(host, *tile, "+" + std::to_string(level), rn_hex(band_color(c, r->band)),
                         ui_kit::FONT_BADGE);
        // Weapon and index are captured by value, which fixes the socket this tile stands for; the
        // picker reads the row again when it opens.
        wk::tap_only(*tile, [&host, weapon, i] { _pick(host, weapon, i); });
        sockets->add_child(std::move(tile));
    }
}

void _blade(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const runes::Content &c = runes::doc(game);
    const std::string weapon = runes::equipped_weapon(game);
    auto *card = box.add(wk::row_card());
    card->set_name("RuneBlade");
    auto *column = card->make_child<VBoxContainer>("RuneBladeColumn");
    column->add_theme_constant_override("separation", ui_kit::GAP);
    // Without a weapon the tab ends at this hint: no scene, no sockets, no reforge and no list of
    // best words.
    if (weapon.empty()) {
        rn_add(host, *column, "Equip a greatsword.", ui_kit::FONT_BODY, ui_kit::MUTED, "RuneNoBlade");
        return;
    }
    const Dict blade = game.equipment_collection_row(weapon);
    auto scene = std::make_unique<BladeScene>(wk::_tex(host, wk::Icon(HALL)),
                                              wk::_tex(host, wk::Icon(json::text(blade, "texture"))));
    // Only the height is fixed; the width is left to the column, and BladeScene fits its pictures
    // to whatever it gets.
    scene->set_custom_minimum_size({0, 400});
    column->add_child(std::move(scene));
    const std::string name = json::text(blade, "name");
    rn_add(host, *column, ascii_case::upper(name.empty() ? weapon : name), ui_kit::FONT_HEADER, ui_kit::GOLD,
           "RuneBladeName");
    rn_socket_row(host, *column, game, weapon);

    const runes::Effects fx = runes::effects(game);
    if (const runes::Word *w = fx.word_id.empty() ? nullptr : c.word(fx.word_id))
        rn_add(host, *column, ascii_case::upper(w->name), ui_kit::FONT_HEADER,
               rn_hex(band_color(c, _word_band(c, *w))), "RuneBladeWord");
    auto *layers = column->make_child<HBoxContainer>("RuneLayers");
    layers->set_alignment(BoxAlign::Center);
    layers->add_theme_constant_override("separation", 6);
    // Follows the order of the content's stat list, and shows a chip only for stats that the
    // effects mark as layered.
    for (size_t stat : c.stats) {
        if (!fx.layered[stat])
            continue;
        const std::string key(runes::STAT_KEYS[stat]);
        auto chip = std::make_unique<PanelContainer>();
        chip->set_name("RuneLayer_" + key);
        chip->add_theme_stylebox_override("panel", wk::_cell_style());
        chip->tooltip = stat_name(key);
        auto *line = chip->make_child<HBoxContainer>("RuneLayerLine");
        line->set_mouse_filter(MouseFilter::Ignore);
        equipment_detail_ui::_effect_line(host, *line, "", "×" + trimmed_decimal(fx.layers[stat], 2), "",
                                          key);
        const std::string title = stat_name(key);
        // The chip has room for an icon and a factor only, so a tap toasts the name of the stat.
        wk::tap_only(*chip, [&host, title] { host.feedback()._toast_message(title); });
        layers->add_child(std::move(chip));
    }
    // With no chips the row is removed, because an empty one would still take a separation in the
    // column.
    if (layers->child_count() == 0)
        layers->queue_free();

    const Dict record = runes::view(game);
    // A price of zero or less means there is nothing to reforge, and the button is not drawn at
    // all.
    const int64_t price = runes::reforge_cost(c, record);
    if (price > 0) {
        const int64_t done = int64_t(json::list(record, "reforged").size());
        // The sockets of the blade plus the reforges in the record must stay below the cap. With
        // base 2, one reforge and a cap of 4, 3 < 4 leaves room; after a second reforge 4 < 4
        // fails and the button is disabled, however much salt is held.
        const bool room = runes::base_sockets(game, weapon) + done < c.socket_cap;
        const bool enough = runes::salt(record) >= price;
        Button *reforge = _act(
            host, *column, "+1", _cost(host, c, "", 0, price),
            [&host] { _refresh(host, host.session().game()->rune_reforge(), [&host] { show(host); }); }, true,
            room && enough, "RuneReforge");
        // Replaces the bare "+1" that _act has set, which would say little when read aloud. The
        // tooltip names the price only when salt is what is lacking, not when the sockets are
        // full.
        reforge->accessible_name = "+1 SOCKET";
        if (room && !enough)
            reforge->tooltip = fill("Reforging needs %d Grave Salt.", {price});
    }
    rn_add(host, box, "BEST WORDS", ui_kit::FONT_HEADER, ui_kit::GOLD, "RuneBestWords");
    const auto words = runes::words_for_blade(game, weapon);
    // Takes the first three in the order that words_for_blade returns, or fewer when the list is
    // shorter; the WORDS tab shows the whole list.
    for (size_t i = 0; i < words.size() && i < 3; ++i)
        _word_card(host, box, game, *words[i], weapon);
}

void _bag(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const runes::Content &c = runes::doc(game);
    const Dict record = runes::view(game);
    const Dict bag = json::rec(record, "bag");
    auto *line = box.make_child<HBoxContainer>("RuneBagLine");
    // Equal spacers on both sides keep the four columns in the middle of the line.
    line->add_child(window_kit::_body_spacer());
    auto *grid = line->make_child<GridContainer>("RuneBag");
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", ui_kit::GAP);
    grid->add_theme_constant_override("v_separation", ui_kit::GAP);
    line->add_child(window_kit::_body_spacer());
    // Goes through the content, not the bag, so runes the player has never held also get a cell,
    // dimmed but still open to a tap.
    for (const runes::Rune &r : c.runes) {
        const int64_t count = runes::_count(bag, r.id);
        const int64_t level = runes::mastery(record, r.id);
        // Mastery counts as held even with no copies left. A rune with count 0 and level 2 stays
        // bright and shows a zero count with "+2", but has the plain rim, since the band colour
        // asks for a copy in the bag.
        const bool held = count > 0 || level > 0;
        auto tile =
            rn_tile(host, &r, count > 0 ? rn_hex(band_color(c, r.band)) : wk::TILE_RIM, BAG_CELL, !held);
        tile->set_name("RuneCell_" + r.id);
        tile->tooltip = r.name;
        if (held) {
            std::string text = "×" + _num(double(count));
            if (level > 0)
                text += "  +" + std::to_string(level);
            _count_badge(host, *tile, text, ready(c, record, r.id) ? ui_kit::GOLD : ui_kit::BONE,
                         ui_kit::FONT_BADGE);
        }
        const std::string id = r.id;
        wk::tap_only(*tile, [&host, id] { _detail(host, id); });
        grid->add_child(std::move(tile));
    }
}

void _words(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const runes::Content &c = runes::doc(game);
    const std::string weapon = runes::equipped_weapon(game);
    auto *strip = box.make_child<HBoxContainer>("RuneWordsBlade");
    strip->add_theme_constant_override("separation", 6);
    // Without a weapon there are no sockets to draw, but the strip still gets its text, and the
    // list below is still asked for with the empty weapon.
    if (!weapon.empty())
        for (const std::string &id : runes::sockets(game, weapon)) {
            const runes::Rune *r = id.empty() ? nullptr : c.rune(id);
            auto art = wk::_art(wk::Icon(r ? r->icon : std::string(SOCKET_RING)), 52);
            art->set_name("RuneWordsSocket");
            strip->add_child(std::move(art));
        }
    const runes::Effects fx = runes::effects(game);
    const runes::Word *worn = fx.word_id.empty() ? nullptr : c.word(fx.word_id);
    Label *name = strip->add(rn_text(
        host, worn ? ascii_case::upper(worn->name) : std::string("No runeword yet"), ui_kit::FONT_BODY,
        worn ? rn_hex(band_color(c, _word_band(c, *worn))) : ui_kit::MUTED, "RuneWordsWorn"));
    name->set_v_size_flags(SizeFlags{Place::Center, false});
    auto *list = box.make_child<VBoxContainer>("RuneWords");
    list->add_theme_constant_override("separation", wk::LIST_GAP);
    for (const runes::Word *w : runes::words_for_blade(game, weapon))
        _word_card(host, *list, game, *w, weapon);
}

// Declared ahead because the two functions call each other: _summon opens the reveal, and the
// repeat buttons of the reveal call _summon.
void _summon(ScreenHost &host, int64_t count, const std::string &funding);

// The reveal of a draw: one card per rune, the repeat buttons, and back to the altar.
void reveal(ScreenHost &host, const Dict &result) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const runes::Content &c = runes::doc(*game);
    std::vector<summon_reveal::Row> rows;
    for (const Value &v : json::list(result, "runes")) {
        // Entries that are not strings or name no known rune are skipped, so the reveal can show
        // fewer cards than the result lists.
        const runes::Rune *r = v.is_string() ? c.rune(std::string(v.as_string())) : nullptr;
        if (!r)
            continue;
        summon_reveal::Row row;
        row.rarity = rarity(r->band);
        row.texture = r->icon;
        row.name = r->name;
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    // Read after the draw has been paid for, so the repeat buttons go by what is left. With 1500
    // diamonds and a price of 100, ×1 and ×10 are open, while ×30 costs 3000 and is disabled.
    const int64_t wallet = json::whole(json::rec(game->state(), "wallets"), "diamond");
    ScreenHost *h = &host;
    for (int64_t n : {int64_t(1), int64_t(10), int64_t(30)}) {
        const int64_t cost = c.altar.diamond_cost * n;
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        entry.cost = BigNumber::short_text(double(cost));
        entry.icon = std::string(DIAMOND);
        entry.disabled = wallet < cost;
        // A repeat is paid in diamonds even when the draw being shown came from an advert.
        entry.call = [h, n] { _summon(*h, n, "diamond"); };
        options.repeat.push_back(std::move(entry));
    }
    options.on_confirm = [h] { show_tab(*h, "altar"); };
    summon_reveal::open(host, rows, options);
    // The holder can be renamed only once open() has built it, because it is looked up by the
    // shared name of the reveal.
    if (Node *holder = host.find(summon_reveal::NODE_NAME))
        holder->set_name("RuneSummonResult");
    // Salt that came with the draw has no card of its own, so it is told by a toast, and only when
    // there is some.
    if (const int64_t salt = json::whole(result, "salt"); salt > 0)
        host.feedback()._toast_message(
            fill("+%s %s",
                 {BigNumber::short_text(double(salt)),
                  ui_kit::tr_text(host, c.salt_name.empty() ? std::string("Grave Salt") : c.salt_name)}));
}

// Does not use _refresh, since a draw that succeeds leads to the reveal and not back to a window.
// A refused draw plays the error cue, toasts the reason and leaves the present window as it is.
void _summon(ScreenHost &host, int64_t count, const std::string &funding) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict r = game->rune_summon(count, funding);
    if (!json::flag(r, "ok")) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_message(json::text(r, "message"));
        return;
    }
    host.session()._update_hud();
    reveal(host, r);
}

Button *_summon_button(ScreenHost &host, Control &row, const std::string &caption, int64_t count,
                       const std::string &funding, int64_t price) {
    ScreenHost *h = &host;
    std::function<void()> draw = [h, count, funding] { _summon(*h, count, funding); };
    if (funding == "free") {
        // The free draw happens in the callback of the advert, not at the tap. By then the host
        // may be gone, so the callback holds a NodeRef and does nothing when it no longer
        // resolves.
        draw = [h, count] {
            NodeRef ref(h);
            ad_service::show_at(h->adverts(), "rune_summon", [ref, count] {
                if (auto *again = ref.as<ScreenHost>())
                    _summon(*again, count, "free");
            });
        };
    }
    // A priced button is created without text, because the caption, the diamond and the price are
    // laid over it as a row. A free one passes price 0 and keeps its caption.
    Button *b = rn_button(host, row, price > 0 ? std::string() : caption, summon_name(funding, count),
                          std::move(draw), funding == "free", 0, ACT_H);
    b->set_h_size_flags(EXPAND_FILL);
    if (price > 0) {
        b->accessible_name = summon_text(caption, price);
        auto *line = b->make_child<HBoxContainer>("RuneSummonFace");
        line->set_anchors_preset(LayoutPreset::FullRect);
        line->set_alignment(BoxAlign::Center);
        line->set_mouse_filter(MouseFilter::Ignore);
        line->add_theme_constant_override("separation", 6);
        line->add_child(rn_text(host, caption, ui_kit::FONT_BODY, ui_kit::BONE));
        line->add_child(wk::_art(wk::Icon(DIAMOND), 26));
        line->add_child(rn_text(host, _num(double(price)), ui_kit::FONT_BODY, ui_kit::BONE));
    }
    return b;
}

// The advert draw: two lines while ready, a countdown rewritten every second while it cools down.
void _ad_button(ScreenHost &host, Control &row, const Dict &altar) {
    // free_left is what remains of the day's free_daily draws, and free_count is how many runes
    // one advert gives; the face shows ×count above left/daily.
    const int64_t count = json::whole(altar, "free_count");
    const int64_t left = json::whole(altar, "free_left");
    const int64_t daily = json::whole(altar, "free_daily");
    const std::string watch = ui_kit::tr_text(host, "WATCH");
    Button *b = _summon_button(host, row, "", count, "free", 0);
    b->accessible_name = watch + fill(" ×%d · %d/%d", {count, left, daily});
    auto *column = b->make_child<VBoxContainer>("RuneAdFace");
    column->set_anchors_preset(LayoutPreset::FullRect);
    column->set_alignment(BoxAlign::Center);
    column->set_mouse_filter(MouseFilter::Ignore);
    Label *caption = column->add(rn_text(host, watch + fill(" ×%d", {count}), ui_kit::FONT_BODY,
                                         Color::bytes(255, 255, 255), "RuneAdCaption"));
    caption->set_horizontal_alignment(TextAlign::Center);
    Label *second = column->add(
        rn_text(host, fill("%d/%d", {left, daily}), ui_kit::FONT_SMALL, ui_kit::BONE, "RuneAdCount"));
    second->set_horizontal_alignment(TextAlign::Center);
    Label *clock_text = column->add(rn_text(host, "", ui_kit::FONT_BODY, ui_kit::BONE, "RuneAdClock"));
    clock_text->set_horizontal_alignment(TextAlign::Center);
    // Takes its controls as arguments and captures nothing, so the same look serves a button that
    // is ready now and, copied into the timer's handler, one that becomes ready later.
    auto ready_look = [](Button &button, Label &a, Label &l2, Label &t) {
        button.set_disabled(false);
        button.tooltip.clear();
        a.set_visible(true);
        l2.set_visible(true);
        t.set_visible(false);
        ui_kit::red_dot(button);
    };
    if (json::flag(altar, "free_ready")) {
        ready_look(*b, *caption, *second, *clock_text);
        return;
    }
    const int64_t wait = json::whole(altar, "free_wait");
    b->set_disabled(true);
    // Rounds up to whole minutes: 61 seconds give (61 + 59) / 60 = 2, and 60 seconds give 1, so a
    // part of a minute is not shown as 0.
    b->tooltip = fill("Her coffer refills in %d min.", {(wait + 59) / 60});
    caption->set_visible(false);
    second->set_visible(false);
    clock_text->set_text(clock(wait));
    // The timer is a child of the button, so it belongs to that button and goes when the window is
    // rebuilt.
    auto *timer = b->make_child<Timer>("RuneAdTimer", 1.0, false);
    timer->start();
    ScreenHost *h = &host;
    // The handler keeps references that can be tested rather than raw pointers; if one of the
    // controls no longer resolves, the tick does nothing.
    NodeRef button_ref(b), caption_ref(caption), second_ref(second), clock_ref(clock_text), timer_ref(timer);
    timer->timeout.connect([h, button_ref, caption_ref, second_ref, clock_ref, timer_ref, ready_look] {
        GameState *game = h->session().game();
        auto *button = button_ref.as<Button>();
        auto *a = caption_ref.as<Label>();
        auto *l2 = second_ref.as<Label>();
        auto *t = clock_ref.as<Label>();
        if (!game || !button || !a || !l2 || !t)
            return;
        // The rest is worked out anew from the saved state and the present time instead of being
        // counted down by one, so late or missed ticks do not make the clock drift.
        const int64_t rest = ad_summons::rune_wait(game->state(), ad_summons::now(*game));
        if (rest > 0) {
            t->set_text(clock(rest));
            return;
        }
        // Stopped before the button turns ready; otherwise each further tick would apply the ready
        // look and ask for the red dot again.
        if (auto *timer = timer_ref.as<Timer>())
            timer->stop();
        ready_look(*button, *a, *l2, *t);
    });
}

void _altar(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const runes::Content &c = runes::doc(game);
    const Dict altar = runes::altar_view(game);
    auto *panel = box.make_child<VBoxContainer>("RuneAltar");
    panel->add_theme_constant_override("separation", wk::LIST_GAP);
    // Uses the altar picture when its texture can be had, and the backdrop of this tab otherwise,
    // so the frame is not left empty.
    const std::string_view art =
        wk::_tex(host, wk::Icon(ALTAR_ART)) ? ALTAR_ART : std::string_view(BACKDROPS[3]);
    scene_art::framed(host, *panel, "RuneAltarArtRoom", 300, art, "RuneAltarArt");
    rn_add(host, *panel, fill(ui_kit::tr_text(host, "ALTAR  ·  LV %d"), {json::whole(altar, "level")}),
           ui_kit::FONT_HEADER, ui_kit::GOLD, "RuneAltarTitle");
    // One row per guarantee: the band id, the title, and the two keys under which altar_view gives
    // the counter and its limit. The ids must match the content's bands, since colour and icon are
    // found through them.
    struct Pity {
        const char *band, *title, *counter, *limit;
    };
    constexpr Pity PITY[] = {{"mid", "MID RUNE", "pity", "pity_limit"},
                             {"high", "HIGH RUNE", "high_pity", "high_pity_limit"},
                             {"legendary", "LEGENDARY RUNE", "legendary_pity", "legendary_pity_limit"}};
    for (const Pity &p : PITY) {
        // The rune of the band's first tier stands for the whole band. When the band is unknown or
        // has no tiers this stays null, and rn_tile draws a frame without an icon.
        const runes::Rune *first = nullptr;
        for (const runes::Band &b : c.bands)
            if (b.id == p.band && !b.tiers.empty())
                first = c.rune(c.by_tier(b.tiers.front()));
        const Color band = rn_hex(band_color(c, p.band));
        auto *card = panel->add(wk::row_card());
        card->set_name(std::string("RuneAltarPity_") + p.band);
        auto *line = card->make_child<HBoxContainer>("RuneAltarPityLine");
        line->add_theme_constant_override("separation", ui_kit::GAP);
        line->add_child(rn_tile(host, first, band, 72, false));
        auto *text = line->make_child<VBoxContainer>("RuneAltarPityText");
        text->set_h_size_flags(EXPAND_FILL);
        text->add_child(rn_text(host, p.title, ui_kit::FONT_BODY, band, "RuneAltarPityTitle"));
        text->add_child(rn_text(
            host,
            fill(ui_kit::tr_text(host, "Guaranteed in %d"), {_num(double(json::whole(altar, p.limit)))}),
            ui_kit::FONT_SMALL, ui_kit::MUTED, "RuneAltarPityNote"));
        Label *count = line->add(rn_text(host,
                                         fill("%s / %s", {_num(double(json::whole(altar, p.counter))),
                                                          _num(double(json::whole(altar, p.limit)))}),
                                         ui_kit::FONT_BODY, ui_kit::BONE, "RuneAltarPityCount"));
        count->set_v_size_flags(SizeFlags{Place::Center, false});
    }
    // An absent or null next_level_at means there is no further level to show, and the line is
    // left out.
    if (const Value *next = altar.if_contains("next_level_at"); next && !next->is_null()) {
        auto *line = panel->make_child<HBoxContainer>("RuneAltarLevel");
        Label *what = line->add(rn_text(host, "Next altar level", ui_kit::FONT_BODY, ui_kit::BONE));
        what->set_h_size_flags(EXPAND_FILL);
        line->add_child(rn_text(host,
                                fill("%s / %s", {_num(double(json::whole(altar, "draws"))),
                                                 _num(double(json::whole(altar, "next_level_at")))}),
                                ui_kit::FONT_BODY, ui_kit::BONE, "RuneAltarDraws"));
    }
    // The offer is reported when the tab is drawn with a free draw ready, so each redraw in that
    // state reports it again; a button that becomes ready through its timer does not pass here.
    if (json::flag(altar, "free_ready"))
        game.analytics().ad_offer("rune_summon", offers::ad_free(game), server_time::unix_now(game));
    auto *row = panel->make_child<HBoxContainer>("RuneAltarDrawRow");
    row->add_theme_constant_override("separation", ui_kit::GAP);
    // Once the day's free draws are used up the button is gone; during a cooldown with draws left
    // it stays and shows the clock.
    if (json::whole(altar, "free_left") > 0)
        _ad_button(host, *row, altar);
    const int64_t cost = json::whole(altar, "cost");
    // The price is linear, with no discount for more draws: at 100 each, the buttons ask 100, 1000
    // and 3000.
    for (int64_t n : {int64_t(1), int64_t(10), int64_t(30)})
        _summon_button(host, *row, "×" + std::to_string(n), n, "diamond", cost * n);
}

// Placing and removing a rune both end here. Either way the player lands on the BLADE tab, where
// the changed row can be seen, and any other kept tab is replaced.
void _apply_socket(ScreenHost &host, const std::string &weapon, int64_t index, const std::string &rune_id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    _refresh(host, game->rune_socket(weapon, index, rune_id), [&host] { show_tab(host, "blade"); });
}

void rn_tab_body(ScreenHost &host, VBoxContainer &box, GameState &game, int index) {
    switch (index) {
    case 1:
        _bag(host, box, game);
        break;
    case 2:
        _words(host, box, game);
        break;
    case 3:
        _altar(host, box, game);
        break;
    // Index 0 and any value outside the list draw the blade.
    default:
        _blade(host, box, game);
    }
}

} // namespace

// Must use the same cover scale and offset as BladeScene::place, or the blade leaves its dais when
// the hall is cropped. With s 700×400 and t 1400×1000, k is 0.5 and the offset (0, -50), so
// picture point (700, 800) lands at (350, 350). The square is centred on the dais, and its lower
// edge lies BLADE_DROP * k below it. Neither side of t may be zero.
Rect2 blade_rect(Vec2 s, Vec2 t) {
    const float k = std::max(s.x / t.x, s.y / t.y);
    const Vec2 dais = (s - t * k) * 0.5f + Vec2(DAIS_X, DAIS_Y) * k;
    const float side = BLADE_SIDE * k;
    return Rect2({dais.x - side * 0.5f, dais.y + BLADE_DROP * k - side}, {side, side});
}

std::string tab(const ScreenHost &host) {
    return kept_tab::get(host, TAB_META, TABS);
}

// Checks on reading: metadata that is absent, not a whole number or not one of BULK_CHOICES counts
// as 1. A stored 5, for instance, gives 1 as long as 5 is not a choice.
int64_t bulk(const ScreenHost &host) {
    const Value v = host.get_meta(BULK_META);
    const int64_t n = v.is_int64() ? v.as_int64() : 1;
    return std::find(std::begin(BULK_CHOICES), std::end(BULK_CHOICES), n) != std::end(BULK_CHOICES) ? n : 1;
}

// Stores the count unchecked, as a 64-bit whole number, which is the type that bulk() accepts.
void set_bulk(ScreenHost &host, int64_t count) {
    host.set_meta(BULK_META, Value(count));
}

// The tab is kept first, because show() reads it to decide which page to build.
void show_tab(ScreenHost &host, std::string_view t) {
    kept_tab::set(host, TAB_META, TABS, t);
    show(host);
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // ensure and collect_idle come before anything is read, so the wallet in the header and the
    // tab below already include what the idle time has brought.
    runes::ensure(*game);
    runes::collect_idle(*game);
    const runes::Content &c = runes::doc(*game);
    VBoxContainer *box = wk::window(host, TITLE, NAME);
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    wk::header_wallet(host, wk::Icon(c.salt_icon), double(runes::salt(runes::view(*game))),
                      c.salt_name.empty() ? std::string("Rune Salt") : c.salt_name, "RuneSaltWallet");
    if (HBoxContainer *header = host.modals().modal_header()) {
        rn_button(
            host, *header, "?", "RunesHelp", [&host] { _help(host); }, false, wk::HELP_SIDE, wk::HELP_SIDE);
        wk::tidy_header(*header);
    }
    // The lock is tested after the header is built, so a locked player still has the wallet and
    // the help button, but no tabs and no locked window size.
    if (!runes::unlocked(*game)) {
        auto *card = box->add(wk::row_card());
        card->set_name("RunesLocked");
        Label *text = rn_add(host, *card, runes::unlock_text(*game), ui_kit::FONT_HEADER, ui_kit::GOLD,
                             "RunesUnlockText");
        text->set_autowrap(TextWrap::Word);
        return;
    }
    wk::lock_size(host);
    const int index = rn_tab_index(host);
    wk::system_backdrop(host, BACKDROPS[index]);
    std::vector<std::string> labels, names;
    for (size_t i = 0; i < std::size(TAB_LABELS); ++i) {
        labels.emplace_back(ui_kit::tr_text(*box, TAB_LABELS[i]));
        names.emplace_back("RuneTab_" + std::string(TABS[i]));
    }
    // A tap keeps the tab and builds the whole window again; the pages are not switched in place.
    wk::tab_bar(
        host, *box, labels, index, [&host](int i) { show_tab(host, TABS[size_t(i)]); }, names);
    rn_tab_body(host, *box, *game, index);
}

void _detail(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const runes::Content &c = runes::doc(*game);
    const runes::Rune *r = c.rune(id);
    // An unknown id returns before a window is opened, which leaves the present one standing.
    if (!r)
        return;
    const Dict record = runes::view(*game);
    const int64_t count = runes::_count(json::rec(record, "bag"), id);
    const int64_t level = runes::mastery(record, id);
    const int64_t salt = runes::salt(record);
    VBoxContainer *box = wk::window(host, ascii_case::upper(r->name), DETAIL_NAME);
    host.modals().set_modal_back([&host] { show(host); });
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    wk::header_wallet(host, wk::Icon(c.salt_icon), double(salt),
                      c.salt_name.empty() ? std::string("Rune Salt") : c.salt_name, "RuneSaltWallet");
    const Color band = rn_hex(band_color(c, r->band));
    rn_add(host, *box, ascii_case::upper(ui_kit::tr_text(*box, r->band)), ui_kit::FONT_BODY,
           band.lightened(0.3f), "RuneDetailBand");
    auto *stand = box->make_child<CenterContainer>("RuneDetailStand");
    auto tile = rn_tile(host, r, band, 120, count <= 0);
    tile->set_name("RuneDetailTile");
    _count_badge(host, *tile, "×" + _num(double(count)), ui_kit::BONE, ui_kit::FONT_BADGE);
    wk::corner_badge(host, *tile, "+" + std::to_string(level));
    stand->add_child(std::move(tile));

    rn_add(host, *box, "Effect", ui_kit::FONT_BODY, ui_kit::GOLD, "RuneDetailEffect", false);
    // Shows the value now beside the value one level up. With a percent of 10, effect_per_level
    // 0.2 and level 2, it reads 10 × 1.4 = 14 and then 10 × 1.6 = 16.
    for (const runes::Effect &fx : r->effects) {
        const std::string key(runes::STAT_KEYS[fx.stat]);
        auto *line = box->make_child<HBoxContainer>("RuneEffect_" + key);
        equipment_detail_ui::_effect_line(
            host, *line, stat_name(key), signed_pct(fx.percent * (1 + c.effect_per_level * double(level))),
            signed_pct(fx.percent * (1 + c.effect_per_level * double(level + 1))), key);
    }
    _bulk_row(host, *box, [&host, id] { _detail(host, id); });

    const runes::Cost temper = runes::temper_cost(c, id, level);
    const runes::Cost combine = runes::combine_cost(c, id);
    const runes::Cost swap = runes::transmute_cost(c, id);
    // LEVEL UP and SHATTER are always there; the other two count as 1 when their price in copies
    // is above zero. Up to three buttons share one row of three columns, and four become two rows
    // of two.
    const int buttons = 2 + (combine.copies > 0) + (swap.copies > 0);
    auto *grid = box->make_child<GridContainer>("RuneActions");
    grid->set_columns(buttons <= 3 ? 3 : 2);
    grid->add_theme_constant_override("h_separation", ui_kit::GAP);
    grid->add_theme_constant_override("v_separation", ui_kit::GAP);
    auto again = [&host, id] { _detail(host, id); };
    _act(
        host, *grid, "LEVEL UP", _cost(host, c, id, temper.copies, temper.salt),
        [&host, id, again] {
            // The id is captured by value in both lambdas, since the step runs at the tap and may
            // be repeated under the bulk choice.
            _many(
                host, [id](GameState &g) { return g.rune_temper(id); }, again);
        },
        true, temper.salt != -1 && count >= temper.copies && salt >= temper.salt, "RuneActTemper");
    if (combine.copies > 0) {
        Button *b = _act(
            host, *grid, "COMBINE", _cost(host, c, id, combine.copies, combine.salt),
            [&host, id, again] {
                _many(
                    host, [id](GameState &g) { return g.rune_combine(id); }, again);
            },
            false, count >= combine.copies && salt >= combine.salt, "RuneActCombine");
        // The rune one tier up is what the combination leads to; at a tier with none above it, the
        // button simply has no arrow and icon.
        if (const runes::Rune *next = c.rune(c.by_tier(r->tier + 1))) {
            // Finds the label by the name that _act gives it and goes up to the column around it;
            // a change of that name or of the column's structure in _act would break this.
            if (Node *caption = b->find("ActCaption")) {
                auto *holder = static_cast<Control *>(caption->parent());
                auto *row = holder->make_child<HBoxContainer>("RuneCombineNext");
                row->set_alignment(BoxAlign::Center);
                row->set_mouse_filter(MouseFilter::Ignore);
                row->add_child(std::make_unique<equipment_detail_ui::Arrow>("RuneCombineArrow"));
                auto icon = wk::_art(wk::Icon(next->icon), 26);
                icon->tooltip = next->name;
                row->add_child(std::move(icon));
                // The column holds the caption at 0 and the cost at 1; moving the new row to 1
                // puts it between them.
                holder->move_child(row, 1);
            }
        }
    }
    // The row below the caption is a gain here, not a price, hence the green amount with a plus
    // sign. Each step shatters one copy, and the bulk choice decides how many steps are asked for.
    _act(
        host, *grid, "SHATTER", _cost(host, c, "", 0, runes::shatter_value(c, id), true),
        [&host, id, again] {
            _many(
                host, [id](GameState &g) { return g.rune_shatter(id, 1); }, again);
        },
        false, count > 0, "RuneActShatter");
    if (swap.copies > 0)
        _act(
            host, *grid, "TRANSMUTE", _cost(host, c, id, swap.copies, swap.salt),
            [&host, id] { _transmute(host, id); }, false, count >= swap.copies && salt >= swap.salt,
            "RuneActTransmute");
}

} // namespace runes_ui

namespace runes_ui {

void _transmute(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const runes::Content &c = runes::doc(*game);
    const runes::Rune *from = c.rune(id);
    if (!from)
        return;
    const Dict record = runes::view(*game);
    const int64_t count = runes::_count(json::rec(record, "bag"), id);
    const int64_t salt = runes::salt(record);
    const runes::Cost cost = runes::transmute_cost(c, id);
    VBoxContainer *box = wk::window(host, "TRANSMUTE", TRANSMUTE_NAME);
    host.modals().set_modal_back([&host, id] { _detail(host, id); });
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    auto *head = box->make_child<HBoxContainer>("RuneTransmuteFrom");
    head->add_theme_constant_override("separation", ui_kit::GAP);
    head->add_child(rn_tile(host, from, rn_hex(band_color(c, from->band)), 96, count <= 0));
    auto *text = head->make_child<VBoxContainer>("RuneTransmuteFromText");
    text->set_h_size_flags(EXPAND_FILL);
    text->add_child(
        rn_text(host, ascii_case::upper(from->name), ui_kit::FONT_HEADER, rn_hex(band_color(c, from->band))));
    text->add_child(rn_text(host, describe(from->effects), ui_kit::FONT_SMALL, ui_kit::BONE));
    text->add_child(rn_text(host, fill("×%d", {count}), ui_kit::FONT_BODY, ui_kit::BONE));
    auto *arrow_row = box->make_child<CenterContainer>("RuneTransmuteArrowRow");
    arrow_row->add_child(std::make_unique<equipment_detail_ui::Arrow>("RuneTransmuteArrow", "down",
                                                                      Color::bytes(0xf0, 0xa8, 0x38)));
    auto *grid = box->make_child<GridContainer>("RuneTransmuteGrid");
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", ui_kit::GAP);
    grid->add_theme_constant_override("v_separation", ui_kit::GAP);
    auto *foot = box->make_child<HBoxContainer>("RuneTransmuteFoot");
    foot->set_alignment(BoxAlign::Center);
    foot->add_theme_constant_override("separation", ui_kit::GAP);
    foot->add_child(_cost(host, c, id, cost.copies, cost.salt));
    // Shared by the cards, which write the target, and the button, which reads it. A shared
    // pointer keeps the string alive for as long as one of these callbacks exists, long after this
    // function has returned.
    auto chosen = std::make_shared<std::string>();
    // Worked out once from the record as the window opens; a transmutation leads to another
    // window, so it is not needed again here.
    const bool affordable = cost.copies > 0 && count >= cost.copies && salt >= cost.salt;
    Button *go = rn_button(
        host, *foot, "TRANSMUTE", "RuneTransmuteGo",
        [&host, id, chosen] {
            // Copied out of the shared string, so the follow-up holds its own target when it opens
            // the detail window of that rune.
            const std::string target = *chosen;
            _refresh(host, host.session().game()->rune_transmute(id, target),
                     [&host, target] { _detail(host, target); });
        },
        true, 260, 64);
    // Stays disabled until a card has been tapped, so rune_transmute is not called with an empty
    // target.
    go->set_disabled(true);
    NodeRef go_ref(go), grid_ref(grid);
    for (const runes::Rune &r : c.runes) {
        // The targets are the other runes of the same band; the rune itself is left out.
        if (r.band != from->band || r.id == id)
            continue;
        auto card = wk::row_card();
        card->set_name("RuneTransmuteTo_" + r.id);
        auto *column = card->make_child<VBoxContainer>("RuneTransmuteToColumn");
        column->set_mouse_filter(MouseFilter::Ignore);
        column->add_child(rn_tile(host, &r, rn_hex(band_color(c, r.band)), 72, false));
        column->add_child(
            rn_text(host, ascii_case::upper(r.name), ui_kit::FONT_BODY, rn_hex(band_color(c, r.band))));
        auto fx = rn_text(host, describe(r.effects), ui_kit::FONT_SMALL, ui_kit::BONE);
        fx->set_autowrap(TextWrap::Word);
        column->add_child(std::move(fx));
        const std::string target = r.id;
        ScreenHost *h = &host;
        wk::tap_only(*card, [h, target, chosen, go_ref, grid_ref, affordable] {
            h->feedback().play_ui_cue("click");
            *chosen = target;
            // Styles every card again rather than only the tapped one, which clears the earlier
            // choice. The chosen card is known by its name, so the prefix here must match the one
            // given when the cards are made.
            if (auto *g = grid_ref.as<GridContainer>())
                for (Node *child : g->children())
                    if (auto *panel = dynamic_cast<PanelContainer *>(child))
                        panel->add_theme_stylebox_override("panel",
                                                           child->name() == "RuneTransmuteTo_" + target
                                                               ? wk::_cell_style(wk::CELL_BG, ui_kit::GOLD, 3)
                                                               : wk::_cell_style());
            // A card can be chosen and lit without the means to pay, but the button then remains
            // disabled.
            if (auto *b = go_ref.as<Button>())
                b->set_disabled(!affordable);
        });
        grid->add_child(std::move(card));
    }
}

void _pick(ScreenHost &host, const std::string &weapon, int64_t index) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const runes::Content &c = runes::doc(*game);
    const runes::Row row = runes::sockets(*game, weapon);
    // An index outside the row reads as an empty socket instead of reaching past the end; the same
    // goes for an id that the content does not know, which leaves `in` null.
    const std::string now = index >= 0 && size_t(index) < row.size() ? row[size_t(index)] : std::string();
    const runes::Rune *in = now.empty() ? nullptr : c.rune(now);
    VBoxContainer *box = wk::window(host, "CHOOSE A RUNE", PICKER_NAME);
    host.modals().set_modal_back([&host] { show(host); });
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    auto *head = box->make_child<HBoxContainer>("RunePickSocket");
    head->set_alignment(BoxAlign::Center);
    head->add_theme_constant_override("separation", ui_kit::GAP);
    auto tag = rn_text(host, in ? ascii_case::upper(in->name) : std::string("Empty socket"),
                       ui_kit::FONT_BODY, ui_kit::BONE, "RunePickSocketName");
    auto *tag_box = head->make_child<PanelContainer>("RunePickSocketTag");
    tag_box->add_theme_stylebox_override("panel", wk::_cell_style());
    tag_box->add_child(std::move(tag));
    auto slot = in ? rn_tile(host, in, rn_hex(band_color(c, in->band)), 96, false)
                   : wk::icon_tile(host, wk::Icon(SOCKET_RING), wk::TILE_RIM, 96);
    if (!in)
        slot->set_modulate(Color(1, 1, 1, 0.55f));
    slot->set_name("RunePickSocketTile");
    head->add_child(std::move(slot));
    // The button exists only when the socket holds a known rune.
    if (in)
        rn_button(
            host, *head, "REMOVE", "RunePickRemove",
            [&host, weapon, index] { _apply_socket(host, weapon, index, ""); }, false, 170, 64);

    const Dict bag = json::rec(runes::view(*game), "bag");
    auto *grid = box->make_child<GridContainer>("RunePickGrid");
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    for (const runes::Rune &r : c.runes) {
        const int64_t count = runes::_count(bag, r.id);
        // Only runes with copies in the bag are offered. The rune already in the socket is
        // therefore listed, with its orange border, only when spare copies remain.
        if (count <= 0)
            continue;
        auto card = std::make_unique<PanelContainer>();
        card->set_name("RunePick_" + r.id);
        card->set_custom_minimum_size({144, 214});
        const bool lit = r.id == now;
        card->add_theme_stylebox_override("panel", lit ? wk::_cell_style(wk::CELL_BG, ui_kit::ORANGE, 4)
                                                       : wk::_cell_style());
        if (lit)
            card->set_meta("lit", true);
        card->tooltip = fill("%s · %s", {r.name, describe(r.effects)});
        auto *column = card->make_child<VBoxContainer>("RunePickColumn");
        column->set_mouse_filter(MouseFilter::Ignore);
        column->set_alignment(BoxAlign::Center);
        auto well = rn_tile(host, &r, rn_hex(band_color(c, r.band)), 124, false);
        well->set_name("RunePickWell");
        // _count_badge returns the label, so the new name goes to the number and not to the chip
        // around it.
        _count_badge(host, *well, fill("×%d", {count}), ui_kit::BONE, ui_kit::FONT_BADGE)
            ->set_name("RunePickCount");
        column->add_child(std::move(well));
        auto name = rn_text(host, ascii_case::upper(r.name), 26, ui_kit::BONE, "RunePickName");
        name->set_horizontal_alignment(TextAlign::Center);
        ui_kit::_fit_now(*name, ascii_case::upper(r.name), 124, 26, 16, false);
        column->add_child(std::move(name));
        const std::string id = r.id;
        wk::tap_only(*card, [&host, weapon, index, id] { _apply_socket(host, weapon, index, id); });
        grid->add_child(std::move(card));
    }
    // Anything below is for an empty bag: the grid without cards is removed, and a notice with a
    // way to the altar takes its place.
    if (grid->child_count() > 0)
        return;
    grid->queue_free();
    auto *empty = box->make_child<VBoxContainer>("RunePickerEmpty");
    empty->set_alignment(BoxAlign::Center);
    auto *art_row = empty->make_child<CenterContainer>("RunePickerEmptyArt");
    if (wk::_tex(host, wk::Icon(SOCKET_RING)))
        art_row->add_child(wk::_art(wk::Icon(SOCKET_RING), 96));
    rn_add(host, *empty, "No runes in your bag.", ui_kit::FONT_BODY, ui_kit::BONE, "RunePickerEmptyText");
    rn_add(host, *empty, "Summon runes at the Altar.", ui_kit::FONT_SMALL, ui_kit::MUTED,
           "RunePickerEmptyHint");
    auto *centre = empty->make_child<CenterContainer>("RunePickerToAltarRow");
    rn_button(
        host, *centre, "ALTAR", "RunePickerToAltar", [&host] { show_tab(host, "altar"); }, true, 220, 64);
}

void _help(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The figures in the help text come from the content and the current altar view at the moment
    // of opening, and closing the sheet leads back to the rune window.
    help_sheet::open(host, "runes", _help_args(runes::doc(*game), runes::altar_view(*game)),
                     [&host] { show(host); });
}

namespace {
constexpr const char *SAMPLE_BLADE = "weapon_legendary_g4";
} // namespace

// Prepares a game state for showing the rune screen. All changes are gathered in `entries` and
// applied in one call at the end. The rune record starts from runes::empty(), so the rune progress
// already in the state is replaced, not extended.
void sample(GameState &game) {
    Dict promotion = json::rec(game.state(), "promotion");
    // Raises the rank to the one that opens runes, but leaves a higher rank as it is.
    promotion["rank"] = std::max(json::whole(promotion, "rank"), runes::opening_rank(game.data().get()));
    Dict record = runes::empty();
    const runes::Content &c = runes::doc(game);
    Dict bag;
    // A spread of counts: enough of the first runes to temper and combine, one of a few more.
    for (size_t i = 0; i < c.runes.size() && i < 10; ++i)
        bag[c.runes[i].id] = i < 3 ? int64_t(12 - 3 * i) : int64_t(1);
    record["bag"] = std::move(bag);
    record["salt"] = 2400;
    if (!c.runes.empty())
        record["mastery"] = Dict{{c.runes.front().id, 2}};
    Dict entries{{"promotion", promotion}};
    std::string worn = runes::equipped_weapon(game);
    if (worn.empty()) {
        // The BLADE tab is about the worn greatsword: a hero without one wears a legendary blade here.
        worn = SAMPLE_BLADE;
        // Works on a copy of the collection and adds to it, so the other entries survive when the
        // copy is put back. The blade must be both owned and equipped for the tab to show it.
        Dict collection = json::rec(game.state(), EquipmentCollection::KEY);
        json::rec_mut(collection, "types")[worn] = Dict{{"copies", 1}, {"enhancement_level", 0}};
        json::rec_mut(collection, "equipped")["weapon"] = worn;
        entries[EquipmentCollection::KEY] = std::move(collection);
    }
    if (!c.runes.empty())
        json::rec_mut(record, "sockets")[worn] = List{c.runes.front().id};
    entries[runes::KEY] = std::move(record);
    scene_seed::apply(game, entries);
}

} // namespace runes_ui
