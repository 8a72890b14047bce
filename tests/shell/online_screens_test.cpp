// The screens of the connection on the running game screen: the online gate in each mode (its
// texts, its buttons, the boot style over the cover and a shot with probes), the ACCOUNT card in the
// settings with the sign-out question, the reset countdown chip, and the WHAT'S NEW popup.

#include "base/big_number.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"
#include "cloud/reset_clock.h"
#include "debug/online_scenes.h"
#include "engine/image.h"
#include "engine/timer.h"
#include "game/game_state.h"
#include "game_run.h"
#include "save/patch_notes.h"
#include "screens/cloud/account_card_ui.h"
#include "screens/cloud/online_gate_ui.h"
#include "screens/cloud/reset_clock_ui.h"
#include "screens/shop/patch_notes_ui.h"
#include "shell/main_screen.h"
#include "shop/mailbox.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using game_run::GameRun;
using game_run::Scratch;

// The data folder is declared before the run because members are built in that order: the run
// needs the folder's path, and on the way out it is destroyed before the folder is. Swapping the
// two would read the path from an object not yet built.
struct Played {
    Scratch data;
    GameRun run{data.str()};
    Played() {
        game_run::create(run);
        run.frames(2);
    }
    MainScreen &screen() { return run.screen(); }
};

// Turns a point in canvas units into a pixel of the shot. One scale, taken from the widths, serves
// both axes: a shot 540 pixels wide of a control 1080 units wide gives 0.5, so canvas point (6,
// 101) reads pixel (3, 50). There is no range check here, so callers pass points inside the
// control.
Color shot_at(const Image &shot, const Control &on, Vec2 canvas) {
    const float scale = float(shot.width()) / on.size().x;
    return shot.get_pixel(int(std::floor(canvas.x * scale)), int(std::floor(canvas.y * scale)));
}

// Takes the strongest channel, not an average, so a saturated colour counts as bright: (0.8, 0.1,
// 0.1) gives 0.8.
float brightness(Color c) {
    return std::max({c.r, c.g, c.b});
}

// Online gate.

constexpr const char *GATE_PARTS[] = {"GateScene", "GateBody",      "GateChoice",  "GateSignIn",
                                      "GateGuest", "GateGuestNote", "GatePrivacy", "GateActions",
                                      "GateRetry", "GateUpdate",    "GateLater"};

// Returns a set, so comparing it with the expected one catches a missing part as well as an extra
// one. Only names listed in GATE_PARTS are looked at; a new gate part goes unnoticed until it is
// added there.
std::set<std::string> shown_parts(GameRun &run) {
    std::set<std::string> out;
    for (const char *part : GATE_PARTS)
        if (run.visible(part))
            out.insert(part);
    return out;
}

// One gate goes through all the cases in turn, so the test also proves that switching modes hides
// what the previous mode had shown.
TEST(OnlineGateScreen, EachModeShowsExactlyItsTitleBodyAndButtons) {
    Played p;
    // The rows come in pairs that differ in one input. Without Google, "offline" loses GateChoice
    // and GateSignIn, while "signin" keeps GateChoice for the guest button but loses GateBody.
    // With an error, "signin" swaps the guest note for GateActions and GateRetry.
    struct Case {
        const char *mode;
        bool google_ok, guest_ok;
        const char *error;
        const char *title;
        std::set<std::string> parts;
    } cases[] = {
        {"connecting", true, true, "", "Connecting...", {"GateBody"}},
        {"reconnecting", true, true, "", "Reconnecting...", {"GateBody", "GateActions", "GateRetry"}},
        {"offline",
         true,
         true,
         "",
         "CONNECTION NEEDED",
         {"GateScene", "GateBody", "GateChoice", "GateSignIn", "GateActions", "GateRetry"}},
        {"offline",
         false,
         true,
         "",
         "CONNECTION NEEDED",
         {"GateScene", "GateBody", "GateActions", "GateRetry"}},
        {"signin",
         true,
         true,
         "",
         "SIGN IN TO PLAY",
         {"GateScene", "GateBody", "GateChoice", "GateSignIn", "GateGuest", "GateGuestNote", "GatePrivacy"}},
        {"signin",
         true,
         false,
         "",
         "SIGN IN TO PLAY",
         {"GateScene", "GateBody", "GateChoice", "GateSignIn", "GatePrivacy"}},
        {"signin",
         true,
         true,
         "Sign-in failed.",
         "SIGN IN TO PLAY",
         {"GateScene", "GateBody", "GateChoice", "GateSignIn", "GateGuest", "GatePrivacy", "GateActions",
          "GateRetry"}},
        {"signin",
         false,
         true,
         "",
         "SIGN IN TO PLAY",
         {"GateScene", "GateChoice", "GateGuest", "GateGuestNote", "GatePrivacy"}},
        {"update_required",
         true,
         true,
         "",
         "UPDATE REQUIRED",
         {"GateScene", "GateBody", "GateActions", "GateUpdate"}},
        {"update_available",
         true,
         true,
         "",
         "NEW VERSION",
         {"GateScene", "GateBody", "GateActions", "GateUpdate", "GateLater"}},
    };
    // The screen takes over the gate through the unique_ptr; the plain pointer handed back is only
    // for driving it.
    auto *gate =
        p.screen().add(std::make_unique<online_gate_ui::OnlineGate>(p.screen(), "https://p.invalid"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.google_ok ? "" : " no google") +
                     (c.guest_ok ? "" : " no guest") + " " + c.error);
        // Filled by position: the second and third values say whether Google and guest sign-in are
        // on offer, the fourth is the error text and the last asks for the start-up style. They
        // are set before show_mode, which builds its picture of the mode from them.
        gate->fields = {true, c.google_ok, c.guest_ok, c.error, false};
        gate->show_mode(c.mode);
        p.run.frames(2);
        auto *title = p.run.find<Label>("GateTitle");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(shown_parts(p.run), c.parts);
        EXPECT_TRUE(p.run.visible("Dim"));
    }
}

