/*
 * Draws the weekly ranking window: the list of players by best stage, the reward ladder, the reset
 * chip and the player's own place in a fixed footer. `show` builds the frame with loading texts
 * and asks the social node for the board; `fill` then replaces them when the answer comes. Both
 * sides meet through node names: `fill` looks up the list and the footer value in the open window
 * instead of holding pointers, so an answer after the window closed finds nothing and is dropped.
 * A signed-out player gets a sign-in page instead, with no request sent. The sample functions at
 * the end feed a made-up board through the same `fill`.
 */
#include "screens/cloud/leaderboard_ui.h"

#include "base/big_number.h"
#include "base/json.h"
#include "cloud/cloud_sync.h"
#include "cloud/competitive_client.h"
#include "cloud/reset_clock.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/league_ui.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/rank_emblem.h"
#include "screens/cloud/reset_clock_ui.h"
#include "ui/button_states.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace leaderboard_ui {

namespace {

namespace wk = window_kit;

constexpr Color BOARD_MEDAL_INK = Color::bytes(0x24, 0x16, 0x0c);

bool board_signed_in(const OnlineSocial *social) {
    return social && social->signed_in();
}

// The window is still the one this call built.
VBoxContainer *board_list(ScreenHost &host) {
    // The test goes by the window's name and not by a kept pointer, so a ranking window closed and
    // opened again also counts and gets filled. The sign-in page has the same window name but no
    // list, which gives null too.
    VBoxContainer *box = host.modals().modal_box();
    if (!box || box->queued_for_freeing() || box->name() != MODAL)
        return nullptr;
    return dynamic_cast<VBoxContainer *>(box->find("RankingList"));
}

void board_note(VBoxContainer &list, const std::string &text) {
    auto note = ui_kit::label(list, text, ui_kit::FONT_BODY, ui_kit::MUTED);
    note->set_name("RankingNote");
    note->set_horizontal_alignment(TextAlign::Center);
    note->set_h_size_flags(EXPAND_FILL);
    list.add_child(std::move(note));
}

// A round medal in the place's tint for the first three places.
class BoardMedal : public Control {
public:
    // Lets the mouse through, so that a tap on the medal reaches the row's button.
    explicit BoardMedal(Color tint) : Control("RankingMedal"), tint_(tint) {
        set_mouse_filter(MouseFilter::Ignore);
        set_custom_minimum_size({MEDAL, MEDAL});
    }

protected:
    void draw(Canvas &canvas) override {
        const Vec2 centre = size() * 0.5f;
        const float r = std::min(size().x, size().y) * 0.5f;
        // The darker disc is drawn first at full radius and the tint over it 3 smaller, which
        // leaves a rim 3 wide.
        canvas.draw_circle(centre, r, tint_.darkened(0.45f));
        canvas.draw_circle(centre, r - 3, tint_);
    }

private:
    Color tint_;
};

// Gives the medal or the plain number a cell of one fixed width, so the emblems and names after it
// line up from row to row.
std::unique_ptr<Control> board_place(ScreenHost &host, int64_t place) {
    auto cell = std::make_unique<CenterContainer>("RankingPlace");
    cell->set_custom_minimum_size({PLACE_W, ROW_H - 12});
    cell->set_mouse_filter(MouseFilter::Ignore);
    if (place >= 1 && place <= 3) {
        // Places count from 1 and the tints from 0: place 1 takes tint 0 and place 3 tint 2. The
        // range test above keeps the index inside the table.
        auto *medal = cell->add(std::make_unique<BoardMedal>(wk::PLACE_TINT[size_t(place - 1)]));
        auto number = ui_kit::plain_label(host, std::to_string(place), 24, BOARD_MEDAL_INK);
        number->set_horizontal_alignment(TextAlign::Center);
        number->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        medal->add_child(std::move(number));
    } else {
        auto number = ui_kit::plain_label(host, std::to_string(place), 28, ui_kit::BONE);
        number->set_name("RankingPlaceNumber");
        cell->add_child(std::move(number));
    }
    return cell;
}

// Builds one row as a button that opens the player's information. `place` comes from the position
// in the list, as the entry itself is not asked for it.
void board_row(ScreenHost &host, OnlineSocial *social, VBoxContainer &list, int64_t place,
               const Dict &entry) {
    const std::string id = json::text(entry, "_id");
    // An entry without an id must not count as the player's own, which it would if the own uid
    // were empty as well.
    const bool mine = social && !id.empty() && id == social->uid();
    auto row = std::make_unique<Button>("RankingRow" + std::to_string(place));
    row->set_custom_minimum_size({0, ROW_H});
    row->set_h_size_flags(EXPAND_FILL);
    auto style = mine ? ui_kit::edged(wk::ROW_READY_BG, wk::ROW_READY_EDGE, 2, 8)
                      : ui_kit::edged(ROW_FILL, ROW_EDGE, 2, 8);
    style->set_content_margin_all(10);
    button_states::one_look(*row, style);
    row->set_meta("mine", mine);
    auto *line = row->make_child<HBoxContainer>("RankingRowLine");
    line->set_anchors_preset(LayoutPreset::FullRect);
    // The cells stand 16 in from each side, the row's whole height.
    line->set_offsets(Sides(16, 0, -16, 0));
    // The cells lie over the button, so they must let the mouse through or the row could not be
    // tapped.
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 10);
    line->add_child(board_place(host, place));
    // The rank comes from the server, so it is held to 0..99 before the emblem and the seed use
    // it: -3 becomes 0 and 120 becomes 99.
    const int64_t rank = std::clamp<int64_t>(json::whole(entry, "rank"), 0, 99);
    line->add_child(rank_emblem::emblem(host, rank, EMBLEM));
    // Other players' names are shown as they came, never translated.
    auto name = ui_kit::plain_label(host, social_rules::filter_text(json::text(entry, "name")),
                                    ui_kit::FONT_BODY, mine ? ui_kit::GOLD : ui_kit::BONE);
    name->set_name("RankingName");
    name->set_h_size_flags(EXPAND_FILL);
    // A long name is cut with an ellipsis inside the free width, so it can't push the stage number
    // out of the row.
    name->set_overrun(TextOverrun::Ellipsis);
    name->set_clip_text(true);
    line->add_child(std::move(name));
    const int64_t stage = std::max<int64_t>(0, json::whole(entry, "best_stage"));
    auto value = ui_kit::plain_label(host, std::to_string(stage), 26, ui_kit::BONE);
    value->set_name("RankingValue");
    value->set_horizontal_alignment(TextAlign::Right);
    line->add_child(std::move(value));
    ScreenHost *h = &host;
    // Copied by value, because the entry belongs to an answer that may be gone when the row is
    // tapped.
    Dict seed{{"name", json::text(entry, "name")},
              {"rank", rank},
              {"level", std::max<int64_t>(0, json::whole(entry, "level"))},
              {"stage", stage}};
    row->pressed.connect([h, social, id, seed] { player_info_ui::show(*h, social, id, seed); });
    list.add_child(std::move(row));
}

