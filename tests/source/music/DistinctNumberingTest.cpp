#include "Source/music/DistinctNumbering.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct WeakHash
{
    // Few hash values: most items collide, in parts and in buckets.
    std::uint64_t operator()(const std::string &text) const
    {
        return (std::hash<std::string>()(text) % 61) * 0x0f0f0f0f0f0f0f0full;
    }
};

struct StrongHash
{
    std::uint64_t operator()(const std::string &text) const
    {
        return std::hash<std::string>()(text) * 0x9e3779b97f4a7c15ull;
    }
};

// Equal items share a number, different items never do, numbers are dense
// and firstOf names each number's first item.
template <typename Hash> void expectNumbered(const std::vector<std::string> &items)
{
    const DistinctNumbering numbering = numberDistinct(items, Hash());
    ASSERT_EQ(numbering.numberOf.size(), items.size());
    std::unordered_map<std::string, std::uint32_t> numberOfText;
    std::vector<bool> used(numbering.firstOf.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::uint32_t number = numbering.numberOf[i];
        ASSERT_LT(number, numbering.firstOf.size());
        const auto [known, added] = numberOfText.try_emplace(items[i], number);
        ASSERT_EQ(known->second, number) << items[i];
        if (added) {
            ASSERT_FALSE(used[number]) << "two texts with number " << number;
            used[number] = true;
            EXPECT_EQ(numbering.firstOf[number], i);
        }
    }
    EXPECT_EQ(numberOfText.size(), numbering.firstOf.size());
    // The same items give the same numbers, whatever the threads did.
    EXPECT_EQ(numberDistinct(items, Hash()).numberOf, numbering.numberOf);
}

} // namespace

TEST(DistinctNumbering, SmallAndPartitionedListsWithStrongAndWeakHashes)
{
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{1000}, kPartsFrom + 12345}) {
        SCOPED_TRACE(count);
        std::vector<std::string> items;
        items.reserve(count);
        // About one text in three repeats an earlier one.
        for (std::size_t i = 0; i < count; ++i)
            items.push_back("title " + std::to_string(i % 3 == 2 ? i / 7 : i));
        expectNumbered<StrongHash>(items);
        if (count <= 1000)
            expectNumbered<WeakHash>(items);
    }
}