// The failure text holds "%" sequences on purpose: if it went through formatting, the displayed
// text would differ from the text put in. The second half clears the error and expects the normal
// size back.
TEST(OnlineGateScreen, AFailedSignInIsShownAsPlainWarmRedSmallerText) {
    Played p;
    auto *gate = p.screen().add(std::make_unique<online_gate_ui::OnlineGate>(p.screen()));
    // Words from the service are never read as a pattern.
    const std::string failure = "Error 100% %s %d: the server said no.";
    gate->fields = {true, true, true, failure, false};
    gate->show_mode("signin");
    p.run.frames(2);
    auto *body = p.run.find<Label>("GateBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->displayed_text(), failure);
    EXPECT_EQ(body->theme_font_size("font_size"), online_gate_ui::ERROR_SIZE);
    EXPECT_EQ(body->theme_color("font_color"), online_gate_ui::ERROR_COLOR);
    // The mode stays "signin" here, so show_mode has to apply the fields again even when it is
    // given the mode already on show.
    gate->fields.error_text.clear();
    gate->show_mode("signin");
    p.run.frames(2);
    // The label is looked up afresh, so the test does not depend on the gate keeping the same
    // label between two show_mode calls.
    body = p.run.find<Label>("GateBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->theme_font_size("font_size"), online_gate_ui::BODY_SIZE);
}

// Drives one gate through start-up and in-play styles in turn, so the low, slightly see-through
// card must also return to the centre at full opacity when the style changes back.
TEST(OnlineGateScreen, OverTheBootCoverTheBackdropClearsAndTheCardSitsLow) {
    Played p;
    const float height = p.screen().size().y;
    auto *gate = p.screen().add(std::make_unique<online_gate_ui::OnlineGate>(p.screen()));
    // The boot flag does not settle the style alone. "connecting" at start-up shows no card at
    // all, while "reconnecting" keeps the ordinary centred card and visible dim even with the flag
    // set.
    struct Case {
        const char *mode;
        bool boot;
        bool card, clear, low;
    } cases[] = {
        {"connecting", true, false, true, true}, {"offline", true, true, true, true},
        {"signin", true, true, true, true},      {"reconnecting", true, true, false, false},
        {"offline", false, true, false, false},  {"connecting", false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.boot ? " at start-up" : " in play"));
        gate->fields = {true, true, true, "", c.boot};
        gate->show_mode(c.mode);
        p.run.frames(2);
        auto *dim = p.run.find("Dim");
        ASSERT_TRUE(dim);
        // The backdrop must be fully transparent, not just faint, yet the next check wants it to
        // go on stopping touches, so clearing it by hiding the node would not do.
        EXPECT_EQ(dim->self_modulate().a == 0.0f, c.clear);
        EXPECT_EQ(dim->mouse_filter(), MouseFilter::Stop) << "touches are caught in every style";
        EXPECT_EQ(p.run.visible("GateCard"), c.card);
        // Without a visible card there is no position or opacity worth measuring; the row's `low`
        // value is then unused.
        if (!c.card)
            continue;
        const Rect2 card = p.run.find("GateCard")->global_rect();
        // The card's middle is compared rather than its top, because its height changes with the
        // parts a mode shows. BOOT_TOP and BOOT_BOTTOM are fractions of the screen height: if they
        // were 0.5 and 0.9 on a screen 1000 units high, the middle would be expected at 700.
        const float mid = card.position.y + card.size.y * 0.5f;
        if (c.low) {
            EXPECT_NEAR(mid, height * (online_gate_ui::BOOT_TOP + online_gate_ui::BOOT_BOTTOM) * 0.5f, 1.0f);
            EXPECT_FLOAT_EQ(p.run.find("GateCard")->modulate().a, online_gate_ui::BOOT_CARD_ALPHA);
        } else {
            EXPECT_NEAR(mid, height * 0.5f, 1.0f);
            EXPECT_FLOAT_EQ(p.run.find("GateCard")->modulate().a, 1.0f);
        }
    }
}

// All five signals write into one list and the whole list is compared, so a tap that fires the
// wrong signal, a second one, or the right one twice fails.
TEST(OnlineGateScreen, EachButtonEmitsItsOwnSignal) {
    Played p;
    auto *gate = p.screen().add(std::make_unique<online_gate_ui::OnlineGate>(p.screen()));
    std::vector<std::string> heard;
    gate->retry_pressed.connect([&] { heard.push_back("retry"); });
    gate->sign_in_pressed.connect([&] { heard.push_back("sign_in"); });
    gate->guest_pressed.connect([&] { heard.push_back("guest"); });
    gate->update_pressed.connect([&] { heard.push_back("update"); });
    gate->later_pressed.connect([&] { heard.push_back("later"); });
    // Each button is paired with a mode that shows it, since a tap needs a visible target.
    // GateRetry under "signin" therefore comes with an error text.
    struct Case {
        const char *mode, *error, *button, *signal;
    } cases[] = {
        {"offline", "", "GateRetry", "retry"},
        {"offline", "", "GateSignIn", "sign_in"},
        {"signin", "", "GateGuest", "guest"},
        {"signin", "No.", "GateRetry", "retry"},
        {"update_available", "", "GateUpdate", "update"},
        {"update_available", "", "GateLater", "later"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.button);
        gate->fields = {true, true, true, c.error, false};
        gate->show_mode(c.mode);
        p.run.frames(2);
        // Cleared only after the mode has settled, so that nothing but the tap can put an entry in
        // the list.
        heard.clear();
        p.run.tap(c.button);
        EXPECT_EQ(heard, std::vector<std::string>{c.signal});
    }
}

// Every mode gets a gate of its own from the debug scene builder, which is freed before the next
// one is built. The test checks the card's edges first, then compares pixels of a real shot.
TEST(OnlineGateScreen, EveryModeFitsTheScreenAndIsShotWithItsPlateOverTheDim) {
    Played p;
    for (std::string_view mode : online_gate_ui::MODES) {
        SCOPED_TRACE(mode);
        auto *gate = dynamic_cast<online_gate_ui::OnlineGate *>(
            online_scenes::build_gate(p.screen(), std::string(mode)));
        ASSERT_TRUE(gate);
        p.run.frames(3);
        const Vec2 screen = p.screen().size();
        const Rect2 card = p.run.find("GateCard")->global_rect();
        EXPECT_GE(card.position.x, 0.0f);
        EXPECT_GE(card.position.y, 0.0f);
        EXPECT_LE(card.position.x + card.size.x, screen.x + 0.5f);
        EXPECT_LE(card.position.y + card.size.y, screen.y + 0.5f);
        const Image shot = p.run.shot("online_gate_" + std::string(mode));
        ASSERT_FALSE(shot.empty());
        // The dim leaves the game behind at most a fifth of its light (sampled under the top bar,
        // whose bright portrait frame sits in the very corner).
        const Control *bar = p.run.find<Control>("CompactPlayerHeader");
        // Samples 12 units below the header; if there is no header, 6 units from the top will do.
        const float under_bar = bar ? bar->global_rect().bottom() + 12 : 6;
        const Color corner = shot_at(shot, p.screen(), Vec2(6, under_bar));
        EXPECT_LT(brightness(corner), 0.2f);
        // The button plate (or, with no button, the card's frame) stands out of the dim.
        const char *plate = mode == "connecting"         ? "GateCard"
                            : mode.starts_with("update") ? "GateUpdate"
                                                         : "GateRetry";
        // The choice above falls through to GateRetry for "signin", but that mode shows the retry
        // button only with an error, so the guest button is measured instead.
        if (mode == "signin")
            plate = "GateGuest";
        const Rect2 r = p.run.find(plate)->global_rect();
        const Color on_plate =
            shot_at(shot, p.screen(), Vec2(r.position.x + 4, r.position.y + r.size.y * 0.5f));
        // The plate is measured against the dimmed corner, not against a fixed value: with a
        // corner of 0.15 the plate has to exceed 0.25.
        EXPECT_GT(brightness(on_plate), brightness(corner) + 0.1f) << plate;
        // Freeing is only queued here. The frame that follows lets it happen, so the next mode's
        // lookups by name cannot land on this gate's card or buttons.
        gate->queue_free();
        p.run.frames(1);
    }
}

// What sticks out of the screen under `node`: a visible control past its edges, or a text wider
// than its box.
void gate_faults(const Node &node, Vec2 screen, std::vector<std::string> &faults) {
    for (const Node *child : node.children()) {
        const auto *c = dynamic_cast<const Control *>(child);
        // A node that is not a Control has no rectangle to measure, but controls may sit below it,
        // so the walk goes on through it.
        if (!c) {
            gate_faults(*child, screen, faults);
            continue;
        }
        // A hidden control is skipped with everything below it, and so is one waiting to be freed,
        // which may still be in the tree from the mode before.
        if (!c->is_visible_in_tree() || child->queued_for_freeing())
            continue;
        const Rect2 r = c->global_rect();
        // An empty rectangle is not judged itself, yet its children still are, as the recursion
        // below stands outside this check.
        if (r.size.x > 0 && r.size.y > 0) {
            // Half a unit of slack absorbs layout rounding: on a screen 1080 units wide, a right
            // edge at 1080.4 passes and one at 1080.6 is a fault.
            if (r.position.x < -0.5f || r.position.y < -0.5f || r.position.x + r.size.x > screen.x + 0.5f ||
                r.position.y + r.size.y > screen.y + 0.5f)
                faults.push_back(child->name() + " leaves the screen");
            auto *m = const_cast<Control *>(c);
            const bool texted =
                (dynamic_cast<const Label *>(c) && !dynamic_cast<const Label *>(c)->text().empty()) ||
                (dynamic_cast<const Button *>(c) && !dynamic_cast<const Button *>(c)->text().empty());
            // Only the width is compared. A label 200 units wide whose text needs 201 is reported,
            // while a text that needs more height than its box is not.
            if (texted && m->combined_minimum_size().x > c->size().x + 0.5f)
                faults.push_back(child->name() + " cuts its text");
        }
        gate_faults(*child, screen, faults);
    }
}

// For each phone size one gate runs through every mode, first in play and then at start-up, so a
// part left over from an earlier mode or style is measured too.
TEST(OnlineGateScreen, EveryModeFitsEverySizePlayersUseInPlayAndAtStartUp) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        sized_run::Phone phone(size);
        phone.make_character();
        MainScreen &screen = phone.screen();
        auto *gate = screen.add(std::make_unique<online_gate_ui::OnlineGate>(screen, "https://p.invalid"));
        for (bool boot : {false, true})
            for (std::string_view mode : online_gate_ui::MODES) {
                SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + " " +
                             std::string(mode) + (boot ? " at start-up" : ""));
                gate->fields = {true, true, true, "", boot};
                gate->show_mode(std::string(mode));
                phone.frames(2);
                std::vector<std::string> faults;
                gate_faults(*gate, phone.tree().platform().view_size(), faults);
                // Every fault becomes a failure of its own and the loop goes on, so one run lists
                // all the sizes and modes that need work.
                for (const std::string &fault : faults)
                    ADD_FAILURE() << fault;
            }
    }
}

