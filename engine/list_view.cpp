/*
 * Keeps a scroll view's items in one column or row, in the order of items_. Adding calls lead to
 * placeItem, which parents the node through ScrollView and then records its raw pointer in items_.
 * Removal works the other way round: the pointer leaves items_ before the node leaves the
 * container. Changes to the items, margin or size then go through refreshView, which resizes the
 * inner container and positions the items from scratch.
 */
#include "engine/list_view.h"

#include <algorithm>

namespace engine {
namespace ui {

ListView* ListView::create() {
    auto* list = new ListView;
    if (!list->init()) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

bool ListView::init() { return ScrollView::init(); }

void ListView::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->setTag(tag);
    addChild(child, localZOrder);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

// The z-order is stored on the node first because placeItem reads it back from there. It doesn't
// affect the place in the list, which is at the end.
void ListView::addChild(Node* child, int localZOrder) {
    if (!child || child->getParent()) return;
    child->setLocalZOrder(localZOrder);
    placeItem(child, items_.size());
}

void ListView::appendItem(Node* item) { placeItem(item, items_.size()); }

void ListView::insertItem(Node* item, int index) {
    // Out-of-range indexes are clamped: with 3 items, -2 becomes 0 and 10 becomes 3, which
    // appends.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), items_.size());
    placeItem(item, at);
}

void ListView::placeItem(Node* item, size_t index) {
    if (!item || item->getParent()) return;
    // While this is set, onContainerChildrenChanged leaves items_ alone, so index stays valid
    // until the insert below.
    inserting_ = true;
    // The qualified call bypasses ListView's own addChild, which would come straight back here.
    ScrollView::addChild(item, item->getLocalZOrder());
    inserting_ = false;
    if (item->getParent() != getInnerContainer()) return;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    refreshView();
}

void ListView::removeItem(int index) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
    Node* item = items_[static_cast<size_t>(index)];
    // Erased first, so the pointer is out of items_ before removeChild can release the node.
    items_.erase(items_.begin() + index);
    getInnerContainer()->removeChild(item, true);
    refreshView();
}

bool ListView::removeItemByTag(int tag) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->getTag() == tag) {
            removeItem(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void ListView::removeAllItems() {
    items_.clear();
    getInnerContainer()->removeAllChildrenWithCleanup(true);
    refreshView();
}

Node* ListView::getItem(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

Node* ListView::getItemByTag(int tag) const {
    // Untagged items can't be looked up; for a shared tag, the first in list order wins.
    if (tag == Node::kInvalidTag) return nullptr;
    for (Node* item : items_) {
        if (item->getTag() == tag) return item;
    }
    return nullptr;
}

int ListView::getIndex(const Node* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void ListView::setItemMargin(float margin) {
    margin_ = margin;
    refreshView();
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    refreshView();
}

void ListView::onContainerChildrenChanged() {
    if (inserting_) return;
    // An item taken out of the container some other way leaves the list. Compare addresses
    // only: the node may already be gone.
    const auto& children = getInnerContainer()->getChildren();
    const size_t before = items_.size();
    items_.erase(
        std::remove_if(items_.begin(), items_.end(),
                       [&](Node* item) { return std::find(children.begin(), children.end(), item) == children.end(); }),
        items_.end());
    // Children that were never items change nothing here, so they cause no new layout.
    if (items_.size() != before) refreshView();
}

void ListView::refreshView() {
    if (!getInnerContainer()) return;
    const bool vertical = getDirection() != Direction::Horizontal;
    float total = 0.0f;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Rect box = items_[i]->getBoundingBox();
        total += vertical ? box.size.height : box.size.width;
        // Margins go only between items: three 40 high with margin 5 need 130.
        if (i > 0) total += margin_;
    }
    const Size view = getContentSize();
    setInnerContainerSize(vertical ? Size(view.width, total) : Size(total, view.height));
    // Read back so that the layout starts from the size the container really has.
    const Size inner = getInnerContainerSize();
    // Columns fill downwards from the top edge: at height 130, those three items get bottoms 90,
    // 45 and 0.
    float cursor = vertical ? inner.height : 0.0f;
    for (Node* item : items_) {
        const Size size(item->getContentSize().width * item->getScaleX(),
                        item->getContentSize().height * item->getScaleY());
        const Vec2 anchor = item->getAnchorPoint();
        if (vertical) {
            // A position refers to the anchor point, so anchor times size is added to the item's
            // lower left corner.
            const float bottom = cursor - size.height;
            item->setPosition((inner.width - size.width) * 0.5f + anchor.x * size.width,
                              bottom + anchor.y * size.height);
            cursor = bottom - margin_;
        } else {
            item->setPosition(cursor + anchor.x * size.width,
                              (inner.height - size.height) * 0.5f + anchor.y * size.height);
            cursor += size.width + margin_;
        }
    }
}

}  // namespace ui
}  // namespace engine
