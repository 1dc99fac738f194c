/*
 * Fits a design resolution into a frame of another size. The policy turns the frame size and the
 * requested design size into one scale per axis and an adapted design size. Both setters rerun
 * that step, so they work in either order, and the visible area and point conversion are computed
 * on demand from its stored results.
 */
#include "engine/gl_view.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Whole design points covering the frame; float noise just above a whole number does not
// add a point.
float roundUpSize(float frame, float scale) {
    // A 1334 x 750 frame with design height 640 has scale 1.171875, so 1334 / 1.171875 = 1138.35
    // becomes 1139 points.
    const double exact = static_cast<double>(frame) / static_cast<double>(scale);
    return static_cast<float>(std::ceil(exact - 1e-3));
}
}  // namespace

GLView* GLView::create(const std::string& name) {
    auto* view = new GLView;
    view->name_ = name;
    view->autorelease();
    return view;
}

GLView* GLView::createWithRect(const std::string& name, const Rect& rect, float frameZoomFactor) {
    GLView* view = create(name);
    view->frameSize_ = rect.size;
    view->zoom_ = frameZoomFactor;
    return view;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    if (hasDesign_) applyPolicy();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    requestedDesign_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
    applyPolicy();
}

void GLView::applyPolicy() {
    // Starts again from the requested size, since FixedHeight and FixedWidth overwrite one side of
    // the adapted size.
    designSize_ = requestedDesign_;
    scaleX_ = frameSize_.width / requestedDesign_.width;
    scaleY_ = frameSize_.height / requestedDesign_.height;
    switch (policy_) {
        case ResolutionPolicy::ExactFit:
            break;
        case ResolutionPolicy::NoBorder:
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::ShowAll:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::FixedHeight:
            scaleX_ = scaleY_;
            designSize_.width = roundUpSize(frameSize_.width, scaleX_);
            break;
        case ResolutionPolicy::FixedWidth:
            scaleY_ = scaleX_;
            designSize_.height = roundUpSize(frameSize_.height, scaleY_);
            break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
    }
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        const Size visible = getVisibleSize();
        // A 1024 x 768 design in a 960 x 640 frame has scale 0.9375 and shows 1024 x 682.67
        // points, so the origin is (0, 42.67).
        return {(designSize_.width - visible.width) / 2.0f, (designSize_.height - visible.height) / 2.0f};
    }
    return {};
}

Vec2 GLView::framePointToDesign(const Vec2& framePoint) const {
    const float viewWidth = designSize_.width * scaleX_;
    const float viewHeight = designSize_.height * scaleY_;
    // Positive for a border, negative where NoBorder crops.
    const float left = (frameSize_.width - viewWidth) / 2.0f;
    const float top = (frameSize_.height - viewHeight) / 2.0f;
    const float x = (framePoint.x - left) / scaleX_;
    const float y = (framePoint.y - top) / scaleY_;
    // Frame y grows downwards and design y upwards, hence the flip.
    return {x, designSize_.height - y};
}

}  // namespace engine