// Reset chip.

struct ChipClock {
    // A server clock driven by a hand-set clock. The manual clock is declared first because the
    // server clock is built on it; the tests then move only `clock` and read the time through
    // `server`.
    ManualClock clock;
    ServerClock server{clock};
    explicit ChipClock(int64_t unix_s) { clock.set_unix_ms(double(unix_s) * 1000.0); }
};

// 5 h 12 min 30 s before a daily reset.
constexpr int64_t DAILY_AT =
    19675 * reset_clock::DAY_S - reset_clock::IST_OFFSET_S - (5 * 3600 + 12 * 60 + 30);

// Counts label changes and redraws over 40 simulated seconds, so a chip that repainted on every
// tick would fail even with the right text.
TEST(ResetChip, ItRedrawsItsLabelOnlyWhenItsTextChanges) {
    Played p;
    ChipClock t(DAILY_AT);
    // Guards the constant above: DAILY_AT has to lie 18750 seconds before a reset, or the texts
    // expected below mean nothing.
    ASSERT_EQ(reset_clock::seconds_to_daily(DAILY_AT), 5 * 3600 + 12 * 60 + 30);
    auto *chip = p.screen().add(reset_clock_ui::chip(p.screen(), "daily", nullptr, &t.server));
    chip->set_position(Vec2(40, 400));
    p.run.frames(2);
    Label *label = reset_clock_ui::chip_label(*chip);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Resets in 5h 12m");
    EXPECT_EQ(std::string(chip->get_meta("reset_kind").as_string()), "daily");
    // Taken after the first frames have drawn the label, so the starting picture is not counted as
    // a change.
    const uint64_t drawn = label->picture_version();
    int changes = 0;
    std::string last = label->text();
    // 40 one-second ticks: the text turns from 5h 12m to 5h 11m once.
    auto *tick = dynamic_cast<Timer *>(chip->find(reset_clock_ui::TICK_NAME));
    ASSERT_TRUE(tick);
    for (int s = 0; s < 40; ++s) {
        t.clock.advance_seconds(1.0);
        // Advancing by exactly the time left makes the timer fire once per simulated second,
        // however much of its wait the frames have already used up.
        tick->advance(tick->time_left());
        p.run.frames(1);
        if (label->text() != last) {
            ++changes;
            last = label->text();
        }
    }
    EXPECT_EQ(changes, 1);
    // 18750 - 40 = 18710 seconds, which is 5 h 11 min 50 s. The minute is crossed once on the way,
    // just after the 30th tick, when exactly 5 h 12 min remain.
    EXPECT_EQ(label->text(), "Resets in 5h 11m");
    EXPECT_EQ(label->picture_version(), drawn + 1) << "one new picture for one new text";
}

