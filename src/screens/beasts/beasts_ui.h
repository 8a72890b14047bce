#pragma once
// The beast windows. The lair "BEAST": the farm where the owned beasts walk, the owned bonus, and the
// tools to the collection, the mounts, scouting, the shop and the call. The collection pages every
// beast of the content on cards; a card opens the detail with its affection, skill, owned effects,
// awakening, partner and seat; the feeder picks fruit for it. Calls open the summon reveal; the shop
// and scouting are fitted windows. Every window reads the game afresh when it is built, acts only
// through the beast operations, toasts their answer and rebuilds the window it came from.

#include "beasts/beasts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;

namespace beasts_ui {
// Every window but the feeder and the fitted ones opens as this system screen.
inline constexpr const char *SYSTEM_TITLE = "BEASTS";
inline constexpr const char *LAIR_NAME = "BeastLair";
inline constexpr const char *COLLECTION_NAME = "BeastCollection";
inline constexpr const char *DETAIL_NAME = "BeastDetail";
inline constexpr const char *MOUNT_NAME = "BeastMount";
inline constexpr const char *FEEDER_NAME = "BeastFeeder";
inline constexpr const char *CALL_NAME = "BeastCall";
inline constexpr const char *SHOP_NAME = "BeastShop";
inline constexpr const char *SCOUTING_NAME = "BeastScouting";
inline constexpr const char *PICKER_NAME = "BeastTeamPicker";
inline constexpr const char *HELP_PAGE = "beasts";
inline constexpr const char *SHOP_PLACEMENT = "beast_shop";

// What the host remembers while the app runs.
inline constexpr const char *PAGE_META = "beast_page";
inline constexpr const char *SHOP_TAB_META = "beast_shop_tab";
inline constexpr const char *FEED_META = "beast_feed";
inline constexpr const char *TEAM_META = "beast_team";

inline constexpr int GRID_COLUMNS = 5;
inline constexpr int PAGE_CARDS = 15;
inline constexpr float CARD_PX = 112;
inline constexpr int FARM_SEED = 41;
inline constexpr int FARM_WALKERS = 8;

inline constexpr const char *BACKDROP = "assets/presentation/companions/beasts/lair_backdrop.png";
inline constexpr const char *WHISTLE_ICON = "assets/presentation/companions/beasts/whistle.png";
inline constexpr const char *TOKEN_ICON = "assets/presentation/companions/beasts/beast_token.png";
inline constexpr const char *SADDLE_ICON = "assets/presentation/companions/beasts/saddle.png";
inline constexpr const char *BAG_ICON = "assets/presentation/companions/beasts/fruit_bag.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
// The fruits in the order the feeder shows them.
inline constexpr std::string_view FRUITS[] = {"bubble_fruit", "heart_fruit", "star_fruit"};
// The lures in the order the call window shows them, and the beast each one's art shows.
struct Lure {
    std::string_view id;
    const char *name;
    int64_t beast;
};
inline constexpr Lure LURES[] = {{"lure_wolf", "Wolf Lure", 1},
                                 {"lure_boar", "Boar Lure", 11},
                                 {"lure_bat", "Bat Lure", 101},
                                 {"lure_golem", "Golem Lure", 201},
                                 {"lure_wyrm", "Wyrm Lure", 301}};
inline constexpr const char *SHOP_TABS[] = {"DAILY", "WEEKLY", "MONTHLY", "TOKENS"};

// Windows.
void show(ScreenHost &host);
// `chosen` 0: the partner, else the first tamed, else the first of the content.
void collection(ScreenHost &host, int64_t chosen = 0);
void detail(ScreenHost &host, int64_t index);
// `seat` -1: the free seat.
void mount_window(ScreenHost &host, int64_t seat = -1);
void feeder(ScreenHost &host, int64_t index);
void call_window(ScreenHost &host);
void shop(ScreenHost &host);
void scouting(ScreenHost &host);
void team_picker(ScreenHost &host, int64_t slot);
void help(ScreenHost &host);
// What the layout check, the scenes and the benchmark show the windows with: the gate passed, two
// beasts owned (the wolf as partner and mount), whistles, tokens, fruit and a lure.
void _sample(ScreenHost &host);
// The detail and the feeder of the first sample beast, and the picker of the first scouting slot.
void _sample_detail(ScreenHost &host);
void _sample_feeder(ScreenHost &host);
void _sample_picker(ScreenHost &host);
// Whether the lair asks for the player (the allies dot and the rewards hub row read it).
bool attention(const GameState &game);

// Texts and small rules the windows share.
// Below 100 two decimals with the trailing zeros and point cut; from 100 the short number form.
std::string pct_text(double v);
// The skill line of a beast at a record's awakening.
std::string skill_text(const beasts::Content &c, int64_t index, const Dict &record);
// The awakening amount: "Max" when fully awakened, "Free" when the next step needs no copies, else
// "copies/need".
std::string awaken_amount(const beasts::Content &c, const Dict &record);
// Hours and minutes left, "%d:%02d".
std::string countdown(int64_t seconds);
// The shop tab (0 to 3) a row belongs on.
int shop_tab(const beasts::ShopRow &row);
// The pages of the collection and a remembered page held within them.
int page_count(size_t beasts);
int clamp_page(int page, size_t beasts);
// The seat a beast mounts into: the second when the first is taken and the second is open and empty.
int64_t free_seat(const beasts::Content &c, const Dict &state);
// A relative path inside the packaged assets (no root, no "..", no back slash).
bool packaged(std::string_view path);
// A beast's icon under the packaged root, "" for an index the content does not hold.
std::string icon_path(const beasts::Content &c, int64_t index);
// The owned beasts that walk on the farm: with a ride row, the partner and mounts first, then the
// higher grade, then the lower index; at most `FARM_WALKERS`.
std::vector<int64_t> farm_order(const beasts::Content &c, const beasts::Rides &rides, const Dict &state);
} // namespace beasts_ui
