/*
 * Checks that clipping keeps a text within a byte bound without splitting a UTF-8 character, and
 * that text for the log has its control characters replaced and its length capped.
 */
#include "platform/host_text.h"

#include <gtest/gtest.h>

namespace {

TEST(HostText, ClipsBetweenCharactersWithinTheBound) {
    const std::string heart = "\xe2\x9d\xa4";  // three bytes
    struct Case {
        std::string text;
        size_t bytes;
        std::string clipped;
    };
    // With a bound of 6 the dots leave 3 bytes, too few for "ab" plus the heart.
    const Case cases[] = {
        {"short", 5, "short"},
        {"longer", 5, "lo..."},
        {"ab" + heart + "cd", 7, "ab" + heart + "cd"},
        {"ab" + heart + "cd", 6, "ab..."},  // the heart does not fit whole
        {"ab" + heart + "cdef", 8, "ab" + heart + "..."},
        {heart + heart, 4, "..."},
        {"abcdef", 2, ".."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostText::clipped(c.text, c.bytes), c.clipped) << c.text << " to " << c.bytes;
        EXPECT_LE(HostText::clipped(c.text, c.bytes).size(), c.bytes);
    }
    EXPECT_EQ(HostText::forLog("sku\n\tend\x7f"), "sku??end?");
    EXPECT_EQ(HostText::forLog(std::string(1000, 'a')).size(), HostText::kLogBytes);
}

}  // namespace
