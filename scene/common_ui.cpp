#include "scene/common_ui.h"

namespace quorvane {

CommonUI* CommonUI::create(const std::string& name) { return createScreen<CommonUI>(name); }

}  // namespace quorvane
