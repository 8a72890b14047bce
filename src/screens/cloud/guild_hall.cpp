/*
 * Builds the guild's main page from the social client's latest view: a header with crest, level,
 * name and notice, then the day's actions and wallet, then the tabs. `build` reads the role and
 * passes it on, and `offers` decides from it which editing controls appear. Taps open a dialog or
 * send an operation through `guild_ui::guarded`, and a successful answer leads to
 * `guild_ui::show`, so the page is rebuilt and not patched in place. The chosen tab lives in state
 * held per host, which is how it survives that rebuild. Handlers capture raw host and social
 * pointers, so both must outlive the page.
 */
#include "screens/cloud/guild_hall.h"

#include "base/big_number.h"
#include "base/format.h"
#include "base/unicode.h"
#include "cloud/cloud_text.h"
#include "cloud/guild_rules.h"
#include "cloud/online_social.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "screens/cloud/guild_members.h"
#include "screens/cloud/guild_ui_kit.h"
#include "ui/host_feedback.h"
#include "ui/keyboard_lift.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace guild_hall {

namespace wk = window_kit;
using guild_ui::bounded;

namespace {

constexpr float HALL_BUTTON_W = 124, HALL_BUTTON_H = 48, CAPTION_W = 68;

// Sends one of the two daily operations and reports the coins gained. An `op` other than "donate"
// is sent as a check-in, so a new operation needs a branch of its own here.
void daily(ScreenHost &host, OnlineSocial &social, const std::string &op) {
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    guild_ui::guarded(
        host,
        [s, op](guild_client::Done done) {
            if (op == "donate")
                s->guild().donate(done);
            else
                s->guild().call_op("checkin", Dict{}, done);
        },
        [h](const Dict &answer, bool shown) {
            // With `shown` false the answer is dropped without a toast, a sound or a reopened
            // page, so a late reply does not pull the player back to the guild.
            if (!shown)
                return;
            if (!json::flag(answer, "ok"))
                return guild_ui::toast_reason(*h, answer);
            // The gain comes from the server's answer, not from the local rules, and is read with
            // limits of 0 and 1000000000 before it goes into the toast.
            const int64_t coins = bounded(json::rec(answer, "gain"), "coins", 0, 1000000000);
            h->feedback()._toast_message(fill(ui_kit::tr_text(*h, COINS_GAIN), {coins}));
            h->feedback().play_ui_cue("coin_burst");
            guild_ui::show(*h, true);
        });
}

// Shows what a donation costs and brings before anything is sent; only the DONATE button calls
// `daily`. `level` is the guild level and picks the gain on display, while the toast afterwards
// uses the figure in the server's answer.
void donate_confirm(ScreenHost &host, OnlineSocial &social, int level) {
    VBoxContainer *box = guild_ui::sub(host, "DONATE", "GuildDonateConfirm");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    wk::plaque_title(host);
    wk::lead_art(*box, wk::Icon(guild_ui::DIAMOND_ICON), 96, "GuildDonateArt");
    auto text = wk::_row_label(host, fill(ui_kit::tr_text(host, DONATE_TEXT), {guild_rules::DONATE_COST}));
    text->set_name("GuildDonateText");
    text->set_horizontal_alignment(TextAlign::Center);
    text->set_h_size_flags(EXPAND_FILL);
    box->add_child(std::move(text));
    const guild_rules::Gain gain = guild_rules::donate_gain(level);
    auto *trade = box->make_child<HBoxContainer>("GuildDonateTrade");
    trade->add_theme_constant_override("separation", 10);
    trade->set_alignment(BoxAlign::Center);
    // Adds one entry of the trade line. The expanding flag gives the cost, the coins and the
    // experience a share of the row's width each.
    const auto chip = [&](std::string_view icon, const std::string &amount, Color color, const char *tip,
                          const char *name) {
        auto c = guild_ui::icon_chip(host, icon, amount, color, 0, tip, name);
        c->set_h_size_flags(EXPAND_FILL);
        trade->add_child(std::move(c));
    };
    chip(guild_ui::DIAMOND_ICON, fill("-%d", {guild_rules::DONATE_COST}), ui_kit::RED, "Cost",
         "GuildDonateCost");
    chip(guild_ui::COIN_ICON, fill("+%d", {gain.coins}), ui_kit::GOLD, "Guild coins", "GuildDonateGain");
    chip(guild_ui::EXP_ICON, fill("+%d", {gain.exp}), ui_kit::BONE, "Guild level", "GuildDonateExp");
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    wk::action_row(host, *box,
                   {{"DONATE", [h, s] { daily(*h, *s, "donate"); }, "GuildDonateOk", true},
                    {"CANCEL", [h] { guild_ui::show(*h, false); }, "GuildDonateCancel"}});
}

// Edits the guild notice, starting from the text now in force. CANCEL reopens the guild page and
// sends nothing.
void notice_dialog(ScreenHost &host, OnlineSocial &social, const std::string &current) {
    VBoxContainer *box = guild_ui::sub(host, "NOTICE", "GuildNoticeDialog");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    auto *field = box->make_child<TextField>("GuildNoticeText");
    field->set_max_length(int(guild_rules::NOTICE_MAX));
    field->set_text(current);
    field->set_custom_minimum_size({0, ui_kit::CONTROL});
    keyboard_lift::attach(host, *field);
    // Translated once and captured by the change handler below, so each keystroke only joins the
    // hint and a new count.
    const std::string hint = ui_kit::tr_text(host, NOTICE_HINT);
    auto count = ui_kit::plain_label(host, hint + "  ·  " + notice_count(current), ui_kit::FONT_SMALL + 2,
                                     ui_kit::MUTED);
    count->set_name("GuildNoticeCount");
    count->set_horizontal_alignment(TextAlign::Center);
    Label *counter = box->add(std::move(count));
    // The handler keeps a node reference to the label and looks it up at every change, so a label
    // that is already gone is skipped.
    field->text_changed.connect([counter = NodeRef(counter), hint](const std::string &text) {
        if (auto *l = counter.as<Label>())
            l->set_text(hint + "  ·  " + notice_count(text));
    });
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    wk::action_row(
        host, *box,
        {{"SAVE",
          [h, s, field] {
              // Trimmed at the moment of saving. The counter measures the untrimmed field, so it
              // can show a higher figure than the length that is sent. An empty result is sent
              // too, and the header shows its placeholder for an empty notice.
              const std::string text = cloud_text::trimmed(field->text());
              guild_ui::guarded(
                  *h,
                  [s, text](guild_client::Done done) {
                      s->guild().call_op("notice", Dict{{"text", text}}, std::move(done));
                  },
                  [h](const Dict &answer, bool shown) { guild_ui::reopen_after(*h, answer, shown); });
          },
          "GuildNoticeSave", true},
         {"CANCEL", [h] { guild_ui::show(*h, false); }, "GuildNoticeCancel"}});
}

// Lays out three parts from left to right: crest and level ring, then name and notice, then the
// member count with the editing buttons. `g` is the guild's record; the handlers copy the strings
// they need from it, so they do not depend on the record after this call.
void header(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &g,
            std::string_view role) {
    const std::string gid = json::text(g, "id"), emblem_id = json::text(g, "emblem");
    const Offers may = offers(role);
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    auto *panel = box.make_child<HBoxContainer>("GuildHeader");
    panel->add_theme_constant_override("separation", 14);
    auto emblem = guild_ui::crest(host, gid, emblem_id, guild_ui::RING);
    // Without the crest right the picture gets no tap handler. With it, the picture and the CREST
    // button open the same dialog.
    if (may.crest) {
        emblem->set_mouse_filter(MouseFilter::Stop);
        emblem->tooltip = "GUILD CREST";
        wk::tap_only(*emblem, [h, s, gid, emblem_id] { guild_ui::emblem_dialog(*h, *s, gid, emblem_id); });
    }
    panel->add_child(std::move(emblem));
    const auto [ratio, exp_text] = guild_ui::ring_of(host, g);
    // The level is read between 1 and the maximum with 1 as its fallback, so a record without a
    // level still draws a ring.
    panel->add_child(
        guild_ui::level_ring(host, int(bounded(g, "level", 1, guild_rules::MAX_LEVEL, 1)), ratio, exp_text));
    auto *column = panel->make_child<VBoxContainer>("GuildHeaderText");
    column->set_h_size_flags(EXPAND_FILL);
    auto name = guild_ui::typed_line(host, json::text(g, "name"), 30, ui_kit::GOLD, "GuildName");
    // A label has to stop the touch itself to receive a tap; the notice and the member chip are
    // set the same way.
    name->set_mouse_filter(MouseFilter::Stop);
    // The card is opened from the id and the name alone, not from the whole guild record.
    const Dict card{{"id", gid}, {"name", json::text(g, "name")}};
    wk::tap_only(*name, [h, s, card] { guild_ui::open_card(*h, *s, card); });
    column->add_child(std::move(name));
    const std::string notice = json::text(g, "notice");
    auto shown = notice.empty()
                     ? ui_kit::label(host, guild_ui::NO_NOTICE, ui_kit::FONT_SMALL + 2, ui_kit::MUTED)
                     : guild_ui::typed(host, notice, ui_kit::FONT_SMALL + 2, ui_kit::BONE);
    shown->set_name("GuildNotice");
    shown->set_autowrap(TextWrap::WordSmart);
    shown->set_h_size_flags(EXPAND_FILL);
    // Only a real notice can be tapped to read it in full; the placeholder has nothing more to
    // show.
    if (!notice.empty()) {
        shown->set_mouse_filter(MouseFilter::Stop);
        wk::tap_only(*shown, [h, notice] { guild_ui::explain(*h, "NOTICE", notice, true); });
    }
    column->add_child(std::move(shown));

    auto *side = panel->make_child<VBoxContainer>("GuildHeaderSide");
    side->add_theme_constant_override("separation", 6);
    auto chip = guild_ui::members_chip(host, bounded(g, "count", 0, 1000), bounded(g, "cap", 0, 1000, 1),
                                       true, "GuildMembersCount");
    chip->set_mouse_filter(MouseFilter::Stop);
    wk::tap_only(*chip, [h] {
        guild_ui::explain(*h, "Members",
                          ui_kit::tr_text(*h, "The guild takes more members as its level rises (7 to 20)."));
    });
    side->add_child(std::move(chip));
    // The dialog starts from the notice read above, so an edit continues the text that is on
    // screen.
    if (may.edit)
        side->add_child(guild_ui::btn(
            host, "EDIT", [h, s, notice] { notice_dialog(*h, *s, notice); }, false,
            {HALL_BUTTON_W, HALL_BUTTON_H}, "GuildNoticeEdit"));
    if (may.crest)
        side->add_child(guild_ui::btn(
            host, "CREST", [h, s, gid, emblem_id] { guild_ui::emblem_dialog(*h, *s, gid, emblem_id); }, false,
            {HALL_BUTTON_W, HALL_BUTTON_H}, "GuildEmblemEdit"));
}

// Builds two rows: the check-in and donation buttons, then the coins and, where it applies, the
// beast. `me` is the player's own record and `g` the guild's, so button states come from the first
// and level and beast from the second.
void daily_row(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &g, const Dict &me) {
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    const int level = int(bounded(g, "level", 1, guild_rules::MAX_LEVEL, 1));
    auto *daily_box = box.make_child<VBoxContainer>("GuildDaily");
    daily_box->add_theme_constant_override("separation", 10);
    auto *row = daily_box->make_child<HBoxContainer>("GuildDailyActions");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 10);
    // One flag drives four things: the caption, the highlight, the disabled state and the red dot.
    // After a check-in the button reads DONE, is disabled and carries no dot.
    const bool checked = json::flag(me, "checked_in");
    auto checkin = guild_ui::btn(
        host, checked ? "DONE" : "CHECK IN", [h, s] { daily(*h, *s, "checkin"); }, !checked, guild_ui::ACT,
        "GuildCheckin");
    checkin->set_disabled(checked);
    if (!checked)
        ui_kit::red_dot(*checkin);
    row->add_child(std::move(checkin));

