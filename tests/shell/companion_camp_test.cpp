// The companion camp and the advancement duels in the running game, headless: the camp's pills, strip
// and slots in joining order with their level lines and bars, the figures' scale and clock, the duel
// card, the Advancement board with its tier and stands, the window of one grade, and the APPEARANCE
// page's costumes worn from EQUIP up to the camp. Shots probe the backdrop's hidden band, a darkened
// figure and the board's gold frame.

#include "base/big_number.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/companions/oath_companions_ui.h"
#include "screens/companions/witness_support_duel_ui.h"
#include "screens/companions/witness_support_ui.h"
#include "shell/main_screen.h"
#include "ui/locked_entry.h"
#include "ui/proto_audio.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using namespace game_run;
namespace oc = oath_companions_ui;
namespace du = witness_support_duel_ui;
namespace wu = witness_support_ui;
namespace cv = companions_v2;
namespace co = companion_options;

// Each test builds its own running game and shapes it by writing saved records straight into the
// game state, then opens a page and reads its nodes by name. Such writes are not drawn by
// themselves: clear(), join(), passives() and step() only change the state, so camp() or open()
// has to follow before the nodes are read.
struct Camp {
    // The order of these fields matters, because members are built from top to bottom: disk takes
    // its path from data, and run takes the path, the disk and the clock. Destruction runs the
    // other way, so run goes while what it points at still lives.
    Scratch data;
    ManualClock clock;
    RealFileSystem disk{data.str()};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &disk, &clock};

    Camp() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    Dict &state() { return game().state().edit(); }

    // Adds exactly this stage to the list and no earlier ones, so a test can leave gaps, such as
    // stage 20 cleared without 10 or 15.
    void clear(int64_t stage) {
        List clears = json::list(state(), "first_clears");
        clears.push_back(stage);
        state()["first_clears"] = clears;
    }
    // Mara lives in a record of her own, which is replaced whole here, while the other companions
    // are members of one shared witness record. That record is read through view(), extended and
    // stored back with its revision raised by one, so earlier joins stay. Neither path asks
    // whether the companion's stage is cleared.
    void join(std::string_view id) {
        if (id == "mara_bellwatch") {
            state()["oath_companions"] = Dict{{"version", 1}, {"revision", 1}, {"owned", true}, {"rank", 1}};
            return;
        }
        Dict record = witness_support::view(state());
        json::rec_mut(record, "members")[id] = Dict{{"joined", true}, {"tracks", Dict{}}};
        record["revision"] = json::whole(record, "revision") + 1;
        state()[witness_support::KEY] = record;
    }
    // Passive levels adding up to `total` on the companion's first passive.
    void passives(std::string_view id, int64_t total) {
        // The total is poured into the passives in document order, each filled to its max before
        // the next gets any, and the remaining ones are stored as 0. With maxima of 100 and 300,
        // say, a total of 250 would give 100 and 150. The companion's earlier levels are replaced,
        // so calls do not add up.
        const cv::Companion *c = cv::doc(game()).companion(id);
        ASSERT_TRUE(c && !c->passives.empty());
        Dict levels;
        int64_t left = total;
        for (const cv::Passive &p : c->passives) {
            const int64_t put = std::min(left, p.max);
            levels[p.id] = put;
            left -= put;
        }
        // A total above the sum of all maxima ends here, before anything is stored. A failed
        // ASSERT leaves only this helper, not the test that called it, so the test runs on with
        // the old levels.
        ASSERT_EQ(left, 0) << "room for " << total;
        Dict record = json::rec(state(), cv::KEY);
        if (record.empty())
            record = Dict{{"version", 1}, {"revision", 0}, {"levels", Dict{}}};
        json::rec_mut(record, "levels")[id] = levels;
        state()[cv::KEY] = record;
    }
    // Sets the advancement step without fighting. Only the step is overwritten in a member that
    // already has lines, so a chosen look survives a later call.
    void step(std::string_view id, int64_t step) {
        Dict record = json::rec(state(), co::KEY);
        if (record.empty())
            record = Dict{{"version", 1}, {"revision", 0}, {"members", Dict{}}};
        Dict member = json::rec(json::rec(record, "members"), id);
        if (!member.contains("lines")) {
            List lines;
            // A member without lines gets seven locked ones at tier 0, so the stored record is
            // complete whatever step is set.
            for (int i = 0; i < 7; ++i)
                lines.push_back(Dict{{"stat", "attack"}, {"tier", 0}, {"locked", true}});
            member["lines"] = lines;
        }
        member["step"] = step;
        json::rec_mut(record, "members")[id] = member;
        record["revision"] = json::whole(record, "revision") + 1;
        state()[co::KEY] = record;
    }
    // Recalculates first, so that the page is built from figures that include the records written
    // directly by the helpers. The explicit rebuild covers the case where page 6 is already the
    // current one.
    void camp() {
        game().recalculate();
        host()._navigate(6);
        host()._rebuild_page();
        run.frames(3);
    }
    void open(std::string_view id, std::string_view page) {
        game().recalculate();
        wu::show_page(host(), id, page);
        run.frames(2);
    }
    std::string window() {
        VBoxContainer *box = host().modal_box();
        return box ? box->name() : "";
    }
    std::string toast() { return host().toast() ? host().toast()->tooltip : std::string(); }
    // Throws on a missing node or one of another type, since a reference cannot be null.
    // GoogleTest reports the exception as a failure of that test, with the node's name in the
    // message.
    template <class T = Control> T &get(std::string_view name) {
        auto *c = run.find<T>(name);
        if (!c)
            throw std::runtime_error("missing " + std::string(name));
        return *c;
    }
    // Looks for a button before a label, and prefers the button's ActionCaption child to its own
    // text. A missing node yields a marker with its name instead of throwing, so a failed
    // comparison shows what was absent.
    std::string text(std::string_view name) {
        if (auto *b = run.find<Button>(name)) {
            if (auto *l = dynamic_cast<Label *>(b->find("ActionCaption")))
                return l->text();
            return b->text();
        }
        if (auto *l = run.find<Label>(name))
            return l->text();
        return "<missing " + std::string(name) + ">";
    }
    // A label under the named node.
    Label *inner(std::string_view node, std::string_view label) {
        // The search starts at the given node because the camp slots repeat the same child names:
        // a search for CampLevel from the root could not tell which companion it found.
        Node *n = run.find(node);
        return n ? dynamic_cast<Label *>(n->find(label)) : nullptr;
    }
    std::string inner_text(std::string_view node, std::string_view label) {
        Label *l = inner(node, label);
        return l ? l->text() : "<missing>";
    }
    bool dotted(std::string_view name) { return run.find(name) && get(name).find("RedDot"); }
    // Counts how often the cue stands in the recorded list, or 0 without an audio node. The list
    // is not cleared here, so a test compares counts taken before and after an action.
    int cues(const std::string &cue) {
        auto *audio = dynamic_cast<ProtoAudio *>(host().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == cue;
        return n;
    }
    // Works the button object directly, whereas run.tap() is given just the name. The frame
    // afterwards lets the page follow before the test reads it.
    void press(std::string_view name) {
        Button &b = get<Button>(name);
        b.press();
        b.release();
        run.frames(1);
    }
};

