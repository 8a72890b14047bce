/*
 * Opens one player card as a full-screen layer over the host and keeps filling it as more becomes
 * known. show() builds the layer, fills it from the seed, then asks the social node for the guild
 * and the public card; both answers come back through a NodeRef, so a reply to a closed card is
 * dropped. Each fill merges into one kept record, from which the emblem, figure and framed face
 * are derived again. The scene's geometry is worked out in a single place, which runs after each
 * fill and on each resize. build() must come before any fill, because it creates the nodes that
 * the fills write to.
 */
#include "screens/cloud/player_info_ui.h"

#include "base/clock.h"
#include "base/format.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/hero_portrait.h"
#include "presentation/portrait_frames_view.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/rank_emblem.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace player_info_ui {

namespace {

namespace wk = window_kit;

constexpr Color CARD_DAIS_FLOOR = Color::bytes(0x2a, 0x20, 0x18);
constexpr Color CARD_DAIS_TOP = Color::bytes(0x6e, 0x52, 0x35);
constexpr Color CARD_REPORT_TINT = Color::bytes(0xe2, 0x67, 0x4f);
constexpr float CARD_FACE_INSET = 6;
// Side of the bust's square at scale 1; place() multiplies it by the scale it finds for the scene.
constexpr float CARD_FIGURE_PX = 100;

// Monotonic time, so a change of the device's date does not disturb the opening guard. Without a
// clock service the time stays at 0.
double card_now_ms(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? clock->monotonic_ms() : 0.0;
}

// The table of weapon art is read from the current battle view, so without an atlas battle view no
// id counts as known and the figure takes the default blade.
bool card_weapon_known(ScreenHost &host, const std::string &id) {
    if (id.empty())
        return false;
    auto *atlas = dynamic_cast<AtlasBattleView *>(host.battle().battle_view());
    return atlas && json::rec(atlas->collection_weapon_art(), "weapons").contains(id);
}

// The card's scene: the wardrobe backdrop covering it, drawn whole here so nothing of it lies outside
// the card, over a drawn dais that stands in while the picture is missing.
class CardScene : public Control {
public:
    CardScene() : Control("PlayerInfoScene") {
        set_mouse_filter(MouseFilter::Ignore);
        set_clip_contents(true);
        set_filter(CanvasItem::FilterMode::Nearest);
    }
    // place() sets the rectangle and the point in scene coordinates; draw() only reads them, so a
    // change to either needs a queue_redraw().
    TextureRef backdrop;
    Rect2 backdrop_rect;
    Vec2 point;

protected:
    // The floor fills everything below the point and the ledge is centred on it: for a point at
    // (240, 220) the ledge covers x 170 to 310 and y 216 to 224. The picture comes last so that it
    // hides both.
    void draw(Canvas &canvas) override {
        canvas.draw_rect(Rect2({0, point.y}, {size().x, size().y - point.y}), CARD_DAIS_FLOOR);
        canvas.draw_rect(Rect2({point.x - 70, point.y - 4}, {140, 8}), CARD_DAIS_TOP);
        if (backdrop)
            canvas.draw_texture_rect(backdrop, backdrop_rect);
    }
};

// The card itself. It goes into the host's tree first, then build() runs once, then fill() may run
// any number of times; guild() adds its row at most once. It keeps plain pointers to the host and
// the social node, so both must outlive it.
class PlayerInfoLayer : public Control {
public:
    PlayerInfoLayer(ScreenHost &host, OnlineSocial *social, std::string account)
        : Control(LAYER), host_(&host), social_(social), account_(std::move(account)),
          opened_ms_(card_now_ms(host)) {}

    double opened_ms() const { return opened_ms_; }
    const std::string &account() const { return account_; }