void board_rows(ScreenHost &host, OnlineSocial *social, VBoxContainer &list, const List &rows, size_t from,
                size_t to) {
    // `to` is exclusive, and a value past the end is harmless. An item that is no object is
    // skipped but still uses up its place: if the second of three is broken, the others show as 1
    // and 3.
    for (size_t i = from; i < to && i < rows.size(); ++i)
        if (rows[i].is_object())
            board_row(host, social, list, int64_t(i) + 1, rows[i].get_object());
}

// Turns the weekly reward tiers into the rows that the window kit's ladder draws.
std::vector<wk::LadderTier> board_ladder() {
    // Runs parallel to `WEEKLY_WALLETS` and is read with the same index. A wallet added or moved
    // there needs the same change here, or a reward shows the wrong picture or reads past the
    // three icons.
    const std::array<const char *, 3> icons = {DIAMOND, SKILL_TICKET, HOLLOW_JADE};
    std::vector<wk::LadderTier> tiers;
    for (const social_rules::RewardTier &tier : social_rules::WEEKLY_TIERS) {
        wk::LadderTier row{int(tier.from), int(tier.to), "", {}};
        for (size_t w = 0; w < social_rules::WEEKLY_WALLETS.size(); ++w) {
            const int64_t amount = tier.amounts[w];
            // A tier that gives nothing of a wallet leaves its chip out instead of showing a zero.
            if (amount <= 0)
                continue;
            // Tickets are written as a count, so 5 shows as "x5"; the other wallets use the short
            // number form, which suits large amounts.
            const bool ticket = social_rules::WEEKLY_WALLETS[w] == "skill_ticket";
            row.rewards.push_back({wk::Icon(icons[w]), ticket ? "x" + std::to_string(amount)
                                                              : BigNumber::short_text(double(amount))});
        }
        tiers.push_back(std::move(row));
    }
    return tiers;
}

