/*
 * Shows the result of a summon as an overlay whose cards appear and flash along a timeline. `open`
 * prepares the modal, fills the options the caller left empty and adds the reveal; `setup` then
 * builds the nodes. From there `advance` is the one clock: it moves `t_`, asks the schedule how
 * each card looks at that time and writes the answer to the nodes. Reaching the schedule's finish
 * brings up the buttons and may start the auto repeat countdown, which ends in the same path as a
 * press. The auto repeat choice and the cut effect sheets sit in a `Shared` node on the host, so
 * they carry over from one reveal to the next.
 */
#include "ui/summon_reveal.h"

#include "ui/reward_readability.h"

#include "base/big_number.h"
#include "base/clock.h"
#include "base/json.h"
#include "cloud/play_review.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/saved_state.h"
#include "skills/skill_rarity.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/settings_control_style.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ss = summon_schedule;

namespace summon_reveal {

namespace {

// The name's size: from w × 0.026 (at least 13) down to 9, first while its widest word overruns the
// box, then while the wrapped name is taller than the box and one line spacing.
int reveal_name_size(const Label &name, float box_w, float box_h, float w) {
    // A width of 720 gives 18.72 and starts at 19; a width of 400 gives 10.4 and starts at the
    // minimum, 13.
    int size = std::max(13, int(std::lround(w * 0.026f)));
    const FontRef font = name.theme_font("font");
    if (!font)
        return size;
    const std::string text = name.displayed_text();
    while (size > 9 && widest_word(*font, text, size) > box_w - 2)
        --size;
    // The word widths are settled first, so the wrapped height is measured at a size where the
    // widest word fits, unless the size has already reached 9.
    TextLayoutOptions options;
    options.width = box_w;
    options.wrap = TextWrap::Word;
    options.line_spacing = float(name.theme_constant("line_spacing", 0));
    // Size 9 is returned without being measured: the lower limit wins over the fit, so a very long
    // name can still be taller than its box.
    for (; size > 9; --size) {
        options.size = size;
        if (layout_text(*font, text, options).height <= box_h + options.line_spacing)
            break;
    }
    return size;
}

constexpr Color REVEAL_GHOST = Color::bytes(0xd8, 0xd8, 0xd8);
// Only a starting size: `_layout` sets the font size of each caption again from the space it has.
constexpr float REVEAL_CAPTION_SIZE = 16;

// The colour comes packed as 0xRRGGBB: 0xff8040 splits into 255, 128 and 64.
Color rarity_color(std::string_view rarity) {
    const uint32_t c = skill_rarity::color(rarity);
    return Color::bytes(int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff));
}

// Takes a control out of mouse handling and hands it back, so it can wrap the call that creates
// it. Labels and pictures laid over a button need this, or they could take the press meant for the
// button.
template <class T> T *reveal_quiet(T *control) {
    control->set_mouse_filter(MouseFilter::Ignore);
    return control;
}

// Replaces the first "%d" only: "Again x%d" with 10 gives "Again x10". A pattern without it comes
// back unchanged.
std::string reveal_format_count(std::string_view pattern, int count) {
    std::string out(pattern);
    const size_t at = out.find("%d");
    if (at != std::string::npos)
        out.replace(at, 2, std::to_string(count));
    return out;
}

} // namespace

// Cuts a sheet on first use and keeps the frames. The optional tells "not tried yet" from "tried
// and empty", so a missing picture is not looked up again for every card. The reference points
// into the slot, so it is good only while this object lives.
const std::vector<TextureRegion> &Shared::sheet(ResourceCache *resources, ss::Sheet sheet) {
    std::optional<std::vector<TextureRegion>> &slot = sheets_[static_cast<size_t>(sheet)];
    if (!slot) {
        // The slot stays unset here, so a later call that does have a resource cache can still
        // load the sheet.
        if (!resources) {
            static const std::vector<TextureRegion> none;
            return none;
        }
        slot = _sheet(*resources, ss::spec(sheet).name);
    }
    return *slot;
}

// Finds the shared state under the host, or adds it there on the first call. The host then owns
// it, and reveals opened one after another see the same `auto_on` and `last_repeat_ms`.
Shared &shared(ScreenHost &host) {
    if (auto *found = dynamic_cast<Shared *>(host.find_child(Shared::NODE_NAME)))
        return *found;
    return *host.make_child<Shared>();
}

// Loads and cuts one sheet picture. A missing file, a picture that fails to load and a name not in
// `SHEET_SPECS` all give an empty list, which callers take as "no picture" and not as an error.
std::vector<TextureRegion> _sheet(ResourceCache &resources, std::string_view sheet) {
    const std::string path = std::string(SHEET_DIR) + std::string(sheet) + ".png";
    if (!resources.exists(path))
        return {};
    TextureRef picture = resources.texture(path);
    if (!picture)
        return {};
    for (const ss::SheetSpec &spec : ss::SHEET_SPECS)
        if (spec.name == sheet) {
            std::vector<TextureRegion> frames = cut_sheet(picture, {spec.frame_w, spec.frame_h}, spec.frames);
            // A picture smaller than one frame is still shown, whole, rather than lost.
            if (frames.empty())
                frames.push_back({picture, Rect2(Vec2(), picture->size())});
            return frames;
        }
    return {};
}