    // Builds the fixed structure with empty texts and "-" values. The figure, the emblem and the
    // face are not made here, since they depend on the record and come with the first fill().
    void build() {
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_z_index(Z);
        set_mouse_filter(MouseFilter::Stop);
        auto *dim = make_child<ColorRect>("PlayerInfoDim");
        dim->set_color(Color(0, 0, 0, 0.62f));
        dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        dim->set_mouse_filter(MouseFilter::Stop);
        ScreenHost *h = host_;
        const double opened = opened_ms_;
        // Acts on the lift of a press, not on hover or on the press itself. The opening time is
        // copied into the handler, so it needs the host but nothing from the layer.
        dim->gui_input.connect([h, opened](const InputEvent &e) {
            if (e.kind == InputKind::Pointer && !e.hover && e.phase == PointerPhase::Up &&
                card_now_ms(*h) - opened > OPEN_GUARD_MS)
                close(*h);
        });
        auto *centre = make_child<CenterContainer>("PlayerInfoCentre");
        centre->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // This container spans the whole screen above the dim. It has to ignore the pointer, or
        // taps beside the panel would stop here and not reach the dim that closes the card.
        centre->set_mouse_filter(MouseFilter::Ignore);
        auto *panel = centre->make_child<PanelContainer>("PlayerInfoPanel");
        const float view_w = h->tree() ? h->tree()->platform().view_size().x : PANEL_W + 32;
        // Leaves 24 px free on a narrow view: a width of 412 gives a panel of 388, a width of 800
        // gives the full 500. Without a tree the fallback width also ends at 500.
        panel->set_custom_minimum_size({std::min(PANEL_W, view_w - 24), 0});
        panel->add_theme_stylebox_override("panel", ui_kit::flat(wk::ROW_BG, wk::ROW_EDGE, 3, 10));
        auto *column = panel->make_child<VBoxContainer>("PlayerInfoColumn");
        column->add_theme_constant_override("separation", 10);

        auto *head = column->make_child<HBoxContainer>("PlayerInfoHead");
        head->add_theme_constant_override("separation", 10);
        emblem_slot_ = head->make_child<CenterContainer>("PlayerInfoEmblem");
        emblem_slot_->set_custom_minimum_size({EMBLEM, EMBLEM});
        auto name = ui_kit::plain_label(*h, "", ui_kit::FONT_HEADER, ui_kit::GOLD);
        name->set_name("PlayerInfoName");
        name->set_h_size_flags(EXPAND_FILL);
        name->set_overrun(TextOverrun::Ellipsis);
        name->set_clip_text(true);
        name_ = static_cast<Label *>(head->add_child(std::move(name)));
        auto close_button = widgets::small_button(
            h->kit(), "X", [h] { close(*h); }, false, 56, 56);
        close_button->set_name("PlayerInfoClose");
        head->add_child(std::move(close_button));

        scene_ = column->add(std::make_unique<CardScene>());
        scene_->set_custom_minimum_size({0, SCENE_H});
        scene_->backdrop = widgets::hud_picture(h->kit(), BACKDROP);
        hero_ = scene_->make_child<TextureRect>("PlayerInfoHero");
        // place() sets the size, so the texture's own size must not push the node larger.
        hero_->set_ignore_texture_size(true);
        hero_->set_stretch_mode(StretchMode::KeepAspectCentered);
        hero_->set_filter(CanvasItem::FilterMode::Nearest);
        hero_->set_mouse_filter(MouseFilter::Ignore);
        auto *star = scene_->make_child<HBoxContainer>("PlayerInfoStar");
        star->set_position({8, 8});
        star->set_mouse_filter(MouseFilter::Ignore);
        star->add(widgets::hud_glyph(h->kit(), LEVEL_STAR, 32));
        auto level = ui_kit::plain_label(*h, "", ui_kit::FONT_BODY, ui_kit::GOLD);
        level->set_name("PlayerInfoStarLevel");
        star_level_ = static_cast<Label *>(star->add_child(std::move(level)));
        // The scene has no size until the layout has run, and place() does nothing before that.
        // This connection does the first real placing and repeats it when the width changes.
        scene_->resized.connect([this] { place(); });

        rows_ = column->make_child<GridContainer>("PlayerInfoRows");
        rows_->set_columns(2);
        cell("Level", "PlayerInfoLevel");
        cell("Stage", "PlayerInfoStage");

        // No buttons for one's own card, for an empty account or without a social node. The block
        // and report handlers can therefore use social_ without a null check.
        if (social_ && !account_.empty() && account_ != social_->uid()) {
            auto *actions = column->make_child<HBoxContainer>("PlayerInfoActions");
            actions->set_alignment(BoxAlign::Center);
            actions->add_theme_constant_override("separation", wk::ROW_GAP);
            // Read once, so the button's text and its action always agree. Both actions close the
            // card, and the next opening reads the state anew.
            const bool blocked = social_->blocked(account_);
            auto block = widgets::small_button(
                h->kit(), blocked ? "UNBLOCK" : "BLOCK",
                [this, blocked] { blocked ? unblock() : block_it(); }, false, 180, 56);
            block->set_name("PlayerInfoBlock");
            actions->add_child(std::move(block));
            auto report_button = widgets::small_button(
                h->kit(), "REPORT", [this] { report(); }, false, 180, 56);
            report_button->set_name("PlayerInfoReport");
            report_button->set_modulate(CARD_REPORT_TINT.lightened(0.35f));
            actions->add_child(std::move(report_button));
        }
    }

