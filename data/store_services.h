#pragma once

#include <string>

namespace quorvane {

namespace zone {
struct Flower;
}

// What the save store tells and asks of the layers above it, through interfaces that those
// layers implement (the analytics bridge, the sound manager, the advertising bridge) and app/
// installs at start-up. Until then nothing is reported, nothing is played and no video is
// loaded.

// Analytics reports of what the store records.
class StoreReports {
public:
    virtual void statsItem(const std::string& name, int amount, int source);
    virtual void statsUseItem(const std::string& name, int amount);
    virtual void statsFlower(const zone::Flower& flower);
    virtual void statsDay(const std::string& report);
    virtual void statsFirstPay(int level);
    virtual void statsDaily(int day);

protected:
    virtual ~StoreReports() = default;
};

// The sound of spent gold.
class StoreSound {
public:
    virtual void playSound(int number);

protected:
    virtual ~StoreSound() = default;
};

// Whether a rewarded video is loaded and could be shown now.
class StoreVideo {
public:
    virtual bool isVideoReceived();

protected:
    virtual ~StoreVideo() = default;
};

// Where the store finds them. Each installed object is not owned; null goes back to none.
class StoreServices {
public:
    static StoreReports* reports();
    static StoreSound* sound();
    static StoreVideo* video();
    static void install(StoreReports* reports, StoreSound* sound, StoreVideo* video);
};

}  // namespace quorvane
