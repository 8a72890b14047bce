// A sign's window (its nodes on one winding path and what completing it gives) and a node's window
// (what is engraved there and the stars in hand to engrave).

#include "base/ascii_case.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "screens/mantles/constellation_ui.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>

namespace constellation_ui {

namespace {

// Row length of the path. sign_path_at, the row count and the path's width share it, so changing
// it moves nodes, links and the reserved space together.
constexpr int SIGN_PATH_COLUMNS = 4;
constexpr float SIGN_LINK = 6;
constexpr float SIGN_HEAD_ART = 96;
constexpr float SLOT_HEAD_ART = 80;
constexpr float SLOT_ROW_ART = 56;

// The star of a node's element and size, "" when the content has none.
std::string sign_matching_star(const ContentDB *db, const constellation::Node &n) {
    // Stars come filtered by element, so only the size is left to compare, and the first hit wins.
    // Callers use the result as a preview of what would fit, and slot_window also uses it to sort
    // the hand.
    for (const constellation::Star *s : constellation::stars_of(db, n.element))
        if (s->size == n.size)
            return s->id;
    return "";
}

// Where the k-th node of the path sits: four to a row, every second row running right to left.
Vec2 sign_path_at(size_t k) {
    // With four columns, k = 3 lands in row 0, column 3. k = 4 has row 1 and raw column 0, which
    // is mirrored to column 3, straight below it. k = 7 mirrors to column 0 and k = 8 starts row 2
    // there. Consecutive nodes therefore always share a row or a column, and the links in
    // sign_path depend on that.
    const size_t row = k / SIGN_PATH_COLUMNS;
    size_t col = k % SIGN_PATH_COLUMNS;
    if (row % 2 == 1)
        col = SIGN_PATH_COLUMNS - 1 - col;
    return {float(col) * (PATH_NODE + PATH_GAP), float(row) * (PATH_NODE + PATH_GAP)};
}

// Draws the links first and then the nodes, both placed with sign_path_at inside one plain Control
// of fixed size. The state passed in needs only the constellation record, because slot_star is the
// only reader of it here.
void sign_path(ScreenHost &host, VBoxContainer &box, const constellation::Sign &sign, const Dict &state) {
    const ContentDB *db = host.session().db();
    const size_t count = sign.nodes.size();
    // Rounds up to whole rows: 9 nodes give (9 + 3) / 4 = 3. No nodes give 0 rows, and the height
    // below tests for that because rows is unsigned and 0 - 1 would wrap to a huge number.
    const size_t rows = (count + SIGN_PATH_COLUMNS - 1) / SIGN_PATH_COLUMNS;
    auto *path = box.make_child<Control>("ConstellationPath");
    path->set_custom_minimum_size({SIGN_PATH_COLUMNS * PATH_NODE + (SIGN_PATH_COLUMNS - 1) * PATH_GAP,
                                   float(rows) * PATH_NODE + float(rows ? rows - 1 : 0) * PATH_GAP});
    path->set_h_size_flags(SizeFlags{Place::Center, false});
    path->set_mouse_filter(MouseFilter::Pass);
    // The bound is written k + 1 < count, not k < count - 1, since count is unsigned and an empty
    // sign would otherwise loop far past the end.
    for (size_t k = 0; k + 1 < count; ++k) {
        // A link takes the element's colour only when the nodes at both its ends hold a star; one
        // filled end leaves it dim.
        const bool both = !constellation::slot_star(state, sign.nodes[k]).empty() &&
                          !constellation::slot_star(state, sign.nodes[k + 1]).empty();
        const Vec2 a = sign_path_at(k), b = sign_path_at(k + 1);
        auto *link = path->make_child<ColorRect>(fill("ConstellationLink%d", {int64_t(k + 1)}),
                                                 both ? element_color(sign.element) : PATH_DIM);
        link->set_mouse_filter(MouseFilter::Ignore);
        // From edge to edge: an empty node is drawn faint and must not show a line through it.
        const float half = PATH_NODE / 2, thin = SIGN_LINK / 2;
        // Same row: the link fills the gap between two neighbours. Odd rows run right to left, so
        // b may lie left of a, hence min and abs. The length is (PATH_NODE + PATH_GAP) -
        // PATH_NODE, which is just PATH_GAP.
        if (a.y == b.y) {
            link->set_position({std::min(a.x, b.x) + PATH_NODE, a.y + half - thin});
            link->set_size({std::abs(a.x - b.x) - PATH_NODE, SIGN_LINK});
        } else {
            // Row change: b sits directly below a, so the link drops from a's lower edge to b's
            // upper edge, centred on the node's width.
            link->set_position({a.x + half - thin, a.y + PATH_NODE});
            link->set_size({SIGN_LINK, b.y - a.y - PATH_NODE});
        }
    }
    for (size_t k = 0; k < count; ++k) {
        // The value in sign.nodes is the node's own index in the content, while k is only its
        // place on the path. Art names, tooltips and taps use the index; positions use k. A node
        // missing from the content is skipped and leaves its place blank.
        const int64_t index = sign.nodes[k];
        const constellation::Node *n = constellation::node(db, index);
        if (!n)
            continue;
        const std::string held = constellation::slot_star(state, index);
        // An empty node shows the star that would match it, faded to 30% below, so the player can
        // see what to engrave.
        std::unique_ptr<Control> art =
            _star_art(host, held.empty() ? sign_matching_star(db, *n) : held, PATH_NODE);
        if (held.empty())
            art->set_modulate(Color{1, 1, 1, 0.3f});
        art->set_name(fill("ConstellationNode_%d", {index}));
        art->set_position(sign_path_at(k));
        art->set_size({PATH_NODE, PATH_NODE});
        art->tooltip = effect_text(box, host, index);
        // The index is captured by value because the handler runs long after this loop has ended.
        window_kit::tap_only(*art, [&host, index] { slot_window(host, index); });
        path->add_child(std::move(art));
    }
}

// Three lines: the content's divisors once complete, else the energy over 100, 10 and 10 as a preview.
void sign_completion(VBoxContainer &box, const ContentDB *db, const Dict &state,
                     const constellation::Sign &sign) {
    // The two cases show different numbers in the same three labels, and the tint tells them
    // apart: cyan for bonuses in effect, muted for a preview.
    const bool complete = constellation::sign_complete(db, state, sign.index);
    constellation::Completion c = constellation::completion(db, state, sign.index);
    if (!complete) {
        const int64_t energy = constellation::sign_energy(db, state, sign.index);
        // Integer division drops the remainder, so 250 energy previews as 2, 25 and 25, and 99
        // energy still shows 0 for amplify. These divisors are fixed here, whereas a complete sign
        // takes its figures from constellation::completion.
        c.amplify = energy / 100;
        c.promotion = energy / 10;
        c.effect = energy / 10;
    }
    const Color tint = complete ? CYAN : ui_kit::MUTED;
    auto *panel = box.make_child<VBoxContainer>("ConstellationCompletion");
    panel->set_h_size_flags(SizeFlags{Place::Center, false});
    auto amplify = ui_kit::filled_label(box, "%s Amplify +%d%%",
                                        {ui_kit::tr_text(box, element_name(sign.element)), c.amplify},
                                        ui_kit::FONT_BODY, tint);
    amplify->set_name("ConstellationAmplify");
    panel->add_child(std::move(amplify));
    auto promotion =
        ui_kit::filled_label(box, "Promotion ATK/HP +%d%%", {c.promotion}, ui_kit::FONT_BODY, tint);
    promotion->set_name("ConstellationPromotion");
    panel->add_child(std::move(promotion));
    auto effect = ui_kit::filled_label(box, "Slot effects +%d%%", {c.effect}, ui_kit::FONT_BODY, tint);
    effect->set_name("ConstellationEffect");
    panel->add_child(std::move(effect));
}

// One star in hand: its art, name and stock, the energy it gives here and ENGRAVE.
void slot_star_row(ScreenHost &host, VBoxContainer &list, int64_t node_index, const std::string &id,
                   int64_t held, bool engraved_here) {
    const ContentDB *db = host.session().db();
    auto card = window_kit::row_card();
    card->set_name("ConstellationStar_" + id);
    card->set_custom_minimum_size({0, window_kit::COMPACT_ROW_HEIGHT});
    auto *line = card->make_child<HBoxContainer>("RowLine");
    line->add_theme_constant_override("separation", window_kit::ROW_GAP);
    auto art = _star_art(host, id, SLOT_ROW_ART);
    art->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add_child(std::move(art));
    // The list is passed only as the control to resolve text against; the label itself becomes a
    // child of the row's line.
    auto name = ui_kit::plain_label(list, fill("%s ×%d", {star_name(list, host, id), held}),
                                    ui_kit::FONT_BODY, ui_kit::BONE);
    name->set_h_size_flags(EXPAND_FILL);
    ui_kit::hold(*name, ui_kit::FONT_BODY, 14);
    line->add_child(std::move(name));
    // The energy depends on the node as well as on the star, so it is asked for this pair. Cyan
    // marks a star that matches the node, the same signal slot_window gives for an engraved one.
    auto energy = ui_kit::plain_label(list, fill("+%d", {constellation::energy_of(db, node_index, id)}),
                                      ui_kit::FONT_BODY,
                                      constellation::matches(db, node_index, id) ? CYAN : ui_kit::BONE);
    energy->set_name("ConstellationStarEnergy_" + id);
    line->add_child(std::move(energy));
    // The handler copies id, because the reference points into slot_window's local hand, which is
    // gone by the time the button is pressed.
    auto button = widgets::small_button(
        host.kit(), "ENGRAVE",
        [&host, node_index, id] {
            // After engraving, the whole slot window is built again, so the head, the stock counts
            // and the disabled button all follow the new state.
            _act(
                host, [node_index, id](GameState &g) { return constellation::engrave(g, node_index, id); },
                [&host, node_index] { slot_window(host, node_index); });
        },
        true, 140, ui_kit::CONTROL_SM);
    button->set_name("ConstellationEngrave_" + id);
    // The star already set in this node can still be in stock; its row stays visible but cannot be
    // engraved over itself.
    button->set_disabled(engraved_here);
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    line->add_child(std::move(button));
    list.add_child(std::move(card));
}

} // namespace

// Builds the window afresh on each call. An unknown or closed sign gets only the level it needs
// and a way back; an open one gets its energy, path and completion lines, and is watched for
// changes.
void sign_window(ScreenHost &host, int64_t index) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = game->data().get();
    const constellation::Sign *sign = constellation::sign_def(db, index);
    VBoxContainer *box =
        window_kit::window(host, sign ? ascii_case::upper(sign->name) : std::string("?"), SIGN_NAME);
    if (!box)
        return;
    auto back = [&host] { show(host); };
    const int64_t now = memory_tree::now(*game);
    // The open test needs the full game state and the clock, so it runs on game->state() and not
    // on the reduced state made further down. The null check comes first because the sign is
    // dereferenced from there on.
    if (!sign || !constellation::sign_open(db, game->state(), now, index)) {
        auto need = ui_kit::filled_label(*box, "Firmament Lv.%d Required",
                                         {sign ? sign->open_level : constellation::CLOSED_LEVEL},
                                         ui_kit::FONT_HEADER, ui_kit::GOLD);
        need->set_name("ConstellationSignNeed");
        need->set_h_size_flags(SizeFlags{Place::Center, false});
        box->add_child(std::move(need));
        window_kit::center_body(*box);
        window_kit::footer_button(host, nullptr, "BACK", back, false, "ConstellationSignBack");
        return;
    }
    // A small state holding only the settled constellation record, so every figure in this window
    // comes from one snapshot taken at the same moment. Functions that need other parts of the
    // save must not be given it.
    const Dict state{{constellation::KEY, constellation::settled(db, game->state(), now)}};
    const bool complete = constellation::sign_complete(db, state, index);
    auto *head = box->make_child<HBoxContainer>("ConstellationSignHead");
    head->set_alignment(BoxAlign::Center);
    head->add_theme_constant_override("separation", window_kit::ROW_GAP);
    std::unique_ptr<Control> art;
    // The sign's own picture is preferred. Without it the element's orb or shard is used, and if
    // that is missing too, _star_art draws a disc carrying the sign's number.
    if (TextureRef t = window_kit::_tex(host, window_kit::Icon(_sign_path(sign->name))))
        art = _bare_art(t, SIGN_HEAD_ART);
    else
        art = _star_art(host, sign->element + (complete ? "_l" : "_m"), SIGN_HEAD_ART, std::to_string(index));
    head->add_child(std::move(art));
    auto energy = ui_kit::plain_label(
        *box, fill("%d / %d", {constellation::sign_energy(db, state, index), sign->max_energy}),
        ui_kit::FONT_HEADER, complete ? CYAN : ui_kit::BONE);
    energy->set_name("ConstellationSignEnergy");
    energy->tooltip = "Energy";
    energy->set_v_size_flags(SizeFlags{Place::Center, false});
    head->add_child(std::move(energy));
    sign_path(host, *box, *sign, state);
    sign_completion(*box, db, state, *sign);
    window_kit::center_body(*box);
    window_kit::footer_button(host, nullptr, "BACK", back, false, "ConstellationSignBack");
    // The handler reopens this same sign, and the new window starts a watch of its own.
    _watch(host, *box, [&host, index] { sign_window(host, index); });
}