    // The donations left today, read with the daily limit as the ceiling. At 0 the button is
    // disabled and its caption and price turn muted, while the counter still shows 0 against the
    // limit.
    const int64_t left = bounded(me, "donations_left", 0, guild_rules::DONATE_PER_DAY);
    const bool can = left > 0;
    // The button's own text is empty because its caption, gem and price are child nodes. The
    // donation text therefore also serves as its accessible name, which would otherwise have
    // nothing to say.
    auto donate = guild_ui::btn(
        host, "", [h, s, level] { donate_confirm(*h, *s, level); }, can, guild_ui::ACT, "GuildDonate");
    donate->set_disabled(!can);
    donate->tooltip = fill(ui_kit::tr_text(host, DONATE_TEXT), {guild_rules::DONATE_COST});
    donate->accessible_name = donate->tooltip;
    auto *inside = donate->make_child<HBoxContainer>("GuildDonateInside");
    inside->set_anchors_preset(LayoutPreset::FullRect);
    // Insets the content by 16 on the left and right; the right offset is negative because it
    // counts from the right edge.
    inside->set_offsets(Sides(16, 0, -16, 0));
    inside->set_alignment(BoxAlign::Center);
    // The content covers the whole button, so it must let touches through or the press would not
    // reach `donate`.
    inside->set_mouse_filter(MouseFilter::Ignore);
    inside->add_theme_constant_override("separation", 6);
    const std::string said = ui_kit::tr_text(host, "DONATE");
    auto caption = ui_kit::plain_label(host, said, 18, can ? ui_kit::BONE : ui_kit::MUTED);
    caption->set_name("GuildDonateCaption");
    Label *caption_label = inside->add(std::move(caption));
    caption_label->set_custom_minimum_size({CAPTION_W, 0});
    caption_label->set_horizontal_alignment(TextAlign::Center);
    // The caption's width is fixed, so a longer translation shrinks from size 18 towards 13 and
    // does not push the gem and price aside.
    ui_kit::fit_font(*caption_label, said, CAPTION_W, 18, 13);
    auto gem = widgets::hud_glyph(host.kit(), guild_ui::DIAMOND_ICON, 22);
    gem->set_name("GuildDonateGem");
    inside->add_child(std::move(gem));
    auto price = ui_kit::plain_label(host, std::to_string(guild_rules::DONATE_COST), 18,
                                     can ? ui_kit::GOLD : ui_kit::MUTED);
    price->set_name("GuildDonatePrice");
    inside->add_child(std::move(price));
    row->add_child(std::move(donate));

