#pragma once
// The guide tracker: the small card on the battle HUD showing the current guide quest
// (quests/guide_quests), its text, its progress and its diamond reward. While the task is
// unfinished a tap goes where the task is done; once it is done the card glows and a tap claims.
// It sits in the right-hand column at the slot the HUD gate keeps for it, above the best-gear
// prompt, and hides whenever anything else owns the screen.
//
// It polls rather than listens: every 0.4 s it asks for the task and redraws only when what it shows
// (index, value, done, the number display switches, the language) changed; every frame it decides
// where and whether to show. The glow takes one of eight looks, built once each.

#include "engine/font.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "quests/guide_quests.h"

#include <array>
#include <string>
#include <string_view>

class Label;
class ScreenHost;

namespace guide_tracker {

inline constexpr float CARD_W = 216;
// The card width less the side insets and the scroll icon with its gap.
inline constexpr float TEXT_ROOM = 179;
inline constexpr std::array<int, 3> TEXT_PX = {18, 17, 16};
inline constexpr double REFRESH_SECONDS = 0.4;
inline constexpr int GLOW_STEPS = 8;
inline constexpr float MIN_ARENA_H = 380;
inline constexpr float SIDE_INSET = 6;
inline constexpr float END_INSET = 3;
inline constexpr float SCROLL_PX = 20;
inline constexpr float DIAMOND_PX = 14;
inline constexpr int ICON_Z = 20;
inline constexpr const char *SCROLL_ICON = "assets/presentation/icons/guide_scroll.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr Color TEXT = Color::bytes(0xe8, 0xdc, 0xc0);
inline constexpr Color TEXT_DONE = Color::bytes(0xff, 0xe9, 0xa8);
inline constexpr Color REWARD = Color::bytes(0x8f, 0xd8, 0xff);
inline constexpr Color EDGE = Color::bytes(0x5a, 0x4c, 0x36);
inline constexpr Color EDGE_DONE = Color::bytes(0xe0, 0xb0, 0x50);
inline constexpr Color FILL{0.05f, 0.04f, 0.03f, 0.78f};
inline constexpr Color FILL_GLOW{0.45f, 0.33f, 0.08f, 0.9f};

// The text fitted into the card: its size, the (balanced) text and how many lines may show.
struct Fit {
    int px = 18;
    std::string text;
    int lines = 2;
};
// Lines the text takes in the text room at `px` (breaking at words, and inside a word too long for
// a line); 1 without a font.
int text_lines(const Font *font, std::string_view text, int px);
// The text unchanged when it fits one line; else broken at the space that makes the wider of the two
// lines narrowest (the leftmost on a tie), both fitting; unchanged when no space does.
std::string balance(const Font *font, std::string_view text, int px);
// The first size of 18, 17 and 16 px at which the balanced text takes at most two lines; else the
// text unbalanced at 16 px on up to three lines.
Fit fit(const Font *font, std::string_view text);
// The line spacing that packs `lines` lines of `line_h` into `room` (none when they fit as they are).
std::optional<int> packed_spacing(int lines, float line_h, int spacing, float room);
// The glow step of a done task at `clock` seconds, 0 to 7.
int glow_step(double clock);
// The card's look for a done flag and a glow level from 0 to 1.
StyleBoxRef look(bool done, double glow);

} // namespace guide_tracker

class GuideTracker : public Button {
public:
    static constexpr const char *NODE_NAME = "GuideTracker";

    explicit GuideTracker(ScreenHost &host);
    // Adds the hidden tracker to the host once; answers it.
    static GuideTracker *setup(ScreenHost &host);

    // Fits a translated task text into the card.
    void show_task(const std::string &text);
    // The height the text may take: the quest slot less the insets and the progress line.
    float text_room_h();

    const guide_quests::Task &task() const { return task_; }
    int redraws() const { return redraws_; }
    int looks_built() const { return looks_built_; }
    int pulse_step() const { return pulse_step_; }

    void process(double dt) override;
    void notification(Notice notice) override;

private:
    void refresh();
    void redraw();
    void apply_glow();
    void place();
    void tap();
    void set_line_count(int lines);
    bool blocked() const;

    ScreenHost &host_;
    guide_quests::Task task_;
    bool have_task_ = false;
    double clock_ = 0;
    std::string signature_;
    int pulse_step_ = -2;
    int redraws_ = 0;
    int looks_built_ = 0;
    // The looks by done flag and glow step; nine at most (the steady look and eight glows).
    std::array<StyleBoxRef, 1 + guide_tracker::GLOW_STEPS> looks_{};
    Label *text_label_ = nullptr;
    Label *count_ = nullptr;
    Label *reward_ = nullptr;
};