// The two time sources are set two hours apart so that the countdown reveals which one the chip
// reads: the social time while it answers, the server clock once it returns nothing.
TEST(ResetChip, ItCountsOnByTheServerClockOnceTheSocialNodeIsGone) {
    Played p;
    ChipClock t(DAILY_AT);
    // The flag is shared with the callback that the chip holds, so the test can end the social
    // node's time later without replacing the chip.
    auto social_alive = std::make_shared<bool>(true);
    // The social node's time runs two hours ahead of the server clock here.
    reset_clock_ui::SocialNow social = [social_alive, &t]() -> std::optional<int64_t> {
        // An empty optional, not a zero time, is how the callback says that it has no time to
        // give.
        if (!*social_alive)
            return std::nullopt;
        return int64_t(t.server.unix()) + 2 * 3600;
    };
    auto *chip = p.screen().add(reset_clock_ui::chip(p.screen(), "weekly", social, &t.server));
    p.run.frames(2);
    Label *label = reset_clock_ui::chip_label(*chip);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), reset_clock::countdown_text("weekly", DAILY_AT + 2 * 3600));
    EXPECT_GE(chip->size().x, reset_clock_ui::WEEKLY_WIDTH);
    *social_alive = false;
    t.clock.advance_seconds(1.0);
    // The chip's tick comes from running frames this time. The manual clock does not move with
    // them, so the expected time is exactly DAILY_AT + 1.
    p.run.frames(61);
    EXPECT_EQ(label->text(), reset_clock::countdown_text("weekly", DAILY_AT + 1));
    EXPECT_TRUE(label->text().starts_with("Week ends in "));
}

