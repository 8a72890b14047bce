/*
 * Builds the league tab of the ranking window in two stages. show lays out named, mostly empty
 * parts and asks for the league view; fill then looks those parts up by name and writes the answer
 * into them, so both must use the same node names. The list sits in the window's body while the
 * own place sits in its footer, and fill searches both. A tier travels as text in the view and
 * becomes an index into the tier names, colours and rewards, which share one order from lowest to
 * highest. That index also decides the seat marks and is kept in a small node for the help button.
 */
#include "screens/cloud/league_ui.h"

#include "base/big_number.h"
#include "cloud/cloud_sync.h"
#include "cloud/competitive_client.h"
#include "cloud/online_social.h"
#include "cloud/reset_clock.h"
#include "cloud/social_rules.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/reset_clock_ui.h"
#include "ui/button_states.h"
#include "ui/help_layer.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace league_ui {

namespace {

namespace wk = window_kit;

constexpr const char *LEAGUE_STAR = "assets/presentation/icons/star_gold.png";
constexpr Color LEAGUE_DOWN_TINT = Color(1, 0.36f, 0.3f, 1);
// Signed, so that it compares directly with tier indices, where -1 stands for an unknown tier.
constexpr int LEAGUE_TIERS_N = int(social_rules::LEAGUE_TIERS.size());

// The tier index the open tab showed last, for its "?".
struct LeagueShown : Node {
    LeagueShown() : Node("LeagueShownTier") {}
    // Stays at the lowest tier until a view of a joined league is filled in, so the help button
    // has rewards to show from the start.
    int tier = 0;
};

// The modal box may by now hold another window, or be waiting to be freed. Checking the name as
// well as the pointer keeps a late league answer from writing into a window that is not this tab.
VBoxContainer *league_box(ScreenHost &host) {
    VBoxContainer *box = host.modals().modal_box();
    return box && !box->queued_for_freeing() && box->name() == MODAL ? box : nullptr;
}

// Fills the list with a single wrapped line in place of seats: the loading mark, the join or
// offline text, or the sign-in note. It is an ordinary child of the list, so the next clearing
// removes it together with the rows.
void league_note(VBoxContainer &list, const std::string &text) {
    auto note = ui_kit::label(list, text, ui_kit::FONT_BODY, ui_kit::MUTED);
    note->set_name("LeagueNote");
    note->set_horizontal_alignment(TextAlign::Center);
    note->set_autowrap(TextWrap::WordSmart);
    note->set_h_size_flags(EXPAND_FILL);
    list.add_child(std::move(note));
}

// The arrow of a promotion (pointing up) or relegation (pointing down) seat.
class LeagueArrow : public Control {
public:
    LeagueArrow(bool up, Color color) : Control(up ? "LeagueUp" : "LeagueDown"), up_(up), color_(color) {
        set_mouse_filter(MouseFilter::Ignore);
        set_custom_minimum_size({28, 28});
    }

protected:
    // Draws a triangle for the head and a rectangle for the shaft, both as shares of the control's
    // size. At 28 high an upward arrow has its tip at 4.2, the head's base at 15.4 and the tail at
    // 25.2; the downward one mirrors these to 23.8, 12.6 and 2.8.
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        const float tip = up_ ? s.y * 0.15f : s.y * 0.85f, base = up_ ? s.y * 0.55f : s.y * 0.45f;
        const float tail = up_ ? s.y * 0.9f : s.y * 0.1f;
        const Vec2 head[] = {{s.x * 0.5f, tip}, {s.x * 0.9f, base}, {s.x * 0.1f, base}};
        canvas.draw_colored_polygon(head, color_);
        // The tail lies below the base when pointing up and above it when pointing down, so the
        // smaller of the two is the top edge and the height is taken without its sign.
        canvas.draw_rect(Rect2({s.x * 0.38f, std::min(base, tail)}, {s.x * 0.24f, std::abs(tail - base)}),
                         color_);
    }

private:
    bool up_;
    Color color_;
};

