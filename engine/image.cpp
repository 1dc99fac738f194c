/*
 * Fills a picture in memory by copying the caller's RGBA pixels once their size has been checked.
 */
#include "engine/image.h"

namespace engine {

Image* Image::create() { return autoreleased(new Image); }

bool Image::initWithRawData(const unsigned char* data, size_t length, int width, int height) {
    if (!data || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    // The side limit keeps this at 8192 x 8192 x 4 = 268435456 at most.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    if (length != expected) return false;
    data_.assign(data, data + length);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace engine