TEST(ResetChip, BothScenesShowAChipThatFitsItsText) {
    Played p;
    for (std::string_view kind : online_scenes::CHIP_KINDS) {
        SCOPED_TRACE(kind);
        Control *chip = online_scenes::build_chip(p.screen(), std::string(kind));
        ASSERT_TRUE(chip);
        p.run.frames(3);
        Label *label = reset_clock_ui::chip_label(*chip);
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->text().starts_with(kind == "weekly" ? "Week ends in " : "Resets in "));
        EXPECT_LE(label->combined_minimum_size().x, label->size().x + 0.5f) << "the text is not cut";
        // The builder puts the chip inside a parent of its own, so the parent is freed; freeing
        // just the chip would leave that parent on the screen for the next kind.
        chip->parent()->queue_free();
        p.run.frames(1);
    }
}

// Account card.

void settings_open(Played &p) {
    EXPECT_TRUE(p.screen().open_window("settings"));
    p.run.frames(2);
}

// The settings scroll: a control is brought into view before the finger goes to it.
void tap_in_settings(Played &p, const char *name) {
    ScrollContainer *scroll = p.screen().modal_scroll();
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller runs on
    // without the tap.
    ASSERT_TRUE(scroll);
    scroll->ensure_control_visible(p.run.find(name));
    // Lets the new scroll position reach the layout before the tap looks up where the control is.
    p.run.frames(2);
    p.run.tap(name);
}

// Needs no game: row_view is worked out from a CloudSync alone. A Google account always gets "SIGN
// OUT" in these rows, while other accounts get "SIGN IN" only where Google is on offer and the
// status is neither "signing_in" nor "unavailable".
TEST(AccountCard, StatusTextsAndCaptionsFollowTheAccount) {
    struct Case {
        const char *status, *provider;
        bool google;
        const char *name, *lines, *caption;
    } cases[] = {
        {"signing_in", "", true, "", "Signing in...", ""},
        {"checking", "anonymous", true, "", "Checking cloud save...", "SIGN IN"},
        {"checking", "google", true, "", "Checking cloud save...", "SIGN OUT"},
        {"ready", "anonymous", true, "", "Guest\ncloud save on", "SIGN IN"},
        {"ready", "anonymous", false, "", "Guest\ncloud save on", ""},
        {"ready", "google", true, "", "Google\ncloud save on", "SIGN OUT"},
        {"cloud_newer", "anonymous", false, "", "Update the game to use cloud save", ""},
        {"cloud_newer", "google", true, "", "Update the game to use cloud save", "SIGN OUT"},
        {"guest", "", true, "", "Guest\nsaved on this phone", "SIGN IN"},
        {"guest", "", false, "", "Guest\nsaved on this phone", ""},
        {"unavailable", "", true, "", "Guest\nsaved on this phone", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.provider + (c.google ? "" : " no google"));
        CloudSync cloud(true, c.google);
        cloud.set_provider(c.provider);
        cloud.set_status(c.status);
        const account_card_ui::RowView v = account_card_ui::row_view(cloud);
        EXPECT_EQ(v.name, c.name);
        EXPECT_EQ(v.status, c.lines);
        EXPECT_EQ(v.caption, c.caption);
        // The tooltip names the sign-in service, so it goes with the "SIGN IN" caption and stays
        // empty beside "SIGN OUT" or no caption.
        EXPECT_EQ(v.tooltip, std::string(c.caption) == "SIGN IN" ? "Google" : "");
    }
}

