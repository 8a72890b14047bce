/*
 * Draws the guild window and supplies the small parts its pages share. show is the way in: it
 * opens the window, checks sign-in and the guild switch, fetches the view when needed, then hands
 * over to guild_hall::build for a member or to no_guild for anyone else. Dialogs take the window's
 * place and come back through show, with refresh set when the server has changed something.
 * Answers arrive later, when a box may be gone, so callbacks that draw first check it through
 * NodeRef, Asked or guarded. What must outlast a redraw, such as the search text, the guild list,
 * the tab and the busy flag, is kept in Held.
 */
#include "screens/cloud/guild_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_text.h"
#include "cloud/guild_rules.h"
#include "cloud/online_social.h"
#include "combat/combat_events.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/cloud/chat_panel.h"
#include "screens/cloud/guild_hall.h"
#include "screens/cloud/guild_ui_kit.h"
#include "screens/cloud/player_info_ui.h"
#include "screens/cloud/rank_emblem.h"
#include "ui/button_states.h"
#include "ui/help_layer.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/keyboard_lift.h"
#include "ui/option_lines_ui.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace guild_ui {

namespace wk = window_kit;

namespace {

constexpr float CHIP_H = 36, CARD_ROW_H = 72, ROLE_CHIP_W = 112, PODIUM_H = 156, CREST_TILE = 96;

// The level ring: a gold arc over a dark track, the level in the middle.
class GuildRing : public Control {
public:
    // The ratio is clamped before it is stored, so draw can take it as a share of a full turn.
    explicit GuildRing(double ratio) : Control("GuildExp"), ratio_(float(std::clamp(ratio, 0.0, 1.0))) {
        set_custom_minimum_size({RING, RING});
        set_meta("ratio", Value(double(ratio_)));
    }

protected:
    // Paints from the back to the front: dark disc, track, gold arc, then two smaller discs for
    // the middle. A different order would cover the arc or the track.
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        // The 4 leaves room at the edge: the outer disc has radius r + 3 and so ends one unit
        // inside the RING square.
        const float r = RING * 0.5f - 4;
        canvas.draw_circle(c, r + 3, Color::bytes(0x14, 0x0f, 0x0b), 48);
        canvas.draw_arc(c, r, 0, 2 * std::numbers::pi_v<float>, 64, Color::bytes(0x3a, 0x2c, 0x1c), 6);
        if (ratio_ > 0) {
            // A quarter turn back from zero puts the start at the top, and the arc grows
            // clockwise. A ratio of 0.25 ends at angle 0, on the right.
            const float top = -std::numbers::pi_v<float> / 2;
            // The point count grows with the arc, so its pieces are about as long as the track's:
            // 0.25 gives 16 of 64. At least 3 points keep a tiny arc drawable.
            const int points = std::max(3, int(64 * ratio_));
            canvas.draw_arc(c, r, top, top + 2 * std::numbers::pi_v<float> * ratio_, points, CREST_GOLD, 6);
        }
        canvas.draw_circle(c, r - 5, Color::bytes(0x6e, 0x52, 0x35), 48);
        canvas.draw_circle(c, r - 6, Color::bytes(0x1c, 0x15, 0x10), 48);
    }

private:
    float ratio_;
};

// The `me` record that came with the guild list wins. The one in the guild view serves while no
// list is held or the list has none.
Dict applied_me(const Held &h, const Dict &view) {
    const Value *me = h.list.if_contains("me");
    return me && me->is_object() ? me->get_object() : json::rec(view, "me");
}

// Sends an application to join `gid`. guarded drops a second press while the first is still under
// way.
void apply(ScreenHost &host, OnlineSocial &social, const std::string &gid) {
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    guarded(
        host,
        [s, gid](guild_client::Done done) {
            s->guild().call_op("apply", Dict{{"gid", gid}}, done);
        },
        [h](const Dict &answer, bool shown) {
            // The held list doesn't know of the new application. It is dropped even if the window
            // has been closed, so the next drawing asks for a new one.
            if (json::flag(answer, "ok"))
                held(*h).list = Dict{};
            if (!shown)
                return;
            if (!json::flag(answer, "ok"))
                return toast_reason(*h, answer);
            h->feedback()._toast_message(ui_kit::tr_text(*h, SENT));
            h->feedback().play_ui_cue("confirm");
            // No refresh is needed here: the view still has no guild, and the emptied list makes
            // no_guild fetch the list again.
            show(*h, false);
        });
}

// The button is shut for a guild already applied to and for a full one; 20 of 20 counts as full.
// `is_applied` comes from the caller, because the row itself doesn't tell.
std::unique_ptr<Button> join_button(ScreenHost &host, OnlineSocial &social, const Dict &row, bool is_applied,
                                    const std::string &name, Vec2 size) {
    const std::string gid = json::text(row, "id");
    // A missing cap counts as 1, so a guild with members and no known cap is shown as full.
    const bool full = bounded(row, "count", 0, 1000) >= bounded(row, "cap", 0, 1000, 1);
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    auto join = btn(
        host, is_applied ? APPLIED : JOIN, [h, s, gid] { apply(*h, *s, gid); }, true, size, name);
    join->set_disabled(is_applied || full);
    return join;
}

void open_player(ScreenHost &host, OnlineSocial &social, const Dict &member) {
    player_info_ui::show(host, &social, json::text(member, "uid"),
                         Dict{{"name", json::text(member, "name")}});
}

// Any role but "leader" reads as Vice, so callers must leave plain members out.
std::unique_ptr<PanelContainer> role_chip(ScreenHost &host, std::string_view role, const std::string &name) {
    auto chip = wk::chip(host, ui_kit::tr_text(host, role == "leader" ? "Leader" : "Vice"), ui_kit::GOLD);
    chip->set_custom_minimum_size({ROLE_CHIP_W, 0});
    chip->set_name(name);
    return chip;
}

