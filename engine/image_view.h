#pragma once

#include <string>

#include "engine/widget.h"

namespace engine {
namespace ui {

// A picture widget, from an image file or a sprite frame.
class ImageView : public Widget {
public:
    static ImageView* create();
    // Null when the picture is missing.
    static ImageView* create(const std::string& name, PictureSource source = PictureSource::File);

    // False, and the picture unchanged, when it is missing.
    bool loadPicture(const std::string& name, PictureSource source = PictureSource::File);
    const Picture& getPicture() const { return picture_; }
    const std::string& getPictureName() const { return picture_.name(); }

protected:
    ImageView() = default;

private:
    Picture picture_;
};

}  // namespace ui
}  // namespace engine