// Adds one seat as a button. The place is counted by fill from 1, the tier is an index already
// held to zero or more, and seats is the size of the whole list, which the relegation mark is
// measured against.
void league_row(ScreenHost &host, OnlineSocial *social, VBoxContainer &list, int place, const Dict &entry,
                int tier, int seats) {
    const bool shadow = json::flag(entry, "shadow");
    const std::string id = json::text(entry, "_id");
    // A shadow is never the player, and an empty id is refused first, so an entry without an id
    // cannot match an account whose uid is empty too.
    const bool mine = !shadow && social && !id.empty() && id == social->uid();
    const Marks m = marks(place, tier, seats);
    auto row = std::make_unique<Button>("LeagueRow" + std::to_string(place));
    row->set_custom_minimum_size({0, ROW_H});
    row->set_h_size_flags(EXPAND_FILL);
    // The own seat's look wins over the promotion and relegation fills. The arrow further down
    // still follows the marks, so a player in fourth place of a climbing group sees the own
    // colours and the upward arrow together.
    const auto style = mine     ? ui_kit::edged(wk::ROW_READY_BG, wk::ROW_READY_EDGE, 2, 8)
                       : m.up   ? ui_kit::edged(UP, UP_EDGE, 2, 8)
                       : m.down ? ui_kit::edged(DOWN, DOWN_EDGE, 2, 8)
                                : ui_kit::edged(leaderboard_ui::ROW_FILL, leaderboard_ui::ROW_EDGE, 2, 8);
    button_states::one_look(*row, style);
    // Follows the same order of choice as the style above; the two must change together.
    row->set_meta("mark", mine ? "mine" : m.up ? "up" : m.down ? "down" : "plain");
    auto *line = row->make_child<HBoxContainer>("LeagueRowLine");
    line->set_anchors_preset(LayoutPreset::FullRect);
    // The cells stand 26 in from each side, the row's whole height.
    line->set_offsets(Sides(26, 0, -26, 0));
    // The line covers the whole button, so it lets the mouse through for the press to reach the
    // row.
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 8);
    auto *cell = line->make_child<HBoxContainer>("LeagueRankCell");
    cell->set_custom_minimum_size({PLACE_W, 0});
    cell->set_mouse_filter(MouseFilter::Ignore);
    auto number = ui_kit::plain_label(host, std::to_string(place), 24,
                                      place <= 3 ? wk::PLACE_TINT[size_t(place - 1)] : ui_kit::BONE);
    number->set_custom_minimum_size({40, 0});
    number->set_name("LeaguePlace");
    cell->add_child(std::move(number));
    // The first three places show a medal instead of an arrow, even though they may be promotion
    // seats too. First place keeps the trophy's own colours; second and third are tinted like
    // their numbers.
    if (place <= 3) {
        auto medal = widgets::hud_glyph(host.kit(), leaderboard_ui::TROPHY, 34);
        medal->set_name("LeagueMedal");
        if (place > 1)
            medal->set_modulate(wk::PLACE_TINT[size_t(place - 1)]);
        cell->add_child(std::move(medal));
    } else if (m.up || m.down) {
        cell->add(std::make_unique<LeagueArrow>(m.up, m.up ? ui_kit::GREEN : LEAGUE_DOWN_TINT));
    }
    // Player names pass the text filter before they are shown, while a shadow's name is ignored in
    // favour of the translated word for it. The cell takes the spare width and cuts a long name
    // with an ellipsis, which leaves the points in view.
    auto name = ui_kit::plain_label(
        host, shadow ? ui_kit::tr_text(host, SHADOW) : social_rules::filter_text(json::text(entry, "name")),
        ui_kit::FONT_BODY, shadow ? ui_kit::MUTED : ui_kit::BONE);
    name->set_name("LeagueName");
    name->set_h_size_flags(EXPAND_FILL);
    name->set_overrun(TextOverrun::Ellipsis);
    name->set_clip_text(true);
    line->add_child(std::move(name));
    auto points =
        ui_kit::plain_label(host, std::to_string(std::max<int64_t>(0, json::whole(entry, "points"))),
                            ui_kit::FONT_BODY, shadow ? ui_kit::MUTED : ui_kit::BONE);
    points->set_name("LeaguePoints");
    points->set_horizontal_alignment(TextAlign::Right);
    line->add_child(std::move(points));
    // A shadow seat has no player card to open, so it is disabled and gets no press handler.
    if (shadow) {
        row->set_disabled(true);
        row->set_modulate(Color(1, 1, 1, SHADOW_ALPHA));
    } else {
        ScreenHost *h = &host;
        // The press comes after the view has been handed back, so the id and the seed are copied
        // into the handler instead of pointing into the entry.
        const Dict seed{{"name", json::text(entry, "name")}};
        row->pressed.connect([h, social, id, seed] { player_info_ui::show(*h, social, id, seed); });
    }
    list.add_child(std::move(row));
}

// Gives null both when the name is missing and when the node is not a label, so callers test the
// result before writing.
Label *league_label(VBoxContainer &box, std::string_view name) {
    return dynamic_cast<Label *>(box.find(name));
}

} // namespace