// Strength: the power in the short form, else the stage, else "-".
std::unique_ptr<Label> strength(ScreenHost &host, const Dict &m, const std::string &name) {
    const double power = std::max(0.0, json::num(m, "power", 0));
    const int64_t stage = bounded(m, "stage", 0, 1000000);
    std::string text = "-";
    // Infinite power gets past the max above and is stopped here; the text then falls back to the
    // stage.
    if (std::isfinite(power) && power > 0)
        text = BigNumber::short_text(power);
    else if (stage > 0)
        text = fill(ui_kit::tr_text(host, "Stage %d"), {stage});
    auto label = ui_kit::plain_label(host, text, ui_kit::FONT_SMALL, ui_kit::GOLD);
    label->set_name(name);
    return label;
}

// Holds the same tests as strength and is true just when strength would show something other than
// "-". Change the two together, or the podium may show a member with a dash.
bool strong(const Dict &m) {
    const double power = json::num(m, "power", 0);
    return (std::isfinite(power) && power > 0) || bounded(m, "stage", 0, 1000000) > 0;
}

// Gives the row its size and look, with the ready colours for the player's own row. The caller
// attaches the tap.
std::unique_ptr<PanelContainer> tap_row(const std::string &name, float height, bool mine) {
    auto row = std::make_unique<PanelContainer>(name);
    row->set_custom_minimum_size({0, height});
    row->set_h_size_flags(EXPAND_FILL);
    row->add_theme_stylebox_override("panel", mine ? ui_kit::flat(wk::ROW_READY_BG, wk::ROW_READY_EDGE, 2, 8)
                                                   : ui_kit::flat(wk::ROW_BG, wk::ROW_EDGE, 2, 8));
    return row;
}

HBoxContainer *row_line(PanelContainer &row) {
    auto *line = row.make_child<HBoxContainer>("GuildRowLine");
    line->add_theme_constant_override("separation", 10);
    return line;
}

// A card's member row: for the leader row the gold chip first, else the role chip after the name.
std::unique_ptr<PanelContainer> card_member_row(ScreenHost &host, OnlineSocial &social, const Dict &m,
                                                const std::string &name, const std::string &prefix,
                                                bool mine) {
    auto row = tap_row(name, CARD_ROW_H, mine);
    HBoxContainer *line = row_line(*row);
    // The prefix selects the form of the row. The leader row gets its chip without a look at the
    // role in `m`, since fill_card may pass a record that holds just a uid and a name.
    const bool leader_row = prefix == "GuildCardLeader";
    if (leader_row)
        line->add_child(role_chip(host, "leader", prefix + "Badge"));
    // rank_badge returns either an emblem or an empty box; both get the same name here, so the
    // node can be found in either case.
    auto badge = rank_badge(host, bounded(m, "rank", -1, 99, -1), 48);
    badge->set_name(prefix + "Rank");
    line->add_child(std::move(badge));
    line->add_child(
        typed_line(host, json::text(m, "name"), ui_kit::FONT_BODY, ui_kit::BONE, prefix + "Name"));
    if (const std::string role = json::text(m, "role"); !leader_row && (role == "leader" || role == "vice"))
        line->add_child(role_chip(host, role, prefix + "Role"));
    line->add_child(strength(host, m, prefix + "Power"));
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    // The lambda keeps a copy of the member, because the answer the row was built from is gone by
    // the time of a tap.
    wk::tap_only(*row, [h, s, m] { open_player(*h, *s, m); });
    return row;
}

