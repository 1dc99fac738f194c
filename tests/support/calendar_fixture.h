#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/clock.h"
#include "engine/host_call.h"
#include "tests/support/storage_fixture.h"

namespace testsupport {

// A storage fixture whose calendar questions run in UTC: the zone is set before the store starts
// and restored after it is gone.
class CalendarFixture : public StorageFixture {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_) savedTz_ = tz;
        setenv("TZ", "UTC0", 1);
        tzset();
        StorageFixture::SetUp();
    }
    void TearDown() override {
        StorageFixture::TearDown();
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Seconds since the epoch of a date and time in UTC.
    static int64_t at(int y, int mo, int d, int h, int mi, int s = 0) {
        std::tm c{};
        c.tm_year = y - 1900;
        c.tm_mon = mo - 1;
        c.tm_mday = d;
        c.tm_hour = h;
        c.tm_min = mi;
        c.tm_sec = s;
        return static_cast<int64_t>(timegm(&c));
    }
    static void clockAt(int64_t t) { engine::WallClock::setFixed(t); }

    // How many host calls of that method were made since the fixture started.
    static int sentCount(const char* method) {
        int count = 0;
        for (const engine::HostCallInfo& call : engine::HostCall::defaultHost().calls()) count += call.method == method;
        return count;
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

}  // namespace testsupport