// The position in LEAGUE_TIERS is the index used for names, colours and diamonds alike, so those
// arrays must keep its order and length.
int tier_index(std::string_view tier) {
    const auto &tiers = social_rules::LEAGUE_TIERS;
    const auto it = std::find(tiers.begin(), tiers.end(), tier);
    return it == tiers.end() ? -1 : int(it - tiers.begin());
}

// Places count from 1. If five climb and five fall in a group of 30, places 1 to 5 go up and 26 to
// 30 go down, since 26 is the first above 30 - 5. In a group of eight, places 4 and 5 meet both
// tests and promotion wins; in the top tier, where nobody climbs, they would be marked down.
Marks marks(int place, int tier, int seats) {
    Marks m;
    m.up = place <= social_rules::LEAGUE_PROMOTE && tier != LEAGUE_TIERS_N - 1;
    m.down = !m.up && place > seats - social_rules::LEAGUE_DEMOTE && tier != 0;
    return m;
}

// Multiplies the tier's base diamonds by a factor for each band of places. A base of 100 would
// give 300 for first place, 200 for second and third, 150 for places 4 to 10 and 100 for the rest.
std::vector<wk::LadderTier> ladder(int tier) {
    const int t = std::clamp(tier, 0, LEAGUE_TIERS_N - 1);
    const double base = double(social_rules::LEAGUE_TIER_DIAMOND[size_t(t)]);
    struct Band {
        int from, to;
        double factor;
    };
    // The bands must follow on without gaps or overlaps, and the last one ends at the group size
    // so that each seat of a full group has a reward.
    const Band bands[] = {{1, 1, 3}, {2, 3, 2}, {4, 10, 1.5}, {11, int(social_rules::LEAGUE_GROUP_SIZE), 1}};
    std::vector<wk::LadderTier> out;
    for (const Band &b : bands) {
        wk::LadderTier row{b.from, b.to, "", {}};
        row.rewards.push_back(
            {wk::Icon(leaderboard_ui::DIAMOND), BigNumber::short_text(std::round(base * b.factor))});
        // Only the bands within the top three add tickets, one more for each tier: index 0 gives
        // x1 and index 4 gives x5.
        if (b.from <= 3)
            row.rewards.push_back({wk::Icon(leaderboard_ui::SKILL_TICKET), "x" + std::to_string(t + 1)});
        out.push_back(std::move(row));
    }
    return out;
}

void help(ScreenHost &host, int tier) {
    // Held to the tiers here as well as in ladder, because the index also picks the tier's name
    // and colour below.
    const int t = std::clamp(tier, 0, LEAGUE_TIERS_N - 1);
    VBoxContainer *box = help_layer::open(host, ui_kit::tr_text(host, WEEKLY_LEAGUE), "LeagueRules");
    if (!box)
        return;
    help_layer::lead(*box, leaderboard_ui::TROPHY, 104, "LeagueRulesArt");
    const auto tr = [&host](std::string_view s) { return ui_kit::tr_text(host, s); };
    wk::rule_line(*box, wk::Icon(LEAGUE_STAR), tr(RULE_POINTS));
    wk::rule_line(*box, wk::Icon(leaderboard_ui::MAILBOX),
                  reset_clock::weekly_text(RULE_WEEK, reset_clock::NO_BIAS, tr));
    wk::rule_line(*box, wk::Icon(leaderboard_ui::TROPHY), tr(RULE_SHADOWS));
    auto name = ui_kit::label(host, TIER_NAMES[size_t(t)], 24, TIER_COLORS[size_t(t)]);
    name->set_name("LeagueRewardsTier");
    name->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(name));
    wk::reward_ladder(*box, ladder(t), "LeagueTier_");
    help_layer::finish(host, *box, "LeagueRulesOk");
}

