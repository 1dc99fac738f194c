#include "data/store_services.h"

namespace quorvane {

namespace {

// The answers without a layer above: nothing reported, nothing played, no video.
class NoReports : public StoreReports {};
// The protected destructors of the interfaces rule out static objects of the interfaces
// themselves, hence these empty subclasses.
class NoSound : public StoreSound {};
class NoVideo : public StoreVideo {};

StoreReports* installedReports = nullptr;
StoreSound* installedSound = nullptr;
StoreVideo* installedVideo = nullptr;

}  // namespace

void StoreReports::statsItem(const std::string&, int, int) {}
void StoreReports::statsUseItem(const std::string&, int) {}
void StoreReports::statsFlower(const zone::Flower&) {}
void StoreReports::statsDay(const std::string&) {}
void StoreReports::statsFirstPay(int) {}
void StoreReports::statsDaily(int) {}

void StoreSound::playSound(int) {}

bool StoreVideo::isVideoReceived() { return false; }

StoreReports* StoreServices::reports() {
    static NoReports none;
    return installedReports ? installedReports : &none;
}

StoreSound* StoreServices::sound() {
    static NoSound none;
    return installedSound ? installedSound : &none;
}

StoreVideo* StoreServices::video() {
    static NoVideo none;
    return installedVideo ? installedVideo : &none;
}

// Each call replaces all three, so a null drops an object installed earlier. An installed object
// must outlive its use through the accessors.
void StoreServices::install(StoreReports* reports, StoreSound* sound, StoreVideo* video) {
    installedReports = reports;
    installedSound = sound;
    installedVideo = video;
}

}  // namespace quorvane