// The page of a player who is not signed in. It also works without a social node: the bonus chip
// is left out and the button stays disabled.
void board_signed_out(ScreenHost &host, VBoxContainer &box, OnlineSocial *social) {
    wk::lead_art(box, wk::Icon(TROPHY), 150, "RankingLeadArt");
    auto note = ui_kit::label(host, SIGN_IN_NOTE, 26, ui_kit::BONE);
    note->set_name("RankingSignInNote");
    note->set_horizontal_alignment(TextAlign::Center);
    note->set_autowrap(TextWrap::WordSmart);
    note->set_h_size_flags(EXPAND_FILL);
    box.add_child(std::move(note));
    auto *row = box.make_child<HBoxContainer>("RankingSignInRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", wk::ROW_GAP);
    if (social && social->bonus_teaser()) {
        auto chip =
            wk::reward_chip(host, wk::Icon(DIAMOND), "+" + std::to_string(OnlineSocial::BONUS_DIAMONDS));
        chip->set_name("RankingBonusChip");
        row->add_child(std::move(chip));
    }
    ScreenHost *h = &host;
    CloudSync *cloud = social ? social->sync() : nullptr;
    auto sign_in = widgets::small_button(
        host.kit(), "SIGN IN",
        [h, cloud] {
            // The window closes before signing in starts, because this page is out of date once
            // the account changes. The ranking is not opened again from here.
            h->modals()._close_modal();
            if (cloud)
                cloud->sign_in();
        },
        true, SIGN_IN_W, SIGN_IN_H);
    sign_in->set_name("RankingSignIn");
    // Without a cloud node, or where the service reports itself unavailable, a press could lead
    // nowhere.
    sign_in->set_disabled(!cloud || cloud->status() == "unavailable");
    row->add_child(std::move(sign_in));
}

void board_footer(ScreenHost &host) {
    // The footer lies outside the list, so the own place survives `clear_list` and stays in view
    // while the rows scroll.
    HBoxContainer *footer = wk::fixed_footer(host);
    if (!footer)
        return;
    auto *column = footer->make_child<VBoxContainer>("RankingFooter");
    column->set_h_size_flags(EXPAND_FILL);
    auto *mine = column->make_child<HBoxContainer>("RankingMine");
    mine->set_alignment(BoxAlign::Center);
    mine->add_theme_constant_override("separation", wk::ROW_GAP);
    auto caption = ui_kit::label(host, YOUR_RANK, ui_kit::FONT_BODY, ui_kit::BONE);
    caption->set_name("RankingMineCaption");
    mine->add_child(std::move(caption));
    // Starts as the loading text; `fill` finds this label by its name and writes the place, so the
    // two names must stay the same.
    auto value = ui_kit::label(host, LOADING, 26, ui_kit::GOLD);
    value->set_name("RankingMineValue");
    mine->add_child(std::move(value));
    auto note = ui_kit::label(host, UPDATES_NOTE, ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("RankingUpdates");
    note->set_horizontal_alignment(TextAlign::Right);
    note->set_h_size_flags(EXPAND_FILL);
    column->add_child(std::move(note));
}

} // namespace

void clear_list(Container &list) {
    // Walks a copy, since taking a child out changes the list being walked.
    for (Node *child : list.children_copy()) {
        std::unique_ptr<Node> gone = list.remove_child(child);
        // Nodes are handed to the tree to be freed later, because the caller may be running inside
        // a handler of one of them. A list outside a tree has its children freed at once.
        if (Tree *t = list.tree())
            t->free_later(std::move(gone));
    }
}

