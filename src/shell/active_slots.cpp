// The active skill slots: a square button per slot, five to a row under the fight (two rows once
// ten show), or one scrolling row in the skills page's chrome. A slot shows its skill's art under
// the cooldown veil, the brand mark, the level chip and an AUTO or PASSIVE tag; a locked slot a
// lock, an empty one a plus. What a slot shows from moment to moment is the HUD refresh's.
//
// Corner chips follow their slot's size from its resize notices, never per frame.

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/skills/skill_element_grid.h"
#include "shell/main_screen.h"
#include "skills/skill_brands.h"
#include "ui/drag_scroll_surface.h"
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"
#include "ui/skill_dock_layout.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Color ACTIVE_SLOTS_ICE = Color::bytes(0x8f, 0xcf, 0xe3);
constexpr Color PASSIVE_TEXT = Color::bytes(0x9f, 0xd3, 0xff);
constexpr Color AUTO_OFF_TINT{0.72f, 0.72f, 0.72f, 1.0f};
// The smallest side of a slot button. Slots stretch wider than this under the fight, and the
// resize handler then raises their height to match.
constexpr float SLOT_SIDE = 110;
// Width of the scroller's window: five slots and the four gaps between them, 5 × 110 + 4 × 4 =
// 566. It has to change together with SLOT_SIDE or the grid's separation.
constexpr float CONTINUATION_W = 566;
constexpr const char *LOCK_ART = "assets/presentation/ui/icons_px/glyph_lock.png";
// Tree group that AUTO tags join when built, so a change of the auto setting can repaint them
// without rebuilding the slots.
constexpr const char *AUTO_TAGS = "slot_auto_tags";
// A slot with a child of this name is sized by the dense skills layout, and the resize handler
// then leaves its height alone.
constexpr const char *DENSITY_CHILD = "SkillsDensity";

// Taken from the shorter side, so a chip sits equally far from both edges of its corner even while
// the slot is not square.
float slot_inset(const Control &slot) {
    return std::min(slot.size().x, slot.size().y) * MainScreen::SLOT_CHIP_INSET;
}

// The word stays on one line, and the label ignores the mouse so that a tap on a chip still
// reaches the slot button beneath it.
std::unique_ptr<Label> chip_text(MainScreen &host, std::string text, Color color) {
    auto label = widgets::label(host.kit(), std::move(text), MainScreen::SLOT_CHIP_FONT, color);
    label->set_autowrap(TextWrap::None);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_outline(3, BLACK);
    label->set_mouse_filter(MouseFilter::Ignore);
    label->set_meta("skills_density_skip", true);
    return label;
}

// The brand mark in the slot's bottom-right corner, a quarter of the slot and never below 26.
void fit_brand_mark(Control &slot) {
    // Slots whose skill has no brand have no such child, and a slot not yet laid out has no size;
    // both leave here untouched, so the fit can be called for any slot.
    auto *mark = dynamic_cast<Control *>(slot.find_child("SkillBrandMark"));
    if (!mark || slot.size().x <= 0 || slot.size().y <= 0)
        return;
    const float edge = std::min(slot.size().x, slot.size().y);
    const float inset = edge * MainScreen::SLOT_CHIP_INSET;
    // At a side of 110 the mark is 28.6 wide. The floor takes over below a side of 100: at 80 the
    // share would be 20.8, so 26 is used.
    const float side = std::max(26.0f, edge * 0.26f);
    // With all anchors at the top-left corner the offsets are plain positions inside the slot.
    // They do not follow a resize by themselves, which is why the fit runs again on each one.
    mark->set_anchors(Sides(0, 0, 0, 0));
    mark->set_offsets(Sides(slot.size().x - inset - side, slot.size().y - inset - side, slot.size().x - inset,
                            slot.size().y - inset));
}

// Returns a reference, so the case without loaded content needs an empty record that outlives the
// call; the static one serves for that.
const Dict &skill_entry(const GameState &game, std::string_view id) {
    static const Dict none;
    return game.data() ? json::rec(game.data()->skills, id) : none;
}

