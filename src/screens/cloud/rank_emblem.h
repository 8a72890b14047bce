#pragma once
// A promotion rank's emblem as every player list shows it (the stage ranking, the league, the player
// card, the guild lists): the packaged badge of the rank, square, kept in proportion and centred.
// A rank outside the rank table (a server number can be anything) shows the first badge and no tip.

#include <cstdint>
#include <memory>
#include <string>

class ContentDB;
class Control;
class ScreenHost;

namespace rank_emblem {

inline constexpr const char *NAME = "RankEmblem";

// The badge file's number, counted from 1: the rank row's badge index + 1, or 1 outside the table.
int64_t badge_number(const ContentDB *db, int64_t rank);
std::string badge_path(const ContentDB *db, int64_t rank);
// The emblem `px` square, named `NAME`, letting touches through; empty without the picture. Inside
// the table its tooltip is the rank's name.
std::unique_ptr<Control> emblem(ScreenHost &host, int64_t rank, float px);

} // namespace rank_emblem