void tabs(ScreenHost &host, VBoxContainer &box, OnlineSocial *social, int active) {
    // With the league off there is nothing to switch to, so the window goes without a tab bar.
    if (!competitive_client::enabled(social, "league"))
        return;
    ScreenHost *h = &host;
    wk::tab_bar(host, box, {"STAGE", "LEAGUE"}, active,
                [h, social, active](int i) {
                    // A tap on the tab already open does nothing; without this the window would be
                    // rebuilt and the board asked for again.
                    if (i == active)
                        return;
                    if (i == 0)
                        show(*h, social);
                    else
                        league_ui::show(*h, social);
                },
                {"RankingTabStage", "RankingTabLeague"});
}

// Puts a board answer into the open window. It can be called again at will, since it clears the
// list first, whether that holds the loading note or older rows.
void fill(ScreenHost &host, OnlineSocial *social, const OnlineSocial::Board &board) {
    VBoxContainer *list = board_list(host);
    if (!list)
        return;
    clear_list(*list);
    const List &rows = board.rows;
    // An empty list has two meanings: the server answered and nobody is ranked yet, or the request
    // failed.
    if (rows.empty())
        board_note(*list, ui_kit::tr_text(host, board.ok ? NO_ENTRIES : OnlineSocial::OFFLINE));
    // Only the first `BOARD_VIEW` rows are built at once; the rest wait behind MORE, which spares
    // building rows that few players scroll to.
    const size_t first = std::min<size_t>(rows.size(), size_t(social_rules::BOARD_VIEW));
    board_rows(host, social, *list, rows, 0, first);
    if (rows.size() > first) {
        ScreenHost *h = &host;
        // The closure takes a copy of the rows, as `board` lasts only for this call. MORE
        // therefore shows the rest of the same answer without a new request.
        auto more = widgets::small_button(
            host.kit(), "MORE",
            [h, social, rows, first] {
                // Looked up again at the press instead of trusting the pointer from the time of
                // filling.
                VBoxContainer *open = board_list(*h);
                if (!open)
                    return;
                // The button's row goes first, so the new rows follow straight on the old ones. It
                // is freed later and not here, because this very handler and its copy of the rows
                // belong to that button.
                if (Node *button = open->find_child("RankingMoreRow")) {
                    std::unique_ptr<Node> gone = open->remove_child(button);
                    if (Tree *t = open->tree())
                        t->free_later(std::move(gone));
                }
                // Starting at `first` keeps the numbering going: if 50 rows were shown, the next
                // one is place 51.
                board_rows(*h, social, *open, rows, first, rows.size());
            },
            false, MORE_W, MORE_H);
        more->set_name("RankingMore");
        auto *centre = list->make_child<CenterContainer>("RankingMoreRow");
        centre->add_child(std::move(more));
    }
    // Searched from the modal's whole column because the footer is not under the list. A position
    // of 0 or less means the player has no place.
    if (auto *mine = dynamic_cast<Label *>(host.modals().modal_column()->find("RankingMineValue")))
        mine->set_text(board.position > 0 ? std::to_string(board.position) : ui_kit::tr_text(host, UNRANKED));
}

