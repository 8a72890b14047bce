#pragma once
// The gold plate: a dress that turns a push button into a gold plaque (a framed gold face with a band
// of shine and dark text, with its own looks held down and disabled) and takes it off again. It marks
// a screen's main paying or claiming action: the reward sheet's purchase CONFIRM, the pass and diary
// claims. Everything it adds lives on the dressed button, so it keeps no state of its own.

#include "engine/widgets.h"

class ResourceCache;

namespace gold_plate {

inline constexpr std::string_view FRAME = "assets/presentation/icons/events/gold_plate_frame.png";
inline constexpr Color FACE = Color::bytes(0xe9, 0xae, 0x32);
inline constexpr Color FACE_PRESSED = Color::bytes(0xc9, 0x8f, 0x22);
inline constexpr Color FACE_OFF = Color::bytes(0x6b, 0x5a, 0x3e);
inline constexpr Color TEXT = Color::bytes(0x3a, 0x1c, 0x06);
inline constexpr Color TEXT_OFF = Color::bytes(0x2a, 0x20, 0x16);
inline constexpr Color SHINE{1.0f, 0.96f, 0.75f, 0.28f};
inline constexpr const char *FACE_NAME = "GoldPlateFace";
inline constexpr const char *SHINE_NAME = "GoldPlateShine";

// Dresses the button (`files` gives the frame art; without it the face is drawn bare). A second
// dress renews the styles, colours and size and adds no second face.
void dress(Button &button, int font_size = 30, ResourceCache *files = nullptr);
// Takes the face, the shine and the colour and outline overrides off; the styles and the font size
// stay for the caller's own skin to replace.
void undress(Button &button);
// Places the face and the shine on the button's size and colours the face by its state.
void fit(Button &button);

} // namespace gold_plate
