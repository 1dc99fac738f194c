#pragma once

#include "core/root_object.h"
#include "engine/node.h"

namespace quorvane {

// A display node that is pooled: base of the score pop-ups and the praise banners. Borrow it with
// RootObject::borrowObject and give it back with returnToPool(); never autorelease or release it
// (see RootObject for how the pool owns it).
class RootNode : public engine::Node, public RootObject {
public:
    RootNode() = default;
    ~RootNode() override = default;

    QUORVANE_POOLED_CLASS(RootNode)
    // Takes the node off its parent, leaving its actions alone (returning it stops them).
    void onClear(bool first) override;
};

}  // namespace quorvane