// Fills the card from a full guild record: header, leader, podium, members and, for a player
// without a guild, JOIN. It adds to the box and clears nothing, so guild_card calls it once, after
// taking the loading note away.
void fill_card(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &g) {
    const std::string gid = json::text(g, "id");
    auto *header = box.make_child<HBoxContainer>("GuildCardHeader");
    header->add_theme_constant_override("separation", 14);
    auto emblem = crest(host, gid, json::text(g, "emblem"), RING);
    emblem->set_name("GuildCardEmblem");
    header->add_child(std::move(emblem));
    const auto [ratio, exp_text] = ring_of(host, g);
    auto ring = level_ring(host, int(bounded(g, "level", 1, guild_rules::MAX_LEVEL, 1)), ratio, exp_text);
    ring->set_name("GuildCardLevel");
    header->add_child(std::move(ring));
    auto *column = header->make_child<VBoxContainer>("GuildCardText");
    column->set_h_size_flags(EXPAND_FILL);
    auto name = typed(host, json::text(g, "name"), 30, ui_kit::GOLD);
    name->set_name("GuildCardName");
    column->add_child(std::move(name));
    const std::string notice = json::text(g, "notice");
    auto shown = notice.empty() ? ui_kit::label(host, NO_NOTICE, ui_kit::FONT_SMALL + 2, ui_kit::MUTED)
                                : typed(host, notice, ui_kit::FONT_SMALL + 2, ui_kit::BONE);
    shown->set_name("GuildCardNotice");
    shown->set_autowrap(TextWrap::WordSmart);
    shown->set_h_size_flags(EXPAND_FILL);
    Label *notice_label = column->add(std::move(shown));
    // Just a real notice can be tapped to read it in full. The label has to accept the pointer for
    // that.
    if (!notice.empty()) {
        notice_label->set_mouse_filter(MouseFilter::Stop);
        ScreenHost *h = &host;
        wk::tap_only(*notice_label, [h, notice] { explain(*h, "NOTICE", notice, true); });
    }
    header->add_child(members_chip(host, bounded(g, "count", 0, 1000), bounded(g, "cap", 0, 1000, 1), false,
                                   "GuildCardMembers"));

    const List &members = json::list(g, "members");
    const Value *leader = g.if_contains("leader");
    OnlineSocial *s = &social;
    ScreenHost *h = &host;
    // Starts from the uid and name in the leader record and takes the fuller member entry when the
    // list has one with that uid. The leader is thus shown even when the member list lacks them.
    if (leader && leader->is_object()) {
        const std::string uid = json::text(leader->get_object(), "uid");
        Dict row_of{{"uid", uid}, {"name", json::text(leader->get_object(), "name")}};
        for (const Value &v : members)
            if (v.is_object() && json::text(v.get_object(), "uid") == uid)
                row_of = v.get_object();
        box.add_child(card_member_row(host, social, row_of, "GuildCardLeader", "GuildCardLeader", false));
    }

    // Takes the first three members with a known strength in the order the answer gives. Nothing
    // is sorted here, so the places rest on that order.
    std::vector<Dict> top;
    for (const Value &v : members)
        if (v.is_object() && strong(v.get_object()) && top.size() < 3)
            top.push_back(v.get_object());
    if (!top.empty()) {
        auto caption = ui_kit::label(host, "STRONGEST", ui_kit::FONT_BODY, ui_kit::GOLD);
        caption->set_name("GuildCardTopCaption");
        box.add_child(std::move(caption));
        auto *podium = box.make_child<HBoxContainer>("GuildCardTop");
        podium->add_theme_constant_override("separation", 10);
        // Three slots are made even for one or two members. The unused ones are shut, empty
        // frames, so the filled ones keep their width.
        for (size_t i = 0; i < 3; ++i) {
            auto slot = std::make_unique<Button>("GuildCardTop" + std::to_string(i + 1));
            slot->set_custom_minimum_size({0, PODIUM_H});
            slot->set_h_size_flags(EXPAND_FILL);
            const bool filled = i < top.size();
            button_states::one_look(
                *slot, ui_kit::flat(wk::CELL_BG, filled ? wk::PLACE_TINT[i] : wk::CELL_EDGE, 2, 8));
            if (!filled) {
                slot->set_disabled(true);
                podium->add_child(std::move(slot));
                continue;
            }
            const Dict m = top[i];
            auto *stack = slot->make_child<VBoxContainer>("GuildCardTopStack");
            // The stack covers the whole button and ignores the pointer, so a press on the texts
            // still reaches the slot.
            stack->set_anchors_preset(LayoutPreset::FullRect);
            stack->set_alignment(BoxAlign::Center);
            stack->set_mouse_filter(MouseFilter::Ignore);
            auto *line = stack->make_child<HBoxContainer>("GuildCardTopLine");
            line->set_alignment(BoxAlign::Center);
            line->set_mouse_filter(MouseFilter::Ignore);
            auto place = ui_kit::plain_label(host, std::to_string(i + 1), 34, wk::PLACE_TINT[i]);
            place->set_name("GuildCardTopRank");
            line->add_child(std::move(place));
            // A missing rank leaves the badge out here, unlike in the rows, because the podium has
            // no columns to keep in line.
            if (const int64_t rank = bounded(m, "rank", -1, 99, -1); rank >= 0) {
                auto badge = rank_badge(host, rank, 40);
                badge->set_name("GuildCardTopBadge");
                line->add_child(std::move(badge));
            }
            auto top_name =
                typed_line(host, json::text(m, "name"), ui_kit::FONT_SMALL, ui_kit::BONE, "GuildCardTopName");
            top_name->set_horizontal_alignment(TextAlign::Center);
            stack->add_child(std::move(top_name));
            auto power = strength(host, m, "GuildCardTopPower");
            power->set_horizontal_alignment(TextAlign::Center);
            stack->add_child(std::move(power));
            slot->pressed.connect([h, s, m] { open_player(*h, *s, m); });
            podium->add_child(std::move(slot));
        }
    }

    auto *list = box.make_child<VBoxContainer>("GuildCardList");
    list->add_theme_constant_override("separation", 6);
    // The list repeats the leader and the strongest members, and it marks the player's own row.
    for (const Value &v : members) {
        if (!v.is_object())
            continue;
        const Dict &m = v.get_object();
        const std::string uid = json::text(m, "uid");
        list->add_child(card_member_row(host, social, m, "GuildCardMember_" + uid, "GuildCardMember",
                                        uid == social.uid()));
    }

    // JOIN is offered while the held view has no guild. A member who looks at another guild's card
    // gets no button.
    const Value *own = social.guild().view().if_contains("guild");
    if (!own || !own->is_object()) {
        auto *footer = box.make_child<HBoxContainer>("GuildCardActions");
        footer->set_alignment(BoxAlign::Center);
        footer->add_child(join_button(host, social, g, applied(held(host), social.guild().view(), gid),
                                      "GuildCardJoin", ACT));
    }
}

// Opens the card with a loading note and asks for the full record. From `row` just the id is used,
// so a list row is enough.
void guild_card(ScreenHost &host, OnlineSocial &social, const Dict &row) {
    VBoxContainer *box = sub(host, TITLE, "GuildCard");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    note(*box, LOADING, "GuildCardLoading");
    const NodeRef alive(box);
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    social.guild().info(json::text(row, "id"), [alive, h, s](const Dict &answer) {
        auto *b = alive.as<VBoxContainer>();
        // The box may be freed, waiting to be freed or in use under another name by the time the
        // answer comes. In each case the answer is dropped, for drawing it would touch a dead box
        // or spoil another dialog.
        if (!b || b->queued_for_freeing() || b->name() != "GuildCard")
            return;
        if (Node *loading = b->find_child("GuildCardLoading"))
            loading->queue_free();
        const Value *g = answer.if_contains("guild");
        // An accepted answer without a guild record is reported as "no_such_guild"; a refusal
        // without a reason becomes "call_failed".
        if (!json::flag(answer, "ok") || !g || !g->is_object()) {
            const std::string code =
                json::flag(answer, "ok") ? "no_such_guild" : json::text(answer, "reason");
            note(*b, reason_text(*h, code.empty() ? "call_failed" : code), "GuildCardError");
            return;
        }
        fill_card(*h, *s, *b, g->get_object());
    });
}