// The runtime catalogue is asked first. A row found there settles the answer even when its rarity
// is blank, giving Common; the content table is read just for ids the catalogue does not know.
std::string skill_rarity(const GameState &game, std::string_view id) {
    if (const auto *row = catalogue_skill_runtime::find(game, id))
        return row->rarity.empty() ? std::string("Common") : row->rarity;
    return json::text(skill_entry(game, id), "rarity", "Common");
}

// A catalogue row's passive() outranks its kind text, and a blank kind counts as active. The AUTO
// tag depends on this answer being exactly "active".
std::string skill_kind(const GameState &game, std::string_view id) {
    if (const auto *row = catalogue_skill_runtime::find(game, id))
        return row->passive()      ? std::string("passive")
               : row->kind.empty() ? std::string("active")
                                   : row->kind;
    return json::text(skill_entry(game, id), "kind", "active");
}

} // namespace

std::string MainScreen::_skill_presentation_element(std::string_view id) const {
    if (!game())
        return "physical";
    // The first skill converted to ice by a talent is shown as ice.
    if (id == "skill_01" && game()->effects().convert_element_to == "ice")
        return "ice";
    // Unlike rarity and kind, a catalogue row with a blank element does not end the search: the
    // content table is still asked, and "physical" is the last resort.
    if (const auto *row = catalogue_skill_runtime::find(*game(), id); row && !row->element.empty())
        return row->element;
    return json::text(skill_entry(*game(), id), "element", "physical");
}

// Built on first use and then shared by the level, AUTO and PASSIVE chips, so altering the
// returned box would alter them all. Its side margins of 3 and 3 are the 6 that the AUTO tag's fit
// assumes when it finds no style.
StyleBoxRef MainScreen::_slot_chip_style() {
    if (!_slot_chip_box) {
        auto box = std::make_shared<StyleBoxFlat>();
        box->bg_color = Color(0.04f, 0.03f, 0.02f, 0.55f);
        box->set_corner_radius_all(3);
        box->anti_aliased = false;
        box->set_content_margins(Sides(3, 0, 3, 0));
        _slot_chip_box = box;
    }
    return _slot_chip_box;
}

// Places a chip at its minimum size in the slot's top-right corner, or in the bottom-left when
// `top` is false. The chip must be a direct child of the slot, and an unsized slot is left for a
// later resize to fit.
void MainScreen::_fit_slot_chip(Control &chip, bool top) {
    auto *slot = dynamic_cast<Control *>(chip.parent());
    if (!slot || slot->size().x <= 0 || slot->size().y <= 0)
        return;
    const float inset = slot_inset(*slot);
    const Vec2 need = chip.combined_minimum_size();
    chip.set_anchors(Sides(0, 0, 0, 0));
    if (top) {
        const float right = slot->size().x - inset;
        chip.set_offsets(Sides(right - need.x, inset, right, inset + need.y));
    } else {
        const float bottom = slot->size().y - inset;
        chip.set_offsets(Sides(inset, bottom - need.y, inset + need.x, bottom));
    }
}

// The AUTO tag is never narrower than its word in the chip's font with the outline and margins.
void MainScreen::_fit_slot_auto_tag(Control &tag) {
    auto *slot = dynamic_cast<Control *>(tag.parent());
    if (!slot || slot->size().x <= 0 || slot->size().y <= 0)
        return;
    auto *text = dynamic_cast<Label *>(tag.find_child("SlotAutoText"));
    const FontRef font = text ? text->theme_font() : FontRef();
    StyleBoxRef style = tag.theme_stylebox("panel");
    const float margins = style ? style->content_margins().left + style->content_margins().right : 6.0f;
    // Rounded up so a fractional text width cannot clip the last letter. Without a font the word
    // counts as 0 and the tag's own minimum decides.
    const float word = font ? std::ceil(font->string_width("AUTO", SLOT_CHIP_FONT)) : 0.0f;
    Vec2 own = tag.custom_minimum_size();
    // The width set by the previous fit is cleared before measuring. Left in place it would count
    // towards the combined minimum, and the tag could grow but never shrink.
    tag.set_custom_minimum_size({0, own.y});
    // The 3 allows for the text outline. A word measuring 40 with margins of 6 needs 40 + 3 + 6 =
    // 49, unless the tag's own minimum is larger.
    const float need = std::max(tag.combined_minimum_size().x, word + 3 + margins);
    tag.set_custom_minimum_size({need, own.y});
    // Comes last because the placement reads the combined minimum, which now includes the width
    // just set.
    _fit_slot_chip(tag, true);
}