    // Only the fields present change anything; the figure and the face follow every fill.
    void fill(const Dict &record) {
        // Later records add to earlier ones. A public card without a rank, for instance, leaves
        // the rank from the seed in force when the figure and the face are derived below.
        for (const auto &[key, value] : record)
            record_[key] = value;
        // A name that is not a string becomes empty text, and any other passes the social text
        // filter before it is shown.
        if (const Value *v = record.if_contains("name"))
            name_->set_text(social_rules::filter_text(v->is_string() ? std::string(v->get_string()) : ""));
        if (const Value *v = record.if_contains("level")) {
            // Negative levels are shown as 0. At 0 the row reads "0" while the number beside the
            // star stays blank.
            const int64_t level = std::max<int64_t>(0, _num(v));
            set_value("PlayerInfoLevel", std::to_string(level));
            star_level_->set_text(level > 0 ? std::to_string(level) : "");
        }
        if (const Value *v = record.if_contains("stage"))
            set_value("PlayerInfoStage", std::to_string(std::max<int64_t>(0, _num(v))));
        // Also runs when the slot is still empty, so a first fill without a rank shows the emblem
        // of rank 0. Later fills without a rank leave the emblem alone.
        if (record.contains("rank") || !emblem_slot_->child_count()) {
            for (Node *old : emblem_slot_->children_copy())
                free_node(*emblem_slot_, old);
            emblem_slot_->add(rank_emblem::emblem(*host_, held_rank(record_), EMBLEM));
        }
        const Dress dress = dress_of(*host_, record_);
        hero_->set_texture(hero_portrait::bust(*host_, dress.gender));
        dress_figure(dress);
        face();
        place();
    }

    // An empty name adds no row, and a second answer is ignored because the row is looked up by
    // its name first.
    void guild(const std::string &name) {
        if (name.empty() || rows_->find("PlayerInfoGuild"))
            return;
        cell("Guild", "PlayerInfoGuild", name);
        // The guild goes above Level.
        const int n = rows_->child_count();
        // With Level and Stage present n is 6, so the new key is child 4 and its value child 5.
        // Moving the key to the front leaves the value last, which is why n - 1 is still right for
        // the second move.
        rows_->move_child(rows_->child(n - 2), 0);
        rows_->move_child(rows_->child(n - 1), 1);
    }

    hero_portrait::ArmedBody *armed() const { return armed_; }

private:
    // Adds exactly two children, a key and a value, because the grid has two columns; an odd child
    // would shift every later row. The value label bears value_name, and set_value() finds it by
    // that name.
    void cell(const std::string &key, const std::string &value_name, const std::string &value = "-") {
        auto label = ui_kit::label(*host_, key, ui_kit::FONT_BODY, ui_kit::MUTED);
        label->set_name(value_name + "Key");
        // The key sits a little raised against its value's larger figures.
        auto *lifted = rows_->make_child<MarginContainer>(value_name + "KeyCell");
        lifted->add_theme_constant_override("margin_bottom", 4);
        lifted->set_h_size_flags(EXPAND_FILL);
        lifted->add_child(std::move(label));
        auto shown = ui_kit::plain_label(*host_, value, ui_kit::FONT_BODY, ui_kit::BONE);
        shown->set_name(value_name);
        shown->set_h_size_flags(EXPAND_FILL);
        rows_->add_child(std::move(shown));
    }