// The nodes of one drawn row, plus what has already been played for it. The tree owns the nodes;
// these are plain pointers into it.
struct SummonReveal::Card {
    // The same index picks the row in `rows_`, the times in `schedule_.cards` and the place in
    // `layout_.cards`, so the three must keep the same order.
    int index = 0;
    int tier = 0;
    Control *root = nullptr;
    Control *ghost = nullptr;
    Control *white = nullptr;
    TextureRect *art = nullptr;
    Label *name = nullptr, *rarity = nullptr, *grade = nullptr, *corner = nullptr;
    // Effects, null where the card's tier has none.
    TextureRect *rays = nullptr, *flare = nullptr, *beam = nullptr, *streaks = nullptr, *halo = nullptr,
                *sparkles = nullptr;
    // Set once the cue has been played, since `_update_card` runs on each step and would otherwise
    // start it again.
    bool sound_land = false, sound_strike = false;
};

// Only stores its input; the nodes come with `setup`. Without a `shared` the reveal uses its own,
// so the auto repeat choice ends with it. An unset `low_fx` means full effects.
SummonReveal::SummonReveal(std::vector<Row> rows, Options options, Shared *shared, ResourceCache *resources)
    : Control(NODE_NAME), rows_(std::move(rows)), options_(std::move(options)),
      shared_(shared ? shared : &own_shared_), resources_(resources) {
    low_fx_ = options_.low_fx.value_or(false);
}

// Defined here because `Card` is complete only in this file, and destroying the cards needs the
// full type.
SummonReveal::~SummonReveal() = default;

// Builds the reveal once; later calls return at once. The order matters: `_make_card` reads tiers
// from `schedule_` and adds to `layers_`, `_layout` places the cards, buttons and fills, and
// `advance` writes to `flash_` and may show `buttons_`.
void SummonReveal::setup() {
    if (built_)
        return;
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    set_filter(FilterMode::Nearest);
    top_dim_ = reveal_quiet(make_child<ColorRect>("RevealTopDim", Color(0, 0, 0, 0.72f)));
    black_ = reveal_quiet(make_child<ColorRect>("RevealBlack", BLACK));
    static constexpr const char *LAYERS[] = {"RevealRays", "RevealGhosts", "RevealCards", "RevealFlares",
                                             "RevealStrikes"};
    for (size_t i = 0; i < layers_.size(); ++i)
        layers_[i] = reveal_quiet(make_child<Control>(LAYERS[i]));
    // One tier per row, in row order, so that card i of the schedule belongs to row i.
    std::vector<int> tiers;
    for (const Row &row : rows_)
        tiers.push_back(skill_rarity::tier(row.rarity));
    schedule_ = ss::normal(tiers);
    for (int i = 0; i < int(rows_.size()); ++i)
        _make_card(i);
    flash_ = reveal_quiet(make_child<ColorRect>("RevealFlash", WHITE));
    flash_->set_visible(false);
    _build_buttons();
    _layout();
    set_process(true);
    // A step of no length puts the state at time 0 on the nodes now instead of waiting for the
    // first `process`.
    advance(0);
}