// Shows the global auto setting by tinting the whole tag and colouring its word. With no game it
// paints the off look.
void MainScreen::_paint_slot_auto_tag(Control &tag) {
    const bool on = game() && json::flag(game()->state(), "auto_skills");
    tag.set_modulate(on ? WHITE : AUTO_OFF_TINT);
    if (auto *text = dynamic_cast<Label *>(tag.find_child("SlotAutoText")))
        text->set_font_color(on ? ui_kit::GOLD : ui_kit::MUTED);
}

void MainScreen::_paint_slot_auto_tags() {
    if (!tree())
        return;
    for (Node *node : tree()->group(AUTO_TAGS))
        if (auto *tag = dynamic_cast<Control *>(node))
            _paint_slot_auto_tag(*tag);
}

// The PASSIVE chip follows the slot it enters, fitted at the end of that frame and on every resize.
std::unique_ptr<PanelContainer> MainScreen::passive_slot_tag() {
    MainScreen &host = *this;
    auto tag = std::make_unique<PanelContainer>("SlotPassiveTag");
    tag->set_mouse_filter(MouseFilter::Ignore);
    tag->add_theme_stylebox_override("panel", host._slot_chip_style());
    auto text = chip_text(host, "PASSIVE", PASSIVE_TEXT);
    text->set_name("SlotPassiveText");
    text->set_meta("corner_chip", true);
    tag->add_child(std::move(text));
    // A first guess from the nominal slot side, standing until the tag has a sized parent to
    // measure.
    const float provisional = SLOT_SIDE * SLOT_CHIP_INSET;
    // Both horizontal anchors sit on the slot's right edge, so the offsets are negative distances
    // from it and the tag keeps to that edge as the width changes.
    tag->set_anchors(Sides(1, 0, 1, 0));
    tag->set_offsets(Sides(-provisional - PASSIVE_TAG_W, provisional, -provisional, provisional));
    tag->set_grow(Grow::Begin, Grow::End);
    // Ownership leaves with the returned pointer, so the callbacks hold the plain address, which
    // the move does not change.
    PanelContainer *raw = tag.get();
    auto fit = [raw] {
        auto *slot = dynamic_cast<Control *>(raw->parent());
        if (!slot || slot->size().x <= 0 || slot->size().y <= 0)
            return;
        const float inset = slot_inset(*slot);
        const Vec2 min = raw->combined_minimum_size();
        const float need = std::max(min.x, PASSIVE_TAG_W);
        raw->set_offsets(Sides(-inset - need, inset, -inset, inset + min.y));
    };
    // The tag has no parent while it is being built, so hooking the slot's resize waits until it
    // enters the tree. The meta mark keeps a later re-entry from connecting a second handler.
    raw->entered.connect([raw, fit] {
        if (raw->has_meta("passive_follow"))
            return;
        raw->set_meta("passive_follow", true);
        if (auto *slot = dynamic_cast<Control *>(raw->parent()))
            slot->resized.connect(fit);
        // Deferred because the slot may not have its size yet at the moment of entering.
        if (Tree *t = raw->tree())
            t->defer(raw, fit);
    });
    return tag;
}