// Can run more than once on the same window, and does so when the sample is shown. It does nothing
// without the list, which covers a closed window, another tab and the signed-out layout.
void fill(ScreenHost &host, OnlineSocial *social, const Dict &view) {
    VBoxContainer *box = league_box(host);
    auto *list = box ? dynamic_cast<VBoxContainer *>(box->find("LeagueList")) : nullptr;
    if (!list)
        return;
    leaderboard_ui::clear_list(*list);
    Label *tier_name = league_label(*box, "LeagueTierName");
    // The own place stands in the window's fixed footer, outside its scrolling body.
    VBoxContainer &column = *host.modals().modal_column();
    Label *mine = league_label(column, "LeagueMineValue");
    // Without a seat the answer decides the note: a good answer means the player has yet to join,
    // a failed one shows the offline text. Returning here leaves the remembered tier and the
    // hidden points as they were.
    if (!json::flag(view, "joined")) {
        if (tier_name)
            tier_name->set_text(ui_kit::tr_text(host, WEEKLY_LEAGUE));
        league_note(*list, ui_kit::tr_text(host, json::flag(view, "ok") ? JOIN_NOTE : OnlineSocial::OFFLINE));
        if (mine)
            mine->set_text(ui_kit::tr_text(host, leaderboard_ui::UNRANKED));
        return;
    }
    const std::string tier = json::text(view, "tier", "ash");
    const int known = tier_index(tier);
    // An unknown tier keeps -1 in known, which selects the general title and plain colours, while
    // index falls to 0 for the marks and the help. Such a group therefore shows promotion marks
    // but no relegation.
    const int index = std::max(known, 0);
    if (tier_name) {
        tier_name->set_text(ui_kit::tr_text(host, known >= 0 ? TIER_NAMES[size_t(known)] : WEEKLY_LEAGUE));
        tier_name->add_theme_color_override("font_color",
                                            known >= 0 ? TIER_COLORS[size_t(known)] : ui_kit::BONE);
    }
    // White leaves the trophy picture as it is, which serves for gold and for an unknown tier;
    // other tiers tint it.
    if (auto *emblem = dynamic_cast<Control *>(box->find("LeagueEmblem")))
        emblem->set_modulate(known >= 0 && tier != "gold" ? TIER_COLORS[size_t(known)] : Color(1, 1, 1, 1));
    if (auto *shown = dynamic_cast<LeagueShown *>(box->find("LeagueShownTier")))
        shown->tier = index;
    const List &rows = json::list(view, "rows");
    // Taken from the list itself, so the relegation places move with the real size of the group.
    const int seats = int(rows.size());
    int place = 0;
    for (const Value &v : rows)
        if (v.is_object())
            league_row(host, social, *list, ++place, v.get_object(), index, seats);
    const int64_t position = json::whole(view, "position");
    // The position counts from 1 and comes from the server, so it is checked against the list
    // before it is used: position 7 reads rows[6]. A position past the end still shows as a number
    // below, only without points.
    if (position > 0 && position <= seats && rows[size_t(position - 1)].is_object()) {
        if (auto *points = dynamic_cast<Control *>(column.find("LeagueMinePoints")))
            points->set_visible(true);
        if (Label *value = league_label(column, "LeagueMinePointsValue"))
            value->set_text(std::to_string(json::whole(rows[size_t(position - 1)].get_object(), "points")));
    }
    if (mine)
        mine->set_text(position > 0 ? std::to_string(position)
                                    : ui_kit::tr_text(host, leaderboard_ui::UNRANKED));
}