// Builds the nodes for one row. They are spread over the layers by kind and not kept under one
// parent, so the rays of all cards share one layer, the faces another and the strikes a third.
void SummonReveal::_make_card(int index) {
    const Row &row = rows_[size_t(index)];
    auto card = std::make_unique<Card>();
    card->index = index;
    card->tier = schedule_.cards[size_t(index)].tier;
    const Color color = rarity_color(row.rarity);
    // The layer indexes follow the `LAYERS` list in `setup`: 0 rays, 1 ghosts, 2 cards, 3 flares,
    // 4 strikes. Reordering that list means changing them here too.
    card->root = reveal_quiet(layers_[2]->make_child<Control>("RevealCard" + std::to_string(index)));
    card->root->set_visible(false);
    auto *frame = reveal_quiet(card->root->make_child<Panel>("RarityFrame"));
    frame->add_theme_stylebox_override("panel", ui_kit::flat(color.darkened(0.72f), color, 2, 4));
    card->art = reveal_quiet(card->root->make_child<TextureRect>("CardArt"));
    card->art->set_stretch_mode(StretchMode::KeepAspectCentered);
    card->art->set_ignore_texture_size(true);
    // A texture object given with the row wins over its path. If neither yields a picture, the
    // texture stays null and the card still has its frame and captions.
    TextureRef art = row.texture_object;
    if (!art && !row.texture.empty() && resources_ && resources_->exists(row.texture))
        art = resources_->texture(row.texture);
    card->art->set_texture(art);
    // Makes a caption from the caller's factory or as a plain `Label`. Name, size, colour and
    // outline are set afterwards in both cases, because a factory label does not get the name and
    // a plain one gets none of the look.
    auto caption = [&](const char *name, std::string text, Color c) {
        std::unique_ptr<Label> label = options_.make_label
                                           ? options_.make_label(std::move(text), int(REVEAL_CAPTION_SIZE), c)
                                           : std::make_unique<Label>(name, std::move(text));
        label->set_name(name);
        label->set_font_size(int(REVEAL_CAPTION_SIZE));
        label->set_font_color(c);
        label->set_outline(4, Color(0, 0, 0, 0.9f));
        label->set_meta(skills_density_layout::SKIP, true);
        return reveal_quiet(card->root->add(std::move(label)));
    };
    const Color gold = ui_kit::GOLD;
    // A named card carries its name and one corner text at most: the grade if `show_grade` allows
    // it, otherwise `corner`. With grade 3 that is "G3"; with `show_grade` off and a corner text
    // given, it is that text. A card without names shows the rarity instead, and its grade
    // whenever there is one, whatever `show_grade` says.
    if (options_.named) {
        card->name = caption("CardName", row.name, ui_kit::BONE);
        card->name->set_autowrap(TextWrap::Word);
        card->name->set_horizontal_alignment(TextAlign::Center);
        if (row.grade && row.show_grade)
            card->grade = caption("CardGrade", "G" + std::to_string(*row.grade), gold);
        else if (row.corner)
            card->corner = caption("CardCorner", *row.corner, gold);
    } else {
        const std::string text =
            row.rarity_text ? *row.rarity_text : std::string(skill_rarity::display(row.rarity));
        card->rarity = caption("CardRarity", text, color.lightened(0.15f));
        if (row.grade)
            card->grade = caption("CardGrade", "G" + std::to_string(*row.grade), gold);
    }
    // Either pointer may be null, depending on the branch taken above.
    for (Label *right : {card->grade, card->corner})
        if (right)
            right->set_horizontal_alignment(TextAlign::Right);
    card->white = reveal_quiet(card->root->make_child<ColorRect>("CardWhite", WHITE));
    // The ghost hangs in its own layer and not under `root`, because `root` is hidden until the
    // face shows and would hide the ghost with it.
    auto *ghost = reveal_quiet(layers_[1]->make_child<Panel>("CardGhost"));
    ghost->add_theme_stylebox_override("panel", ui_kit::flat(REVEAL_GHOST, REVEAL_GHOST, 0, 10));
    ghost->set_visible(false);
    card->ghost = ghost;
    // Makes one hidden effect picture showing the sheet's first frame. The texture and the tint
    // are set only here; `_show_frame` later changes the region and the opacity. That works
    // because the frames of a sheet are all cut from one picture.
    auto effect = [&](Control *layer, const char *name, ss::Sheet sheet, Color tint) {
        auto *node = reveal_quiet(layer->make_child<TextureRect>(name));
        node->set_additive(true);
        node->set_stretch_mode(StretchMode::Scale);
        node->set_ignore_texture_size(true);
        node->set_modulate_color(tint);
        node->set_visible(false);
        const std::vector<TextureRegion> &frames = shared_->sheet(resources_, sheet);
        if (!frames.empty()) {
            node->set_texture(frames.front().texture);
            node->set_region(frames.front().region);
        }
        return node;
    };
    // Tiers below `GLOW_TIER` leave these pointers null, and `place` and `_show_frame` pass over
    // null nodes.
    if (card->tier >= ss::GLOW_TIER) {
        card->rays = effect(layers_[0], "CardRays", ss::Sheet::Rays, ss::rays_tint(color));
        card->flare = effect(layers_[3], "CardFlare", ss::Sheet::Flare, ss::flare_tint(color));
    }
    if (card->tier >= ss::SPECIAL_TIER) {
        card->beam = effect(layers_[4], "CardBeam", ss::Sheet::Beam, ss::beam_tint(color, card->tier));
        card->streaks = effect(layers_[4], "CardStreaks", ss::Sheet::Streaks, ss::STREAKS_TINT);
        card->halo = effect(layers_[4], "CardHalo", ss::Sheet::Halo, ss::halo_tint(color));
        card->sparkles = effect(layers_[4], "CardSparkles", ss::Sheet::Sparkles, ss::SPARKLES_TINT);
    }
    cards_.push_back(std::move(card));
}