// Builds the slots once from the saved state. `compact` puts them in a single scrolling row;
// otherwise they form a grid of five columns directly in `parent`. Each slot also adds one entry
// to _skill_buttons and one to _skill_labels.
void MainScreen::_build_active_slots(Control &parent, bool compact) {
    if (!game())
        return;
    const int64_t open = game()->active_skill_capacity();
    // With 3 slots open, five show and two of them are locked. From the fifth open slot on the
    // full cap shows, so the next one to unlock is in view.
    const int shown = open < 5 ? 5 : GameState::ACTIVE_SKILL_CAP;
    const List &slots = json::list(game()->state(), "skill_slots");
    const Dict &ranks = json::rec(game()->state(), "skill_ranks");
    const bool auto_on = json::flag(game()->state(), "auto_skills");
    ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
    const TextureRef lock_art = widgets::hud_picture(kit(), LOCK_ART);

    Control *holder = &parent;
    if (compact) {
        auto *scroll = parent.make_child<ScrollContainer>("PanelLoadoutContinuation");
        scroll->set_custom_minimum_size({CONTINUATION_W, SLOT_SIDE});
        scroll->set_h_size_flags(SizeFlags{Place::Center, false});
        scroll->set_horizontal_mode(ScrollMode::Auto);
        scroll->set_vertical_mode(ScrollMode::Off);
        scroll->set_background_drag_enabled(true);
        scroll->tooltip = open > 5 ? fill("Swipe horizontally to reach slots 6-%d", {open})
                                   : std::string("Equipped skills");
        holder = scroll;
    }
    auto *grid = holder->make_child<GridContainer>("ActiveSkillDock");
    grid->set_columns(compact ? shown : 5);
    grid->add_theme_constant_override("h_separation", 4);
    grid->add_theme_constant_override("v_separation", 4);
    if (compact)
        grid->set_h_size_flags(SizeFlags{Place::Center, false});

    for (int i = 0; i < shown; ++i) {
        // The saved list may be shorter than the row or hold something other than text; either
        // reads as an empty slot.
        const std::string id = i < int(slots.size()) && slots[size_t(i)].is_string()
                                   ? std::string(slots[size_t(i)].get_string())
                                   : std::string();
        const bool locked = i >= open;
        // A skill saved in a slot that is now locked is not treated as equipped: the lock is drawn
        // and the veil, chips and tags are left out.
        const bool equipped = !locked && !id.empty();
        // The press captures the index, not the skill, so a tap acts on whatever the slot holds at
        // that time.
        auto made = widgets::button(
            kit(), "", [this, i] { _use_slot(i); }, ACTIVE_SLOTS_ICE);
        made->set_name(fill("SkillSlot%d", {i + 1}));
        made->set_text("");
        made->set_custom_minimum_size({SLOT_SIDE, SLOT_SIDE});
        made->set_h_size_flags(compact ? SizeFlags{Place::Center, false} : EXPAND_FILL);
        if (locked)
            made->tooltip = game()->active_slot_requirement(i);
        else
            made->tooltip = id.empty() ? "Choose an available skill" : game()->skill_name(id);
        // Reuses the tooltip, so it must follow the branch that sets it. The spoken number starts
        // at 1 while `i` starts at 0.
        made->accessible_name = fill("Slot %d: %s", {i + 1, made->tooltip});
        // The first locked slot stays tappable, so its early opening can be offered.
        made->set_disabled(locked && i != open);
        // The first battle's tutorial points at an open empty slot to fill, then at a slot whose tap casts.
        made->set_meta("tutorial_empty", !locked && id.empty());
        // Passive skills are left out because tapping one shows a message instead of casting.
        made->set_meta("tutorial_ok", equipped && !game()->is_passive_skill(id));
        // The grid owns the button from here on and `made` is empty, so the rest of the loop works
        // through this pointer.
        Button *slot = static_cast<Button *>(grid->add_child(std::move(made)));

        // Holds the lock, the plus or the skill picture, whichever the slot needs. It is added
        // before the veil and chips, which belong above it.
        auto *art = slot->make_child<MarginContainer>("SlotArtMargin");
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        art->set_margins(Sides(0));
        art->set_mouse_filter(MouseFilter::Ignore);
        if (locked) {
            std::unique_ptr<Control> lock;
            if (lock_art) {
                auto picture = std::make_unique<TextureRect>("SlotLock");
                picture->set_texture(lock_art);
                picture->set_ignore_texture_size(true);
                picture->set_stretch_mode(StretchMode::KeepAspectCentered);
                picture->set_custom_minimum_size({64, 64});
                picture->set_h_size_flags(SizeFlags{Place::Center, false});
                picture->set_v_size_flags(SizeFlags{Place::Center, false});
                lock = std::move(picture);
            } else {
                // Without the picture a drawn padlock, a third of the slot, stands in.
                lock = std::make_unique<DrawnGlyph>("SlotLock", DrawnGlyph::Kind::Padlock, ui_kit::BONE);
            }
            lock->set_mouse_filter(MouseFilter::Ignore);
            art->add_child(std::move(lock));
        } else if (id.empty()) {
            auto plus = widgets::label(kit(), "+", 64, ui_kit::BONE);
            plus->set_name("EmptySlotSymbol");
            plus->set_autowrap(TextWrap::None);
            plus->set_horizontal_alignment(TextAlign::Center);
            plus->set_vertical_alignment(TextVAlign::Center);
            plus->set_mouse_filter(MouseFilter::Ignore);
            art->add_child(std::move(plus));
        } else {
            auto *icon = art->make_child<SkillIcon>("EquippedSkillIcon");
            icon->full_art = true;
            icon->set_skill(id);
            icon->set_presentation(_skill_presentation_element(id), skill_rarity(*game(), id));
            icon->set_custom_minimum_size({96, 96});
            icon->set_mouse_filter(MouseFilter::Ignore);
        }
        if (equipped) {
            auto *veil = slot->make_child<SkillCooldownVeil>("CooldownVeil");
            veil->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
            veil->set_mouse_filter(MouseFilter::Ignore);
            const std::string brand = skill_brands::brand_of(game()->state(), id);
            if (!brand.empty()) {
                auto *mark = slot->make_child<TextureRect>("SkillBrandMark");
                const std::string path = skill_brands::icon_of(*game(), brand);
                // A missing picture leaves the mark in place without a texture; the slot is still
                // built.
                if (!path.empty() && files && files->exists(path))
                    mark->set_texture(files->texture(path));
                mark->set_ignore_texture_size(true);
                mark->set_stretch_mode(StretchMode::KeepAspectCentered);
                mark->set_filter(CanvasItem::FilterMode::Nearest);
                mark->set_mouse_filter(MouseFilter::Ignore);
            }
            auto *chip = slot->make_child<PanelContainer>("SlotLevelBadge");
            chip->set_mouse_filter(MouseFilter::Ignore);
            chip->add_theme_stylebox_override("panel", _slot_chip_style());
            // A skill with no saved rank, or a rank of 0, shows as level 1.
            const int64_t level = std::max<int64_t>(1, json::whole(ranks, id, 1));
            std::unique_ptr<Label> badge = skill_element_grid::_level_badge(*this, level);
            badge->set_font_size(SLOT_CHIP_FONT);
            badge->set_outline(3, BLACK);
            badge->set_mouse_filter(MouseFilter::Ignore);
            badge->set_meta("corner_chip", true);
            Label *badge_label = static_cast<Label *>(chip->add_child(std::move(badge)));
            // A change of language can change the text's width, so the chip is fitted again after
            // relabelling.
            ui_kit::relabel_on_language(*badge_label, "Lv.%d", {level},
                                        [this, chip] { _fit_slot_chip(*chip, false); });
            // A slot gets at most one of the two tags, since both use the top-right corner. AUTO
            // needs an active skill whose own policy has not switched it off; a policy without the
            // entry counts as on.
            if (game()->is_passive_skill(id)) {
                slot->add_child(passive_slot_tag());
            } else if (skill_kind(*game(), id) == "active" &&
                       json::flag(game()->skill_auto_policy(id), "enabled", true)) {
                auto *tag = slot->make_child<PanelContainer>("SlotAutoTag");
                tag->set_mouse_filter(MouseFilter::Ignore);
                tag->add_theme_stylebox_override("panel", _slot_chip_style());
                tag->add_to_group(AUTO_TAGS);
                auto text = chip_text(*this, "AUTO", auto_on ? ui_kit::GOLD : ui_kit::MUTED);
                text->set_name("SlotAutoText");
                tag->add_child(std::move(text));
                tag->set_meta("corner_chip", true);
                _paint_slot_auto_tag(*tag);
            }
        }
        // The callbacks below can run after the slot is gone, for instance the deferred one, so
        // they hold a reference that they check instead of a bare pointer.
        const NodeRef ref(slot);
        // Fits whichever corner pieces the slot has. The PASSIVE tag is absent here because it
        // listens to the slot's resize itself.
        auto refit = [this, ref] {
            auto *s = ref.as<Control>();
            if (!s)
                return;
            fit_brand_mark(*s);
            if (auto *chip = dynamic_cast<Control *>(s->find_child("SlotLevelBadge")))
                _fit_slot_chip(*chip, false);
            if (auto *tag = dynamic_cast<Control *>(s->find_child("SlotAutoTag")))
                _fit_slot_auto_tag(*tag);
        };
        slot->resized.connect([this, ref, compact, refit] {
            auto *s = ref.as<Control>();
            if (!s)
                return;
            // Square slots under the fight, unless the dense skills layout sizes them.
            if (!compact && !s->find_child(DENSITY_CHILD)) {
                // A slot 130 wide becomes 130 tall; one squeezed to 90 keeps the height of 110.
                const float height = std::max(SLOT_SIDE, s->size().x);
                // Setting a new minimum height leads to another layout and another resize notice.
                // Acting on a real difference alone lets that chain end once the height matches
                // the width.
                if (s->custom_minimum_size().y != height) {
                    s->set_custom_minimum_size({s->custom_minimum_size().x, height});
                    _schedule_battle_fit();
                }
            }
            refit();
        });
        // Gives the corner pieces a first fit after building, without relying on a resize notice
        // to arrive.
        if (tree())
            tree()->defer(this, refit);

        auto detail = widgets::label(kit(), "", 32, ui_kit::MUTED);
        detail->set_name("SlotDetail");
        detail->set_visible(false);
        Label *label = static_cast<Label *>(slot->add_child(std::move(detail)));
        // Button and label are pushed together, so a given position in both lists belongs to the
        // same slot.
        _skill_buttons.push_back(slot);
        _skill_labels.push_back(label);
    }
    // Five touchable squares across any phone: the chrome in the compact form, the dock column (the
    // parent's parent) in the normal form, measured against the root column.
    if (Control *surface = compact ? &parent : parent.parent_control())
        skill_dock_layout::install(*surface, _root_box);
    if (compact)
        drag_scroll_surface::install(NodeRef(holder));
}

