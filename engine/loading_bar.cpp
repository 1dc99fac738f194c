/*
 * Keeps a bar's percentage within range and sizes the widget to its picture. The second create
 * builds on the first, then loads the picture and sets the percentage.
 */
#include "engine/loading_bar.h"

#include <cmath>

namespace engine {
namespace ui {

LoadingBar* LoadingBar::create() {
    auto* bar = new LoadingBar;
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

LoadingBar* LoadingBar::create(const std::string& picture, PictureSource source, float percent) {
    LoadingBar* bar = create();
    if (!bar) return nullptr;
    bar->loadPicture(picture, source);
    bar->setPercent(percent);
    return bar;
}

void LoadingBar::setPercent(float percent) {
    // NaN fails both comparisons below and would be stored unclamped, so it becomes 0 first.
    if (std::isnan(percent)) percent = 0.0f;
    percent_ = percent < 0.0f ? 0.0f : (percent > 100.0f ? 100.0f : percent);
}

bool LoadingBar::loadPicture(const std::string& name, PictureSource source) {
    if (!picture_.load(name, source)) return false;
    adaptToPicture(picture_);
    return true;
}

}  // namespace ui
}  // namespace engine