// Done and the repeat buttons sit under `buttons_`, which stays hidden until `_finish`. Auto
// repeat and skip are added to the reveal itself, so they can be used while the cards are still
// running.
void SummonReveal::_build_buttons() {
    buttons_ = reveal_quiet(make_child<Control>("RevealButtons"));
    buttons_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    buttons_->set_visible(false);
    auto make = [&](Control *parent, const char *name, std::string text, std::function<void()> action) {
        std::unique_ptr<Button> button =
            options_.make_button ? options_.make_button(text, action) : std::make_unique<Button>(name, text);
        // A factory is handed the action along with the text; connecting it here as well could run
        // it twice for one press.
        if (!options_.make_button)
            button->pressed.connect(action);
        button->set_name(name);
        button->set_meta(screen_pass::COMPACT_MARKER, true);
        button->set_meta(skills_density_layout::SKIP, true);
        return parent->add(std::move(button));
    };
    confirm_ = make(buttons_, "RevealConfirm", "Done", [this] { _confirm(); });
    for (const RepeatEntry &entry : options_.repeat) {
        // Copied, so the press handler holds the number itself and not a reference to the loop's
        // entry.
        const int count = entry.count;
        Button *button = make(buttons_, ("RevealRepeat" + std::to_string(count)).c_str(), "",
                              [this, count] { _repeat(count); });
        // The button has no text of its own. Its face is a caption above a price row, all set to
        // ignore the mouse so that presses reach the button.
        auto *face = reveal_quiet(button->make_child<VBoxContainer>("RepeatFace"));
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        face->set_alignment(BoxAlign::Center);
        auto *top = reveal_quiet(face->add(std::make_unique<Label>(
            "RepeatCaption", entry.label.empty() ? reveal_format_count("Again x%d", count) : entry.label)));
        top->set_horizontal_alignment(TextAlign::Center);
        auto *price = reveal_quiet(face->make_child<HBoxContainer>("RepeatPriceRow"));
        price->set_alignment(BoxAlign::Center);
        if (!entry.icon.empty() && resources_ && resources_->exists(entry.icon)) {
            auto *icon = reveal_quiet(price->make_child<TextureRect>("RepeatIcon"));
            icon->set_texture(resources_->texture(entry.icon));
            icon->set_ignore_texture_size(true);
            icon->set_stretch_mode(StretchMode::KeepAspectCentered);
            icon->set_custom_minimum_size({26, 26});
        }
        reveal_quiet(price->add(std::make_unique<Label>("RepeatPrice", entry.cost)));
        // `_auto_fire` passes over disabled entries too, so the auto repeat cannot choose what the
        // player cannot press.
        button->set_disabled(entry.disabled);
        repeat_buttons_.push_back(button);
    }
    if (options_.auto_repeat) {
        auto_ = make(this, "RevealAuto", "", [this] { _toggle_auto(); });
        auto *row = reveal_quiet(auto_->make_child<HBoxContainer>("AutoRow"));
        row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto *box = reveal_quiet(row->make_child<TextureRect>("AutoBox"));
        box->set_custom_minimum_size(
            {float(settings_control_style::CHECKBOX_SIDE), float(settings_control_style::CHECKBOX_SIDE)});
        box->set_stretch_mode(StretchMode::Keep);
        box->set_v_size_flags({Place::Center, false});
        auto_box_ = box;
        auto *caption = reveal_quiet(row->add(std::make_unique<Label>("AutoCaption", "Auto repeat")));
        caption->set_font_color(settings_control_style::TEXT);
        caption->set_v_size_flags({Place::Center, false});
        // Two flips leave `auto_on` as it was but draw the checkbox for its current value.
        // `finished_` is still false here, so no countdown starts.
        _toggle_auto();
        _toggle_auto();
    }
    if (options_.skip)
        skip_ = make(this, "RevealSkip", "Reveal all", [this] { skip(); });
}

// Adds the balance row. It is called after `setup`, so the children above are already laid out.
void SummonReveal::_add_wallet(const std::string &amount, TextureRef icon) {
    auto *row = reveal_quiet(make_child<HBoxContainer>("RevealWallet"));
    row->set_alignment(BoxAlign::End);
    if (icon) {
        auto *glyph = reveal_quiet(row->make_child<TextureRect>("RevealWalletIcon"));
        glyph->set_texture(std::move(icon));
        glyph->set_ignore_texture_size(true);
        glyph->set_stretch_mode(StretchMode::KeepAspectCentered);
        glyph->set_custom_minimum_size({46, 46});
    }
    auto *label = reveal_quiet(row->add(std::make_unique<Label>("RevealWalletAmount", amount)));
    label->set_font_size(26);
    label->set_outline(6, BLACK);
    label->set_font_color(ui_kit::BONE);
    wallet_ = row;
    // The first layout ran with `in.wallet` false; a second one is needed now that `wallet_` is
    // set, both to place the row and to let the layout take it into account.
    _layout();
}

void SummonReveal::on_resized() {
    if (built_)
        _layout();
}

