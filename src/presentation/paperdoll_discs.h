#pragma once
// The discs of the paper-doll figure as images: a transparent copy of a picture that keeps only the
// pixels of one disc's rows, so a fist can be laid over a handle (or a handle over a fist) as one
// small picture where a painter cannot copy rows one at a time.

#include "combat/paperdoll_look.h"
#include "engine/image.h"

namespace paperdoll_discs {

// Same size as `image`; outside the disc fully transparent.
Image disc_mask(const Image &image, paperdoll_look::Pixel centre, double radius);
// The fist around a body frame's grip pixel.
Image fist_mask(const Image &image, paperdoll_look::Pixel centre);
// The handle around a sword picture's grip pixel.
Image handle_mask(const Image &image, paperdoll_look::Pixel centre);

} // namespace paperdoll_discs