// Draws one guild of the list: crest, name and notice, the two chips and JOIN. JOIN has its own
// press, and a tap elsewhere on the row opens the card.
void guild_row(ScreenHost &host, OnlineSocial &social, VBoxContainer &list, const Dict &row,
               bool is_applied) {
    const std::string gid = json::text(row, "id");
    auto panel = tap_row("GuildRow_" + gid, ROW_H, false);
    HBoxContainer *line = row_line(*panel);
    auto emblem = crest(host, gid, json::text(row, "emblem"), 64);
    emblem->set_name("GuildRowEmblem");
    line->add_child(std::move(emblem));
    auto *text = line->make_child<VBoxContainer>("GuildRowText");
    text->set_h_size_flags(EXPAND_FILL);
    text->set_alignment(BoxAlign::Center);
    text->set_mouse_filter(MouseFilter::Ignore);
    text->add_child(
        typed_line(host, json::text(row, "name"), ui_kit::FONT_BODY, ui_kit::BONE, "GuildRowName"));
    // Without a notice the second line is left out, and the name stands in the middle of the row's
    // height.
    if (const std::string notice = json::text(row, "notice"); !notice.empty())
        text->add_child(typed_line(host, notice, ui_kit::FONT_SMALL, ui_kit::MUTED, "GuildRowNotice"));
    const int64_t level = bounded(row, "level", 1, guild_rules::MAX_LEVEL, 1);
    // The two chips stand one over the other, so the name keeps the row's width.
    auto *chips = line->make_child<VBoxContainer>("GuildRowChips");
    chips->set_alignment(BoxAlign::Center);
    chips->add_theme_constant_override("separation", 4);
    chips->set_mouse_filter(MouseFilter::Ignore);
    chips->add_child(icon_chip(host, "", fill(ui_kit::tr_text(host, "Lv. %d"), {level}), ui_kit::GOLD, 124,
                               "Guild level", "GuildRowLevel"));
    chips->add_child(members_chip(host, bounded(row, "count", 0, 1000), bounded(row, "cap", 0, 1000, 1),
                                  false, "GuildRowMembers"));
    line->add_child(join_button(host, social, row, is_applied, "GuildApply_" + gid, BTN));
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    wk::tap_only(*panel, [h, s, row] { guild_card(*h, *s, row); });
    list.add_child(std::move(panel));
}

// Asks for a name and founds the guild. Cost and rank are checked here for the colours and the
// button; the answer from create still decides.
void create_dialog(ScreenHost &host, OnlineSocial &social) {
    VBoxContainer *box = sub(host, "CREATE GUILD", "GuildCreateDialog");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    TextField *field = name_field(host, *box, "GuildCreateName");
    auto status = ui_kit::label(host, NAME_HINT, ui_kit::FONT_SMALL, ui_kit::MUTED);
    status->set_name("GuildCreateStatus");
    // The text set from here on is already translated, by tr_text or reason_text, so the label
    // must not look it up a second time.
    status->set_auto_translate(AutoTranslate::Off);
    status->set_text(ui_kit::tr_text(host, NAME_HINT));
    status->set_horizontal_alignment(TextAlign::Center);
    status->set_autowrap(TextWrap::WordSmart);
    Label *status_line = box->add(std::move(status));

    const guild_client::Client &client = social.guild();
    // Diamonds and rank are read once, when the dialog opens. The chips and the CREATE button keep
    // that state until it is opened again.
    const bool rich = client.diamonds() >= guild_rules::CREATE_COST;
    const bool ranked = client.rank() >= guild_rules::CREATE_MIN_RANK;
    auto *needs = box->make_child<HBoxContainer>("GuildCreateNeeds");
    needs->set_alignment(BoxAlign::Center);
    needs->add_theme_constant_override("separation", 12);
    needs->add_child(icon_chip(host, DIAMOND_ICON, BigNumber::short_text(double(guild_rules::CREATE_COST)),
                               rich ? ui_kit::BONE : ui_kit::RED, 124, "Cost", "GuildCreateCost"));
    auto rank_chip = icon_chip(host, "", ui_kit::tr_text(host, RANK_NAME),
                               ranked ? ui_kit::BONE : ui_kit::RED, 124, "Rank needed", "GuildCreateRank");
    if (auto *line = dynamic_cast<HBoxContainer *>(rank_chip->find_child("ChipLine"))) {
        auto badge = rank_emblem::emblem(host, guild_rules::CREATE_MIN_RANK, 32);
        // add_child puts the badge at the end of the line, so it is then moved to index 0, in
        // front of the text.
        line->move_child(line->add_child(std::move(badge)), 0);
    }
    needs->add_child(std::move(rank_chip));

    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    // The status line is held through a NodeRef because the answer to create can come after the
    // dialog is gone; say then does nothing.
    const NodeRef line_ref(status_line);
    const auto say = [h, line_ref](const std::string &text, bool red) {
        if (auto *l = line_ref.as<Label>()) {
            l->set_text(text);
            l->add_theme_color_override("font_color", red ? ui_kit::RED : ui_kit::MUTED);
        }
    };
    HBoxContainer *actions =
        wk::action_row(host, *box,
                       {{"CREATE",
                         [h, s, field, say] {
                             const std::string name = cloud_text::trimmed(field->text());
                             // `asked` is made at the moment of the press, so it remembers this
                             // dialog's box and later tells whether the player is still looking at
                             // it.
                             s->guild().create(name, [h, say, asked = Asked(*h)](const Dict &answer) {
                                 if (!asked.shown())
                                     return;
                                 // A refusal is written into the dialog, which stays open with the
                                 // typed name so that the player can change it.
                                 if (!json::flag(answer, "ok")) {
                                     say(reason_text(*h, json::text(answer, "reason", "call_failed")), true);
                                     h->feedback().play_ui_cue("error");
                                     return;
                                 }
                                 h->feedback()._toast_message(ui_kit::tr_text(*h, FOUNDED));
                                 // The new guild opens on the first tab. The view has to be
                                 // fetched, since the held one still says that the player has no
                                 // guild.
                                 held(*h).tab = 0;
                                 show(*h, true);
                             });
                         },
                         "GuildCreateOk", true, !(rich && ranked)},
                        {"CANCEL", [h] { show(*h, false); }, "GuildCreateCancel"}});
    actions->set_name("GuildCreateActions");
    field->text_changed.connect([h, s, say](const std::string &text) {
        // Checks the name while it is typed, trimmed in the same way as for CREATE. Red is kept
        // for a field with text in it; an emptied field shows its message in the muted colour.
        const std::string code = guild_rules::name_error(cloud_text::trimmed(text), s->guild().words());
        say(code.empty() ? ui_kit::tr_text(*h, NAME_HINT) : reason_text(*h, code),
            !code.empty() && !text.empty());
    });
}

