#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

// Below this many items a thread costs more than it saves.
inline constexpr std::size_t kThreadsFrom = 20000;
// Numbering one list in parts pays from a larger size: below it, the
// threads that a library's five keys already number on are enough.
inline constexpr std::size_t kPartsFrom = 200000;

// Runs work(begin, end) over [0, count) in slices, on several threads when
// the work is large: `size` items in all (count when 0), at least `from`.
// What a slice throws (want of memory) comes out here.
template <typename Work>
void inParallel(std::size_t count, const Work &work, std::size_t size = 0,
                std::size_t from = kThreadsFrom)
{
    const std::size_t threads =
        std::max(size, count) < from
            ? 1
            : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (threads == 1) {
        work(std::size_t{0}, count);
        return;
    }
    std::vector<std::future<void>> slices;
    for (std::size_t t = 0; t < threads; ++t)
        slices.push_back(
            std::async(std::launch::async, work, count * t / threads, count * (t + 1) / threads));
    for (std::future<void> &slice : slices)
        slice.get();
}

// The distinct items of a list, numbered densely from 0: numberOf[i] is
// item i's number, equal items have one, and firstOf[n] is the first item
// with number n.
struct DistinctNumbering
{
    std::vector<std::uint32_t> numberOf;
    std::vector<std::uint32_t> firstOf;
};

// Numbers the distinct items of `items`, `hash` giving each a 64-bit hash.
// A large list (a library's million titles) is split by hash into parts,
// each numbered on a thread of its own in an open-addressing table; numbers
// run part after part, in order of first appearance within each, so they
// depend on the items alone, never on the threads.
template <typename Item, typename Hash>
DistinctNumbering numberDistinct(const std::vector<Item> &items, const Hash &hash)
{
    const std::size_t count = items.size();
    const std::size_t parts = count < kPartsFrom ? 1 : 16;
    std::vector<std::uint64_t> hashes(count);
    inParallel(
        count,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                hashes[i] = hash(items[i]);
        },
        0, kPartsFrom);

    // Parts by the hash's top bits, buckets by its low bits.
    const auto partOf = [parts](std::uint64_t h) {
        return parts == 1 ? std::size_t{0} : static_cast<std::size_t>(h >> 60);
    };
    struct Part
    {
        std::vector<std::uint32_t> firsts; // per local number, the first item
        std::vector<std::uint32_t> localOf;
        std::vector<std::uint32_t> itemsHere; // the items of this part, in order
    };
    std::vector<Part> numbered(parts);
    const auto numberPart = [&](std::size_t p) {
        Part &part = numbered[p];
        for (std::size_t i = 0; i < count; ++i) {
            if (partOf(hashes[i]) == p)
                part.itemsHere.push_back(static_cast<std::uint32_t>(i));
        }
        struct Bucket
        {
            std::uint32_t tag = 0; // 0: empty
            std::uint32_t number = 0;
        };
        std::vector<Bucket> buckets(
            std::bit_ceil(std::max<std::size_t>(part.itemsHere.size(), 8) * 2));
        const std::size_t mask = buckets.size() - 1;
        part.localOf.reserve(part.itemsHere.size());
        for (const std::uint32_t i : part.itemsHere) {
            // The hash's middle bits beside each number spare reading the
            // items of buckets that merely collide.
            const auto tag = static_cast<std::uint32_t>(hashes[i] >> 28) | 1;
            std::size_t bucket = hashes[i] & mask;
            for (;;) {
                Bucket &candidate = buckets[bucket];
                if (candidate.tag == 0) {
                    candidate = {tag, static_cast<std::uint32_t>(part.firsts.size())};
                    part.firsts.push_back(i);
                    part.localOf.push_back(candidate.number);
                    break;
                }
                if (candidate.tag == tag && items[part.firsts[candidate.number]] == items[i]) {
                    part.localOf.push_back(candidate.number);
                    break;
                }
                bucket = (bucket + 1) & mask;
            }
        }
    };
    // The parts on threads of their own, sized by the items they share.
    inParallel(
        parts,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; ++p)
                numberPart(p);
        },
        count, kPartsFrom);

    DistinctNumbering result;
    result.numberOf.resize(count);
    for (const Part &part : numbered) {
        const auto base = static_cast<std::uint32_t>(result.firstOf.size());
        result.firstOf.insert(result.firstOf.end(), part.firsts.begin(), part.firsts.end());
        for (std::size_t j = 0; j < part.itemsHere.size(); ++j)
            result.numberOf[part.itemsHere[j]] = base + part.localOf[j];
    }
    return result;
}
