#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/math.h"
#include "engine/ref_counted.h"

namespace engine {

class Image;

// How far into a picture file its size is looked for: a JPEG's frame header may follow
// metadata segments of up to 64 KiB each.
inline constexpr size_t kMaxPictureHeaderBytes = 1u << 20;

// The pixel size a picture file's first bytes give: PNG (IHDR) or JPEG (the first frame
// header, SOF0 to SOF15, found by walking the segments). 0 x 0 for any other file and for a
// header that does not hold together (cut short, a bad segment, image data or the end of the
// image before a frame header, a zero width or height).
Size pictureSizeFromHeader(const unsigned char* data, size_t size);

// A picture known by its file, or made from an image in memory. Nothing is decoded; the pixel
// size is read from the file's header where the format is known (PNG, JPEG), otherwise it stays
// unknown (0 x 0). A texture of an image has the image's size and its key as path.
class Texture : public RefCounted {
public:
    static Texture* createFromFile(const std::string& path);  // null when the file is missing
    // Null for no image or an empty one.
    static Texture* createFromImage(const Image* image, const std::string& key);

    const std::string& getPath() const { return path_; }
    const Size& getPixelSize() const { return pixelSize_; }
    bool hasPixelSize() const { return pixelSize_.width > 0 && pixelSize_.height > 0; }

private:
    Texture() = default;
    std::string path_;
    Size pixelSize_;
};

// Textures by path. Asynchronous loads complete on a later frame, in request order,
// also on failure (then with no texture).
class TextureCache {
public:
    using Completion = std::function<void(Texture*)>;

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads at once; null when the file is missing.
    Texture* addImage(const std::string& path);
    // A texture of the image under the key. A key already in the cache keeps the texture it
    // has, which is answered (the image is not used); null for an empty key or image.
    Texture* addImage(const Image* image, const std::string& key);
    void addImageAsync(const std::string& path, Completion completion);
    Texture* getTextureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    // Drops the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }
    size_t pendingCount() const { return pending_.size(); }

    // Called once a frame: completes the loads requested before this frame.
    void update();

private:
    struct Pending {
        std::string path;
        Completion completion;
        uint64_t requestedFrame;
    };
    std::unordered_map<std::string, Texture*> textures_;
    std::deque<Pending> pending_;
    uint64_t frame_ = 0;
};

}  // namespace engine