// Draws the page for a player without a guild, in two passes. When the list is wanted, it shows a
// loading note and sends the request; the answer is stored and show runs again, which leads back
// here and draws the rows.
void no_guild(ScreenHost &host, OnlineSocial &social, VBoxContainer &box) {
    Held &st = held(host);
    guild_client::Client &client = social.guild();
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    auto *search = box.make_child<HBoxContainer>("GuildSearchRow");
    search->add_theme_constant_override("separation", 10);
    auto *field = search->make_child<TextField>("GuildSearch");
    field->set_placeholder("Guild name");
    field->set_max_length(int(guild_rules::NAME_MAX_LEN));
    // A redraw builds a new field, so the search text is put back from Held.
    field->set_text(st.query);
    field->set_h_size_flags(EXPAND_FILL);
    field->set_custom_minimum_size({0, BTN.y});
    keyboard_lift::attach(host, *field);
    // Clearing the list makes list_wanted true, so the same text searched twice is asked for
    // twice. Enter in the field and the SEARCH button share this function.
    const auto go = [h, field] {
        Held &kept = held(*h);
        kept.query = cloud_text::trimmed(field->text());
        kept.list = Dict{};
        show(*h, false);
    };
    search->add_child(btn(host, "SEARCH", go, false, {BTN.x, BTN.y}, "GuildSearchGo"));
    search->add_child(btn(
        host, "CREATE", [h, s] { create_dialog(*h, *s); }, true, {BTN.x, BTN.y}, "GuildCreate"));
    field->text_submitted.connect([go](const std::string &) { go(); });

    const Dict &view = client.view();
    // The note appears while a waiting time is left; the rest of the page is drawn as usual.
    if (json::num(json::rec(view, "me"), "wait_ms", 0) > 0)
        note(box, reason_text(host, "wait"), "GuildWait");

    auto *list = box.make_child<VBoxContainer>("GuildList");
    list->add_theme_constant_override("separation", wk::LIST_GAP);
    if (list_wanted(st)) {
        note(*list, LOADING, "GuildListLoading");
        // The text is copied because the player may search for something else before the answer
        // comes. take_list needs to know which search this answer belongs to.
        const std::string asked = st.query;
        const NodeRef alive(list);
        client.list(asked, [h, alive, asked](const Dict &answer) {
            // Stored before the test below, so an answer that arrives after the window was closed
            // is there at the next opening. Just a list still on the screen causes a redraw.
            take_list(held(*h), asked, answer);
            auto *l = alive.as<VBoxContainer>();
            if (l && !l->queued_for_freeing() && !alive.queued_for_freeing())
                show(*h, false);
        });
        return;
    }
    const List &rows = json::list(st.list, "rows");
    if (rows.empty()) {
        // An empty result has two wordings: no guild exists yet when nothing was searched, and no
        // match when the player typed a name.
        note(*list, st.query.empty() ? NONE_YET : NO_MATCH, "GuildListEmpty");
        return;
    }
    for (const Value &v : rows)
        if (v.is_object())
            guild_row(host, social, *list, v.get_object(),
                      applied(st, view, json::text(v.get_object(), "id")));
}

} // namespace

// Held values.

Held &held(ScreenHost &host) {
    return option_lines_ui::kept<Held>(host, "GuildHeld");
}

// Clears everything held at once, including the busy flag and the list.
void reset(ScreenHost &host) {
    held(host) = Held{};
}

// The list is wanted when none is held or when the held one answers another text: a list for
// "ember" doesn't serve an empty query.
bool list_wanted(const Held &h) {
    return h.list.empty() || json::text(h.list, "q") != h.query;
}

// Example: the player now searches for "oak". If the list for "oak" is held, a late answer for
// "ash" is dropped. If not, "ash" is stored, but its text differs from the query, so list_wanted
// stays true and "oak" is still asked for.
void take_list(Held &h, std::string_view asked, const Dict &answer) {
    // An older search's answer never replaces the answer to the text searched now.
    if (asked != h.query && !list_wanted(h))
        return;
    // The searched text is added to the answer under "q", which also makes a refused or empty
    // answer a filled record. Without it list_wanted would stay true, and each redraw would send
    // the next request.
    Dict kept = answer;
    kept["q"] = std::string(asked);
    h.list = std::move(kept);
}

// Looks for `gid` among the player's open applications; entries that aren't strings are passed
// over.
bool applied(const Held &h, const Dict &view, std::string_view gid) {
    const Dict me = applied_me(h, view);
    for (const Value &v : json::list(me, "applied"))
        if (v.is_string() && v.get_string() == gid)
            return true;
    return false;
}

// 1500 of 6000 gives 0.25. A need of zero or less means that nothing is left to reach and gives a
// full ring, while numbers that aren't finite give an empty one.
double ring_ratio(double into, double need) {
    if (!std::isfinite(into) || !std::isfinite(need))
        return 0.0;
    if (need <= 0)
        return 1.0;
    return std::clamp(into / need, 0.0, 1.0);
}

