#include "engine/texture.h"

#include <vector>

#include "engine/file_utils.h"

namespace engine {

namespace {

uint32_t readBigEndian32(const std::vector<unsigned char>& data, size_t at) {
    return (static_cast<uint32_t>(data[at]) << 24) | (static_cast<uint32_t>(data[at + 1]) << 16) |
           (static_cast<uint32_t>(data[at + 2]) << 8) | static_cast<uint32_t>(data[at + 3]);
}

Size pngSize(const std::vector<unsigned char>& data) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 24) return {};
    for (size_t i = 0; i < 8; ++i) {
        if (data[i] != signature[i]) return {};
    }
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return {};
    return {static_cast<float>(readBigEndian32(data, 16)), static_cast<float>(readBigEndian32(data, 20))};
}

}  // namespace

Texture* Texture::createFromFile(const std::string& path) {
    FileUtils& files = FileUtils::getInstance();
    const std::string full = files.fullPathForFilename(path);
    if (full.empty()) return nullptr;
    auto* texture = new Texture;
    texture->path_ = path;
    std::vector<unsigned char> header;
    if (files.readBytes(full, header, 32)) texture->pixelSize_ = pngSize(header);
    texture->autorelease();
    return texture;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& path) {
    if (Texture* cached = getTextureForKey(path)) return cached;
    Texture* texture = Texture::createFromFile(path);
    if (!texture) return nullptr;
    texture->retain();
    textures_[path] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, Completion completion) {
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
    textures_.erase(it);
    texture->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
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
    ++frame_;
    // Only what was asked for before this frame; completions may ask for more.
    while (!pending_.empty() && pending_.front().requestedFrame < frame_) {
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        Texture* texture = addImage(next.path);
        if (next.completion) next.completion(texture);
    }
}

}  // namespace engine