// Compares the channels as rounded 8-bit values and leaves alpha out. With within = 12, a red of
// 100 matches 112 but not 113, and one channel out of range is enough to fail.
bool camp_close(Color a, Color b, int within) {
    auto byte = [](float v) { return int(std::lround(v * 255)); };
    return std::abs(byte(a.r) - byte(b.r)) <= within && std::abs(byte(a.g) - byte(b.g)) <= within &&
           std::abs(byte(a.b) - byte(b.b)) <= within;
}

} // namespace

TEST(CampRules, LevelLinesAndBarsFollowJoiningAndThePassiveTotal) {
    Camp s;
    auto line = [&] { return oc::level_line(s.game().state(), "veyra"); };
    EXPECT_EQ(line().kind, oc::LevelKind::Stage);
    EXPECT_EQ(line().text, "STAGE %d");
    EXPECT_EQ(line().number, 15);
    s.clear(15);
    EXPECT_EQ(line().kind, oc::LevelKind::Join) << "the stage is cleared, the companion waits";
    s.join("veyra");
    // The cases fit five passive levels per companion level up to 60 and ten from there on. 299 is
    // 59 × 5 + 4, so level 59 with 4/5; 300 is exactly level 60 with 0/10; 315 has 15 more, which
    // is one further level and 5/10.
    struct Case {
        int64_t total, level, value, maximum;
    } cases[] = {{0, 0, 0, 5}, {299, 59, 4, 5}, {300, 60, 0, 10}, {315, 61, 5, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        s.passives("veyra", c.total);
        EXPECT_EQ(line().kind, oc::LevelKind::Level);
        EXPECT_EQ(line().number, c.level);
        const wu::LevelBar bar = wu::level_bar(cv::passive_total(s.game().state(), "veyra"));
        EXPECT_EQ(bar.value, c.value);
        EXPECT_EQ(bar.maximum, c.maximum);
    }
    EXPECT_EQ(oc::stage_order(), (std::vector<std::string>{"mara_bellwatch", "veyra", "neral", "sera"}));
}

TEST(CampRules, FrontStripsScaleInEighthsAndTheBackdropKeepsItsBandHidden) {
    // The limits act on the 2.587 of the first row. 2.587 × 1.12 = 2.897, or 23.2 eighths, gives
    // 23 eighths = 2.875; 2.587 × 0.88 = 2.276, or 18.2 eighths, gives 18 eighths = 2.25. A figure
    // height of 90 gives 0.97, which already rounds to 1.
    struct Scale {
        float figure, body, want;
    } scales[] = {
        {240, 89, 2.625f},                 // 240 × 0.97 / 90 = 2.587 → 21 eighths
        {240, 60, 2.875f},                 // a short body is raised at most by 1.12
        {240, 200, 2.25f},                 // a tall one lowered at most to 0.88
        {90, 89, 1.0f},    {40, 89, 1.0f}, // never below 1
        {0, 0, 1.0f},
    };
    for (const Scale &c : scales)
        EXPECT_FLOAT_EQ(oc::front_scale(c.figure, c.body), c.want) << c.figure << " / " << c.body;
    // Frames are as wide as the strip is high, so 384 / 96 makes four. A strip narrower than one
    // frame and a height of zero both count as one frame, which keeps later divisions by the count
    // valid.
    EXPECT_EQ(oc::strip_frames(384, 96), 4);
    EXPECT_EQ(oc::strip_frames(60, 96), 1);
    EXPECT_EQ(oc::strip_frames(96, 0), 1);

    // Two frames of 8: the body box spans what either frame covers.
    Image strip(16, 8);
    // Frames are 8 wide, so the second pixel at x = 13 is x = 5 within its own frame. The union
    // runs from (2,3) to (5,6) with both ends included, hence a size of 4 by 4.
    strip.set_pixel(2, 3, Color(1, 1, 1));
    strip.set_pixel(8 + 5, 6, Color(1, 1, 1));
    const Rect2 box = oc::body_box(strip, 2);
    EXPECT_EQ(box.position, Vec2(2, 3));
    EXPECT_EQ(box.size, Vec2(4, 4));
    EXPECT_EQ(oc::body_box(Image(16, 8), 2).size, Vec2(8, 8)) << "clear frames: the whole frame";

    // The age times four frames a second is cut to a whole number and wrapped by the frame count:
    // 0.99 gives 3.96, so frame 3; 1.0 gives 4, so frame 0 again; 2.3 gives 9.2, and 9 mod 4 is
    // frame 1.
    struct Frame {
        double age;
        int want;
    } frames[] = {{0, 0}, {0.24, 0}, {0.25, 1}, {0.99, 3}, {1.0, 0}, {2.3, 1}};
    for (const Frame &f : frames)
        EXPECT_EQ(oc::frame_at(f.age, oc::FRONT_FPS, 4), f.want) << f.age;
    EXPECT_EQ(oc::frame_at(5, oc::FRONT_FPS, 1), 0);

    struct Cover {
        Vec2 box;
    } covers[] = {{{720, 300}}, {{720, 900}}, {{200, 600}}, {{540, 466}}};
    for (const Cover &c : covers) {
        // The boxes are wide, tall and nearly the backdrop's own shape. Whatever the box, the crop
        // must end on row 480 and must start below the hidden rows, so a tall box has to take a
        // narrower crop and not a higher one.
        const Rect2 src = oc::cover_source({540, 480}, c.box);
        SCOPED_TRACE(c.box.x);
        EXPECT_GE(src.position.y, float(oc::BACKDROP_HIDDEN_ROWS) - 0.01f);
        EXPECT_NEAR(src.position.y + src.size.y, 480, 0.01f) << "bottom-aligned";
        EXPECT_NEAR(src.position.x * 2 + src.size.x, 540, 0.01f) << "centred";
        EXPECT_NEAR(src.size.x / src.size.y, c.box.x / c.box.y, 0.01f) << "covers without stretching";
    }
}

TEST(CampRules, CostumeEffectsAndTheBoardTier) {
    struct Effect {
        int64_t grade;
        const char *want;
    } effects[] = {{0, "Base look"},           {-3, "Base look"},         {1, "Promotion option +1"},
                   {7, "Promotion option +1"}, {8, "Option line 1 x1.5"}, {16, "Option line 2 x2"},
                   {49, "Option line 7 x4"}};
    for (const Effect &e : effects)
        EXPECT_EQ(du::costume_effect(e.grade), e.want) << e.grade;
    // A valid asked tier wins, then the kept one, then the lowest step divided by seven. So 14
    // gives tier 2, while 49 would give 7 and is held at the last tier, 6. An asked 9 is out of
    // range and is passed over, leaving 7 / 7 = 1.
    struct Tier {
        int asked;
        int64_t kept, lowest;
        int want;
    } tiers[] = {{-1, -1, 0, 0}, {-1, -1, 14, 2}, {-1, -1, 49, 6},
                 {-1, 4, 0, 4},  {1, 4, 30, 1},   {9, -1, 7, 1}};
    for (const Tier &t : tiers)
        EXPECT_EQ(du::board_tier(t.asked, t.kept, t.lowest), t.want)
            << t.asked << " " << t.kept << " " << t.lowest;
}

TEST(CampPage, PillsStripAndSlotsInJoiningOrder) {
    Camp s;
    // Only stage 20 is cleared. That opens Neral's JOIN, while Mara still shows STAGE 10, as a
    // later stage does not stand in for her own. Veyra is joined directly, with stage 15
    // uncleared.
    s.clear(20);
    s.join("veyra");
    s.passives("veyra", 299);
    s.camp();
    // BEAST and SPIRIT wait for their gates on a new hero.
    for (const char *pill : {"CampBeast", "AlliesSpirits"})
        EXPECT_TRUE(s.get(pill).has_meta(locked_entry::META)) << pill;
    // rfind with position 0 matches only at the start, so this asks that the name begins with
    // "Spirits" and lets anything follow.
    EXPECT_EQ(s.get<Button>("AlliesSpirits").accessible_name.rfind("Spirits", 0), 0u);
    s.run.tap("CampBeast");
    EXPECT_NE(s.toast().find("Beasts"), std::string::npos) << s.toast();
    EXPECT_EQ(s.window(), "");
    EXPECT_EQ(s.text("CampCaption"), "Tap a companion");
    EXPECT_EQ(s.get<Button>("CampHelp").accessible_name, "How Companions work");
    EXPECT_EQ(s.get<Button>("CampDuel").accessible_name, "Advancement duels");
    EXPECT_TRUE(s.dotted("CampDuel")) << "Veyra has joined and has her first duel";

    auto *slots = s.run.find<HBoxContainer>("CampSlots");
    ASSERT_TRUE(slots);
    std::vector<std::string> order;
    for (Node *n : slots->children())
        order.push_back(n->name());
    EXPECT_EQ(order, (std::vector<std::string>{"CampSlot_mara_bellwatch", "CampSlot_veyra", "CampSlot_neral",
                                               "CampSlot_sera"}));
    // One row for each kind of level line: muted for a stage still to clear, gold for a companion
    // ready to join, bone for a joined one. Only a joined companion has a bar, and its 4/5 comes
    // from the total of 299.
    struct Slot {
        const char *id, *level;
        Color colour;
        bool bar;
    } rows[] = {{"mara_bellwatch", "STAGE 10", ui_kit::MUTED, false},
                {"veyra", "Lv.59", ui_kit::BONE, true},
                {"neral", "JOIN", ui_kit::GOLD, false},
                {"sera", "STAGE 25", ui_kit::MUTED, false}};
    for (const Slot &r : rows) {
        SCOPED_TRACE(r.id);
        const std::string slot = std::string("CampSlot_") + r.id;
        Label *level = s.inner(slot, "CampLevel");
        ASSERT_TRUE(level);
        EXPECT_EQ(level->text(), r.level);
        EXPECT_EQ(level->theme_color("font_color"), r.colour);
        EXPECT_EQ(s.get(slot).find("CampBar") != nullptr, r.bar);
    }
    EXPECT_EQ(s.get(std::string("CampSlot_veyra")).find("CampBar")->find("BarCaption") != nullptr, true);
    EXPECT_EQ(s.inner_text("CampSlot_veyra", "BarCaption"), "4/5");

    // The count is taken just before the tap, because the earlier tap on the BEAST pill may have
    // left cues in the list.
    const int clicks = s.cues("click");
    s.run.tap("CampSlot_neral");
    EXPECT_EQ(s.window(), wu::NAME);
    // The window carries the same name whichever companion it shows, so the id in its meta is what
    // proves that Neral's slot opened Neral's page.
    EXPECT_EQ(json::text(s.host().modal_box()->meta(), "support_id"), "neral");
    EXPECT_GT(s.cues("click"), clicks);
}

TEST(CampPage, NoReadyDuelNoDotAndTheHelpPageOpens) {
    Camp s;
    s.camp();
    EXPECT_FALSE(s.dotted("CampDuel"));
    s.run.tap("CampHelp");
    EXPECT_NE(s.window(), "");
    s.host()._close_modal();
    s.run.frames(1);
    s.run.tap("CampDuel");
    EXPECT_EQ(s.window(), du::BOARD_NAME);
}

TEST(CampFigures, StripsAnimateAtFourFramesASecondAndStandStillWhileSuspended) {
    Camp s;
    s.join("veyra");
    s.camp();
    Node *slot = s.run.find("CampSlot_veyra");
    ASSERT_TRUE(slot);
    auto *figure = dynamic_cast<oc::Figure *>(slot->find("CampFigure"));
    ASSERT_TRUE(figure);
    ASSERT_EQ(figure->source(), oc::Figure::Source::Strip) << json::text(figure->meta(), "actor");
    EXPECT_EQ(figure->frames(), 4);
    std::set<int> seen;
    int changes = 0, last = figure->frame();
    // Both counters start from the same moment, so redraws can be held against frame changes over
    // the same second. One extra redraw is allowed. The bound alone would also pass for a figure
    // that never moves, which the checks on seen and changes rule out.
    const int redraws = figure->redraws();
    for (int i = 0; i < 60; ++i) {
        s.run.frames(1);
        seen.insert(figure->frame());
        changes += figure->frame() != last;
        last = figure->frame();
    }
    EXPECT_EQ(seen.size(), 4u) << "a second of frames plays the whole strip";
    EXPECT_LE(figure->redraws() - redraws, changes + 1) << "drawn again only on a new frame";
    EXPECT_GT(changes, 0);

    s.run.app().tree().notify(Notice::AppPaused);
    ASSERT_TRUE(s.host().suspended());
    // The frame is compared after each step and not once at the end: 60 steps play the four-frame
    // strip through exactly once, so a strip still running could be back on the held frame by
    // then.
    const int held = figure->frame();
    for (int i = 0; i < 60; ++i) {
        s.run.frames(1);
        EXPECT_EQ(figure->frame(), held);
    }
    s.run.app().tree().notify(Notice::AppResumed);
}

TEST(CampShots, TheBandStaysHiddenAndAWaitingCompanionIsDark) {
    Camp s;
    s.join("veyra");
    s.camp();
    s.run.frames(30);
    const Image shot = s.run.shot("companion_camp");
    // Node rectangles are in host units and the shot is in pixels, so each coordinate is
    // multiplied by this ratio before a pixel is read.
    const float scale = float(shot.width()) / s.host().size().x;
    Control &stage = s.get(oc::NAME);
    const Rect2 r = stage.global_rect();
    // The artgen band is bright magenta; not one pixel of the stage shows it.
    int band = 0;
    // Walks the top 40 units of the stage and samples every fourth column. A pixel counts as
    // magenta only with high red, low green and fairly high blue together.
    for (float y = r.position.y; y < r.position.y + 40; y += 1)
        for (float x = r.position.x; x < r.position.x + r.size.x; x += 4) {
            const Color c = shot.get_pixel(int(x * scale), int(y * scale));
            band += c.r > 0.85f && c.g < 0.3f && c.b > 0.6f;
        }
    EXPECT_EQ(band, 0);

    // The same figure drawn in its colours for Veyra, darkened for Mara.
    auto centre = [&](const char *id) {
        auto *figure = dynamic_cast<oc::Figure *>(s.get(std::string("CampSlot_") + id).find("CampFigure"));
        EXPECT_TRUE(figure);
        const Rect2 d = figure->dest();
        const Vec2 at = figure->global_rect().position + d.position + Vec2(d.size.x * 0.5f, d.size.y * 0.7f);
        return shot.get_pixel(int(at.x * scale), int(at.y * scale));
    };
    // The middle of the cloak is one colour in every frame of the strip.
    auto cloak = [&](const char *id) {
        const std::string actor =
            json::text(s.get(std::string("CampSlot_") + id).find("CampFigure")->meta(), "actor");
        const std::optional<Image> strip =
            Image::decode(read_file(fs::path(DRAVIK_PACK_DIR) / (oc::FRONT_DIR + actor + "_idle_south.png")));
        EXPECT_TRUE(strip) << actor;
        // Half the height is the middle column of the first frame, as frames are square. The actor
        // comes from the slot's own meta, so the file read is the one the camp chose.
        return strip ? strip->get_pixel(strip->height() / 2, int(strip->height() * 0.7f)) : Color();
    };
    const Color veyra = cloak("veyra"), mara = cloak("mara_bellwatch");
    // A see-through sample would let the backdrop into the drawn colour, and comparing it with the
    // strip would then prove nothing.
    ASSERT_GT(veyra.a, 0.9f);
    const Color drawn = centre("veyra");
    EXPECT_TRUE(camp_close(drawn, veyra, 12)) << drawn.r << "," << drawn.g << "," << drawn.b << " vs "
                                              << veyra.r << "," << veyra.g << "," << veyra.b;
    const Color seen = centre("mara_bellwatch");
    // 0.95 of the darkened colour over the backdrop behind it.
    const Color want(mara.r * oc::UNJOINED.r, mara.g * oc::UNJOINED.g, mara.b * oc::UNJOINED.b);
    EXPECT_TRUE(camp_close(seen, want, 16)) << seen.r << "," << seen.g << "," << seen.b;
}

TEST(DuelCard, TintsTextsAndButtonsFollowThePreview) {
    Camp s;
    // Neral has not joined: her first grade's window holds a plain card with a locked DUEL.
    du::duel_window(s.host(), "neral", 1);
    s.run.frames(1);
    EXPECT_EQ(json::text(s.get("SupportDuelCard").meta(), "tint"), "plain");
    EXPECT_TRUE(s.get<Button>("SupportDuelStart").disabled());
    EXPECT_TRUE(s.get("SupportDuelStart").find("DuelLock"));

    s.join("veyra");
    s.open("veyra", "duel");
    EXPECT_EQ(json::text(s.get("SupportDuelCard").meta(), "tint"), "ready");
    EXPECT_EQ(s.text("DuelTitle"), "Veyra Costume 1");
    // The stage and the rewards are asked from the same game data that the card uses, so the test
    // checks wording and formatting and holds when the balance numbers change.
    const int64_t stage = co::duel_stage(s.game().data().get(), 1);
    EXPECT_EQ(s.text("DuelStage"), fill("Recommended: Stage %d", {stage}));
    EXPECT_EQ(s.get<Label>("DuelStage").theme_color("font_color"), du::BELOW_STAGE)
        << "a new hero is below it";
    EXPECT_EQ(s.text("DuelWin"), "Win:");
    const std::array<int64_t, 2> reward = co::rewards(s.game().data().get(), "veyra", 1);
    EXPECT_EQ(s.text("DuelDiamondsAmount"), BigNumber::short_text(double(reward[0])));
    EXPECT_EQ(s.text("DuelJadeAmount"), BigNumber::short_text(double(reward[1])));
    EXPECT_EQ(s.text("SupportDuelStart"), "DUEL");
    EXPECT_FALSE(s.get<Button>("SupportDuelStart").disabled());

    // Exactly the recommended stage is enough for green; the hero need not be beyond it.
    s.state()["highest_stage"] = stage;
    s.open("veyra", "duel");
    EXPECT_EQ(s.get<Label>("DuelStage").theme_color("font_color"), ui_kit::GREEN);

    // With every step done there is no next grade. The card keeps the last one, 49, in its title
    // and drops the stage and reward rows, and the button stays as a disabled DONE.
    s.step("veyra", co::STEPS);
    s.open("veyra", "duel");
    EXPECT_EQ(json::text(s.get("SupportDuelCard").meta(), "tint"), "done");
    EXPECT_EQ(s.text("DuelTitle"), "Veyra Costume 49");
    EXPECT_FALSE(s.run.find("DuelStage"));
    EXPECT_FALSE(s.run.find("DuelRewards"));
    EXPECT_EQ(s.text("SupportDuelStart"), "DONE");
    EXPECT_TRUE(s.get<Button>("SupportDuelStart").disabled());
}

TEST(DuelCard, AWonDuelInPlayRaisesTheGradeAndTheBoardMarksItsStand) {
    Camp s;
    s.join("veyra");
    s.open("veyra", "duel");
    s.press("SupportDuelStart");
    // Checked with ASSERT because the rest settles the duel in play: without a started fight,
    // finish_duel() would have nothing to win. The toast is printed since a refused start gives
    // its reason there.
    ASSERT_EQ(s.game().combat().mode, FightMode::Advance) << s.toast();
    EXPECT_EQ(s.window(), "") << "the window gives way to the fight";
    EXPECT_EQ(s.host().page_index(), 0);
    co::finish_duel(s.game(), true);
    s.run.frames(1);
    EXPECT_EQ(co::member(s.game().state(), "veyra").step, 1);
    // Tier 0 is asked for outright, so the stands of grades 1 and 2 are on the board whatever tier
    // would be chosen otherwise.
    du::advancement(s.host(), 0);
    s.run.frames(1);
    EXPECT_TRUE(s.get("SupportStand_veyra_1").get_meta("won").as_bool());
    EXPECT_TRUE(s.get("SupportStand_veyra_2").get_meta("next").as_bool());
}

TEST(Advancement, TierStandsAndTheWindowOfOneGrade) {
    Camp s;
    s.join("veyra");
    du::advancement(s.host());
    s.run.frames(1);
    ASSERT_EQ(s.window(), du::BOARD_NAME);
    EXPECT_EQ(json::whole(s.host().modal_box()->meta(), "tier"), 0) << "every companion at step 0";
    // Seven grades of four companions, one column each; Veyra's first stand is next and dotted.
    auto *grid = s.run.find<GridContainer>("AdvancementGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->child_count(), 28u);
    // The grid fills row by row with one column per companion in joining order, so index 0 is
    // Mara's grade 1 and index 1 is Veyra's.
    EXPECT_EQ(grid->children()[1]->name(), "SupportStand_veyra_1");
    EXPECT_TRUE(s.get("SupportStand_veyra_1").get_meta("next").as_bool());
    EXPECT_TRUE(s.dotted("SupportStand_veyra_1"));
    EXPECT_FALSE(s.get("SupportStand_neral_1").get_meta("next").as_bool()) << "Neral has not joined";
    // The stand puts a no-break space before the number, which keeps "Costume 1" on one line. The
    // duel card's title uses a plain space, so the two strings are not equal.
    EXPECT_EQ(s.inner_text("SupportStand_veyra_1", "StandName"), "Veyra Costume\u00a01");

    // A tab is remembered for the next opening.
    s.press("AdvancementTier3");
    EXPECT_EQ(json::whole(s.host().modal_box()->meta(), "tier"), 3);
    s.host()._close_modal();
    du::advancement(s.host());
    s.run.frames(1);
    EXPECT_EQ(json::whole(s.host().modal_box()->meta(), "tier"), 3);

    // Without a kept tier the lowest step chooses it.
    du::kept(s.host()).adv_tier = -1;
    for (const char *id : {"mara_bellwatch", "veyra", "neral", "sera"})
        s.step(id, 14 + (id[0] == 'v'));
    du::advancement(s.host());
    s.run.frames(1);
    EXPECT_EQ(json::whole(s.host().modal_box()->meta(), "tier"), 2);

    s.press("SupportStand_veyra_15");
    EXPECT_EQ(s.window(), du::DUEL_NAME);
    EXPECT_EQ(s.text("DuelState"), "Won.");
    s.run.back();
    EXPECT_EQ(s.window(), du::BOARD_NAME) << "back returns to the board";
    s.press("SupportStand_veyra_18");
    EXPECT_EQ(s.text("DuelState"), "Requires Advancement 17.");
    EXPECT_EQ(s.text("DuelWin"), "Win:");
    EXPECT_TRUE(s.run.find("DuelDiamonds"));
    s.run.back();

    // The next grade's window holds the card; a refused start (a duel is on already) toasts and
    // returns to the board.
    s.press("SupportStand_veyra_16");
    ASSERT_TRUE(s.run.find("SupportDuelCard"));
    s.press("SupportDuelStart");
    ASSERT_EQ(s.game().combat().mode, FightMode::Advance) << s.toast();
    // The fight just started is left running while the board is opened over it. The second start
    // is therefore refused, and her step stays at 15 because neither start settles a duel.
    du::advancement(s.host());
    s.run.frames(1);
    s.press("SupportStand_veyra_16");
    ASSERT_TRUE(s.run.find("SupportDuelCard"));
    s.press("SupportDuelStart");
    EXPECT_EQ(s.toast(), "Challenge from a field stage.");
    EXPECT_EQ(s.window(), du::BOARD_NAME);
    EXPECT_EQ(co::member(s.game().state(), "veyra").step, 15);
}

TEST(Appearance, CostumesArePickedEquippedAndWornInTheCamp) {
    Camp s;
    s.join("veyra");
    // Step 7 is enough to open the second costume, so the page has two to choose from.
    s.step("veyra", 7);
    s.open("veyra", "look");
    const std::vector<co::Costume> &rows = co::costumes(*s.game().data(), "veyra");
    ASSERT_GE(rows.size(), 2u);
    const std::string base = rows[0].actor, next = rows[1].actor;
    // Both are open; the last open one is worn until one is chosen.
    EXPECT_TRUE(s.get("SupportCostume_" + next).get_meta("worn").as_bool());
    EXPECT_TRUE(s.get("SupportCostume_" + next).find("CostumeWorn"));
    EXPECT_EQ(s.text("SupportEquip"), "EQUIPPED");
    EXPECT_EQ(s.text("CostumeEffect"), "Promotion option +1");

    // A pick changes only what the page shows. The saved look, and with it the camp's figure,
    // changes when EQUIP is pressed.
    s.press("SupportCostume_" + base);
    EXPECT_TRUE(s.get("SupportCostume_" + base).get_meta("picked").as_bool());
    EXPECT_EQ(s.text("CostumeEffect"), "Base look");
    EXPECT_EQ(json::text(s.get("SupportPortrait").meta(), "actor"), base)
        << "the figure block shows the pick";
    EXPECT_EQ(s.text("SupportEquip"), "EQUIP");
    s.press("SupportEquip");
    EXPECT_EQ(co::member(s.game().state(), "veyra").look, base);
    EXPECT_TRUE(s.get("SupportCostume_" + base).get_meta("worn").as_bool());
    EXPECT_EQ(s.text("SupportEquip"), "EQUIPPED");

    s.host()._close_modal();
    s.camp();
    EXPECT_EQ(json::text(s.get("CampSlot_veyra").find("CampFigure")->meta(), "actor"), base);

    // A saved look that is no costume of hers never names a picture: the camp shows her open look.
    Dict record = json::rec(s.state(), co::KEY);
    json::rec_mut(json::rec_mut(record, "members"), "veyra")["look"] = "../../saves/x";
    s.state()[co::KEY] = record;
    s.camp();
    EXPECT_EQ(json::text(s.get("CampSlot_veyra").find("CampFigure")->meta(), "actor"), next);

    // A closed costume is darkened with its grade, its button locked; a stale pick falls back.
    s.step("veyra", 0);
    du::kept(s.host()).look_pick["veyra"] = "no_such_actor";
    s.open("veyra", "look");
    EXPECT_EQ(du::_look_pick(s.host(), "veyra"), base);
    EXPECT_FALSE(s.get("SupportCostume_" + next).get_meta("open").as_bool());
    EXPECT_EQ(s.inner_text("SupportCostume_" + next, "CostumeGrade"), fill("ADV %d", {rows[1].grade}));
    // A closed costume can still be picked for viewing. The EQUIP button then names the grade it
    // needs and is disabled, so it cannot be worn.
    s.press("SupportCostume_" + next);
    EXPECT_EQ(s.text("SupportEquip"), fill("ADV %d", {rows[1].grade}));
    EXPECT_TRUE(s.get<Button>("SupportEquip").disabled());
}

TEST(CampShots, TheNextStandIsFramedInGold) {
    Camp s;
    s.join("veyra");
    s.step("veyra", 2);
    du::advancement(s.host(), 0);
    s.run.frames(30);
    const Image shot = s.run.shot("companion_advancement");
    const float scale = float(shot.width()) / s.host().size().x;
    // Reads 1.5 units inside the left edge at half height, where the frame's line runs and no text
    // or figure lies. The match allows 10 steps per channel, while the stands without a frame must
    // miss gold by more than 40 in at least one.
    auto edge = [&](std::string_view stand) {
        const Rect2 r = s.get(stand).global_rect();
        return shot.get_pixel(int((r.position.x + 1.5f) * scale),
                              int((r.position.y + r.size.y * 0.5f) * scale));
    };
    EXPECT_TRUE(camp_close(edge("SupportStand_veyra_3"), du::NEXT_FRAME, 10));
    EXPECT_FALSE(camp_close(edge("SupportStand_veyra_2"), du::NEXT_FRAME, 40)) << "a won stand has no frame";
    EXPECT_FALSE(camp_close(edge("SupportStand_sera_1"), du::NEXT_FRAME, 40));
    // The board is closed before the other two windows are opened. Their shots are only taken,
    // with no pixel compared, so here a failure can come only from opening or drawing them.
    s.host()._close_modal();
    s.open("veyra", "duel");
    s.run.frames(30);
    s.run.shot("witness_support_duel");
    s.open("veyra", "look");
    s.run.frames(30);
    s.run.shot("witness_support_appearance");
}