// Reads a whole number between `lo` and `hi`. With bounds -1 and 99, 4.7 becomes 4 and 250 becomes
// 99. A missing or non-finite value gives `fallback`, which is returned as it is and not clamped.
int64_t bounded(const Dict &d, std::string_view key, int64_t lo, int64_t hi, int64_t fallback) {
    const double v = json::num(d, key, std::nan(""));
    if (!std::isfinite(v))
        return fallback;
    // The clamp comes before the cast, because converting a double outside the range of the whole
    // number type is undefined.
    return int64_t(std::clamp(std::floor(v), double(lo), double(hi)));
}

std::string crest_path(std::string_view gid, std::string_view stored) {
    return guild_rules::emblem_path(gid, stored);
}

// The kit.

OnlineSocial *social_of(ScreenHost &host) {
    return chat_panel::social_of(host);
}

// Returns the box of the guild window itself. Its dialogs carry other names and give null, and so
// does a box that is about to be freed.
VBoxContainer *open_box(ScreenHost &host) {
    VBoxContainer *box = host.modals().modal_box();
    return box && !box->queued_for_freeing() && box->name() == MODAL ? box : nullptr;
}

// Opens a dialog in place of the guild window. Going back from it returns to the guild window,
// drawn from the held view. Callers must handle null.
VBoxContainer *sub(ScreenHost &host, const std::string &title, const std::string &name) {
    VBoxContainer *box = wk::window(host, title, name);
    if (!box)
        return nullptr;
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { show(*h, false); });
    return box;
}

std::string reason_text(ScreenHost &host, std::string_view code) {
    ScreenHost *h = &host;
    const reset_clock::Translate tr = [h](std::string_view s) { return ui_kit::tr_text(*h, s); };
    const std::string text = guild_client::message(code, tr);
    // For "kick_closed" the text from message is final. The texts of the other reasons are looked
    // up here.
    return code == "kick_closed" ? text : ui_kit::tr_text(host, text);
}

void toast_reason(ScreenHost &host, const Dict &answer) {
    host.feedback().play_ui_cue("error");
    // A missing and an empty reason both end as "call_failed", so the toast has a text in either
    // case.
    const std::string code = json::text(answer, "reason");
    host.feedback()._toast_message(reason_text(host, code.empty() ? "call_failed" : code));
}

// The usual ending for a change made in a dialog. A refusal leaves the dialog open under the
// toast, and a success fetches the guild again.
void reopen_after(ScreenHost &host, const Dict &answer, bool shown) {
    if (!shown)
        return;
    if (!json::flag(answer, "ok"))
        return toast_reason(host, answer);
    show(host, true);
}

// Remembers the box that is open at this moment, so it has to be made before the request is sent.
Asked::Asked(ScreenHost &host) : box_(host.modals().modal_box()) {}

// Runs one guild request at a time. `send` starts it and must see to it that its `done` is called,
// since the busy flag is cleared there. `then` gets the answer and whether the asking box is still
// shown.
void guarded(ScreenHost &host, const std::function<void(guild_client::Done)> &send,
             std::function<void(const Dict &, bool shown)> then) {
    Held &st = held(host);
    // A second request is dropped without a message, and neither of its functions runs.
    if (st.busy)
        return;
    // Set before `send`, because an answer that comes back within the call clears the flag; set
    // afterwards, it would stay on.
    st.busy = true;
    ScreenHost *h = &host;
    const NodeRef alive(&host);
    const Asked asked(host);
    send([h, alive, asked, then = std::move(then)](const Dict &answer) {
        // The flag belongs to the host, so nothing may be touched once the host is gone. A closed
        // dialog is another matter: `then` still runs and is told so.
        if (!alive)
            return;
        // Cleared before `then`, so that `then` can start the next request.
        held(*h).busy = false;
        then(answer, asked.shown());
    });
}

// The label belongs to `parent`. The returned pointer is for further changes and ends with it.
Label *note(Control &parent, const std::string &text, const std::string &name) {
    auto label = ui_kit::label(parent, text, ui_kit::FONT_BODY, ui_kit::MUTED);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::WordSmart);
    label->set_h_size_flags(EXPAND_FILL);
    return parent.add(std::move(label));
}

// For text written by players: names and notices pass the word filter before they are shown.
// Without a session the filter runs with an empty word list.
std::unique_ptr<Label> typed(ScreenHost &host, std::string_view text, int size, Color color) {
    const OnlineSocial *social = social_of(host);
    auto label = ui_kit::plain_label(
        host, social_rules::filter_text(text, social ? social->guild().words() : social_rules::NO_WORDS),
        size, color);
    ui_kit::as_name(*label);
    return label;
}

// The one-line form of typed. Clipping and the ellipsis let a long name be cut at the row's width
// instead of pushing the other cells aside.
std::unique_ptr<Label> typed_line(ScreenHost &host, std::string_view text, int size, Color color,
                                  const std::string &name) {
    auto label = typed(host, text, size, color);
    label->set_name(name);
    label->set_overrun(TextOverrun::Ellipsis);
    label->set_clip_text(true);
    label->set_h_size_flags(EXPAND_FILL);
    return label;
}

// The name field shared by founding and renaming, so both have the same length limit. The box owns
// it, and the pointer is good while the box lives.
TextField *name_field(ScreenHost &host, VBoxContainer &box, const std::string &name) {
    auto *field = box.make_child<TextField>(name);
    field->set_placeholder("Guild name");
    field->set_max_length(int(guild_rules::NAME_MAX_LEN));
    field->add_theme_font_size_override("font_size", ui_kit::FONT_HEADER);
    field->set_custom_minimum_size({0, ui_kit::CONTROL});
    keyboard_lift::attach(host, *field);
    return field;
}

