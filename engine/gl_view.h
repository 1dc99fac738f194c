#pragma once

#include <string>

#include "engine/math.h"
#include "engine/ref_counted.h"

namespace engine {

enum class ResolutionPolicy {
    ExactFit,     // the design fills the frame, stretched
    NoBorder,     // the design covers the frame, cropped on one side
    ShowAll,      // the design fits in the frame, with borders
    FixedHeight,  // the design height fits; the width follows the frame's shape
    FixedWidth,   // the design width fits; the height follows the frame's shape
};

// The window (a phone screen on the device). Headless: it only knows sizes.
class GLView : public RefCounted {
public:
    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect, float frameZoomFactor = 1.0f);

    const std::string& getViewName() const { return name_; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setFrameZoomFactor(float zoom) { zoom_ = zoom; }
    float getFrameZoomFactor() const { return zoom_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy has adapted it to the frame.
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Frame pixels (origin top-left, as a touch screen reports them) to design points.
    Vec2 framePointToDesign(const Vec2& framePoint) const;

    void end() { open_ = false; }
    bool isOpen() const { return open_; }

private:
    GLView() = default;
    void applyPolicy();

    std::string name_;
    Size frameSize_{960.0f, 640.0f};
    float zoom_ = 1.0f;
    Size requestedDesign_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    bool hasDesign_ = false;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    bool open_ = true;
};

}  // namespace engine
