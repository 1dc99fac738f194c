#pragma once

#include <cstdint>
#include <string>

#include "core/root_object.h"

namespace quorvane {

// A pooled entry of the scene's message queue.
class Message : public RootObject {
public:
    Message() { onClear(true); }
    ~Message() override = default;

    QUORVANE_POOLED_CLASS(Message)
    void onClear(bool) override {
        text.clear();
        value = -1;
        kind = 0;
        state = -1;
        param = 0;
    }
    bool isAvailable() const { return state == 0; }

    std::string text;
    int64_t value = -1;
    int64_t kind = 0;    // the loading screen's Exit button sends 6
    int32_t state = -1;  // 0: available
    int32_t param = 0;
};

}  // namespace quorvane