std::unique_ptr<Control> crest(ScreenHost & /*host*/, std::string_view gid, std::string_view stored,
                               float px) {
    auto art = wk::_art(wk::Icon(crest_path(gid, stored)), px);
    art->set_name("GuildEmblem");
    // The picture and this mark come from the same two arguments, so the mark tells which crest is
    // drawn, also when `stored` is empty.
    art->set_meta("crest", Value(guild_rules::emblem_for(gid, stored)));
    return art;
}

std::unique_ptr<Control> rank_badge(ScreenHost &host, int64_t rank, float px) {
    // A negative rank and a rank without an emblem both end at the empty box below. It has the
    // same size, so callers can place the result without a test for null.
    if (rank >= 0)
        if (auto badge = rank_emblem::emblem(host, rank, px))
            return badge;
    auto empty = std::make_unique<Control>("GuildNoRank");
    empty->set_custom_minimum_size({px, px});
    empty->set_mouse_filter(MouseFilter::Ignore);
    return empty;
}

std::unique_ptr<Control> level_ring(ScreenHost &host, int level, double ratio, const std::string &exp_text) {
    auto ring = std::make_unique<GuildRing>(ratio);
    auto *stack = ring->make_child<VBoxContainer>("GuildRingText");
    stack->set_anchors_preset(LayoutPreset::FullRect);
    stack->set_alignment(BoxAlign::Center);
    stack->set_mouse_filter(MouseFilter::Ignore);
    stack->add_theme_constant_override("separation", 0);
    // "Lv." of the translated "Lv. %d", so the caption follows the language.
    std::string caption = ui_kit::tr_text(host, "Lv. %d");
    // "Lv. %d" is cut at the percent sign to "Lv. ", and the loop below takes off the space and
    // the dot, which leaves "Lv". A translation without a percent sign is kept in full up to that
    // loop.
    if (const size_t mark = caption.find('%'); mark != std::string::npos)
        caption.resize(mark);
    while (!caption.empty() && (caption.back() == ' ' || caption.back() == '.'))
        caption.pop_back();
    auto small = ui_kit::plain_label(host, caption, ui_kit::FONT_BADGE, ui_kit::MUTED);
    small->set_horizontal_alignment(TextAlign::Center);
    stack->add_child(std::move(small));
    auto number = ui_kit::plain_label(host, std::to_string(level), 30, ui_kit::GOLD);
    number->set_name("GuildLevel");
    number->set_horizontal_alignment(TextAlign::Center);
    stack->add_child(std::move(number));
    ring->tooltip = "Guild level";
    const std::string line = ui_kit::tr_text(host, "EXP") + " " + exp_text;
    wk::tip(*ring, wk::Icon(PEOPLE_GLYPH), "Guild level", line, std::to_string(level));
    return ring;
}

std::pair<double, std::string> ring_of(ScreenHost &host, const Dict &guild) {
    const double into = std::max(0.0, json::num(guild, "exp_into", 0)),
                 need = json::num(guild, "exp_need", 0);
    // Written as a negation so that a need that isn't a number also counts as the top level. The
    // ring is then full and says MAX. Otherwise 1500 of 6000 gives 0.25 and a text with both
    // amounts.
    if (!(need > 0))
        return {1.0, ui_kit::tr_text(host, "MAX")};
    return {ring_ratio(into, need), BigNumber::short_text(into) + " / " + BigNumber::short_text(need)};
}

std::unique_ptr<PanelContainer> icon_chip(ScreenHost &host, std::string_view icon, const std::string &text,
                                          Color color, float min_w, const std::string &tip,
                                          const std::string &name) {
    auto chip = std::make_unique<PanelContainer>(name);
    // The border takes the text colour at 60 percent of its brightness, so a red chip gets a dark
    // red edge without a second colour to pass.
    chip->add_theme_stylebox_override(
        "panel", ui_kit::flat(wk::CELL_BG, Color(color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1), 2, 8));
    chip->set_custom_minimum_size({min_w, CHIP_H});
    // Centred and not stretched, so the chip keeps its height in a taller row.
    chip->set_v_size_flags(SizeFlags{Place::Center, false});
    chip->tooltip = tip;
    auto *line = chip->make_child<HBoxContainer>("ChipLine");
    line->set_alignment(BoxAlign::Center);
    line->add_theme_constant_override("separation", 6);
    line->set_mouse_filter(MouseFilter::Ignore);
    if (!icon.empty())
        line->add(widgets::hud_glyph(host.kit(), icon, 26));
    auto label = ui_kit::plain_label(host, text, ui_kit::FONT_SMALL, color);
    label->set_name("ChipText");
    line->add_child(std::move(label));
    return chip;
}

// A full guild turns the chip red unless `plain` is set. The "full" mark follows the colour and
// not the count, so a plain chip with 20/20 is marked false.
std::unique_ptr<PanelContainer> members_chip(ScreenHost &host, int64_t count, int64_t cap, bool plain,
                                             const std::string &name) {
    const bool full = count >= cap;
    auto chip = icon_chip(host, PEOPLE_GLYPH, std::to_string(count) + "/" + std::to_string(cap),
                          full && !plain ? ui_kit::RED : ui_kit::BONE, 124, "Members", name);
    chip->set_meta("full", Value(full && !plain));
    return chip;
}

std::unique_ptr<Button> btn(ScreenHost &host, const std::string &text, std::function<void()> call,
                            bool primary, Vec2 size, const std::string &name) {
    auto button = widgets::small_button(host.kit(), text, std::move(call), primary, size.x, size.y);
    button->set_name(name);
    return button;
}

