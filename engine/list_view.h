#pragma once

#include <vector>

#include "engine/scroll_view.h"

namespace engine {
namespace ui {

// A scroll view that lines its items up: from the top down (vertical) or from the left
// (horizontal), centred across, with a margin between items. The container grows to hold
// them. Children added to the list become items at its end.
class ListView : public ScrollView {
public:
    static ListView* create();
    bool init() override;

    using ScrollView::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder) override;

    void appendItem(Node* item);
    // An index past the end appends; a negative one inserts at the front.
    void insertItem(Node* item, int index);
    void removeItem(int index);
    // False when no item has the tag.
    bool removeItemByTag(int tag);
    void removeAllItems();

    Node* getItem(int index) const;
    Node* getItemByTag(int tag) const;
    const std::vector<Node*>& getItems() const { return items_; }
    // -1 when the node is no item of this list.
    int getIndex(const Node* item) const;

    void setItemMargin(float margin);
    float getItemMargin() const { return margin_; }
    // Lines the items up again (after an item changed its size).
    void refreshView();

protected:
    ListView() = default;
    void onSizeChanged() override;
    void onContainerChildrenChanged() override;

private:
    void placeItem(Node* item, size_t index);

    std::vector<Node*> items_;  // children of the container, in list order; not owned
    float margin_ = 0.0f;
    bool inserting_ = false;
};

}  // namespace ui
}  // namespace engine