// The translated pattern decides the layout. "%s · cloud save on" begins with the name, which
// moves to its own line and leaves "cloud save on" as the status; "cloud save on · %s" does not,
// so both stay in the status with a line break in place of the dot.
TEST(AccountCard, AnOnlineNameTakesTheNameLineOnlyWhenThePatternStartsWithIt) {
    CloudSync cloud(true, true);
    cloud.set_provider("google");
    cloud.set_status("ready");
    account_card_ui::RowView v = account_card_ui::row_view(cloud, "Ashwalker");
    EXPECT_EQ(v.name, "Ashwalker");
    EXPECT_EQ(v.status, "cloud save on");
    // A language that puts the name last keeps everything on the status line.
    v = account_card_ui::row_view(cloud, "Ashwalker", [](std::string_view text) {
        return text == "%s · cloud save on" ? std::string("cloud save on · %s") : std::string(text);
    });
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.status, "cloud save on\nAshwalker");
    // A name that looks like a pattern is shown as it is.
    v = account_card_ui::row_view(cloud, "%d%s");
    EXPECT_EQ(v.name, "%d%s");
}

// Changes the status while the settings are open and expects the card to follow without being
// reopened.
TEST(AccountCard, TheSettingsShowTheCardAndFollowTheStatus) {
    Played p;
    CloudSync &cloud = *p.screen().cloud_sync();
    settings_open(p);
    ASSERT_TRUE(p.run.visible("AccountCard"));
    auto *status = p.run.find<Label>("AccountStatus");
    ASSERT_TRUE(status);
    // The expected text comes from row_view because the status at this point is whatever the
    // running game reached by itself.
    EXPECT_EQ(status->text(), account_card_ui::row_view(cloud).status);
    EXPECT_TRUE(p.run.find("CloudSection")->find("AccountCard")) << "in the settings' cloud section";
    EXPECT_TRUE(p.run.find("AccountExtras")->find("NoticesToggle"));
    const std::string before = status->text();
    cloud.set_status("signing_in");
    p.run.frames(1);
    // Looked up again in case the card replaced its label when the status changed.
    status = p.run.find<Label>("AccountStatus");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "Signing in...");
    EXPECT_FALSE(p.run.visible("AccountButton"));
}

TEST(AccountCard, TheNoticesSwitchIsSaved) {
    Played p;
    settings_open(p);
    auto *toggle = p.run.find<CheckBox>("NoticesToggle");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->is_pressed()) << "on while the setting is missing";
    tap_in_settings(p, "NoticesToggle");
    p.run.frames(2);
    // Looks the key up as a pointer, so a setting that was never written is told apart from one
    // saved as false; the switch shows a missing one as on.
    const Value *saved = p.run.game().state()["settings"].as_object().if_contains("notifications");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, Value(false));
}

// Cancel is tried before confirm in the same game, so the first pass also shows that a cancelled
// question can be asked again.
TEST(AccountCard, SigningOutOfAGoogleAccountAsksFirstAndOnlyTheConfirmSignsOut) {
    Played p;
    CloudSync &cloud = *p.screen().cloud_sync();
    for (const char *answer : {"CloudSignOutCancel", "CloudSignOutOk"}) {
        SCOPED_TRACE(answer);
        // Set on every pass, so that each answer starts from a signed-in Google account whatever
        // the previous one did.
        cloud.set_provider("google");
        cloud.set_status("ready");
        settings_open(p);
        ASSERT_TRUE(p.run.visible("AccountButton"));
        tap_in_settings(p, "AccountButton");
        p.run.frames(1);
        ASSERT_TRUE(p.run.visible("CloudSignOutModal"));
        EXPECT_EQ(p.screen().overlay_title(), account_card_ui::CONFIRM_TITLE);
        EXPECT_EQ(cloud.provider(), "google") << "nothing happens before the answer";
        p.run.tap(answer);
        p.run.frames(1);
        EXPECT_FALSE(p.run.visible("CloudSignOutModal"));
        // The provider has to stay "google" after the cancel and change after the confirm; one
        // comparison covers both answers.
        EXPECT_EQ(cloud.provider() == "google", std::string(answer) == "CloudSignOutCancel");
    }
}

