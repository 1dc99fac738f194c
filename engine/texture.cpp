/*
 * Finds the pixel size of PNG and JPEG files from their first bytes and keeps textures by key. The
 * cache looks up its map first and creates a texture only on a miss, then holds one reference of
 * its own until the entry is removed. Textures from files and from images share that map.
 * Asynchronous requests wait in a queue stamped with the frame counter, and update later loads
 * them through the same addImage, on the calling thread.
 */
#include "engine/texture.h"

#include <vector>

#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"

namespace engine {

namespace {

// What a first read of this many bytes usually settles.
constexpr size_t kFirstRead = 64 * 1024;
// More segments than this before the frame header is no picture we take.
constexpr int kMaxJpegSegments = 1024;

// The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted by
// 24, would not fit a signed int.
uint32_t readBigEndian32(const unsigned char* data) {
    return (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
           (static_cast<uint32_t>(data[2]) << 8) | static_cast<uint32_t>(data[3]);
}

uint32_t readBigEndian16(const unsigned char* data) {
    return (static_cast<uint32_t>(data[0]) << 8) | static_cast<uint32_t>(data[1]);
}

Size pngSize(const unsigned char* data, size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the 8-byte signature, the chunk's length and type at 8 and 12, and the
    // width and height at 16 and 20.
    if (size < 24) return {};
    for (size_t i = 0; i < 8; ++i) {
        if (data[i] != signature[i]) return {};
    }
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return {};
    return {static_cast<float>(readBigEndian32(data + 16)), static_cast<float>(readBigEndian32(data + 20))};
}

bool isJpeg(const unsigned char* data, size_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

// CutShort means the bytes ran out before an answer, so a longer read may help. Broken means more
// bytes would change nothing.
enum class Scan { Found, Broken, CutShort };

// Walks the segments after the start-of-image marker up to the first frame header.
Scan jpegSize(const unsigned char* data, size_t size, Size& found) {
    // Skips the two-byte start-of-image marker, which the caller has checked with isJpeg.
    size_t at = 2;
    for (int segments = 0; segments < kMaxJpegSegments; ++segments) {
        if (at >= size) return Scan::CutShort;
        if (data[at] != 0xFF) return Scan::Broken;
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) return Scan::CutShort;
        const unsigned char marker = data[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
        // A stuffed zero, a second start, the end or the image data: no frame header came first.
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return Scan::Broken;
        if (at + 2 > size) return Scan::CutShort;
        const size_t length = readBigEndian16(data + at);
        // The length counts its own two bytes, so a smaller value is impossible and 0 would not
        // move the walk past the length field.
        if (length < 2) return Scan::Broken;
        // 0xC4, 0xC8 and 0xCC lie inside the frame header range but mark other segments: Huffman
        // tables, a reserved extension and arithmetic coding conditioning.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Precision, then height and width.
            if (length < 8) return Scan::Broken;
            if (at + 7 > size) return Scan::CutShort;
            const uint32_t height = readBigEndian16(data + at + 3);
            const uint32_t width = readBigEndian16(data + at + 5);
            if (width == 0 || height == 0) return Scan::Broken;  // a height given later (DNL) is not read
            found = Size(static_cast<float>(width), static_cast<float>(height));
            return Scan::Found;
        }
        // Still at the length field, so adding the length lands on the next marker. For FF E0 00
        // 10 at offset 2, the field is at 4 and the walk goes on at 20. An offset past the buffer
        // is caught as CutShort at the top of the loop.
        at += length;
    }
    return Scan::Broken;
}

}  // namespace

// Folds a broken and a cut-short JPEG into the same empty size. Texture::createFromFile calls
// jpegSize itself because it must tell the two apart to decide on a longer read.
Size pictureSizeFromHeader(const unsigned char* data, size_t size) {
    if (!data) return {};
    if (isJpeg(data, size)) {
        Size found;
        return jpegSize(data, size, found) == Scan::Found ? found : Size();
    }
    return pngSize(data, size);
}

// Only a path that does not resolve gives null. A file that cannot be read or has an unknown
// format still makes a texture, with its size left at 0 x 0. The texture keeps the path as it was
// asked for, not the resolved one.
Texture* Texture::createFromFile(const std::string& path) {
    FileUtils& files = FileUtils::getInstance();
    const std::string full = files.fullPathForFilename(path);
    if (full.empty()) return nullptr;
    auto* texture = new Texture;
    texture->path_ = path;
    std::vector<unsigned char> header;
    if (files.readBytes(full, header, kFirstRead)) {
        Size found;
        if (isJpeg(header.data(), header.size())) {
            // A frame header behind long metadata needs a longer read, up to the bound.
            Scan scan = jpegSize(header.data(), header.size(), found);
            // A first read that came back shorter than its limit already held the whole file, so
            // reading again could add nothing.
            if (scan == Scan::CutShort && header.size() == kFirstRead &&
                files.readBytes(full, header, kMaxPictureHeaderBytes))
                scan = jpegSize(header.data(), header.size(), found);
            if (scan != Scan::Found) {
                found = Size();
                log("texture: %s: no readable JPEG frame header, size unknown", path.c_str());
            }
        } else {
            found = pngSize(header.data(), header.size());
        }
        texture->pixelSize_ = found;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createFromImage(const Image* image, const std::string& key) {
    if (!image || image->isEmpty()) return nullptr;
    auto* texture = new Texture;
    texture->path_ = key;
    texture->pixelSize_ = Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
    texture->autorelease();
    return texture;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& path) {
    // A failed load is not remembered, so the next call for the same path tries the file again.
    if (Texture* cached = getTextureForKey(path)) return cached;
    Texture* texture = Texture::createFromFile(path);
    if (!texture) return nullptr;
    // The cache's own reference. The one from new is handed to autorelease, so without this the
    // map would be left with a dead pointer.
    texture->retain();
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::addImage(const Image* image, const std::string& key) {
    if (key.empty()) return nullptr;
    // A key equal to the path of a file already loaded answers that file's texture.
    if (Texture* cached = getTextureForKey(key)) return cached;
    Texture* texture = Texture::createFromImage(image, key);
    if (!texture) return nullptr;
    texture->retain();
    textures_[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, Completion completion) {
    // The stamp is the current frame count, which update raises before comparing, so even a file
    // already cached completes no earlier than the next update.
    pending_.push_back({path, std::move(completion), frame_});
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = textures_.find(path);
    if (it == textures_.end()) return;
    Texture* texture = it->second;
    // The entry goes before the release, so the map never holds a pointer to a destroyed texture.
    // The path is not used after this, so it may be the texture's own path string.
    textures_.erase(it);
    texture->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. erase returns the next entry, so the loop
        // steps forward itself only when it keeps one.
        if (it->second->getReferenceCount() == 1) {
            Texture* texture = it->second;
            it = textures_.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
}

void TextureCache::update() {
    // Raised before the loop: a request stamped 5 runs in the update that makes the count 6, while
    // one added by a completion is stamped 6 and waits. Stamps never fall along the queue, so
    // checking the front is enough.
    ++frame_;
    // Only what was asked for before this frame; completions may ask for more.
    while (!pending_.empty() && pending_.front().requestedFrame < frame_) {
        // Taken out of the queue before its completion runs, so the completion may queue more
        // requests or call update without meeting this one again.
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        Texture* texture = addImage(next.path);
        if (next.completion) next.completion(texture);
    }
}

}  // namespace engine
