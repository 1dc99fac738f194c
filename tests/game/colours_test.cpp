/*
 * Exercises how GameManager turns the colours written in a level into board colours, and how it
 * then draws colours for new shots. The rule in gameInfo.random_type decides which list
 * initBubbleType builds and whether realBubbleType records a level colour set. randomBubbleType
 * draws from the remaining colours first, then the level's set, then the built list. Called with
 * true it also avoids a third equal shot in a row, while draws with false stay out of that
 * history. This state lives in the singleton and the draws use the global rand, so tests replace
 * the instance between parts and reseed after level() when they predict a draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>

#include "game/game_manager.h"

namespace quorvane::test {
namespace {

class ShotColours : public ::testing::Test {
protected:
    void SetUp() override {
        fresh();
        std::srand(20240611);
    }
    void TearDown() override { delete GameManager::_gInstance; }

    // Replaces the singleton, dropping recorded colours, remaining colours and shot history that
    // would leak into the next part of a test. A pointer or reference taken from the previous
    // instance must not be used afterwards; gm_ is set again here.
    void fresh() {
        delete GameManager::_gInstance;
        gm_ = GameManager::getInstance();
    }

    // A level of colour rule `rule` whose file placed these colours in this order.
    void level(int rule, int count, std::initializer_list<int> placed) {
        // The rule has to be in place before initBubbleType, which chooses between an empty,
        // shuffled or ordered list by it.
        gm_->gameInfo.random_type = rule;
        gm_->gameInfo.bubble_type = count;
        gm_->initBubbleType(false);
        // The returned colour is dropped: the call is made for its side effect, the recording of
        // level colours under rules 0 and 1.
        for (int c : placed) gm_->realBubbleType(c);
    }

    // True when no colour shows three times in a row.
    static bool tripleFree(const std::vector<int>& colours) {
        // Starting at 2 lets lists shorter than three pass. For example {0, 0, 2, 0} passes, while
        // {1, 2, 2, 2} fails at i = 3.
        for (size_t i = 2; i < colours.size(); ++i) {
            if (colours[i] == colours[i - 1] && colours[i] == colours[i - 2]) return false;
        }
        return true;
    }

    GameManager* gm_ = nullptr;
};

TEST_F(ShotColours, EachColourRuleBuildsItsColourList) {
    const std::vector<int> inOrder = {0, 1, 2, 3, 4, 5};
    struct Case {
        int rule;
        bool shuffled, empty;
    };
    // Rule 0 builds no list, rules 1 and 2 shuffle, and 3 and -1 stand for the rules that keep the
    // plain order.
    for (const Case c : {Case{0, false, true}, Case{1, true, false}, Case{2, true, false}, Case{3, false, false},
                         Case{-1, false, false}}) {
        gm_->gameInfo.random_type = c.rule;
        gm_->initBubbleType(false);
        std::vector<int> list = gm_->getBubbleTypes();
        if (c.empty) {
            EXPECT_TRUE(list.empty()) << c.rule;
            continue;
        }
        // Order is not checked for shuffled rules, since a shuffle may happen to return the plain
        // order.
        if (!c.shuffled) {
            EXPECT_EQ(list, inOrder) << c.rule;
        }
        // Sorting first makes this a permutation check: {3, 0, 5, 1, 4, 2} passes, but a missing
        // or doubled colour fails.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, inOrder) << c.rule;
        // The editor keeps the list in order whatever the rule.
        gm_->initBubbleType(true);
        EXPECT_EQ(gm_->getBubbleTypes(), inOrder) << c.rule;
    }
    // Shuffles are permutations drawn anew: across seeds the first entry varies.
    std::set<int> firsts;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        gm_->gameInfo.random_type = 1;
        gm_->initBubbleType(false);
        firsts.insert(gm_->getBubbleTypes().front());
    }
    EXPECT_EQ(firsts.size(), 6u);
}

TEST_F(ShotColours, TheLevelColourSetFollowsTheRule) {
    // Rule 0: colours as written, in order of first appearance.
    level(0, 0, {2, 0, 2, 1, 0});
    EXPECT_EQ(gm_->getLevelTypes(), (std::vector<int>{2, 0, 1}));

    // Rule 1: one permutation for the whole level; equal colours stay equal.
    fresh();
    level(1, 0, {});
    const std::vector<int> perm = gm_->getBubbleTypes();
    std::vector<int> mapped;
    // A written colour is an index into the permutation, so 3 becomes perm[3]. The level set
    // records the mapped colours, not the written ones.
    for (int c : {3, 3, 0, 5, 0}) mapped.push_back(gm_->realBubbleType(c));
    EXPECT_EQ(mapped, (std::vector<int>{perm[3], perm[3], perm[0], perm[5], perm[0]}));
    EXPECT_EQ(gm_->getLevelTypes(), (std::vector<int>{perm[3], perm[0], perm[5]}));

    // Rule 2: a random one of the first `bubble_type` entries; the set is not touched.
    fresh();
    level(2, 3, {});
    const std::vector<int> first3(gm_->getBubbleTypes().begin(), gm_->getBubbleTypes().begin() + 3);
    std::set<int> seen;
    // The argument stays 0, so the variety in the results comes from the draw and not from the
    // written colour.
    for (int i = 0; i < 300; ++i) {
        const int c = gm_->realBubbleType(0);
        EXPECT_NE(std::find(first3.begin(), first3.end(), c), first3.end());
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(gm_->getLevelTypes().empty());

    // Any other rule: as written, nothing recorded.
    fresh();
    level(4, 2, {});
    EXPECT_EQ(gm_->realBubbleType(5), 5);
    EXPECT_TRUE(gm_->getLevelTypes().empty());
}

TEST_F(ShotColours, ADrawIsEntryIntOfRTimesNOfTheSource) {
    level(0, 0, {4, 1, 3});
    std::srand(99);
    const double r = static_cast<double>(std::rand()) / 2147483648.0;
    // Reseeding makes the draw use the same rand value as r. With r = 0.5 and three colours, 0.5 *
    // 3 = 1.5 gives index 1, which is colour 1 here.
    std::srand(99);
    EXPECT_EQ(gm_->randomBubbleType(false), (std::vector<int>{4, 1, 3})[static_cast<size_t>(r * 3)]);

    fresh();
    // No colours are placed, so the source is the first four entries of the ordered list, where
    // entry and index are equal.
    level(5, 4, {});
    std::srand(7);
    const double r2 = static_cast<double>(std::rand()) / 2147483648.0;
    std::srand(7);
    EXPECT_EQ(gm_->randomBubbleType(false), static_cast<int>(r2 * 4));
}

TEST_F(ShotColours, NewShotsNeverRepeatAColourThreeTimesInARow) {
    struct Source {
        int rule, count;
        std::initializer_list<int> placed;
    };
    // Two colours are the tightest source that can still meet the rule: after a pair, one colour
    // is left to choose. Rules 0 and 1 get theirs from the placed colours, rules 2 and 3 from the
    // count.
    for (const Source& s : {Source{0, 0, {2, 0}}, Source{1, 0, {4, 1}}, Source{2, 2, {}}, Source{3, 2, {}}}) {
        fresh();
        std::srand(12345);
        level(s.rule, s.count, s.placed);
        std::vector<int> colours;
        for (int i = 0; i < 10000; ++i) colours.push_back(gm_->randomBubbleType(true));
        EXPECT_TRUE(tripleFree(colours)) << "rule " << s.rule;
        EXPECT_EQ(std::set<int>(colours.begin(), colours.end()).size(), 2u) << "rule " << s.rule;
    }
}

TEST_F(ShotColours, TheFirstTwoShotsAreTakenAsDrawn) {
    bool sawAPair = false;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        fresh();
        level(0, 0, {0, 2});
        // Seeding after level() in both halves lines up the rand sequences, so the raw draws
        // predict the shots of a manager with no history.
        std::srand(seed);
        const int raw1 = gm_->randomBubbleType(false);
        const int raw2 = gm_->randomBubbleType(false);
        fresh();
        level(0, 0, {0, 2});
        std::srand(seed);
        EXPECT_EQ(gm_->randomBubbleType(true), raw1);
        EXPECT_EQ(gm_->randomBubbleType(true), raw2);
        sawAPair = sawAPair || raw1 == raw2;
    }
    // Without an equal pair among the seeds, the loop would not show that a second shot may repeat
    // the first.
    EXPECT_TRUE(sawAPair);
}

TEST_F(ShotColours, RecolouringsBetweenShotsDoNotTouchTheTripleRule) {
    level(0, 0, {1, 5});
    std::vector<int> shots;
    for (int i = 0; i < 3000; ++i) {
        shots.push_back(gm_->randomBubbleType(true));
        // Zero to three recolourings fall between shots. If they entered the history, shots 1, 1
        // followed by a recolouring to 5 would let a third 1 through.
        for (int k = std::rand() % 4; k > 0; --k) gm_->randomBubbleType(false);
    }
    EXPECT_TRUE(tripleFree(shots));
}

TEST_F(ShotColours, TheColoursLeftOnTheBoardComeBeforeTheLevelsColours) {
    level(0, 0, {0, 1, 2, 3});
    ASSERT_TRUE(gm_->addRemainTypes(0));
    // With one remaining colour the triple rule gives way, and both kinds of draw ignore the
    // level's other three colours.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(gm_->randomBubbleType(true), 0);
        EXPECT_EQ(gm_->randomBubbleType(false), 0);
    }
    ASSERT_TRUE(gm_->addRemainTypes(3));
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(gm_->randomBubbleType(true));
    EXPECT_EQ(seen, (std::set<int>{0, 3}));
}

TEST_F(ShotColours, TheRemainSetHoldsAtMostTwoColours) {
    EXPECT_FALSE(gm_->lessThanTowTypes());
    EXPECT_TRUE(gm_->addRemainTypes(2));
    EXPECT_TRUE(gm_->addRemainTypes(0));
    // A colour already held is accepted without being added again, so the set stays {2, 0}.
    EXPECT_TRUE(gm_->addRemainTypes(2));
    EXPECT_EQ(gm_->getRemainTypes(), (std::vector<int>{2, 0}));
    EXPECT_TRUE(gm_->lessThanTowTypes());
    // A third distinct colour is refused and also empties the set, so lessThanTowTypes turns false
    // just as it is before the first colour. It is true while one or two are held.
    EXPECT_FALSE(gm_->addRemainTypes(1));
    EXPECT_TRUE(gm_->getRemainTypes().empty());
    EXPECT_FALSE(gm_->lessThanTowTypes());
    EXPECT_TRUE(gm_->addRemainTypes(4));
    EXPECT_TRUE(gm_->lessThanTowTypes());
    gm_->clearLastTypeVt();
    EXPECT_FALSE(gm_->lessThanTowTypes());
    EXPECT_FALSE(gm_->isLastType(nullptr));
}

TEST_F(ShotColours, DegenerateSourcesStillEnd) {
    // One colour on the level: the triple rule cannot be met, so it is taken.
    level(0, 0, {3});
    // From the third shot on no draw can satisfy the rule, so a search that insisted on another
    // colour would not end.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(gm_->randomBubbleType(true), 3);

    fresh();
    level(2, 1, {});
    const int only = gm_->getBubbleTypes().front();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(gm_->randomBubbleType(true), only);

    // A count of 0 picks the first entry.
    fresh();
    level(3, 0, {});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gm_->randomBubbleType(true), 0);

    // A level without colour cells under rules 0 and 1 draws from the six colours.
    for (int rule : {0, 1}) {
        fresh();
        level(rule, 0, {});
        std::vector<int> colours;
        for (int i = 0; i < 600; ++i) colours.push_back(gm_->randomBubbleType(true));
        EXPECT_EQ(std::set<int>(colours.begin(), colours.end()), (std::set<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(tripleFree(colours));
    }

    // A count beyond the list, or no list at all, stays within the six colours.
    fresh();
    level(2, 9, {});
    for (int i = 0; i < 100; ++i) {
        const int c = gm_->randomBubbleType(true);
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 5);
    }
    fresh();
    // initBubbleType is not called here, so no list has been built and the count of 3 alone bounds
    // the colours to 0 to 2.
    gm_->gameInfo.random_type = 2;
    gm_->gameInfo.bubble_type = 3;
    for (int i = 0; i < 100; ++i) {
        const int c = gm_->randomBubbleType(false);
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 2);
    }
}

}  // namespace
}  // namespace quorvane::test
