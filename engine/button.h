#pragma once

#include <string>

#include "engine/widget.h"

namespace engine {
namespace ui {

// A button with normal, pressed and disabled pictures and a title.
class Button : public Widget {
public:
    static Button* create();
    // Null when the normal picture is missing.
    static Button* create(const std::string& normal, const std::string& pressed = std::string(),
                          const std::string& disabled = std::string(), PictureSource source = PictureSource::File);
    bool init() override;

    // Each answers false when the picture is missing; an empty name clears that picture.
    bool loadPictures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      PictureSource source = PictureSource::File);
    bool loadNormalPicture(const std::string& name, PictureSource source = PictureSource::File);
    bool loadPressedPicture(const std::string& name, PictureSource source = PictureSource::File);
    bool loadDisabledPicture(const std::string& name, PictureSource source = PictureSource::File);

    const Picture& getNormalPicture() const { return normal_; }
    const Picture& getPressedPicture() const { return pressed_; }
    const Picture& getDisabledPicture() const { return disabled_; }
    // What the button shows now: disabled, pressed (falls back to normal) or normal.
    const Picture& getShownPicture() const;

    void setTitle(const std::string& text) { title_ = text; }
    const std::string& getTitle() const { return title_; }
    void setTitleFontSize(float size) { titleFontSize_ = size; }
    float getTitleFontSize() const { return titleFontSize_; }

protected:
    Button() = default;

private:
    bool loadInto(Picture& picture, const std::string& name, PictureSource source);

    Picture normal_;
    Picture pressed_;
    Picture disabled_;
    std::string title_;
    float titleFontSize_ = 24.0f;
};

}  // namespace ui
}  // namespace engine