    // A name without a label is passed over silently, so the spelling must match the one given to
    // cell().
    void set_value(const std::string &name, const std::string &text) {
        if (auto *label = dynamic_cast<Label *>(rows_->find(name)))
            label->set_text(text);
    }

    // The child leaves its parent at once, which frees its place and name for a replacement, but
    // its deletion waits for the tree. Without a tree it is destroyed when this function returns.
    void free_node(Node &parent, Node *child) {
        std::unique_ptr<Node> gone = parent.remove_child(child);
        if (Tree *t = tree())
            t->free_later(std::move(gone));
    }

    // Compares all four dress fields with the standing figure and keeps it when they agree, so a
    // fill that changes only the level does not rebuild it. Otherwise the old figure is removed
    // and a new one made.
    void dress_figure(const Dress &dress) {
        if (armed_ && armed_->gender == dress.gender && armed_->garb == dress.garb &&
            armed_->art_key == dress.art_key && armed_->pd_sword == dress.sword)
            return;
        if (armed_)
            free_node(*scene_, armed_);
        auto body = dressed_body(dress, "PlayerInfoArmed");
        // Placed directly after the bust, and so before the star and the face in child order,
        // which keeps those two on top.
        armed_ = static_cast<hero_portrait::ArmedBody *>(
            scene_->insert_child(hero_->index() + 1, std::move(body)));
        // Posing comes after the insertion because the figure needs to be in a tree for it.
        armed_->pose(*host_);
        // The armed figure takes the bust's place, so the two are not drawn over each other.
        hero_->set_visible(false);
    }

    void face() {
        if (Node *old = scene_->find_child("PlayerInfoFace"))
            free_node(*scene_, old);
        // The frame's name comes from the player's record. It must lead to a texture before a
        // framed bust is made; an empty or unknown name adds no face.
        const std::string frame = json::text(record_, "frame");
        if (frame.empty() || !portrait_frames_view::texture(*host_, frame))
            return;
        auto bust = portrait_frames_view::framed_bust(*host_, dress_of(*host_, record_).gender, frame, FACE);
        bust->set_name("PlayerInfoFace");
        bust->set_mouse_filter(MouseFilter::Ignore);
        face_ = scene_->add(std::move(bust));
        place();
    }

    // Derives the whole layout of the scene from its current size: first the backdrop, then the
    // dais point on it, then the figure standing on that point and the face in the corner. It can
    // be repeated freely, since it reads nothing from its own last result.
    void place() {
        const Vec2 size = scene_->size();
        if (size.x <= 0 || size.y <= 0)
            return;
        const TextureRef &art = scene_->backdrop;
        const Vec2 art_size = art ? Vec2(float(art->width()), float(art->height())) : BACKDROP_SIZE;
        // The larger ratio makes the picture cover the scene. A 480 by 250 scene and a 562 by 300
        // picture give 0.854 and 0.833, so 0.854 is used and the picture is drawn about 480 by
        // 256. The spare 6 px of height are what the clamp below can shift.
        const float scale = std::max(size.x / art_size.x, size.y / art_size.y);
        const Vec2 shown = art_size * scale;
        const float left = (size.x - shown.x) / 2;
        // The dais at 88 % of the height, kept so the picture still covers top to bottom.
        const float top = std::clamp(size.y * DAIS_AT - DAIS.y * scale, size.y - shown.y, 0.0f);
        // The dais position in the picture, carried over to scene coordinates with the same scale
        // and offset as the picture, so the feet stay on the painted dais at any size.
        const Vec2 point{left + DAIS.x * scale, top + DAIS.y * scale};
        scene_->backdrop_rect = Rect2({left, top}, shown);
        scene_->point = point;
        scene_->queue_redraw();
        const float dais_h = std::max(point.y, 1.0f);
        // The smallest of three scales wins: the one that suits the picture, the one that keeps
        // half the width free of a 12 px margin, and the one that fits between the top and the
        // dais. For a 480 px wide scene with the point at y 220 the last two are 2.28 and 2.14.
        // The floor of 0.05 keeps the size positive in a tiny scene.
        const float k = std::max(0.05f, std::min({scale * HERO_ON_DAIS, (size.x / 2 - 12) / CARD_FIGURE_PX,
                                                  (dais_h - 6) / CARD_FIGURE_PX}));
        if (armed_) {
            // The armed figure has its own content height, so the limit by height is taken again
            // with that height.
            const float armed_k = std::min(k, (dais_h - 6) / hero_portrait::PD_CONTENT_HEIGHT);
            hero_portrait::stand_in_light(*armed_, point, armed_k, size.x - 12);
            fit_feet(point, armed_k, size.x - 12);
        }
        const float side = CARD_FIGURE_PX * k;
        hero_->set_size({side, side});
        // Centred on the point, with the square's lower edge 20 * k - 2 below it. At k = 2 the
        // side is 200 px and the edge lies 38 px under the point.
        hero_->set_position({point.x - side / 2, point.y - side + 20 * k - 2});
        if (face_ && !face_->queued_for_freeing()) {
            const Vec2 face_size = face_->combined_minimum_size();
            face_->set_size(face_size);
            face_->set_position({size.x - face_size.x - CARD_FACE_INSET, CARD_FACE_INSET});
        }
    }

