#include "core/root_node.h"

namespace quorvane {

void RootNode::onClear(bool /*first*/) { removeFromParentAndCleanup(false); }

}  // namespace quorvane
