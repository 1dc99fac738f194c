#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/ref_counted.h"

namespace engine {

// A named region of a texture, usually one picture of a sheet.
class SpriteFrame : public RefCounted {
public:
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2(), const Size& originalSize = Size());

    const std::string& getTextureFile() const { return textureFile_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    // Size of the untrimmed picture.
    const Size& getOriginalSize() const { return originalSize_; }

private:
    SpriteFrame() = default;
    std::string textureFile_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Sprite frames by name, grouped by the sheet file that brought them.
class SpriteFrameCache {
public:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name, const std::string& sheetFile = std::string());
    // Reads the frames of a property-list sheet. False when the file is missing or is no sheet.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    // The same with the frames on the given texture file instead of the one the sheet names.
    // False, and nothing loaded, when the texture file is missing too. A sheet already loaded
    // keeps the frames it has.
    bool addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plistFile) const;
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plistFile);
    // Drops the frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    size_t size() const { return frames_.size(); }

private:
    // textureFile empty: the one the sheet names, beside it.
    bool addSheet(const std::string& plistFile, const std::string& textureFile);

    struct Entry {
        SpriteFrame* frame;
        std::string sheet;
    };
    std::unordered_map<std::string, Entry> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sheets_;
};

}  // namespace engine
