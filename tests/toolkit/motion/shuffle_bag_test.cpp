/*
 * Checks a bag that hands out its items in random order, each once per cycle. The cursor marks the
 * last position still to be handed out: Next draws a position up to it, swaps that item to the
 * cursor and moves the cursor down, and after position 0 it starts again at the top. Adding,
 * inserting, removing or reshuffling restarts the cycle, while the indexer leaves it alone. The
 * draws come from the global random source, so tests compare its state to count them.
 */
#include "motion/ShuffleBag.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "korrin/core/random.hpp"

namespace {

using korrin::Random;
using korrin::RandomState;
using korrin::Rng;

class ShuffleBagTest : public ::testing::Test {
 protected:
  // The source is shared by all tests; a fixed seed makes each one repeatable whatever ran before
  // it.
  void SetUp() override { Random::Seed(12345); }

  template <class T>
  static std::vector<T> Take(ShuffleBag<T>& bag, int n) {
    std::vector<T> out;
    for (int i = 0; i < n; ++i) out.push_back(bag.Next());
    return out;
  }
  template <class T>
  static std::vector<T> Sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  template <class T>
  static std::vector<T> Stored(const ShuffleBag<T>& bag) {
    return std::vector<T>(bag.begin(), bag.end());
  }
  // The global source's state after `draws` more Value() calls.
  static RandomState After(int draws) {
    // Draws from a copy, so looking ahead doesn't move the global source.
    Rng copy;
    copy.SetState(Random::GetState());
    for (int i = 0; i < draws; ++i) copy.Value();
    return copy.GetState();
  }
};

TEST_F(ShuffleBagTest, EveryCycleHandsOutEachItemOnce) {
  for (int n : {1, 2, 3, 5, 8}) {
    SCOPED_TRACE("items: " + std::to_string(n));
    ShuffleBag<int> bag;
    std::vector<int> all;
    for (int i = 1; i <= n; ++i) {
      bag.Add(i);
      all.push_back(i);
    }
    // No refill happens between the rounds: each cycle has to begin by itself on the items as the
    // last one left them.
    for (int cycle = 0; cycle < 20; ++cycle) EXPECT_EQ(Sorted(Take(bag, n)), all) << "cycle " << cycle;
  }
}

TEST_F(ShuffleBagTest, FourthCallOfThreeStartsANewCycle) {
  ShuffleBag<int> bag{1, 2, 3};
  // The cursor starts on the last index, Count - 1.
  EXPECT_EQ(bag.Cursor(), 2);
  EXPECT_EQ(Sorted(Take(bag, 3)), (std::vector<int>{1, 2, 3}));
  // The third call handed out position 0 and set the cursor back for the next cycle.
  EXPECT_EQ(bag.Cursor(), 2);
  int fourth = bag.Next();
  EXPECT_GE(fourth, 1);
  EXPECT_LE(fourth, 3);
  EXPECT_EQ(bag.Cursor(), 1);
}

TEST_F(ShuffleBagTest, OneDrawPerCallExceptTheLastOfACycle) {
  ShuffleBag<int> bag{1, 2, 3, 4};
  for (int call = 0; call < 3; ++call) {
    // Must be taken before Next, which moves the global state that After starts from.
    RandomState expected = After(1);
    bag.Next();
    EXPECT_EQ(Random::GetState(), expected) << "call " << call;
  }
  RandomState before = Random::GetState();
  int last = bag.Next();
  EXPECT_EQ(Random::GetState(), before) << "the item left at position 0 comes without a draw";
  EXPECT_EQ(last, bag[0]);
}

TEST_F(ShuffleBagTest, ChosenItemMovesToTheCursorPosition) {
  ShuffleBag<int> bag{10, 20, 30, 40, 50};
  for (int cursor = 4; cursor >= 1; --cursor) {
    int got = bag.Next();
    // The swap puts the chosen item at the old cursor position, out of reach of the remaining
    // draws of this cycle.
    EXPECT_EQ(bag[cursor], got) << "handed-out items sit above the cursor, the most recent lowest";
    EXPECT_EQ(bag.Cursor(), cursor - 1);
  }
}

// xoshiro128** outputs rotl(s1 * 5, 7) * 9; solving for s1 gives a state whose next draw is all
// ones, which Value() maps to exactly 1.
uint32_t InverseOdd(uint32_t a) {
  // Gives the inverse of a modulo 2^32, which exists only for odd a. Starting from x = a is
  // already right in the lowest 3 bits, as the square of an odd number is 1 modulo 8; the steps
  // bring that to 6, 12, 24 and then past 32.
  uint32_t x = a;  // Newton's iteration doubles the correct low bits each step
  for (int i = 0; i < 5; ++i) x *= 2u - a * x;
  return x;
}
// k must be from 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t Rotr(uint32_t v, int k) { return (v >> k) | (v << (32 - k)); }

TEST_F(ShuffleBagTest, ADrawOfExactlyOneCountsAsTheCursor) {
  // Undoes the output steps in reverse order: divide by 9, rotate right by 7, divide by 5, each
  // division being a multiplication by the inverse.
  const uint32_t s1 = Rotr(0xFFFFFFFFu * InverseOdd(9), 7) * InverseOdd(5);
  // The output depends on s1 alone, so the other three words are free choices.
  Random::SetState(RandomState{{1u, s1, 2u, 3u}});
  {
    Rng probe;
    probe.SetState(Random::GetState());
    // Confirms the prepared state on a copy first, so a failure below is about the bag and not the
    // construction. The copy leaves the draw in the global source for Next.
    ASSERT_EQ(probe.Value(), 1.0f);
  }
  ShuffleBag<int> bag{1, 2, 3};
  EXPECT_EQ(bag.Next(), 3) << "p = cursor: the item at the cursor stays where it is";
  EXPECT_EQ(Stored(bag), (std::vector<int>{1, 2, 3}));
}

TEST_F(ShuffleBagTest, SingleItemComesEveryTimeWithoutADraw) {
  ShuffleBag<std::string> bag{"only"};
  RandomState before = Random::GetState();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bag.Next(), "only");
  EXPECT_EQ(Random::GetState(), before);
}