    auto counter =
        ui_kit::plain_label(host, fill("%d/%d", {left, guild_rules::DONATE_PER_DAY}), 18, ui_kit::MUTED);
    counter->set_name("GuildDonateLeft");
    row->add_child(std::move(counter));

    // The wallet and the beast stand on a row of their own, so narrow screens keep both whole.
    row = daily_box->make_child<HBoxContainer>("GuildDailyChips");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 10);

    // The ceiling of 2^52 lies below 2^53, up to which a double holds every whole number exactly,
    // so the conversion for `fmt_num` loses no coins.
    auto coins = guild_ui::icon_chip(host, guild_ui::COIN_ICON,
                                     wk::fmt_num(double(bounded(me, "coins", 0, int64_t(1) << 52))),
                                     ui_kit::GOLD, 124, "Guild coins", "GuildCoins");
    coins->set_mouse_filter(MouseFilter::Stop);
    wk::tap_only(*coins, [h] {
        guild_ui::explain(*h, "Guild coins",
                          ui_kit::tr_text(*h,
                                          "Check-ins and donations raise the guild's level and give guild "
                                          "coins. Spend them in the Shop."));
    });
    row->add_child(std::move(coins));

    // The chip needs both the feature switched on and the guild at the unlock level.
    if (social.guild().beast_enabled() && level >= guild_rules::BEAST_UNLOCK_LEVEL) {
        const Dict beast = json::rec(g, "beast");
        const double bonus = json::num(beast, "bonus", 0);
        auto chip = guild_ui::icon_chip(host, guild_ui::ATTACK_GLYPH, bonus_text(bonus), ui_kit::BONE, 0,
                                        "Guild beast: Combat ATK", "GuildBeast");
        chip->set_mouse_filter(MouseFilter::Stop);
        // `beast` and `level` are captured by value, so the explanation matches the chip even if
        // the client's view changes before the tap. The translator is made at the tap and so uses
        // the language of that moment.
        wk::tap_only(*chip, [h, beast, level] {
            const reset_clock::Translate tr = [h](std::string_view t) { return ui_kit::tr_text(*h, t); };
            guild_ui::explain(*h, "Guild beast: Combat ATK", beast_line(beast, level, tr));
        });
        row->add_child(std::move(chip));
    }
}

} // namespace