    // The view fits the look into its box, centred: a box of the look's own shape, its margin below
    // the point, puts the feet on the dais.
    void fit_feet(Vec2 point, float scale, float right_edge) {
        const Rect2 look = armed_->native_bounds();
        // Empty bounds would divide by zero below; the figure then keeps the placing it already
        // has.
        if (look.size.x <= 0 || look.size.y <= 0)
            return;
        const float margin = hero_portrait::ArmedBody::MARGIN;
        const float tall = hero_portrait::PD_CONTENT_HEIGHT * scale;
        // The part of the look below its origin, scaled to the box. A look from y -90 to 10 shown
        // 200 px tall gives 10 * 200 / 100 = 20 px, and the box is lowered by that much so that
        // the origin, not the lowest pixel, meets the point.
        const float below = std::max(0.0f, look.position.y + look.size.y) * tall / look.size.y;
        const Vec2 box{tall * look.size.x / look.size.y + 2 * margin, tall + 2 * margin};
        // Centred on the point unless the box would pass the right edge; then it is moved left
        // until it ends there.
        const float left = std::min(point.x - box.x / 2, right_edge - box.x);
        armed_->set_position({left, point.y - box.y + margin + below});
        armed_->set_size(box);
    }

    std::string shown_name() const { return name_ ? name_->text() : std::string(); }

    // The host and the name are copied to locals before close() gives up this layer, and the
    // message afterwards uses only those copies.
    void block_it() {
        ScreenHost *h = host_;
        const std::string name = shown_name();
        social_->block(account_, name);
        close(*h);
        h->feedback()._toast_message(fill_text(ui_kit::tr_text(*h, BLOCKED), {name}));
    }

    void unblock() {
        ScreenHost *h = host_;
        social_->unblock(account_);
        close(*h);
        h->feedback()._toast_message(ui_kit::tr_text(*h, UNBLOCKED));
    }

    // The player's last message is fetched while the card still shows the name, then the card
    // closes and the report is sent. The answer can arrive much later, so it checks that the host
    // is still alive before showing a message.
    void report() {
        ScreenHost *h = host_;
        OnlineSocial *social = social_;
        const Dict message = social->last_message_of(account_, shown_name());
        close(*h);
        const NodeRef alive(h);
        social->report(message, REPORT_REASON, [h, alive](const Dict &reply) {
            if (alive)
                h->feedback()._toast_message(
                    ui_kit::tr_text(*h, json::flag(reply, "ok") ? REPORTED : NOT_REPORTED));
        });
    }

    // Inside this class the name fill means the member that takes a record, so the global
    // formatting function has to be reached with its scope written out.
    static std::string fill_text(const std::string &pattern, std::initializer_list<FormatArg> args) {
        return ::fill(pattern, args);
    }

