/*
 * Fixes the behaviour of the duration texts, the day counts, the calendar record and the countdown
 * by comparing them with worked values, mostly on both sides of a boundary. Tests that depend on
 * the local date run on a fixture that sets the process's time zone and afterwards restores it and
 * resets the wall clock. Their instants come from a helper with a fixed offset, so the expected
 * values do not lean on the zone conversion under test. The countdown tests drive time by hand,
 * through run and setCurrentTime, and need no waiting.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/timer.h"
#include "core/to_string.h"
#include "engine/clock.h"

namespace quorvane {
namespace {

// Calendar questions run in a fixed zone, eight hours east of UTC and without daylight saving,
// so that local and UTC dates differ around midnight.
class LocalTime : public ::testing::Test {
protected:
    // Must agree with the zone that SetUp chooses. In the POSIX form "CST-8" the sign is reversed:
    // minus eight means eight hours east of UTC.
    static constexpr int64_t kOffset = 8 * 3600;

    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        // The text is copied, because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (hadTz_) savedTz_ = tz;
        setZone("CST-8");
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps the zone it last read, so the restored variable takes effect for
        // sure only after tzset.
        tzset();
        // The clock is shared by the whole process; without the reset a time fixed in one test
        // would carry over into the next.
        engine::WallClock::reset();
    }
    static void setZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    // Seconds since the epoch of a local time in the test zone.
    static int64_t local(int y, int mo, int d, int h, int mi, int s) {
        // Starts from zeros so that the fields not set below, such as the daylight saving flag,
        // hold no garbage. The year is counted from 1900 and the month from 0.
        std::tm c{};
        c.tm_year = y - 1900;
        c.tm_mon = mo - 1;
        c.tm_mday = d;
        c.tm_hour = h;
        c.tm_min = mi;
        c.tm_sec = s;
        // timegm reads the fields as UTC whatever TZ says, and the offset then moves the result:
        // 23:50 local becomes 15:50 UTC. The value stays the same when a test changes the zone.
        return static_cast<int64_t>(timegm(&c)) - kOffset;
    }

private:
    // Tells a variable that was unset from one that was set to an empty text, so that TearDown can
    // bring back either state.
    bool hadTz_ = false;
    std::string savedTz_;
};

// --- remaining-time texts --------------------------------------------------------------------

struct TextCase {
    // The input; the other fields are the texts expected from the formatters for it.
    int64_t seconds;
    const char* autoText;
    const char* hour;
    const char* day;
    const char* minute;
    const char* normal;
};

// The automatic format changes just after each limit and not at it: 60 is still "60s" and 61 is
// "01:01", 3600 is "60:00" and 3601 is "1h00m", 86400 is "24h00m" and 86401 is "1d0h00m". In the
// other formats the largest unit grows without wrapping, so 90061 seconds are 25 hours or 1501
// minutes.
const TextCase kTextCases[] = {
    {0, "0s", "0h00m", "0d0h00m", "00:00", "00:00:00"},
    {59, "59s", "0h00m", "0d0h00m", "00:59", "00:00:59"},
    {60, "60s", "0h01m", "0d0h01m", "01:00", "00:01:00"},
    {61, "01:01", "0h01m", "0d0h01m", "01:01", "00:01:01"},
    {3599, "59:59", "0h59m", "0d0h59m", "59:59", "00:59:59"},
    {3600, "60:00", "1h00m", "0d1h00m", "60:00", "01:00:00"},
    {3601, "1h00m", "1h00m", "0d1h00m", "60:01", "01:00:01"},
    {3725, "1h02m", "1h02m", "0d1h02m", "62:05", "01:02:05"},
    {86399, "23h59m", "23h59m", "0d23h59m", "1439:59", "23:59:59"},
    {86400, "24h00m", "24h00m", "1d0h00m", "1440:00", "24:00:00"},
    {86401, "1d0h00m", "24h00m", "1d0h00m", "1440:01", "24:00:01"},
    {90061, "1d1h01m", "25h01m", "1d1h01m", "1501:01", "25:01:01"},
    {2 * 86400 + 5 * 3600 + 7 * 60, "2d5h07m", "53h07m", "2d5h07m", "3187:00", "53:07:00"},
    {10 * 86400, "10d0h00m", "240h00m", "10d0h00m", "14400:00", "240:00:00"},
    {-5, "-5s", "0h00m", "0d0h00m", "00:-05", "00:00:-05"},
};

TEST(DurationText, EveryFormatAcrossTheBoundaries) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DateTime::FormatAuto(c.seconds), c.autoText);
        EXPECT_EQ(DateTime::FormatHour(c.seconds), c.hour);
        EXPECT_EQ(DateTime::FormatDay(c.seconds), c.day);
        EXPECT_EQ(DateTime::FormatMinute(c.seconds), c.minute);
        // Needs no column in the table, being the plain number with an "s" after it; all rows are
        // short enough to escape the cut tested below.
        EXPECT_EQ(DateTime::FormatSecond(c.seconds), std::to_string(c.seconds) + "s");
        EXPECT_EQ(DateTime::FormatNormal(c.seconds), c.normal);
    }
}

TEST(DurationText, LongTextIsCutToFourteenCharacters) {
    // 11574074074 whole days leave 6400 seconds, which is 1h46m. The full text would have 17
    // characters, and the cut takes off the minutes.
    EXPECT_EQ(DateTime::FormatDay(1000000000000000LL), "11574074074d1h");
    // The smallest value has 20 characters with its sign and 21 with the "s", so it is cut too.
    EXPECT_EQ(DateTime::FormatSecond(INT64_MIN).size(), 14u);
    EXPECT_EQ(DateTime::FormatNormal(INT64_MAX).size(), 14u);
}

TEST(NumberText, DecimalWithoutGrouping) {
    EXPECT_EQ(to_string(-12), "-12");
    EXPECT_EQ(to_string(0), "0");
    EXPECT_EQ(to_string(1234567), "1234567");
}

// --- the clock and the day test --------------------------------------------------------------

TEST_F(LocalTime, SystemTimeReadsTheWallClock) {
    engine::WallClock::setFixed(1551740889);
    EXPECT_EQ(DateTime::SystemTime(), 1551740889);
    engine::WallClock::advance(30);
    EXPECT_EQ(DateTime::SystemTime(), 1551740919);
    // Beyond some 317,000 years of the epoch the clock holds, where a double still counts seconds.
    for (int64_t far : {INT64_MAX, INT64_MIN, DateTime::kClockLimit + 1}) {
        engine::WallClock::setFixed(far);
        const int64_t now = DateTime::SystemTime();
        EXPECT_EQ(now, far > 0 ? DateTime::kClockLimit : -DateTime::kClockLimit) << far;
        // Adding an hour in double and taking the time away again must give the hour back exactly.
        // Near the ends of int64_t doubles lie at least 1024 apart, so 3600 would be rounded
        // there; the limit prevents that.
        EXPECT_EQ(static_cast<double>(now) + 3600.0 - static_cast<double>(now), 3600.0);
    }
}

struct DayCase {
    const char* what;
    int64_t a;
    int64_t b;
    // The days from a to b, negative when b is earlier.
    int days;
};

TEST_F(LocalTime, PastDaysCountsCalendarDatesWithinADayAndWholeDaysBeyond) {
    // Under 86400 seconds apart the local dates decide, so one second across midnight counts as 1.
    // From there on whole blocks of 86400 seconds count: 30 hours are 1 although the date moves by
    // two, and 49 hours are 2.
    const DayCase cases[] = {
        {"same date", local(2019, 3, 5, 0, 0, 1), local(2019, 3, 5, 23, 59, 59), 0},
        {"one second across midnight", local(2019, 3, 5, 23, 59, 59), local(2019, 3, 6, 0, 0, 0), 1},
        {"23:59 to 00:01", local(2019, 3, 5, 23, 59, 0), local(2019, 3, 6, 0, 1, 0), 1},
        {"23:50 to 00:10", local(2019, 3, 5, 23, 50, 0), local(2019, 3, 6, 0, 10, 0), 1},
        {"year's end", local(2019, 12, 31, 22, 0, 0), local(2020, 1, 1, 2, 0, 0), 1},
        {"into a leap day", local(2020, 2, 28, 23, 0, 0), local(2020, 2, 29, 1, 0, 0), 1},
        {"out of a leap day", local(2020, 2, 29, 23, 0, 0), local(2020, 3, 1, 1, 0, 0), 1},
        {"midnight to 23:59:59", local(2019, 3, 5, 0, 0, 0), local(2019, 3, 5, 23, 59, 59), 0},
        {"a second short of a day", local(2019, 3, 5, 10, 0, 0), local(2019, 3, 6, 9, 59, 59), 1},
        {"exactly 86400 s", local(2019, 3, 5, 10, 0, 0), local(2019, 3, 6, 10, 0, 0), 1},
        {"30 hours is still the next day", local(2019, 3, 5, 22, 0, 0), local(2019, 3, 7, 4, 0, 0), 1},
        {"two days", local(2019, 3, 5, 10, 0, 0), local(2019, 3, 7, 10, 0, 0), 2},
        {"49 hours", local(2019, 3, 5, 10, 0, 0), local(2019, 3, 7, 11, 0, 0), 2},
        {"a year", local(2019, 1, 1, 0, 0, 0), local(2020, 1, 1, 0, 0, 0), 365},
        {"back to the previous date", local(2019, 3, 6, 0, 10, 0), local(2019, 3, 5, 23, 50, 0), -1},
        {"back within a date", local(2019, 3, 5, 12, 0, 0), local(2019, 3, 5, 8, 0, 0), 0},
        {"back two days", local(2019, 3, 5, 10, 0, 0), local(2019, 3, 3, 10, 0, 0), -2},
        {"the same time", local(2019, 3, 5, 10, 0, 0), local(2019, 3, 5, 10, 0, 0), 0},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DateTime::PastDays(c.a, c.b), c.days);
        // A step back is no new day: a count of -1 must give false, just as 0 does.
        EXPECT_EQ(DateTime::NewDay(c.a, c.b), c.days > 0);
    }
}

TEST_F(LocalTime, DayTestUsesTheLocalDateNotUtc) {
    const int64_t beforeLocalMidnight = local(2019, 3, 5, 23, 50, 0);  // 15:50 UTC
    const int64_t afterLocalMidnight = local(2019, 3, 6, 0, 10, 0);    // 16:10 UTC
    EXPECT_TRUE(DateTime::NewDay(beforeLocalMidnight, afterLocalMidnight));
    // The same two instants again, now read in UTC as 15:50 and 16:10 of one date, so no new day
    // has begun.
    setZone("UTC0");
    EXPECT_FALSE(DateTime::NewDay(beforeLocalMidnight, afterLocalMidnight));
}

// --- the calendar record ---------------------------------------------------------------------

TEST_F(LocalTime, CalendarRecordReadsTextTimesAndCalendarRecords) {
    const DateTime text("2019-03-05 07:08:09");
    EXPECT_EQ(text.format(), "2019-03-05 07:08:09");
    EXPECT_EQ(text.getTotalSecond(), local(2019, 3, 5, 7, 8, 9));
    EXPECT_EQ(text.yday, 0);

    // Fields missing from the text stay zero, even the day, and are printed as they are without
    // being moved to a valid date.
    const DateTime partial("2019-3");
    EXPECT_EQ(partial.format(), "2019-03-00 00:00:00");
    EXPECT_EQ(DateTime("not a date").format(), "0-00-00 00:00:00");

    // From seconds the record is filled in local time, so it gives back the fields passed to
    // local().
    const DateTime time(local(2019, 12, 31, 23, 59, 58));
    EXPECT_EQ(time.format(), "2019-12-31 23:59:58");
    EXPECT_EQ(time.yday, 0);  // only the conversions fill the day of the year

    std::tm calendar{};
    // A C calendar record counts years from 1900 and months from 0, so 119 and 2 stand for March
    // 2019.
    calendar.tm_year = 119;
    calendar.tm_mon = 2;
    calendar.tm_mday = 5;
    calendar.tm_hour = 7;
    EXPECT_EQ(DateTime(&calendar).format(), "2019-03-05 07:00:00");
}

TEST_F(LocalTime, CalendarArithmeticMovesAcrossMonthsAndYears) {
    DateTime date("2019-12-31 23:00:00");
    date.addHour(2);
    EXPECT_EQ(date.format(), "2020-01-01 01:00:00");
    EXPECT_EQ(date.yday, 0);
    // The day of the year counts from 0: 59 days after 1 January comes 29 February in a leap year,
    // with 31 + 28 days before it.
    date.addDay(59);
    EXPECT_EQ(date.format(), "2020-02-29 01:00:00");
    EXPECT_EQ(date.yday, 59);
    // Back from 01:00:00 by 61 minutes is 23:59:00 of the day before, and one second more gives
    // 23:58:59.
    date.addMinute(-61);
    date.addSecond(-1);
    EXPECT_EQ(date.format(), "2020-02-28 23:58:59");
    // Far steps do not overflow.
    DateTime far("2000-01-01 00:00:00");
    // 36525 days are 3155760000 seconds, more than a signed 32-bit number holds, so the step must
    // be computed in a wider type.
    far.addDay(36525);
    EXPECT_EQ(far.format(), "2100-01-01 00:00:00");

    const DateTime a("2019-03-05 10:00:00");
    const DateTime b("2019-03-07 09:59:59");
    EXPECT_EQ(a.distanceSeconds(b), 2 * 86400 - 1);
    // One second short of two days counts as 1, and the way back gives -1: the division cuts
    // toward zero and does not round down to -2.
    EXPECT_EQ(a.distanceDays(b), 1);
    EXPECT_EQ(b.distanceDays(a), -1);
    EXPECT_TRUE(b.passDateTime(a));
    // Equal times count as passed.
    EXPECT_TRUE(a.passDateTime(a));
    EXPECT_FALSE(a.passDateTime(b));
}

// --- the pooled countdown --------------------------------------------------------------------

TEST(PooledCountdown, ClearedCountdownIsNoneInTheLimitedMode) {
    Timer timer;
    timer.startTimer(10, 20);
    // Set on purpose before the clearing, so that the return to the limited mode below proves
    // something.
    timer.mode = Timer::Endless;
    timer.onClear(false);
    EXPECT_TRUE(timer.isNone());
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.mode, Timer::Limited);
    EXPECT_EQ(timer.getRemainingTime(), 0.0);
}

TEST(PooledCountdown, RunsOnlyWhileActiveAndCompletesOnlyWhenLimited) {
    Timer timer;
    // One second is left. The run while paused must add nothing, and the two half seconds after
    // start then reach 101 exactly.
    timer.startTimer(100, 101);
    timer.pause();
    timer.run(5.0f);
    EXPECT_EQ(timer.currentTime, 100.0);
    timer.start();
    timer.run(0.5f);
    EXPECT_FALSE(timer.isComplete());
    timer.run(0.5f);
    EXPECT_TRUE(timer.isComplete());

    Timer endless;
    endless.startTimer(0, Timer::Endless);
    // The end is put at 1 and the run goes to 5, well past it, yet the countdown must stay active
    // because the endless mode does not complete.
    endless.setEndTime(1);
    endless.run(5.0f);
    EXPECT_EQ(endless.currentTime, 5.0);
    EXPECT_TRUE(endless.isActive());
    endless.setCurrentTime(50);  // ignored in the endless mode
    EXPECT_EQ(endless.currentTime, 5.0);
}

TEST(PooledCountdown, CurrentTimeOnlyMovesForward) {
    Timer timer;
    timer.setCurrentTime(50);  // unset: ignored
    EXPECT_EQ(timer.currentTime, 0.0);
    // The second argument is a length and not an end: 100 + 60 gives 160.
    timer.startDurationTimer(100, 60);
    EXPECT_EQ(timer.endTime, 160);
    timer.setCurrentTime(120);
    // Earlier than the 120 already reached, so it is dropped.
    timer.setCurrentTime(110);
    EXPECT_EQ(timer.currentTime, 120.0);
    timer.pause();
    timer.setCurrentTime(160);  // a paused countdown still moves
    EXPECT_TRUE(timer.isComplete());
    EXPECT_TRUE(timer.isTimeout());
    // The run time is the current time itself and not the 60 seconds since the start at 100.
    EXPECT_EQ(timer.getRunTime(), 160);
}

TEST(PooledCountdown, RemainingDaysAndRunTimeText) {
    Timer timer;
    // The end lies before the start, and the unsigned day count must come out as 0 and not wrap
    // round to a huge number.
    timer.startTimer(1000, 999);
    EXPECT_EQ(timer.getRemainingDay(), 0u);
    timer.addDuration(2 * 86400 + 5);
    EXPECT_EQ(timer.getRemainingDay(), 2u);
    timer.currentTime = 3725;
    EXPECT_EQ(timer.formatRunTime(), "01:02:05");
    // 90000 seconds are 25 hours; the hours go past 24 without turning into days.
    timer.currentTime = 90000;
    EXPECT_EQ(timer.formatRunTime(), "25:00:00");
}

TEST_F(LocalTime, CountdownDaysCountForwardEvenWithinADay) {
    Timer timer;
    // Two hours apart but across midnight, so one day by the dates.
    timer.startTimer(local(2019, 3, 5, 23, 0, 0), local(2019, 3, 6, 1, 0, 0));
    EXPECT_EQ(timer.distanceDays(), 1);
    // Fifty hours from the start: two whole days, although the date is three later. Past one day
    // the dates no longer decide.
    timer.setEndTime(local(2019, 3, 8, 1, 0, 0));
    EXPECT_EQ(timer.distanceDays(), 2);
    timer.setEndTime(local(2019, 3, 5, 23, 30, 0));
    EXPECT_EQ(timer.distanceDays(), 0);
}

}  // namespace
}  // namespace quorvane
