/*
 * Creates picture widgets and loads their picture, fitting the widget to it after each successful
 * load.
 */
#include "engine/image_view.h"

namespace engine {
namespace ui {

ImageView* ImageView::create() {
    auto* view = new ImageView;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ImageView* ImageView::create(const std::string& name, PictureSource source) {
    auto* view = new ImageView;
    if (!view->init() || !view->loadPicture(name, source)) {
        // Deleted directly, since the view has not yet been given to the autorelease pool.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ImageView::loadPicture(const std::string& name, PictureSource source) {
    if (!picture_.load(name, source)) return false;
    adaptToPicture(picture_);
    return true;
}

}  // namespace ui
}  // namespace engine