// The SIGN IN button carries the sign-in bonus's diamond chip, inside the window at every size
// players use, until the bonus is in the save.
TEST(AccountCard, SignInCarriesTheBonusChipUntilTheBonusIsInTheSave) {
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        sized_run::Phone phone(size);
        phone.make_character();
        CloudSync &cloud = *phone.screen().cloud_sync();
        // No provider and the status "guest" is a state whose caption is "SIGN IN". The caption is
        // asserted below because the chip belongs to that caption.
        cloud.set_provider("");
        cloud.set_status("guest");
        ASSERT_TRUE(phone.screen().open_window("settings"));
        phone.frames(2);
        auto *button = phone.find<Button>("AccountButton");
        auto *chip = phone.find<Control>(account_card_ui::BONUS_CHIP_NAME);
        ASSERT_TRUE(button && chip);
        ASSERT_EQ(button->text(), "SIGN IN");
        EXPECT_TRUE(chip->is_visible_in_tree());
        const Rect2 r = chip->global_rect();
        const Vec2 view = phone.tree().platform().view_size();
        EXPECT_GE(r.position.x, 0.0f);
        EXPECT_LE(r.position.x + r.size.x, view.x);
        EXPECT_LT(r.position.x + r.size.x, button->global_rect().position.x + 1.0f) << "beside the button";

        Value &box = phone.game().state()["mailbox"];
        // Only a missing or unusable mailbox is replaced with an empty one; an existing box keeps
        // its mails and merely gains the bonus mark.
        if (!box.is_object())
            box = Dict{{"version", 1}, {"seq", 0}, {"growth", List{}}, {"mails", List{}}};
        box.as_object()["signin_bonus"] = true;
        // The mark was written straight into the save, which tells nobody, so the signal is raised
        // by hand to make the open card look again. The chip's pointer is used afterwards, so the
        // card has to hide the chip, not destroy it.
        cloud.social().changed.emit();
        phone.frames(1);
        EXPECT_FALSE(chip->is_visible_in_tree());
    }
}

// WHAT'S NEW.

std::vector<patch_notes::Note> some_notes(int n) {
    // The icon path leads to no picture, which makes the popup fall back to the title's initial.
    // Titles run from "Note 1" upwards, so that initial is always "N".
    std::vector<patch_notes::Note> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"assets/missing/note.png", "Note " + std::to_string(i + 1), "What changed.", ""});
    return out;
}

// Edits the live save so that the player counts as one who has progress but has seen no notes:
// removing patch_notes::KEY makes the running version's notes due again. The reference returned is
// into that same save, so tests can watch the key being written.
SavedState &returning(Played &p) {
    SavedState &state = p.run.game().state();
    state.erase("new_path");
    state["highest_stage"] = 12;
    state.erase(patch_notes::KEY);
    return state;
}

// The order matters: the mailbox opening comes first and must leave the key unwritten, because the
// ordinary opening after it writes the key and ends the due state.
TEST(PatchNotesPopup, ItOpensOncePerVersionAndTheMailboxNeverMarksItSeen) {
    Played p;
    SavedState &state = returning(p);
    const std::string version = patch_notes_ui::current_version(p.screen());
    ASSERT_TRUE(patch_notes_ui::due(p.screen())) << "the shipped notes cover the running version";
    ASSERT_TRUE(patch_notes_ui::show(p.screen(), "", true));
    p.run.frames(2);
    EXPECT_TRUE(p.run.visible("PatchNotes"));
    EXPECT_FALSE(state.contains(patch_notes::KEY)) << "opened from the mailbox";
    EXPECT_TRUE(patch_notes_ui::due(p.screen()));
    // The mailbox's copy is closed first, so that the window checked next is the one from the
    // ordinary opening.
    p.screen()._close_modal();
    ASSERT_TRUE(patch_notes_ui::show(p.screen()));
    p.run.frames(2);
    EXPECT_EQ(state[patch_notes::KEY], Value(version));
    EXPECT_FALSE(patch_notes_ui::due(p.screen())) << "seen once";
    auto *ribbon = p.run.find<Label>("PatchNotesVersion");
    ASSERT_TRUE(ribbon);
    EXPECT_EQ(ribbon->displayed_text(), "Version " + version);
    // The shipped guild note waits for a session with guilds on.
    int cards = 0;
    for (Node *n : p.run.find("PatchNotesList")->children())
        cards += n->name().starts_with("PatchNote");
    EXPECT_EQ(size_t(cards), patch_notes_ui::shown_rows(p.screen(), version).size());
    // Strictly fewer cards than notes, so this needs the running version to have at least one note
    // that is held back in this session.
    EXPECT_LT(size_t(cards), patch_notes::notes(patch_notes::of(*p.screen().db()), version).size());
}

// Nothing is opened by hand: open_when_due is called once and the frames are left to bring the
// window up. The same call and the same wait are then repeated to show that a seen version stays
// closed.
TEST(PatchNotesPopup, OnceTheHostIsCalmItOpensTheDueNotesByItself) {
    Played p;
    returning(p);
    patch_notes_ui::open_when_due(p.screen());
    p.run.frames(90);
    EXPECT_TRUE(p.run.visible("PatchNotes"));
    EXPECT_FALSE(patch_notes_ui::due(p.screen()));
    p.screen()._close_modal();
    patch_notes_ui::open_when_due(p.screen());
    p.run.frames(90);
    EXPECT_FALSE(p.run.visible("PatchNotes")) << "not twice for one version";
}