// A leader gets both rights, a vice only the first, and any other role, the empty one included,
// gets neither.
Offers offers(std::string_view role) {
    return Offers{role == "leader" || role == "vice", role == "leader"};
}

std::string bonus_text(double pct) {
    // NaN, infinity and negative values all become 0, so the chip reads "+0.0%" for them.
    const double v = std::isfinite(pct) ? std::max(0.0, pct) : 0.0;
    std::string text = trimmed_decimal(v, 1);
    // A whole number comes back without a decimal point and gets one added, so 3 reads "+3.0%"
    // beside a "+2.5%".
    if (text.find('.') == std::string::npos)
        text += ".0";
    return "+" + text + "%";
}

// Composes the beast's explanation: what it does, its level, and what the next level brings and
// costs. `guild_level` matters only for the last part, which names the guild level still missing.
std::string beast_line(const Dict &bv, int guild_level, const reset_clock::Translate &tr) {
    // An empty translator passes the source text through, so the function also works without a
    // host.
    const auto t = [&tr](std::string_view s) { return tr ? tr(s) : std::string(s); };
    const int level = int(bounded(bv, "level", 0, guild_rules::BEAST_MAX));
    std::string out = t(BEAST_ABOUT);
    out += "\n" + fill(t(BEAST_LEVEL), {level, guild_rules::BEAST_MAX});
    // Returning here also protects the lookups below: at the top level, `level + 1` would lie
    // beyond the last level the tables are meant for.
    if (level >= guild_rules::BEAST_MAX)
        return out + "  ·  " + t("MAX");
    // Both tables are indexed by the level to be reached, not the present one: at level 3 the
    // bonus is 4 times the step, and the experience and guild level come from entry 4.
    const size_t next = size_t(level + 1);
    const double exp = std::max(0.0, json::num(bv, "exp", 0));
    out +=
        "\n" + fill(t(BEAST_NEXT), {trimmed_decimal(double(level + 1) * guild_rules::BEAST_PCT_PER_LEVEL, 1),
                                    BigNumber::short_text(std::isfinite(exp) ? exp : 0.0),
                                    BigNumber::short_text(double(guild_rules::BEAST_EXP[next]))});
    // The requirement is added only while the guild is below it; at exactly the needed level the
    // line ends with the experience.
    if (guild_level < guild_rules::BEAST_GUILD_LEVEL[next])
        out += "  ·  " + fill(t("Guild level %d"), {guild_rules::BEAST_GUILD_LEVEL[next]});
    return out;
}

