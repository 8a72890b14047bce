/*
 * Copies only a disc's rows onto a blank image, each to its own coordinates, so a mask laid where
 * the source lies matches it pixel for pixel; the fist and handle masks differ only in radius.
 */
#include "presentation/paperdoll_discs.h"

namespace paperdoll_discs {

Image disc_mask(const Image &image, paperdoll_look::Pixel centre, double radius) {
    Image out(image.width(), image.height());
    if (image.empty())
        return out;
    for (const paperdoll_look::RowRect &row :
         paperdoll_look::disc_rows(centre, radius, image.width(), image.height()))
        out.blit(image, Rect2i{row.x, row.y, row.w, row.h}, Vec2i{row.x, row.y});
    return out;
}

Image fist_mask(const Image &image, paperdoll_look::Pixel centre) {
    return disc_mask(image, centre, paperdoll_look::FIST_RADIUS);
}

Image handle_mask(const Image &image, paperdoll_look::Pixel centre) {
    return disc_mask(image, centre, paperdoll_look::HANDLE_RADIUS);
}

} // namespace paperdoll_discs
