// Hearts: the grants of unlimited hearts. The refill, the tick and the catch-up come with the
// heart rules.
#include "core/date_time.h"
#include "data/storage_data.h"

namespace quorvane {

void StorageData::addHeartEndless(int64_t seconds) {
    if (isHeartEndless()) {
        heart.timer.end += static_cast<double>(seconds);
    } else {
        const int64_t now = DateTime::SystemTime();
        heart.timer.start = static_cast<double>(now);
        heart.timer.current = static_cast<double>(now);
        heart.timer.end = static_cast<double>(now + seconds);
    }
    heart.state = StateUnlimited;
    saveHeart();
}

}  // namespace quorvane