// The title is translated here. `text` must come translated, unless `typed_text` is set: then it
// is a player's writing and passes the word filter.
void explain(ScreenHost &host, const std::string &title, const std::string &text, bool typed_text) {
    VBoxContainer *box = help_layer::open(host, ui_kit::tr_text(host, title), "GuildExplain");
    if (!box)
        return;
    auto line = typed_text ? typed(host, text, ui_kit::FONT_BODY, ui_kit::BONE)
                           : ui_kit::plain_label(host, text, ui_kit::FONT_BODY, ui_kit::BONE);
    line->set_name("GuildExplainText");
    line->set_autowrap(TextWrap::WordSmart);
    line->set_horizontal_alignment(TextAlign::Center);
    line->set_h_size_flags(EXPAND_FILL);
    box->add_child(std::move(line));
    help_layer::finish(host, *box, "GuildExplainOk");
}

// The window.

void on_result(ScreenHost &host, const GuildBossResultEvent &result) {
    // An attempt has no outcome of its own: its damage counts either way.
    log_line::info("GUILD_BOSS_RESULT", "lost");
    // The result is passed on through the running game's cloud node. Without a game or a node, or
    // with an empty attempt, nothing is sent.
    GameState *game = host.session().game();
    CloudSync *node = game ? game->cloud_live().node() : nullptr;
    if (!node || result.attempt.empty())
        return;
    // Kept on the device until the server has answered it.
    node->social().guild().boss_finish(result.attempt, result.week, result.damage);
}

// Shows the crests as tiles. A press sends the choice at once, without a question, and guarded
// ignores further presses until the answer is there.
void emblem_dialog(ScreenHost &host, OnlineSocial &social, const std::string &gid,
                   const std::string &current) {
    VBoxContainer *box = sub(host, "GUILD CREST", "GuildEmblemDialog");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    note(*box, CREST_NOTE, "GuildEmblemNote");
    auto *grid = box->make_child<GridContainer>("GuildEmblemGrid");
    grid->set_columns(CREST_COLUMNS);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 10);
    // emblem_for settles which crest counts as the current one, just as in crest, so the framed
    // tile matches the picture shown elsewhere.
    const std::string shown = guild_rules::emblem_for(gid, current);
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    for (std::string_view id : guild_rules::EMBLEMS) {
        auto tile = std::make_unique<Button>("GuildEmblem_" + std::string(id));
        tile->set_custom_minimum_size({CREST_TILE, CREST_TILE});
        tile->tooltip = "Guild crest";
        const bool now = id == shown;
        button_states::one_look(*tile,
                                ui_kit::flat(wk::TILE_FILL, now ? CREST_GOLD : CREST_BROWN, now ? 3 : 2, 6));
        tile->set_meta("current", Value(now));
        // The art is 96 - 12 = 84 wide, and the offset of 6 below leaves the same margin on each
        // side.
        auto art = wk::_art(wk::Icon(std::string(guild_rules::EMBLEM_DIR) + "/" + std::string(id) + ".png"),
                            CREST_TILE - 12);
        art->set_anchors_preset(LayoutPreset::Center);
        art->set_position({6, 6});
        tile->add_child(std::move(art));
        // The loop variable is just a view, so the press handler gets its own string.
        const std::string chosen(id);
        tile->pressed.connect([h, s, chosen] {
            guarded(
                *h,
                [s, chosen](guild_client::Done done) {
                    s->guild().call_op("emblem", Dict{{"emblem", chosen}}, done);
                },
                [h](const Dict &answer, bool shown) {
                    if (!shown)
                        return;
                    // After a refusal the dialog stays open, and the player can pick another
                    // crest.
                    if (!json::flag(answer, "ok"))
                        return toast_reason(*h, answer);
                    h->feedback().play_ui_cue("stage_clear");
                    show(*h, true);
                });
        });
        grid->add_child(std::move(tile));
    }
}

void open_card(ScreenHost &host, OnlineSocial &social, const Dict &row) {
    guild_card(host, social, row);
}

// Draws the guild window from the held view, or fetches the view first when `refresh` is set or
// none is held. Each call rebuilds the content, so texts typed into fields must be saved in Held
// beforehand.
void show(ScreenHost &host, bool refresh) {
    // Has to be asked before wk::window puts the new box in place. Coming back from a dialog
    // counts as opening too, because the dialog's box has another name.
    const bool opening = !open_box(host);
    VBoxContainer *box = wk::window(host, TITLE, MODAL);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    OnlineSocial *social = social_of(host);
    // Sign-in is checked before the guild switch, and each failed check leaves a window with its
    // reason and no request.
    if (!social || !social->signed_in()) {
        note(*box, SIGN_IN, "GuildSignIn");
        return;
    }
    guild_client::Client &client = social->guild();
    if (!client.enabled()) {
        note(*box, reason_text(host, "off"), "GuildOff");
        return;
    }
    if (opening)
        social->sync_mail();
    if (refresh || client.view().empty()) {
        note(*box, LOADING, "GuildLoading");
        const NodeRef alive(box);
        ScreenHost *h = &host;
        client.refresh([h, alive](const Dict &answer) {
            auto *b = alive.as<VBoxContainer>();
            // The same test as in guild_card: if the window was closed or replaced during the
            // request, the answer isn't drawn.
            if (!b || b->queued_for_freeing() || b->name() != MODAL)
                return;
            // A failure is written into the window. Calling show here could start the next request
            // at once, because the view may still be empty.
            if (!json::flag(answer, "ok")) {
                if (Node *loading = b->find_child("GuildLoading"))
                    loading->queue_free();
                note(*b, reason_text(*h, json::text(answer, "reason", "call_failed")), "GuildError");
                return;
            }
            // The view is now held, so this pass draws it. With refresh set it would ask again
            // after each answer and not come to an end.
            show(*h, false);
        });
        return;
    }
    // The view holds a "guild" record for a member. A missing or null entry means no guild and
    // leads to the search page.
    const Value *g = client.view().if_contains("guild");
    if (g && g->is_object())
        guild_hall::build(host, *social, *box, g->get_object());
    else
        no_guild(host, *social, *box);
}

} // namespace guild_ui