TEST(PatchNotesPopup, AllNotesFlaggedOffOpensNothingAndMarksTheVersionSeen) {
    Played p;
    SavedState &state = returning(p);
    // Makes the game report a version that has no shipped notes, so the show call below finds
    // nothing to list.
    mailbox::settings(p.run.game()).version_override = "flagged-only";
    std::vector<patch_notes::Note> flagged = some_notes(2);
    for (auto &n : flagged)
        n.flag = "guild";
    EXPECT_TRUE(patch_notes::rows(flagged, nullptr).empty());
    EXPECT_FALSE(
        patch_notes_ui::open(p.screen(), patch_notes::rows(flagged, nullptr), "flagged-only", false));
    // Through `show`, a version without notes shown here opens nothing but is marked seen.
    EXPECT_FALSE(patch_notes_ui::show(p.screen()));
    EXPECT_FALSE(p.run.visible("PatchNotes"));
    EXPECT_EQ(state[patch_notes::KEY], Value("flagged-only"));
}

// Tests both sides of the limit: five notes still fit without a scroll container, and the sixth
// brings one in.
TEST(PatchNotesPopup, MoreThanFiveNotesMakeATallScrollingWindow) {
    for (int n : {5, 6}) {
        SCOPED_TRACE(n);
        // A fresh game for each count, so the lookups by name cannot find the window of the
        // previous count.
        Played p;
        ASSERT_TRUE(patch_notes_ui::open(p.screen(), some_notes(n), "9.9", false));
        p.run.frames(3);
        EXPECT_EQ(p.run.find("PatchNotesScroll") != nullptr, n > 5);
        const Rect2 window = p.run.find("PatchNotes")->global_rect();
        if (n > 5)
            EXPECT_GT(window.size.y, p.screen().size().y * 0.6f) << "a tall window";
        // The header art, or its drawn plate; a missing note icon shows the note's initial on a plate.
        EXPECT_TRUE(p.run.visible("PatchNotesArt") || p.run.visible("PatchNotesPlate"));
        auto *initial = p.run.find<Label>("PatchNoteInitial");
        ASSERT_TRUE(initial);
        EXPECT_EQ(initial->text(), "N");
        EXPECT_TRUE(p.run.visible("PatchNotesOk"));
    }
}

// Where the footer leads depends on two things: whether the version has an update gift, and
// whether the notes were opened from a mail.
TEST(PatchNotesPopup, TheFooterLeadsToTheUpdateGiftOrBackToTheMailbox) {
    mailbox::PatchGift gift;
    {
        Played p;
        const mailbox::PatchGift *shipped = mailbox::gifts(p.run.game()).gift(app_version::NAME);
        ASSERT_TRUE(shipped) << "this build's version brings an update gift";
        // Copied out, since the game it was read from ends with this block while the cases below
        // still need the gift's version and amount.
        gift = *shipped;
    }
    const std::string version(gift.version);
    // Coming from the gift's mail hides the strip even though the version has a gift, because the
    // player has just been looking at it; the plain OK button then takes its place.
    struct Case {
        const char *name;
        std::string version;
        bool from_mail;
        bool gift_strip;
        const char *button;
    } cases[] = {
        {"a version with a gift", version, false, true, "PatchNotesMailbox"},
        {"from the gift's mail", version, true, false, "PatchNotesOk"},
        {"a version without a gift", "9.9", false, false, "PatchNotesOk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Played p;
        ASSERT_TRUE(patch_notes_ui::open(p.screen(), some_notes(2), c.version, c.from_mail));
        p.run.frames(2);
        EXPECT_EQ(p.run.visible("PatchNotesGift"), c.gift_strip);
        if (c.gift_strip) {
            auto *amount = p.run.find<Label>("PatchNotesGiftAmount");
            ASSERT_TRUE(amount);
            // The label shows the amount in the game's short number form, so the expected text
            // goes through the same formatter instead of being spelled out.
            EXPECT_EQ(amount->text(), "+" + BigNumber::short_text(double(gift.diamonds)));
        }
        ASSERT_TRUE(p.run.visible(c.button));
        p.run.tap(c.button);
        p.run.frames(2);
        EXPECT_FALSE(p.run.visible("PatchNotes"));
        // An overlay has to remain in two cases: after the mailbox button, and after OK when the
        // notes came from a mail, which returns there. For version "9.9", opened directly, OK must
        // leave nothing open.
        EXPECT_EQ(p.screen().overlay() != nullptr,
                  std::string(c.button) == "PatchNotesMailbox" || c.from_mail)
            << "the mailbox opens";
    }
}

} // namespace
