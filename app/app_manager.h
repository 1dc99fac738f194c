#pragma once

#include <string>

#include "engine/ref_counted.h"

namespace quorvane {

// The application's manager. Only what the core data needs of it exists so far: the path of a
// per-language asset.
class AppManager : public engine::RefCounted {
public:
    static AppManager* getInstance();
    // Releases the singleton; the application's end does it.
    static void destroyInstance();

    ~AppManager() override = default;
    virtual bool init() { return true; }

    // The pattern with its "%s" replaced by the save store's language code ("data/%s/ui.json"
    // becomes "data/de/ui.json"); "%%" gives "%". A pattern without a placeholder comes back
    // unchanged. The pattern is never used as a printf format.
    std::string getGlobalization(const std::string& pattern) const;
    // The same for a given code.
    static std::string formatGlobalization(const std::string& pattern, const std::string& code);

protected:
    AppManager() = default;

private:
    static AppManager* _gInstance;
};

}  // namespace quorvane
