/*
 * Shows, after a finished fight, how much damage each source dealt. The button follows the current
 * game's combat events: take() stores the damage book and starts a countdown, step() places,
 * pauses and fades the button, and a tap hands the stored book to the window. The window derives
 * its total, rate and rows from that one book, and each calculation skips amounts that are not
 * finite and positive, so the shares add up to one.
 */
#include "screens/combat/battle_analysis.h"

#include "base/big_number.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/combat/defeat_panel.h"
#include "screens/combat/fight_picture.h"
#include "spirits/bound_lanterns.h"
#include "trials/dungeons.h"
#include "ui/button_states.h"
#include "ui/host_battle.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GAP = 22, ROW_GAP = 16, ROW_ART = 84, SUMMARY_ICON = 48, LEAD_ART = 112;
constexpr Color FRAME_FILL{0.06f, 0.05f, 0.05f, 0.95f};
constexpr Color FRAME_BORDER = Color::bytes(0x8a, 0x6a, 0x3e);
constexpr const char *ATTACK_ICON = "assets/presentation/growth_stats_v01/stat_attack_v01.png";
constexpr const char *SPEED_ICON = "assets/presentation/growth_stats_v01/stat_attack_speed_v01.png";
constexpr const char *CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";
constexpr const char *SKULL_ICON = "assets/presentation/ui/icons_px/encounter_skull.png";
constexpr const char *PAW_ICON = "assets/presentation/icons/beast_ui/paw.png";