// Lays out the tab with loading marks at once, then sends the request last, so that the parts fill
// looks for exist whenever the answer comes.
void show(ScreenHost &host, OnlineSocial *social) {
    VBoxContainer *box = wk::window(host, leaderboard_ui::TITLE, MODAL);
    if (!box)
        return;
    leaderboard_ui::tabs(host, *box, social, 1);
    // The signed-out tab ends here, with the tab bar and the note but no list, footer or request.
    if (!social || !social->signed_in()) {
        league_note(*box, ui_kit::tr_text(host, leaderboard_ui::SIGN_IN_NOTE));
        return;
    }
    // A child of the window's box, so the remembered tier lives exactly as long as the window it
    // belongs to.
    auto *shown = box->add(std::make_unique<LeagueShown>());
    auto *band = box->make_child<HBoxContainer>("LeagueBand");
    band->add_theme_constant_override("separation", wk::ROW_GAP);
    auto emblem = widgets::hud_glyph(host.kit(), leaderboard_ui::TROPHY, 64);
    emblem->set_name("LeagueEmblem");
    band->add_child(std::move(emblem));
    auto *ends = band->make_child<VBoxContainer>("LeagueEnds");
    ends->set_h_size_flags(EXPAND_FILL);
    auto tier_name = ui_kit::label(host, leaderboard_ui::LOADING, 26, ui_kit::BONE);
    tier_name->set_name("LeagueTierName");
    ends->add_child(std::move(tier_name));
    const OnlineSocial *asked = social;
    ends->add_child(reset_clock_ui::chip(
        host, "weekly",
        [asked]() -> std::optional<int64_t> {
            return asked ? std::optional<int64_t>(asked->now_s()) : std::nullopt;
        },
        host.session().services().server_clock, "LeagueReset"));
    ScreenHost *h = &host;
    const NodeRef shown_ref(shown);
    // The tier is read at the press, not when the button is made, because it is still unknown at
    // this point. The node reference gives null once the window is gone, and the help then falls
    // back to the lowest tier.
    auto rules = widgets::small_button(
        host.kit(), "?",
        [h, shown_ref] {
            auto *seen = shown_ref.as<LeagueShown>();
            help(*h, seen ? seen->tier : 0);
        },
        false, 52, 52);
    rules->set_name("LeagueHelp");
    rules->tooltip = "Details";
    band->add_child(std::move(rules));

    auto *heads = box->make_child<HBoxContainer>("LeagueColumns");
    // The place heading takes the same width as the rank cell in the rows, and the name heading
    // stretches as the names do. Changing one side alone would put the columns out of line.
    const auto head = [&](const char *text, float width, bool fill, TextAlign align) {
        auto label = ui_kit::label(host, text, ui_kit::FONT_SMALL, ui_kit::MUTED);
        label->set_custom_minimum_size({width, 0});
        label->set_horizontal_alignment(align);
        if (fill)
            label->set_h_size_flags(EXPAND_FILL);
        heads->add_child(std::move(label));
    };
    head("Place", PLACE_W, false, TextAlign::Center);
    head("Name", 0, true, TextAlign::Left);
    head("Points", 0, false, TextAlign::Right);

    auto *list = box->make_child<VBoxContainer>("LeagueList");
    list->add_theme_constant_override("separation", 6);
    league_note(*list, leaderboard_ui::LOADING);

    // The footer may be missing; fill tests each label it looks for there, so the list still works
    // without it.
    if (HBoxContainer *footer = wk::fixed_footer(host)) {
        auto *mine = footer->make_child<HBoxContainer>("LeagueMine");
        mine->set_alignment(BoxAlign::Center);
        mine->add_theme_constant_override("separation", wk::ROW_GAP);
        mine->add_child(ui_kit::label(host, leaderboard_ui::YOUR_RANK, ui_kit::FONT_BODY, ui_kit::BONE));
        auto *points = mine->make_child<HBoxContainer>("LeagueMinePoints");
        // Hidden until fill finds the player's own seat, so no star stands beside an empty number.
        points->set_visible(false);
        points->add(widgets::hud_glyph(host.kit(), LEAGUE_STAR, 28));
        auto value = ui_kit::plain_label(host, "", ui_kit::FONT_BODY, ui_kit::GOLD);
        value->set_name("LeagueMinePointsValue");
        points->add_child(std::move(value));
        auto place = ui_kit::label(host, leaderboard_ui::LOADING, 26, ui_kit::GOLD);
        place->set_name("LeagueMineValue");
        mine->add_child(std::move(place));
    }

    // The answer may arrive after the host has gone, which this reference detects. Whether the tab
    // is still open is left to fill, which looks the window up afresh.
    const NodeRef alive(&host);
    competitive_client::fetch_league(*social, [h, alive, social](const Dict &view) {
        if (alive)
            fill(*h, social, view);
    });
}

// Points fall by 35 from seat to seat: with 30 seats the first has 1050, the seventh 840 and the
// last 35. With six shadows places 25 to 30 are shadows, and as that test comes first, the own
// place must be 24 or less to be seated.
Dict sample_view(const OnlineSocial *social, std::string_view tier, int seats, int shadows, int own) {
    List rows;
    for (int place = 1; place <= seats; ++place) {
        const int64_t points = int64_t(seats - place + 1) * 35;
        if (place > seats - shadows) {
            rows.push_back(Dict{{"shadow", true}, {"points", points}, {"name", ""}});
            continue;
        }
        const bool mine = place == own && social;
        rows.push_back(Dict{{"_id", mine ? social->uid() : "seat-" + std::to_string(place)},
                            {"name", mine ? social->current_name() : "Seat " + std::to_string(place)},
                            {"points", points},
                            {"shadow", false}});
    }
    return Dict{{"ok", true},   {"joined", true},  {"tier", tier},      {"group", "sample"},
                {"rows", rows}, {"position", own}, {"week", "2027-W01"}};
}

void show_sample(ScreenHost &host) {
    OnlineSocial *social = leaderboard_ui::sample_social(host);
    // The feature is switched on before the window is built, since the tab bar offers the league
    // only while it is on. The features are copied and changed, so the others keep their values.
    if (social && social->sync() && !competitive_client::enabled(social, "league")) {
        Dict features = social->sync()->features();
        features["league"] = true;
        social->sync()->set_features(features);
    }
    // The window must exist before the sample is filled in, because fill only writes to an open
    // league tab.
    show(host, social);
    if (social && social->signed_in())
        fill(host, social, sample_view(social, "iron", int(social_rules::LEAGUE_GROUP_SIZE), 6, 7));
}

} // namespace league_ui