// Works out all places again from the current size. It runs after `setup`, a resize, new safe
// margins and an added wallet, so each size is computed afresh and nothing builds on the result of
// the last run.
void SummonReveal::_layout() {
    ss::LayoutInput in;
    // Before the node has been given an area its size is zero, and `DEFAULT_SIZE` stands in until
    // a real one arrives.
    in.size = size().x > 0 && size().y > 0 ? size() : ss::DEFAULT_SIZE;
    in.cards = int(cards_.size());
    in.named = options_.named;
    in.wallet = wallet_ != nullptr;
    in.repeats = int(repeat_buttons_.size());
    in.header_top = _header_top();
    layout_ = ss::layout(in);
    const float w = in.size.x, h = in.size.y;
    // The fills reach under the safe margins to the screen's edges; the content keeps inside them.
    const Sides &m = margins_;
    const float full_w = w + m.left + m.right;
    top_dim_->set_position({-m.left, -m.top});
    // The two fills meet at `top_band`. With a top margin of 40 and a band of 200, the dim starts
    // at -40 and is 240 high, ending at 200, where the black one begins.
    top_dim_->set_size({full_w, layout_.top_band + m.top});
    black_->set_position({-m.left, layout_.top_band});
    black_->set_size({full_w, h - layout_.top_band + m.bottom});
    for (Control *layer : layers_) {
        layer->set_position({0, 0});
        layer->set_size({w, h});
    }
    flash_->set_position({-m.left, -m.top});
    flash_->set_size({full_w, h + m.top + m.bottom});
    const float s = layout_.side;
    const int fs = layout_.caption_size;
    for (auto &card : cards_) {
        const Vec2 at = layout_.cards[size_t(card->index)];
        card->root->set_position(at);
        card->root->set_size({s, s});
        // `Card` keeps no pointer to the rarity frame, so it is found among the children by name.
        // Renaming it in `_make_card` would leave it without a size.
        for (Node *child : card->root->children())
            if (auto *c = dynamic_cast<Control *>(child);
                c && (c->name() == "RarityFrame" || c == card->white)) {
                c->set_position({0, 0});
                c->set_size({s, s});
            }
        if (options_.named) {
            // Margins of 6% on both sides and 88% for the art: on a side of 100 it runs from 6 to
            // 94.
            card->art->set_position({s * 0.06f, s * 0.06f});
            card->art->set_size({s * 0.88f, s * 0.88f});
            // The name box hangs under the card, as wide as nearly a column.
            const float box_w = 0.98f * layout_.pitch_x;
            // Centred on the card, so x is negative when the box is the wider one: side 100 and
            // pitch 120 give a box of 117.6 starting at -8.8.
            card->name->set_position({(s - box_w) / 2, s + 4});
            // With side 100 and a row pitch of 150 the box is 44 high and runs from 104 to 148,
            // two short of the next row. The minimum of 1 keeps the height positive when the rows
            // are tight.
            const float box_h = std::max(1.0f, layout_.pitch_y - s - 6);
            card->name->set_size({box_w, box_h});
            card->name->set_font_size(reveal_name_size(*card->name, box_w, box_h, w));
        } else {
            card->rarity->set_position({4, 1});
            card->rarity->set_size({s - 6, float(fs + 4)});
            // Starts from the full caption size on each layout, so a text shrunk for a narrow card
            // grows back on a wider one. On a side of 100 the text may be 84 wide at most, unless
            // the size is already down to 9.
            int size = fs;
            if (FontRef font = card->rarity->theme_font("font"))
                while (size > 9 && font->string_width(card->rarity->displayed_text(), size) + 8 > s - 8)
                    --size;
            card->rarity->set_font_size(size);
            card->art->set_position({s * 0.12f, float(fs + 5)});
            // The art fills what the rarity line leaves: side 100 and caption size 16 give a top
            // of 21 and a height of 75, ending 4 above the card's lower edge.
            card->art->set_size({s * 0.76f, std::max(1.0f, s - 4 - float(fs + 5))});
        }
        for (Label *right : {card->grade, card->corner})
            if (right) {
                right->set_font_size(fs);
                // Placed upwards from the bottom: the label's lower edge stays 3 above the card's
                // edge whatever the caption size.
                right->set_position({2, s - 3 - float(fs + 4)});
                right->set_size({s - 6, float(fs + 4)});
            }
        const Rect2 box{at, {s, s}};
        // The effects are placed from the card's box in reveal coordinates. This holds because the
        // layers all start at 0, 0 and cover the whole area.
        const ss::Effects fx = ss::effects_around(box, h);
        auto place = [](Control *node, const Rect2 &r) {
            if (node) {
                node->set_position(r.position);
                node->set_size(r.size);
            }
        };
        place(card->rays, fx.rays);
        place(card->flare, fx.flare);
        place(card->halo, fx.halo);
        place(card->streaks, fx.streaks);
        place(card->sparkles, fx.sparkles);
        if (card->beam) {
            place(card->beam, fx.beam);
            // The pivot goes to the middle so the beam turns in place. The angle is turned into
            // radians with its sign flipped: 90 degrees become about -1.57.
            card->beam->set_pivot(fx.beam.size * 0.5f);
            card->beam->set_rotation(-fx.beam_degrees * std::numbers::pi_v<float> / 180);
        }
    }
    auto place_button = [](Control *node, const Rect2 &r) {
        if (node) {
            node->set_position(r.position);
            node->set_size(r.size);
        }
    };
    place_button(confirm_, layout_.done);
    place_button(skip_, layout_.skip);
    place_button(auto_, layout_.auto_toggle);
    // `in.repeats` asked for a place for each of these buttons, so both lists are read with the
    // same index.
    for (size_t i = 0; i < repeat_buttons_.size(); ++i) {
        place_button(repeat_buttons_[i], layout_.repeats[i]);
        for (const char *name : {"RepeatCaption", "RepeatPrice"})
            if (auto *label = dynamic_cast<Label *>(repeat_buttons_[i]->find(name)))
                label->set_font_size(layout_.button_caption);
    }
    if (auto *caption = auto_ ? dynamic_cast<Label *>(auto_->find("AutoCaption")) : nullptr)
        // Fitted again on every layout, never cut.
        ui_kit::_fit_now(*caption, caption->text(), std::max(1.0f, layout_.auto_toggle.size.x - 54),
                         layout_.button_caption + 2, 15, false);
    if (wallet_) {
        // With a width of 720 the row runs from 480 to 700, 20 short of the right edge.
        wallet_->set_position({w - 240, 92});
        wallet_->set_size({220, 48});
    }
}

