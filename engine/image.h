#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ref_counted.h"

namespace engine {

// A picture held in memory: its pixels as 8-bit RGBA, row after row. The texture cache can
// make a texture of it under a key of the caller's choosing (TextureCache::addImage).
class Image : public RefCounted {
public:
    // Every side is at most this many pixels, so a picture never needs more than 256 MiB.
    static constexpr int kMaxSide = 8192;

    // An empty image (0 x 0), to be filled by initWithRawData.
    static Image* create();

    // Copies width x height RGBA pixels. False, and the image unchanged, when a side is not
    // between 1 and kMaxSide or the data is not exactly width x height x 4 bytes.
    bool initWithRawData(const unsigned char* data, size_t length, int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<unsigned char>& getData() const { return data_; }
    bool isEmpty() const { return data_.empty(); }

private:
    Image() = default;
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> data_;
};

}  // namespace engine