// A spirit id is only put into a file name when it is a plain name.
bool plain_id(std::string_view id) {
    if (id.empty() || id.size() > 48)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A spirit's name from the spirits' roster; the common name for an id it does not hold.
std::string spirit_name(ScreenHost &host, std::string_view id) {
    const GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    if (!game)
        return "Spirit";
    // The roster is asked for with the highest stage of the content, or 0 without a content
    // database. A row with an empty name also falls back to the common name.
    const Dict view = game->part<BoundLanterns>().snapshot(game->state(), db ? db->max_stage() : 0);
    for (const Value &v : json::list(view, "roster"))
        if (const Dict *row = v.if_object(); row && json::text(*row, "id") == id) {
            const std::string name = json::text(*row, "name");
            return name.empty() ? "Spirit" : name;
        }
    return "Spirit";
}

std::shared_ptr<StyleBoxFlat> frame_box(float margin) {
    auto box = ui_kit::flat(FRAME_FILL, FRAME_BORDER, 2, 6);
    box->set_content_margins(Sides(margin));
    return box;
}

// Pass `translate` as false for texts already formatted from numbers, so they are shown as they
// stand. The labels ignore the pointer.
std::unique_ptr<Label> text(const Node &near, std::string value, int size, Color color, int outline,
                            bool translate) {
    auto label = ui_kit::label(near, std::move(value), size, color, outline);
    if (!translate)
        label->set_auto_translate(AutoTranslate::Off);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

} // namespace

// Leaves the button hidden until take() has something to show. Processing stays on meanwhile,
// because step() is what connects the button to the game's combat events.
void BattleAnalysisButton::setup(ScreenHost &host) {
    host_ = &host;
    set_name(NODE_NAME);
    set_custom_minimum_size({SIZE, SIZE});
    set_size({SIZE, SIZE});
    set_z_index(Z);
    set_z_as_relative(false);
    set_visible(false);
    set_process(true);
    button_states::bare(*this);
    accessible_name = "Battle analysis";
    tooltip = "Battle analysis";
    // Adds the picture only once. If its texture could not be loaded, has_art_ stays false and
    // draw() supplies a replacement.
    if (!find_child("BattleAnalysisArt")) {
        auto picture = fight_picture::make(host, ART, SIZE, "BattleAnalysisArt");
        picture->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        has_art_ = picture->texture() != nullptr;
        add(std::move(picture));
    }
    pressed.connect([this] { _tap(); });
}

// The band's bottom less the button's own height, so the lower edges line up.
Vec2 BattleAnalysisButton::home(const Rect2 &view, const Rect2 &arena) {
    return Vec2(hud_gate::analysis_left(view), hud_gate::band_bottom(view, arena) - SIZE);
}

// Reacts to the events that end a recorded fight: a stage result only when it was a boss, and any
// dungeon, advance or trial result. An empty ledger leaves the previous book and countdown
// untouched.
void BattleAnalysisButton::take(const CombatEvent &event) {
    const auto *result = std::get_if<StageResultEvent>(&event);
    const auto *dungeon = std::get_if<DungeonResultEvent>(&event);
    const bool end = (result && result->boss) || dungeon ||
                     std::holds_alternative<AdvanceResultEvent>(event) ||
                     std::holds_alternative<TrialResultEvent>(event);
    if (!end || !host_ || !host_->session().game())
        return;
    GameState &game = *host_->session().game();
    if (game.combat().damage_ledger.empty())
        return;
    // Book and duration are stored now because the tap may come seconds later, when the next fight
    // may already have begun.
    _book = game.take_damage_ledger();
    _seconds = game.combat().terminal_elapsed;
    // Only a dungeon result can be a drill; for other endings, or an id that is not found, the
    // flag is false. It does no more than choose the window's explaining sentence.
    const dungeons::Dungeon *def = dungeon ? dungeons::find(game, dungeon->id) : nullptr;
    _drill = def && def->kind == dungeons::Kind::Drill;
    _left = SHOW_SECONDS;
    set_visible(true);
}

// One frame of the button, in a fixed order: follow the current game, find the arena, then hold,
// fade or hide. The holding branches return before the countdown is reduced, so time spent under
// another screen does not use up the time the button is offered.
void BattleAnalysisButton::step(double dt) {
    if (!host_)
        return;
    // The game object can be replaced while the button lives. The old connection is dropped first,
    // so events come from the current game alone.
    if (host_->session().game() != linked_) {
        link_.disconnect();
        linked_ = host_->session().game();
        if (linked_)
            link_ = linked_->combat_event().connect([this](const CombatEvent &event) { take(event); });
    }
    const Rect2 view = host_->global_rect();
    const Control *arena = nullptr;
    // The context arena is preferred and the battle space is the second choice. One that is hidden
    // or no more than 40 px high does not count, so a collapsed arena does not draw the button to
    // a wrong place.
    for (const Control *c : {host_->battle().context_arena(), host_->battle().battle_space()})
        if (!arena && c && c->is_visible_in_tree() && c->global_rect().size.y > 40)
            arena = c;
    if (arena)
        set_position(home(view, arena->global_rect()));
    held_ = false;
    if (_left <= 0.0)
        return;
    // Having no usable arena is treated like being covered, since there is nothing to place the
    // button against.
    const bool covered = !arena || host_->modals().overlay() || reward_reveal::is_open(*host_) ||
                         defeat_panel::is_open(*host_);
    if (covered) {
        // The face goes, the artwork stays drawn beneath the covering screen.
        held_ = true;
        set_self_modulate(Color{1, 1, 1, 0});
        set_mouse_filter(MouseFilter::Ignore);
        return;
    }
    // Here the whole button goes, picture included, because modulate also reaches the children
    // while self modulate does not.
    if (hud_gate::special_fight(host_)) {
        held_ = true;
        set_modulate(Color{1, 1, 1, 0});
        set_mouse_filter(MouseFilter::Ignore);
        return;
    }
    // A negative time step must not lengthen the countdown.
    _left -= std::max(0.0, dt);
    if (_left <= 0.0) {
        _left = 0.0;
        set_visible(false);
        return;
    }
    // Fully opaque until less than FADE_SECONDS is left, then in proportion: half of that time
    // left gives an alpha of 0.5. The lines after it undo what the holding branches changed and
    // make the button tappable again.
    set_modulate(Color{1, 1, 1, float(std::clamp(_left / FADE_SECONDS, 0.0, 1.0))});
    set_self_modulate(WHITE);
    set_mouse_filter(MouseFilter::Stop);
    if (arena)
        set_position(home(view, arena->global_rect()));
}

void BattleAnalysisButton::draw(Canvas &canvas) {
    Button::draw(canvas);
    if (has_art_)
        return;
    // Without the artwork a framed box with a small bar chart keeps the button seen and tappable.
    const Color face = self_modulate();
    const Rect2 r(Vec2(), size());
    canvas.draw_rect(r, Color{0.06f, 0.05f, 0.05f, 0.9f * face.a});
    canvas.draw_rect(r, Color{FRAME_BORDER.r, FRAME_BORDER.g, FRAME_BORDER.b, face.a}, false, 2);
    // For a button 100 px square the bars stand on y 78, start at x 22, 44 and 66, are 14 px wide
    // and 25, 45 and 60 px high.
    const float base = r.size.y * 0.78f, w = r.size.x * 0.14f;
    const float heights[] = {0.25f, 0.45f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        const float x = r.size.x * (0.22f + 0.22f * float(i));
        const float h = r.size.y * heights[i];
        const Color bar = battle_analysis::BAR_FILL;
        canvas.draw_rect(Rect2(x, base - h, w, h), Color{bar.r, bar.g, bar.b, face.a});
    }
}

// Ending the countdown first makes step() leave the button alone, so it stays hidden until the
// next take(). The book is kept.
void BattleAnalysisButton::_tap() {
    if (!host_)
        return;
    _left = 0.0;
    set_visible(false);
    battle_analysis::open(*host_, _book, _seconds, _drill);
}

namespace battle_analysis {

// Entries that are not numbers count as 0. The test for finite values matters because a single NaN
// would spoil the whole sum.
double total(const Dict &book) {
    double sum = 0.0;
    for (const auto &entry : book) {
        const double v = entry.value().is_number() ? json::num(book, entry.key()) : 0.0;
        if (std::isfinite(v) && v > 0)
            sum += v;
    }
    return sum;
}

// Under one second the rate is 0, which avoids a division by zero and absurdly high figures for
// very short fights. The window shows that 0 as "-".
double dps(const Dict &book, double seconds) {
    return seconds >= 1.0 ? total(book) / seconds : 0.0;
}

// One row per source with damage, largest first. Amounts of 300 and 100 give shares of 0.75 and
// 0.25; an empty book, or one without positive amounts, gives no rows.
std::vector<Row> rows(const GameState * /*game*/, const Dict &book) {
    std::vector<Row> out;
    const double sum = total(book);
    // Written as a negation so that a NaN would also end here, before it is used as a divisor.
    if (!(sum > 0))
        return out;
    for (const auto &entry : book) {
        const double v = entry.value().is_number() ? json::num(book, entry.key()) : 0.0;
        if (std::isfinite(v) && v > 0)
            out.push_back(Row{std::string(entry.key()), v, v / sum});
    }
    // A stable sort keeps sources with equal damage in the order of the book, so they do not swap
    // places between openings.
    std::stable_sort(out.begin(), out.end(), [](const Row &a, const Row &b) { return a.amount > b.amount; });
    return out;
}

std::string share_text(double share) {
    // Tenths of a percent, halves away from zero; the nudge keeps 12.25 from reading 12.2 when the
    // product lands a hair below it.
    const double tenths = share * 1000.0;
    const double rounded =
        std::round(tenths + (tenths >= 0 ? 1e-9 : -1e-9) * std::max(1.0, std::abs(tenths)));
    // The count of tenths is split as an integer: a share of 0.125 gives 125 and so "12.5%". The
    // sign is set apart because -4 / 10 is 0 and would lose the minus of "-0.4%".
    const int64_t whole = int64_t(rounded);
    const int64_t magnitude = whole < 0 ? -whole : whole;
    return std::string(whole < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10) + "%";
}

// Finds the name and picture for a key of the damage book. The fixed keys are tried first, then
// the "spirit:" prefix; whatever is left is taken as a skill id, so a new kind of source needs its
// own branch before that.
NameIcon _name_icon(ScreenHost &host, std::string_view key) {
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    FileSystem *pack = host.session().services().pack;
    auto packaged = [&](const std::string &path) { return pack && pack->exists(path); };
    if (key == "normal")
        return {"Normal Attack", ATTACK_ICON};
    if (key == "beast")
        return {"Beast", PAW_ICON};
    if (key == "familiar") {
        // The row shows what the familiar's battle portrait shows as the window opens.
        NameIcon out{"Wraithkin", GLYPH, nullptr};
        if (Node *portrait = host.find_child("FamiliarPortrait"))
            if (auto *art = dynamic_cast<TextureRect *>(portrait->find("FamiliarArt")); art && art->texture())
                out.picture = art->texture();
        return out;
    }
    if (key == "other")
        return {"Other", GLYPH};
    if (key.starts_with("spirit:")) {
        // The prefix has 7 characters, so "spirit:ember" leaves "ember".
        const std::string id(key.substr(7));
        NameIcon out{spirit_name(host, id), GLYPH, nullptr};
        if (plain_id(id))
            for (int e = 0; e < 4; ++e) {
                const std::string path = fill(SPIRIT_ART, {id, e});
                if (packaged(path)) {
                    out.icon = path;
                    break;
                }
            }
        return out;
    }
    const std::string id(key);
    std::string name = host.session().game() ? host.session().game()->skill_name(id) : id;
    // A skill without a name is shown by its id, so the row is not left blank.
    return {name.empty() ? id : name, SkillIcon::icon_path(host.session().db(), files, id)};
}

// Builds the window from top to bottom: explanation, summary, then one line per source. It returns
// the body, or null when no window could be opened. Nothing here updates later; the figures are
// those of the book at the moment of opening.
VBoxContainer *open(ScreenHost &host, const Dict &book, double seconds, bool drill) {
    VBoxContainer *body = window_kit::window(host, "BATTLE ANALYSIS", "BattleAnalysisWindow");
    if (!body)
        return nullptr;
    body->add_theme_constant_override("separation", int(GAP));
    if (Label *title = host.modals().modal_title_text()) {
        title->set_font_size(30);
        title->set_horizontal_alignment(TextAlign::Center);
    }
    auto line = text(host,
                     drill ? "Shows how much damage each source dealt in the drill."
                           : "Shows how much damage each source dealt to the boss in the last battle.",
                     22, ui_kit::BONE, 0, true);
    line->set_name("AnalysisExplain");
    line->set_autowrap(TextWrap::Word);
    line->set_horizontal_alignment(TextAlign::Center);
    body->add(std::move(line));

    const std::vector<Row> list = rows(host.session().game(), book);
    // Without any countable damage the window shows a lead picture and one sentence, and returns
    // before the summary.
    if (list.empty()) {
        auto *lead = body->make_child<CenterContainer>("BattleAnalysisLead");
        lead->set_mouse_filter(MouseFilter::Ignore);
        lead->add(fight_picture::make(host, SKULL_ICON, LEAD_ART, "BattleAnalysisLeadArt"));
        auto none = text(host, "No boss battle recorded yet.", 22, ui_kit::BONE, 0, true);
        none->set_name("AnalysisEmpty");
        none->set_horizontal_alignment(TextAlign::Center);
        body->add(std::move(none));
        return body;
    }

    const double sum = total(book);
    const double rate = dps(book, seconds);
    auto *summary = body->make_child<PanelContainer>("AnalysisSummary");
    summary->add_theme_stylebox_override("panel", frame_box(10));
    auto *columns = summary->make_child<HBoxContainer>("AnalysisSummaryColumns");
    columns->add_theme_constant_override("separation", 8);
    struct Cell {
        const char *key, *icon, *caption;
        std::string value;
        Color color;
    };
    // Time and DPS use the same limit of one second, so both read "-" together. The time is
    // rounded to whole seconds: 83.6 is shown as 84.
    const Cell cells[] = {
        {"total", ATTACK_ICON, "Total damage", BigNumber::short_text(sum), WHITE},
        {"time", CLOCK_ICON, "Time",
         seconds >= 1.0 ? fill(ui_kit::tr_text(host, "%ds"), {int64_t(std::llround(seconds))})
                        : std::string("-"),
         WHITE},
        {"dps", SPEED_ICON, "DPS", rate > 0 ? BigNumber::short_text(rate) : std::string("-"), BAR_FILL},
    };
    for (const Cell &cell : cells) {
        auto *column = columns->make_child<VBoxContainer>(std::string("AnalysisSummary_") + cell.key);
        column->set_h_size_flags(EXPAND_FILL);
        // Equal stretch shares the width evenly among the three columns.
        column->set_stretch_ratio(1);
        auto *icon_box = column->make_child<CenterContainer>("Icon");
        icon_box->add(fight_picture::make(host, cell.icon, SUMMARY_ICON, "Art"));
        auto caption = text(host, cell.caption, 18, ui_kit::MUTED, 0, true);
        caption->set_name("Caption");
        caption->set_horizontal_alignment(TextAlign::Center);
        column->add(std::move(caption));
        auto value = text(host, cell.value, 26, cell.color, 3, false);
        value->set_name("Value");
        value->set_horizontal_alignment(TextAlign::Center);
        column->add(std::move(value));
    }

    for (const Row &row : list) {
        std::string name = "AnalysisRow_" + row.key;
        // A key such as "spirit:ember" gives the node name "AnalysisRow_spirit_ember".
        std::replace(name.begin(), name.end(), ':', '_');
        const NameIcon who = _name_icon(host, row.key);
        auto *line_box = body->make_child<HBoxContainer>(name);
        line_box->add_theme_constant_override("separation", int(ROW_GAP));
        auto *frame = line_box->make_child<PanelContainer>("AnalysisArtFrame");
        frame->add_theme_stylebox_override("panel", frame_box(6));
        // The art is 72 px and the frame adds 6 px on each side, which makes the 84 px of ROW_ART.
        // When a live texture is available no path is passed, and the texture is set afterwards.
        auto picture =
            fight_picture::make(host, who.picture ? std::string() : who.icon, ROW_ART - 12, "AnalysisArt");
        if (who.picture)
            picture->set_texture(who.picture);
        frame->add(std::move(picture));

        auto *middle = line_box->make_child<VBoxContainer>("AnalysisMiddle");
        middle->set_h_size_flags(EXPAND_FILL);
        middle->set_v_size_flags(SizeFlags{Place::Center, false});
        middle->add_theme_constant_override("separation", 4);
        auto *top = middle->make_child<HBoxContainer>("AnalysisTop");
        auto label = text(host, who.name, 24, WHITE, 0, true);
        label->set_name("AnalysisName");
        // The small minimum width lets a long name shrink to an ellipsis, so the amount beside it
        // keeps its room.
        label->set_custom_minimum_size({60, 0});
        label->set_h_size_flags(EXPAND_FILL);
        label->set_overrun(TextOverrun::Ellipsis);
        top->add(std::move(label));
        auto amount = text(host, BigNumber::short_text(row.amount), 20, WHITE, 3, false);
        amount->set_name("AnalysisAmount");
        top->add(std::move(amount));
        auto *bar = middle->make_child<ProgressBar>("AnalysisBar");
        // The bar shows the share of the total, not of the largest row: a source with 75 % fills
        // three quarters even when it leads.
        bar->set_range(0.0, 1.0, 0.0);
        bar->set_value(row.share);
        bar->set_custom_minimum_size({0, 28});
        bar->add_theme_stylebox_override("background", ui_kit::flat(BAR_BACK, BAR_BACK, 0, 4));
        bar->add_theme_stylebox_override("fill", ui_kit::flat(BAR_FILL, BAR_FILL, 0, 4));

        auto share = text(host, share_text(row.share), 26, WHITE, 3, false);
        share->set_name("AnalysisShare");
        // A fixed minimum width keeps the bars of all rows equally long while the texts fit into
        // it; the right alignment lines up the percent signs.
        share->set_custom_minimum_size({104, 0});
        share->set_horizontal_alignment(TextAlign::Right);
        share->set_v_size_flags(SizeFlags{Place::Center, false});
        line_box->add(std::move(share));
    }
    return body;
}

} // namespace battle_analysis
