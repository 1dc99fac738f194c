#pragma once

#include <string>

#include "engine/widget.h"

namespace engine {
namespace ui {

// A bar filled to a percentage, growing from its left or its right end.
class LoadingBar : public Widget {
public:
    enum class Direction { Left = 0, Right = 1 };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& picture, PictureSource source = PictureSource::File,
                              float percent = 0.0f);

    // Kept within 0 to 100; a value that is not a number counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    bool loadPicture(const std::string& name, PictureSource source = PictureSource::File);
    const Picture& getPicture() const { return picture_; }

protected:
    LoadingBar() = default;

private:
    float percent_ = 0.0f;
    Direction direction_ = Direction::Left;
    Picture picture_;
};

}  // namespace ui
}  // namespace engine
