/*
 * Helpers shared by the screens: finding nodes and building armatures with a log line on failure,
 * filling text patterns, careful integer handling, and asking for a rewarded video. The video
 * request is the one with a lifetime to watch: it keeps the screen alive until the answer comes
 * and then picks the callback that fits the screen's state.
 */
#include "ui/screen_tools.h"

#include <cctype>
#include <memory>

#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "platform/ads_manager.h"
#include "scene/base_ui.h"

namespace quorvane::screens {

engine::Node* findNode(engine::Node* parent, const char* name, const char* screen) {
    return find<engine::Node>(parent, name, screen);
}

engine::skeletal::ArmatureDisplay* buildArmature(const std::string& name, const char* screen) {
    engine::skeletal::ArmatureDisplay* display = engine::skeletal::Factory::getInstance()->buildArmatureDisplay(name);
    if (!display) engine::log("%s: no armature %s", screen, name.c_str());
    return display;
}

// Puts the value in place of the first printf-style conversion, ignoring its width and precision;
// later conversions are dropped. "Level %d, 100%%" with "7" becomes "Level 7, 100%". The pattern
// never reaches printf, so a wrong conversion letter does no harm.
std::string fill(const std::string& pattern, const std::string& value) {
    std::string out;
    out.reserve(pattern.size() + value.size());
    bool filled = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A conversion: flags, width and precision, then its letter.
        size_t j = i + 1;
        while (j < pattern.size() && (std::isdigit(static_cast<unsigned char>(pattern[j])) || pattern[j] == '.' ||
                                      pattern[j] == '-' || pattern[j] == '+' || pattern[j] == ' ' || pattern[j] == '#')) {
            ++j;
        }
        // No letter follows, as in "5%)": the percent sign stays as text and the loop copies the
        // rest as usual.
        if (j >= pattern.size() || !std::isalpha(static_cast<unsigned char>(pattern[j]))) {
            out += c;
            continue;
        }
        if (!filled) out += value;
        filled = true;
        i = j;
    }
    return out;
}

std::string fill(const std::string& pattern, int value) { return fill(pattern, std::to_string(value)); }

// The whole text must be a number, blanks around it aside: " -12 " gives -12, while "12a", "-" and
// an empty text give the fallback.
int parseInt(const std::string& text, int fallback) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Checked at each digit so that long input cannot overflow the sum. 2147483648 itself
        // passes, since with a minus sign it is a valid int; the check at the end refuses it
        // without one.
        if (value > 2147483648LL) return fallback;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (digits == 0 || i != text.size()) return fallback;
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return fallback;
    return static_cast<int>(value);
}

// Doubles in 64 bits and clamps: 1500000000 gives 2147483647 instead of wrapping. The lower limit
// is -2147483647, one above the smallest int.
int twice(int amount) {
    const long long doubled = 2LL * amount;
    if (doubled > 2147483647LL) return 2147483647;
    if (doubled < -2147483647LL) return -2147483647;
    return static_cast<int>(doubled);
}

void requestVideo(BaseUI* screen, const std::string& placement, std::function<void(int)> answer,
                  std::function<void(int)> whenGone) {
    if (!screen) return;
    // Nothing here ends the busy state; the answer callback has to do so or close the screen.
    screen->setUIState(BusyState);
    // Held while the answer is awaited, so that its going can be seen: once this is the last
    // reference, or it has left the scene, the screen has gone.
    screen->retain();
    // std::function needs a callable that can be copied, so the reference sits in a shared_ptr:
    // the copies share one hold, and the last to go releases it.
    std::shared_ptr<BaseUI> held(screen, [](BaseUI* ui) { ui->release(); });
    AdsManager::getInstance()->showRewardedVideo(
        placement, [held = std::move(held), answer = std::move(answer), whenGone = std::move(whenGone)](int result) {
            // A count of 1 means that just this hold is left. The parent is checked as well,
            // because a screen taken off the scene may still be referenced elsewhere.
            if (held->getReferenceCount() > 1 && held->getParent()) {
                if (answer) answer(result);
            } else if (whenGone) {
                whenGone(result);
            }
        });
}

}  // namespace quorvane::screens