// Decides what a tap means, in this order: finish a pending assignment, offer to unlock, pick a
// skill for an empty slot, explain a passive, cast. The assignment comes first, so an occupied
// slot takes the new skill instead of casting its old one.
void MainScreen::_use_slot(int index) {
    if (!game() || index < 0)
        return;
    if (!_pending_skill_assignment.empty()) {
        // Copied before the assignment is ended, because the id is still needed afterwards for the
        // slot change.
        const std::string id = _pending_skill_assignment;
        _end_skill_assignment();
        // The assignment is already over at this point, so tapping a locked slot drops it and
        // shows the unlock offer instead.
        if (index >= game()->active_skill_capacity()) {
            _show_slot_unlock(index);
            return;
        }
        // The slot shows the skill it took.
        _perform([this, index, id] { return game()->set_skill_slot(index, id); }, ResultShown::OnWindow,
                 "upgrade");
        return;
    }
    // Among the built buttons just the first locked one can be pressed, so a tap arriving here has
    // an index equal to the capacity: with 3 open slots, index 3.
    if (index >= game()->active_skill_capacity()) {
        _show_slot_unlock(index);
        return;
    }
    // Read again at the tap, since the slot may have changed after its button was built; a short
    // list or a non-text entry again means empty.
    const List &slots = json::list(game()->state(), "skill_slots");
    const std::string id = index < int(slots.size()) && slots[size_t(index)].is_string()
                               ? std::string(slots[size_t(index)].get_string())
                               : std::string();
    if (id.empty()) {
        _show_skill_picker(index);
        return;
    }
    if (game()->is_passive_skill(id)) {
        _toast_message(fill("%s · Passive, always active", {game()->skill_name(id)}));
        return;
    }
    _perform([this, id] { return game()->cast_skill(id); }, "", false);
}