void show(ScreenHost &host, OnlineSocial *social) {
    VBoxContainer *box = wk::window(host, TITLE, MODAL);
    if (!box)
        return;
    // Leaves before anything is asked of the server. Past this point `social` is known not to be
    // null, so the code below uses it without a check.
    if (!board_signed_in(social)) {
        board_signed_out(host, *box, social);
        return;
    }
    tabs(host, *box, social, 0);

    auto *plate_row = box->make_child<HBoxContainer>("RankingPlateRow");
    plate_row->set_alignment(BoxAlign::Center);
    plate_row->add_theme_constant_override("separation", wk::ROW_GAP);
    auto *plate = plate_row->make_child<PanelContainer>("RankingBoardPlate");
    plate->set_custom_minimum_size({260, 52});
    plate->add_theme_stylebox_override("panel", ui_kit::flat(wk::CELL_BG, wk::CELL_EDGE, 2, 8));
    auto plate_text = ui_kit::label(host, BOARD_PLATE, ui_kit::FONT_BODY, ui_kit::GOLD);
    plate_text->set_horizontal_alignment(TextAlign::Center);
    plate->add_child(std::move(plate_text));
    auto *note = box->make_child<VBoxContainer>("RankingRewardNote");
    // The rules and the ladder are built at once but stay hidden until the "?" button shows them;
    // each further press flips them.
    note->set_visible(false);
    wk::rule_line(*note, wk::Icon(MAILBOX),
                  reset_clock::weekly_text(REWARDS_RULE, reset_clock::NO_BIAS,
                                           [&host](std::string_view s) { return ui_kit::tr_text(host, s); }));
    wk::reward_ladder(*note, board_ladder(), "RankingTier_");
    const NodeRef note_ref(note);
    auto rewards = widgets::small_button(
        host.kit(), "?",
        [note_ref] {
            if (auto *shown = note_ref.as<Control>())
                shown->set_visible(!shown->is_visible());
        },
        false, 52, 52);
    rewards->set_name("RankingRewards");
    rewards->tooltip = REWARDS_TIP;
    plate_row->add_child(std::move(rewards));

    const OnlineSocial *asked = social;
    // The chip is given a function and not a time, so that it can read the server's clock anew
    // whenever it needs it. An empty value stands for an unknown time.
    auto chip = reset_clock_ui::chip(
        host, "weekly",
        [asked]() -> std::optional<int64_t> {
            return asked ? std::optional<int64_t>(asked->now_s()) : std::nullopt;
        },
        host.session().services().server_clock, "RankingReset");
    auto *chip_row = box->make_child<CenterContainer>("RankingResetRow");
    chip_row->add_child(std::move(chip));

    auto *list = box->make_child<VBoxContainer>("RankingList");
    list->add_theme_constant_override("separation", 6);
    board_note(*list, LOADING);
    // The list and the footer must both stand before the board is fetched: `fill` finds them by
    // name, and an answer that came at once would otherwise have nowhere to go.
    board_footer(host);

    social->sync_mail();
    social->publish_board(false);
    ScreenHost *h = &host;
    const NodeRef alive(&host);
    // Only the host is checked here, since `fill` uses it at once; whether the window still stands
    // is tested inside `fill`.
    social->fetch_board([h, alive, social](const OnlineSocial::Board &board) {
        if (alive)
            fill(*h, social, board);
    });
}

OnlineSocial *sample_social(ScreenHost &host) {
    OnlineSocial *social = chat_panel::social_of(host);
    CloudSync *cloud = social ? social->sync() : nullptr;
    // Signs in only over the emulated backend, so opening a sample can't start a sign-in with a
    // real account.
    if (cloud && !cloud->signed_in() && dynamic_cast<Mock *>(cloud->backend()))
        cloud->sign_in();
    return social;
}

// Makes up a board of `count` rows with the player at place `own`; the same arguments always give
// the same rows. Without a social node no row is the player's, though `position` still reports
// `own`.
OnlineSocial::Board sample_board(const OnlineSocial *social, int count, int own) {
    static constexpr const char *NAMES[] = {"Ashwren", "Korvel", "Ilsabet", "Draumir", "Senna",
                                            "Tovik",   "Maelis", "Orrin",   "Yselde",  "Brannoc"};
    OnlineSocial::Board board;
    board.ok = true;
    for (int place = 1; place <= count; ++place) {
        const bool mine = place == own && social;
        // Falls by 7 with each place: 893 at place 1 and 830 at place 10. It stays above 0 up to
        // place 128, which gives 4; from 129 on it is negative and the row shows 0.
        const int64_t stage = 900 - place * 7;
        board.rows.push_back(Dict{{"_id", mine ? social->uid() : "sample-" + std::to_string(place)},
                                  {"name", mine ? social->current_name() : std::string(NAMES[place % 10])},
                                  {"best_stage", stage},
                                  {"level", 200 - place},
                                  {"rank", (count - place) % 27},
                                  {"score", social_rules::score(stage, 200 - place)}});
    }
    board.position = own;
    return board;
}

void show_sample(ScreenHost &host) {
    OnlineSocial *social = sample_social(host);
    show(host, social);
    // Two rows more than the first view holds make the MORE button appear, and place 4 shows the
    // player's own row just below the three medals. The sign-in test is needed because the
    // signed-out page has no list to fill.
    if (social && social->signed_in())
        fill(host, social, sample_board(social, social_rules::BOARD_VIEW + 2, 4));
}

} // namespace leaderboard_ui