std::string skill_icon_path(const ContentDB *db, ResourceCache *files, std::string_view id) {
    return SkillIcon::icon_path(db, files, id);
}

// Keeps the margins as well as applying them, because `advance` writes the offsets again from
// `margins_` on each step. Right and bottom are negated since those offsets count from the far
// edges: a right margin of 10 is an offset of -10.
void SummonReveal::set_safe_margins(const Sides &margins) {
    margins_ = margins;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_offsets(Sides(margins.left, margins.top, -margins.right, -margins.bottom));
    if (built_)
        _layout();
}

// The top of the first usable shell header in this reveal's own coordinates, or -1 when there is
// none or the reveal is not in a tree. Headers inside the reveal, hidden ones and those without
// height are passed over.
float SummonReveal::_header_top() const {
    Tree *t = tree();
    if (!t)
        return -1;
    // The shell's header goes by either name.
    for (std::string_view name : {"CompactPlayerHeader", "PlayerTopBar"})
        for (Node *node : t->root().find_all(name)) {
            auto *header = dynamic_cast<Control *>(node);
            if (!header || is_ancestor_of(header) || !header->is_visible_in_tree() || header->size().y <= 0)
                continue;
            // Goes through global coordinates because the header has another parent. Without
            // scaling, a header at 60 seen from a reveal at 40 gives 20.
            return (global_transform().inverse() * header->global_transform())
                .apply_rect(Rect2(Vec2(), header->size()))
                .top();
        }
    return -1;
}

void SummonReveal::process(double dt) {
    advance(dt);
}

// Writes one effect's state to its node, touching a property only when its value differs. A hidden
// effect keeps its old region and opacity; both are set again once it shows.
void SummonReveal::_show_frame(TextureRect *node, ss::Sheet sheet, const ss::EffectFrame &f) {
    if (!node)
        return;
    if (node->is_visible() != f.visible)
        node->set_visible(f.visible);
    if (!f.visible)
        return;
    const std::vector<TextureRegion> &frames = shared_->sheet(resources_, sheet);
    if (!frames.empty()) {
        // Frame numbers past the end stay on the last frame: with 8 frames, number 12 shows index
        // 7. A sheet that fell back to one whole picture shows that picture throughout.
        const Rect2 &region = frames[size_t(std::min<int>(f.frame, int(frames.size()) - 1))].region;
        if (node->region() != region)
            node->set_region(region);
    }
    const Color want(1, 1, 1, f.opacity);
    if (node->modulate() != want)
        node->set_modulate(want);
}

// Brings one card's nodes to the time `t_`. What is shown follows from the time alone, so a step
// of any length lands on the right picture; only the cues and the shake depend on what has already
// happened. `flash` gathers the strongest flash over all cards.
void SummonReveal::_update_card(Card &card, float &flash) {
    const ss::CardTimes &times = schedule_.cards[size_t(card.index)];
    const ss::CardLook look = ss::look(times, t_, low_fx_);
    if (card.ghost->is_visible() != look.ghost)
        card.ghost->set_visible(look.ghost);
    if (look.ghost) {
        const float side = layout_.side * look.ghost_side;
        // The ghost grows about the card's centre: side 100 with `ghost_side` 1.2 gives 120,
        // starting 10 to the left of and above the card.
        const Vec2 centre = layout_.cards[size_t(card.index)] + Vec2(layout_.side, layout_.side) * 0.5f;
        card.ghost->set_position(centre - Vec2(side, side) * 0.5f);
        card.ghost->set_size({side, side});
        card.ghost->set_modulate({1, 1, 1, look.ghost_opacity});
    }
    if (card.root->is_visible() != look.face)
        card.root->set_visible(look.face);
    if (look.face) {
        if (card.white->is_visible() != (look.white > 0))
            card.white->set_visible(look.white > 0);
        card.white->set_modulate({1, 1, 1, look.white});
        // The landing cue comes with the first step that shows the face, and only for cards that
        // glow.
        if (!card.sound_land && times.glow) {
            card.sound_land = true;
            _sound("loot_epic");
        }
    }
    _show_frame(card.flare, ss::Sheet::Flare, look.flare);
    _show_frame(card.rays, ss::Sheet::Rays, look.rays);
    if (!times.special)
        return;
    // Compared with >= because a step can jump over the exact strike time. The flag then keeps the
    // cue and the shake to one each.
    if (t_ >= times.strike && !card.sound_strike) {
        card.sound_strike = true;
        _sound("gacha_rare");
        if (times.tier >= ss::GRAND_TIER && !low_fx_)
            shake_ = ss::SHAKE;
    }
    _show_frame(card.beam, ss::Sheet::Beam, look.beam);
    _show_frame(card.streaks, ss::Sheet::Streaks, look.streaks);
    _show_frame(card.halo, ss::Sheet::Halo, look.halo);
    _show_frame(card.sparkles, ss::Sheet::Sparkles, look.sparkles);
    // The maximum and not the sum: two cards at 0.5 and 0.8 flash at 0.8.
    flash = std::max(flash, look.flash);
}

