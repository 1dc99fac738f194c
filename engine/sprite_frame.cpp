/*
 * Holds sprite frames by name and fills itself from plist sheets. Two maps are kept in step: one
 * leads from a frame name to the frame and its sheet, the other from a sheet to the names it
 * brought in, and a sheet's presence there is what marks it as loaded. Frames enter through
 * addSpriteFrame, where the cache takes one reference, and each removal path gives that reference
 * back.
 */
#include "engine/sprite_frame.h"

#include <algorithm>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/plist.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame;
    frame->textureFile_ = textureFile;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    // Without a positive width the original size counts as not given, and the frame's own
    // rectangle supplies it.
    frame->originalSize_ = originalSize.width > 0 ? originalSize : rect.size;
    frame->autorelease();
    return frame;
}

SpriteFrameCache::~SpriteFrameCache() { removeAllSpriteFrames(); }

// A name belongs to one frame at a time: adding a taken name first removes the old entry, also
// from its sheet's list, so the newest sheet owns the name. An empty sheet file means the frame
// belongs to no sheet.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name, const std::string& sheetFile) {
    if (!frame || name.empty()) return;
    removeSpriteFrameByName(name);
    frame->retain();
    frames_[name] = Entry{frame, sheetFile};
    if (!sheetFile.empty()) sheets_[sheetFile].push_back(name);
}

namespace {

std::string siblingTexture(const std::string& plistFile, const std::string& textureName) {
    const size_t slash = plistFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    // For "ui/icons.plist", a texture name "a.png" gives "ui/a.png"; with no name the extension is
    // swapped and the result is "ui/icons.png".
    if (!textureName.empty()) return folder + textureName;
    const size_t dot = plistFile.find_last_of('.');
    return (dot == std::string::npos ? plistFile : plistFile.substr(0, dot)) + ".png";
}

// Reads one frame entry of either sheet layout ("frame"/"offset"/"sourceSize" or
// "textureRect"/"spriteOffset"/"spriteSourceSize").
bool readFrame(const PlistValue& entry, Rect& rect, bool& rotated, Vec2& offset, Size& original) {
    std::vector<float> n;
    const std::string rectText = entry.has("frame") ? entry["frame"].asString() : entry["textureRect"].asString();
    // Only the rectangle is required. A bad offset below becomes zero and a bad source size
    // becomes the rectangle's size, and each key is looked up by itself, so an entry may mix the
    // two layouts.
    if (!parseBraceNumbers(rectText, n) || n.size() != 4) return false;
    rect = Rect(n[0], n[1], n[2], n[3]);
    rotated = entry.has("rotated") ? entry["rotated"].asBool() : entry["textureRotated"].asBool();
    const std::string offsetText = entry.has("offset") ? entry["offset"].asString() : entry["spriteOffset"].asString();
    offset = parseBraceNumbers(offsetText, n) && n.size() == 2 ? Vec2(n[0], n[1]) : Vec2();
    const std::string sizeText =
        entry.has("sourceSize") ? entry["sourceSize"].asString() : entry["spriteSourceSize"].asString();
    original = parseBraceNumbers(sizeText, n) && n.size() == 2 ? Size(n[0], n[1]) : rect.size;
    return true;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) { return addSheet(plistFile, std::string()); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile) {
    if (textureFile.empty()) return false;
    // Checked before the texture file, so repeating a call for a loaded sheet succeeds without
    // touching the disk and keeps the texture chosen the first time.
    if (isSpriteFramesWithFileLoaded(plistFile)) return true;
    if (!FileUtils::getInstance().isFileExist(textureFile)) {
        log("sprite frames: %s: texture %s is missing", plistFile.c_str(), textureFile.c_str());
        return false;
    }
    return addSheet(plistFile, textureFile);
}

bool SpriteFrameCache::addSheet(const std::string& plistFile, const std::string& textureFile) {
    if (isSpriteFramesWithFileLoaded(plistFile)) return true;
    PlistValue root;
    std::string error;
    if (!PlistReader::readFile(plistFile, root, &error)) {
        log("sprite frames: cannot read %s: %s", plistFile.c_str(), error.c_str());
        return false;
    }
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) {
        log("sprite frames: %s has no frames", plistFile.c_str());
        return false;
    }
    std::string texture = textureFile;
    // A texture given by the caller is used as it stands. Names from the metadata are taken
    // relative to the plist's folder, and realTextureFileName goes before textureFileName.
    if (texture.empty()) {
        const PlistValue& metadata = root["metadata"];
        std::string textureName = metadata["realTextureFileName"].asString();
        if (textureName.empty()) textureName = metadata["textureFileName"].asString();
        texture = siblingTexture(plistFile, textureName);
    }
    // Comes after the checks that can fail, so a sheet that could not be read stays unmarked and
    // can be tried again.
    sheets_[plistFile];  // marks the sheet loaded, even when it holds no frame
    for (const auto& [name, entry] : frames.members()) {
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        if (!readFrame(entry, rect, rotated, offset, original)) {
            log("sprite frames: %s: frame %s is malformed", plistFile.c_str(), name.c_str());
            // One malformed frame doesn't fail the sheet; the others are still added and the
            // result is true.
            continue;
        }
        addSpriteFrame(SpriteFrame::create(texture, rect, rotated, offset, original), name, plistFile);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistFile) const {
    return sheets_.count(plistFile) != 0;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // Copied because erasing the map element destroys it, while the sheet name and frame pointer
    // are still needed below.
    Entry entry = it->second;
    frames_.erase(it);
    if (!entry.sheet.empty()) {
        auto sheet = sheets_.find(entry.sheet);
        if (sheet != sheets_.end()) {
            auto& names = sheet->second;
            // The sheet stays marked as loaded even when its list runs empty, so adding it again
            // brings nothing back until removeSpriteFramesFromFile has dropped it.
            names.erase(std::remove(names.begin(), names.end(), name), names.end());
        }
    }
    entry.frame->release();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistFile) {
    auto sheet = sheets_.find(plistFile);
    if (sheet == sheets_.end()) return;
    // The list is copied since erasing the sheet destroys it. The sheet test in the loop leaves
    // alone a frame that is registered under another sheet.
    const std::vector<std::string> names = sheet->second;
    sheets_.erase(sheet);
    for (const std::string& name : names) {
        auto it = frames_.find(name);
        if (it == frames_.end() || it->second.sheet != plistFile) continue;
        SpriteFrame* frame = it->second.frame;
        frames_.erase(it);
        frame->release();
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& [name, entry] : frames_) {
        // A count of 1 means the cache's own reference is the last; a sprite showing the frame
        // holds another. Names are gathered first because removing entries inside this loop would
        // invalidate its iterator.
        if (entry.frame->getReferenceCount() == 1) unused.push_back(name);
    }
    for (const std::string& name : unused) removeSpriteFrameByName(name);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    for (auto& [name, entry] : frames_) entry.frame->release();
    frames_.clear();
    sheets_.clear();
}

}  // namespace engine