// Counts characters and not bytes, so an accented letter stored in two bytes adds 1, in the same
// form before and during typing.
std::string notice_count(std::string_view text) {
    return std::to_string(utf8_length(text)) + "/" + std::to_string(guild_rules::NOTICE_MAX);
}

void build(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &guild) {
    const Dict &view = social.guild().view();
    const Dict &me = json::rec(view, "me");
    std::string role = json::text(guild, "role", "member");
    // An unknown role is treated as a plain member, so the header and the member list both receive
    // one of three known values.
    if (role != "leader" && role != "vice")
        role = "member";
    header(host, social, box, guild, role);
    daily_row(host, social, box, guild, me);
    guild_ui::Held &st = guild_ui::held(host);
    ScreenHost *h = &host;
    std::vector<std::string> labels(std::begin(TABS), std::end(TABS));
    std::vector<std::string> names(std::begin(TAB_NAMES), std::end(TAB_NAMES));
    // A held tab outside 0 to 3 falls back to the first one, which keeps the tab bar's index
    // valid.
    const int active = st.tab >= 0 && st.tab < 4 ? st.tab : 0;
    wk::tab_bar(
        host, box, labels, active,
        [h](int i) {
            // The index is stored before the page is shown again, because the rebuilt page reads
            // it from there to choose its active tab.
            guild_ui::held(*h).tab = i;
            guild_ui::show(*h, i == 1);
        },
        names);
    if (active == 0)
        guild_members::build_tab(host, social, box, guild, role);
    else
        guild_ui::note(box, LATER_TAB, "GuildTabLater");
}

} // namespace guild_hall