// Moves the reveal on by `delta` seconds' worth of schedule time; a negative step counts as none.
// The order is time, cards, flash, shake, then the finish and the auto repeat.
void SummonReveal::advance(double delta) {
    const double dt = std::max(0.0, delta);
    t_ += dt;
    // Counted down before the cards run, so a shake set by this step's strike starts whole.
    shake_ = std::max(0.0, shake_ - dt);
    float flash = 0;
    for (auto &card : cards_)
        _update_card(*card, flash);
    if (flash_->is_visible() != (flash > 0))
        flash_->set_visible(flash > 0);
    flash_->set_modulate({1, 1, 1, flash});
    // The shake moves it about its place inside the safe margins, whatever its parent's size.
    const Vec2 d = ss::shake_offset(t_, shake_);
    set_offsets(
        Sides(margins_.left + d.x, margins_.top + d.y, -margins_.right + d.x, -margins_.bottom + d.y));
    if (!finished_ && t_ >= schedule_.finish) {
        _finish();
        // A long step past the finish counts toward the auto repeat, so it fires on time.
        if (auto_running_)
            auto_timer_ -= t_ - schedule_.finish;
    } else if (auto_running_) {
        auto_timer_ -= dt;
    }
    // Kept last because the repeat's callback may open another reveal in place of this one; no
    // member is touched after it.
    if (auto_running_ && auto_timer_ < 0)
        _auto_fire();
}

// Runs once, when the clock reaches the finish. Listeners of `finished` are called before
// `auto_on` is read, so a change they make to it still counts.
void SummonReveal::_finish() {
    finished_ = true;
    buttons_->set_visible(true);
    if (skip_)
        skip_->set_visible(false);
    finished.emit();
    if (shared_->auto_on && auto_) {
        auto_running_ = true;
        auto_timer_ = ss::AUTO_DELAY;
    }
}

void SummonReveal::skip() {
    if (finished_)
        return;
    // Changes the schedule from the current time on. The empty step after it shows the result at
    // once, and runs `_finish` too if the new finish is already reached.
    ss::skip(schedule_, t_);
    advance(0);
}

void SummonReveal::_confirm() {
    // Done ends the chain. The flag is cleared before the callback because the next reveal on this
    // host reads the same one.
    shared_->auto_on = false;
    if (options_.on_confirm) {
        // Called through a copy: the action may close the reveal, which destroys `options_` and
        // the function held in it.
        const std::function<void()> action = options_.on_confirm;
        action();
    }
}

// The one way to a repeat, for presses and for `_auto_fire`. It does nothing before the finish. If
// two entries have the same count, the first one is called.
void SummonReveal::_repeat(int count) {
    if (!finished_)
        return;
    // Stops the countdown first, so a press cannot be followed by an automatic repeat from the
    // same reveal.
    auto_running_ = false;
    // Must come before the entry's call: the listener added in `open` records the time here, and a
    // reveal opened by that call compares against it to decide whether `auto_on` survives.
    repeat_requested.emit(count);
    for (const RepeatEntry &entry : options_.repeat)
        if (entry.count == count) {
            if (entry.call) {
                const std::function<void()> call = entry.call;
                call();
            }
            return;
        }
}

// Flips the choice and redraws the box. While the cards run that is all; after the finish it also
// starts a full delay or stops the running one.
void SummonReveal::_toggle_auto() {
    shared_->auto_on = !shared_->auto_on;
    if (auto_box_ && tree())
        auto_box_->set_texture(settings_control_style::checkbox_icon(*tree(), shared_->auto_on));
    if (finished_) {
        auto_running_ = shared_->auto_on;
        auto_timer_ = ss::AUTO_DELAY;
    }
}

// Picks the largest count that is not disabled: with 10 enabled and 100 disabled it repeats 10.
void SummonReveal::_auto_fire() {
    auto_running_ = false;
    int best = -1;
    for (const RepeatEntry &entry : options_.repeat)
        if (!entry.disabled)
            best = std::max(best, entry.count);
    if (best < 0) {
        // Nothing can be repeated, so the choice is switched off. Setting it to true first makes
        // the toggle land on false and redraw the box.
        shared_->auto_on = true;
        _toggle_auto();
        return;
    }
    _repeat(best);
}

