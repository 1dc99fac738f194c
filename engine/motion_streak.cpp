/*
 * Builds a streak node from its settings, with init run before any of them is applied.
 */
#include "engine/motion_streak.h"

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

MotionStreak* MotionStreak::create(float fadeSeconds, float minSegment, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    auto* streak = new MotionStreak;
    if (!streak->init()) {
        delete streak;
        return nullptr;
    }
    streak->fade_ = fadeSeconds;
    streak->minSegment_ = minSegment;
    streak->stroke_ = stroke;
    streak->setColor(color);
    if (FileUtils::getInstance().isFileExist(textureFile)) {
        streak->texture_ = textureFile;
    } else {
        // A missing file is only logged: the streak is still returned, with an empty texture name.
        log("motion streak: no texture file %s", textureFile.c_str());
    }
    streak->autorelease();
    return streak;
}

}  // namespace engine