TEST_F(ShuffleBagTest, EmptyBagGivesTheDefaultValue) {
  ShuffleBag<int> ints;
  EXPECT_EQ(ints.Next(), 0);
  EXPECT_EQ(ints.Next(), 0);

  int a = 1;
  ShuffleBag<int*> pointers{&a};
  pointers.Clear();
  // An empty bag keeps the rule of Count - 1, so its cursor is -1, and Next returns a
  // value-initialised item instead of reading a position.
  EXPECT_EQ(pointers.Cursor(), -1);
  EXPECT_EQ(pointers.Next(), nullptr);
  EXPECT_EQ(pointers.Next(), nullptr);
}

TEST_F(ShuffleBagTest, ItemChangesRestartTheCycleOverAllItems) {
  struct Case {
    const char* name;
    void (*change)(ShuffleBag<int>&);
    std::vector<int> items;  // after the change
  };
  const Case cases[] = {
      {"Add", [](ShuffleBag<int>& b) { b.Add(5); }, {1, 2, 3, 4, 5}},
      {"Insert", [](ShuffleBag<int>& b) { b.Insert(1, 7); }, {1, 2, 3, 4, 7}},
      {"RemoveAt", [](ShuffleBag<int>& b) { b.RemoveAt(b.IndexOf(2)); }, {1, 3, 4}},
      {"Remove present", [](ShuffleBag<int>& b) { EXPECT_TRUE(b.Remove(4)); }, {1, 2, 3}},
      {"Remove absent", [](ShuffleBag<int>& b) { EXPECT_FALSE(b.Remove(9)); }, {1, 2, 3, 4}},
      {"reShuffle", [](ShuffleBag<int>& b) { b.reShuffle(); }, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShuffleBag<int> bag{1, 2, 3, 4};
    bag.Next();
    bag.Next();  // half way through a cycle
    c.change(bag);
    EXPECT_EQ(bag.Cursor(), bag.Count() - 1);
    EXPECT_EQ(Sorted(Take(bag, bag.Count())), c.items) << "items already handed out come again";
  }
}

TEST_F(ShuffleBagTest, AfterReShuffleTheItemJustHandedOutCanComeFirst) {
  int repeats = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Random::Seed(seed);
    ShuffleBag<int> bag{1, 2, 3};
    int first = bag.Next();
    bag.reShuffle();
    // Adds 1 when the same item comes twice running. If reShuffle left the cursor where it was,
    // the first item would sit above it and couldn't come up here, and the count would stay 0.
    repeats += bag.Next() == first;
  }
  EXPECT_GT(repeats, 0);
  // Repeating for every seed would be just as wrong, since the draw after reShuffle has three
  // items to choose from.
  EXPECT_LT(repeats, 40);
}