void SummonReveal::_sound(std::string_view cue) {
    if (options_.sound)
        options_.sound(cue);
}

void open_readable(ScreenHost &host, const std::vector<Row> &rows, const Options &options) {
    open(host, rows, options);
    // `open` can return without a reveal when there is no overlay, so the result is looked up and
    // tested.
    if (SummonReveal *shown = find(host))
        reward_readability::apply(*shown);
}

// Answers a draw that was turned down. Clearing `auto_on` comes first, so the next reveal does not
// go on repeating by itself.
void refused(ScreenHost &host, const std::string &message) {
    shared(host).auto_on = false;
    host.feedback().play_ui_cue("error");
    host.feedback()._toast_answer(message);
}

// Null when no modal is open or when the open one holds something else.
SummonReveal *find(ScreenHost &host) {
    Control *overlay = host.modals().overlay();
    return overlay ? dynamic_cast<SummonReveal *>(overlay->find_child(NODE_NAME)) : nullptr;
}

void open(ScreenHost &host, const std::vector<Row> &rows, const Options &options) {
    Shared &chain = shared(host);
    const Clock *clock = host.session().services().clock;
    const double now = clock ? clock->monotonic_ms() : 0;
    // The auto repeat carries over only if the last repeat was accepted within `CHAIN_MS`; a
    // summon opened by hand later starts with it off. This must precede `setup`, which draws the
    // checkbox from the flag.
    if (!chain.last_repeat_ms || now - *chain.last_repeat_ms > double(ss::CHAIN_MS))
        chain.auto_on = false;
    host.modals()._modal("", true);
    // A Mythic or better is a moment worth a review, once per reveal.
    for (const Row &row : rows)
        if (skill_rarity::tier(row.rarity) >= ss::GRAND_TIER) {
            if (auto *review = host.tree() ? host.tree()->service<play_review::Prompt>() : nullptr)
                review->note("big_draw");
            break;
        }
    Control *overlay = host.modals().overlay();
    if (!overlay)
        return;
    // What the modal already holds is hidden and not removed. This comes before the reveal is
    // added, or it would be hidden as well.
    for (Node *child : overlay->children())
        if (auto *c = dynamic_cast<CanvasItem *>(child))
            c->set_visible(false);
    // A copy, so that only what the caller left empty is filled in. The functions below hold the
    // host by reference, so it has to outlive the reveal.
    Options filled = options;
    if (!filled.make_button)
        filled.make_button = [&host](std::string text, std::function<void()> action) {
            return widgets::button(host.kit(), std::move(text), std::move(action));
        };
    if (!filled.make_label)
        filled.make_label = [&host](std::string text, int size, Color color) {
            return widgets::label(host.kit(), std::move(text), size, color, "body");
        };
    if (!filled.sound)
        filled.sound = [&host](std::string_view cue) { host.feedback().play_ui_cue(cue); };
    if (!filled.low_fx) {
        bool low = false;
        // A caller's own value wins. Otherwise the saved setting counts only if it is a bool; no
        // state, no entry or another type means full effects.
        if (const SavedState *state = host.session().saved_state())
            if (const Value *setting = state->if_contains("low_effects"); setting && setting->is_bool())
                low = setting->as_bool();
        filled.low_fx = low;
    }
    // The press time is recorded by the reveal that accepts a repeat.
    ResourceCache *resources = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    auto reveal = std::make_unique<SummonReveal>(rows, filled, &chain, resources);
    SummonReveal *shown = overlay->add(std::move(reveal));
    // Records the time on the shared state, where the next `open` reads it. Without a clock
    // nothing is recorded, so this listener cannot keep a chain going.
    shown->repeat_requested.connect([&chain, clock](int) {
        if (clock)
            chain.last_repeat_ms = clock->monotonic_ms();
    });
    // Called after the reveal is in the overlay, because looking up the shell's header and drawing
    // the checkbox both need the tree.
    shown->setup();
    shown->set_safe_margins(host.modals().safe_margins());
    // The balance is shown only when the first repeat entry is priced with the diamond icon; the
    // other entries are not looked at.
    const bool wallet = !options.repeat.empty() && options.repeat.front().icon == DIAMOND_ICON;
    if (wallet) {
        // Stays 0 when there is no saved state or no wallet entry, and the row then shows that
        // amount.
        double diamonds = 0;
        if (const SavedState *state = host.session().saved_state())
            if (const Value *wallets = state->if_contains("wallets"); wallets && wallets->is_object())
                diamonds = json::num(wallets->get_object(), "diamond", 0.0);
        shown->_add_wallet(BigNumber::short_text(diamonds), widgets::hud_picture(host.kit(), DIAMOND_ICON));
    }
    if (options.on_confirm) {
        const std::function<void()> confirm = options.on_confirm;
        host.modals().set_modal_back(confirm);
    }
    // Goes straight to the host, so a caller's own `sound` function does not receive this opening
    // cue.
    host.feedback().play_ui_cue("gacha");
}

} // namespace summon_reveal