// Shows one node: what it holds or could hold, the engraved star with REMOVE, then a row for each
// star in hand. Both ENGRAVE and REMOVE come back here through _act, so nothing on screen is
// patched in place.
void slot_window(ScreenHost &host, int64_t node_index) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = game->data().get();
    const constellation::Node *n = constellation::node(db, node_index);
    const constellation::Sign *sign = constellation::sign_def(db, constellation::sign_of(node_index));
    VBoxContainer *box =
        window_kit::window(host, sign ? ascii_case::upper(sign->name) : std::string("?"), SLOT_NAME);
    if (!box)
        return;
    // Worked out from the node index alone, so BACK has a target even when the node itself is not
    // in the content.
    const int64_t back_to = constellation::sign_of(node_index);
    auto back = [&host, back_to] { sign_window(host, back_to); };
    if (!n) {
        window_kit::footer_button(host, nullptr, "BACK", back, false, "ConstellationSlotBack");
        return;
    }
    const int64_t now = memory_tree::now(*game);
    const Dict record = constellation::settled(db, game->state(), now);
    const Dict state{{constellation::KEY, record}};
    const std::string held = constellation::slot_star(state, node_index);
    const std::string match = sign_matching_star(db, *n);

    auto *head = box->make_child<HBoxContainer>("ConstellationSlotHead");
    head->set_alignment(BoxAlign::Center);
    head->add_theme_constant_override("separation", window_kit::ROW_GAP);
    head->add_child(_star_art(host, held.empty() ? match : held, SLOT_HEAD_ART));
    // An empty node passes -1, which effect_text reads as a request for the node's base value. A
    // filled one passes the value that slot_value computes for the engraved star.
    auto effect =
        ui_kit::plain_label(*box,
                            effect_text(*box, host, node_index,
                                        held.empty() ? -1 : constellation::slot_value(db, state, node_index)),
                            ui_kit::FONT_BODY, held.empty() ? ui_kit::MUTED : WHITE);
    effect->set_name("ConstellationSlotEffect");
    effect->set_v_size_flags(SizeFlags{Place::Center, false});
    head->add_child(std::move(effect));
    // The hint beside the effect: a small picture of the matching star and the content's factor.
    // It is shown whether or not the node is filled.
    auto *factor = head->make_child<HBoxContainer>("ConstellationSlotMatch");
    factor->add_child(_star_art(host, match, SLOT_ROW_ART / 2));
    auto times =
        ui_kit::plain_label(*box, fill("x%d", {constellation::doc(db).factor}), ui_kit::FONT_BODY, CYAN);
    times->set_name("ConstellationSlotFactor");
    factor->add_child(std::move(times));

    // The energy and REMOVE row exists only while a star is engraved, so code looking up these
    // controls by name must expect them to be absent.
    if (!held.empty()) {
        auto *row = box->make_child<HBoxContainer>("ConstellationSlotEngraved");
        row->set_alignment(BoxAlign::Center);
        row->add_theme_constant_override("separation", window_kit::ROW_GAP);
        auto energy = ui_kit::plain_label(*box, fill("+%d", {constellation::energy_of(db, node_index, held)}),
                                          ui_kit::FONT_HEADER,
                                          constellation::matches(db, node_index, held) ? CYAN : ui_kit::BONE);
        energy->set_name("ConstellationSlotEnergy");
        row->add_child(std::move(energy));
        auto remove = widgets::small_button(
            host.kit(), "REMOVE",
            [&host, node_index] {
                _act(
                    host, [node_index](GameState &g) { return constellation::remove(g, node_index); },
                    [&host, node_index] { slot_window(host, node_index); });
            },
            false, 140, ui_kit::CONTROL_SM);
        remove->set_name("ConstellationRemove");
        row->add_child(std::move(remove));
    }

    // The stars in hand, the one that fits first, the rest in content order.
    std::vector<std::pair<std::string, int64_t>> hand;
    const Dict &stock = json::rec(record, "stock");
    // Walking the content's list rather than the stock keeps the order stable and leaves out ids
    // the content no longer knows. Zero counts are dropped.
    for (const constellation::Star &s : constellation::doc(db).stars)
        if (const int64_t count = json::whole(stock, s.id); count > 0)
            hand.emplace_back(s.id, count);
    // The partition is stable, so with stars A, B, C in hand and C matching, the rows read C, A,
    // B. Without a matching star in hand the order does not change.
    std::stable_partition(hand.begin(), hand.end(), [&match](const auto &h) { return h.first == match; });
    auto *list = box->make_child<VBoxContainer>("ConstellationHand");
    list->add_theme_constant_override("separation", window_kit::LIST_GAP);
    if (hand.empty()) {
        auto none = ui_kit::label(*box, "No stars in hand.", ui_kit::FONT_BODY, ui_kit::MUTED);
        none->set_name("ConstellationNoStars");
        none->set_h_size_flags(SizeFlags{Place::Center, false});
        list->add_child(std::move(none));
    }
    for (const auto &h : hand)
        slot_star_row(host, *list, node_index, h.first, h.second, h.first == held);
    window_kit::footer_button(host, nullptr, "BACK", back, false, "ConstellationSlotBack");
}

} // namespace constellation_ui