TEST_F(ShuffleBagTest, ArrayConstructorAddsInOrder) {
  const std::array<int, 4> values{4, 8, 15, 16};
  ShuffleBag<int> bag(values);
  EXPECT_EQ(Stored(bag), (std::vector<int>{4, 8, 15, 16}));
  EXPECT_EQ(bag.Cursor(), 3);
  EXPECT_EQ(Sorted(Take(bag, 4)), (std::vector<int>{4, 8, 15, 16}));
}

TEST_F(ShuffleBagTest, ListInterfaceWorksOnTheStoredOrder) {
  ShuffleBag<int> bag{3, 1, 2};
  EXPECT_EQ(bag.Count(), 3);
  EXPECT_FALSE(bag.IsReadOnly());
  EXPECT_EQ(bag.IndexOf(2), 2);
  EXPECT_EQ(bag.IndexOf(9), -1);
  EXPECT_TRUE(bag.Contains(1));
  EXPECT_FALSE(bag.Contains(9));

  bag.Next();
  const int cursor = bag.Cursor();
  bag[0] = 42;
  EXPECT_EQ(bag[0], 42);
  EXPECT_EQ(bag.Cursor(), cursor) << "the indexer leaves the cycle alone";

  // The -1 entries on both sides show that CopyTo writes exactly Count items, starting at the
  // given index.
  std::array<int, 5> out{-1, -1, -1, -1, -1};
  bag.CopyTo(out, 1);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(std::vector<int>(out.begin() + 1, out.begin() + 4), Stored(bag));
  EXPECT_EQ(out[4], -1);
}

TEST_F(ShuffleBagTest, OutOfRangePositionsFailAndChangeNothing) {
  ShuffleBag<int> bag{1, 2, 3};
  bag.Next();
  const std::vector<int> order = Stored(bag);
  const int cursor = bag.Cursor();
  EXPECT_THROW(bag.Insert(4, 9), std::out_of_range);
  EXPECT_THROW(bag.Insert(-1, 9), std::out_of_range);
  EXPECT_THROW(bag.RemoveAt(3), std::out_of_range);
  EXPECT_THROW(bag[-1], std::out_of_range);
  EXPECT_THROW(bag[3] = 0, std::out_of_range);
  std::array<int, 3> small{};
  // Three items don't fit into the two places left from index 1. The check comes before the first
  // write, so the target stays all zeros.
  EXPECT_THROW(bag.CopyTo(small, 1), std::out_of_range);
  EXPECT_EQ(small, (std::array<int, 3>{}));
  EXPECT_EQ(Stored(bag), order);
  // A failed change must not restart the cycle either.
  EXPECT_EQ(bag.Cursor(), cursor);

  bag.Insert(3, 9);  // the end is a valid place to insert
  EXPECT_EQ(bag[3], 9);
}

}  // namespace