    ScreenHost *host_;
    OnlineSocial *social_;
    std::string account_;
    double opened_ms_;
    // Everything received so far, the seed first and each later card merged over it.
    Dict record_;
    // The node pointers from here on do not own anything: the child tree does. Most are set in
    // build(), while the armed figure and the face stay null until a fill makes them.
    Label *name_ = nullptr;
    Label *star_level_ = nullptr;
    CenterContainer *emblem_slot_ = nullptr;
    CardScene *scene_ = nullptr;
    TextureRect *hero_ = nullptr;
    hero_portrait::ArmedBody *armed_ = nullptr;
    Control *face_ = nullptr;
    GridContainer *rows_ = nullptr;
};

// A layer that is already waiting to be freed counts as absent. It can still be found by name for
// a moment, but it must neither block a new card nor receive data.
PlayerInfoLayer *card_of(const ScreenHost &host) {
    auto *layer = dynamic_cast<PlayerInfoLayer *>(host.find_child(LAYER));
    return layer && !layer->queued_for_freeing() ? layer : nullptr;
}

} // namespace

int64_t _num(const Value *v) {
    return v ? json::whole(*v, 0) : 0;
}

// The bounds keep a server value small: 120 becomes 99, -3 becomes 0, and a missing rank is 0.
int64_t held_rank(const Dict &record) {
    return std::clamp<int64_t>(_num(record.if_contains("rank")), 0, 99);
}

// Works on a copy of the record, so blanking an unknown weapon does not change the caller's data.
// The gender is settled first because the look depends on it.
Dress dress_of(ScreenHost &host, const Dict &record) {
    Dress dress;
    dress.gender = json::text(record, "avatar") == "male" ? "male" : "female";
    // The weapon names art only through the art table: anything else is the default blade.
    Dict card = record;
    if (card.contains("weapon") && !card_weapon_known(host, json::text(card, "weapon")))
        card["weapon"] = "";
    const Dict look = hero_portrait::card_look(host, card, dress.gender);
    dress.garb = json::whole(look, "garb");
    dress.art_key = json::text(look, "art_key", hero_portrait::DEFAULT_SWORD);
    dress.sword = json::text(look, "sword_id");
    return dress;
}

// Only sets the fields and does not pose the figure; the caller does that after adding it to a
// tree.
std::unique_ptr<hero_portrait::ArmedBody> dressed_body(const Dress &dress, std::string name) {
    auto body = std::make_unique<hero_portrait::ArmedBody>(std::move(name));
    body->gender = dress.gender;
    body->garb = dress.garb;
    body->art_key = dress.art_key;
    body->pd_sword = dress.sword;
    body->set_filter(CanvasItem::FilterMode::Nearest);
    body->set_mouse_filter(MouseFilter::Ignore);
    return body;
}

bool is_open(const ScreenHost &host) {
    return card_of(host) != nullptr;
}

// The removal is put off, so a button inside the card can call this from its own handler.
void close(ScreenHost &host) {
    host.remove_child_later(host.find_child(LAYER));
}

void show(ScreenHost &host, OnlineSocial *social, const std::string &account, const Dict &seed) {
    // Within the guard time the open card stays and the new request is dropped, even for another
    // account.
    if (PlayerInfoLayer *open = card_of(host); open && card_now_ms(host) - open->opened_ms() <= OPEN_GUARD_MS)
        return;
    close(host);
    // Added to the host before build(), which reads the view's width from the tree, and before the
    // fill, which poses the figure.
    auto *layer = host.add(std::make_unique<PlayerInfoLayer>(host, social, account));
    layer->build();
    layer->fill(seed);
    // Without a social node, an account or a signed-in player there is nothing to ask, and the
    // seed remains as it is.
    if (!social || account.empty() || !social->signed_in())
        return;
    // Both answers may come after the card was closed or replaced. The reference is tied to this
    // one layer, so a late answer cannot fill the card of another player.
    const NodeRef ref(layer);
    social->guild().card_guild(account, [ref](const std::string &name) {
        if (auto *card = ref.as<PlayerInfoLayer>(); card && !ref.queued_for_freeing())
            card->guild(name);
    });
    social->fetch_card(account, [ref](const Dict &reply) {
        auto *card = ref.as<PlayerInfoLayer>();
        // A reply without an existing card changes nothing, and the seed stays on show.
        if (!card || ref.queued_for_freeing() || !json::flag(reply, "exists"))
            return;
        card->fill(json::rec(reply, "card"));
    });
}

void show_sample(ScreenHost &host) {
    show(host, leaderboard_ui::sample_social(host), "sample-rival",
         Dict{{"name", "Rival"}, {"rank", 3}, {"level", 42}, {"stage", 120}, {"avatar", "male"}});
}

} // namespace player_info_ui
