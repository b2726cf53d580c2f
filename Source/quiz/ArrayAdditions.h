#pragma once

#include "Source/quiz/Random.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <ranges>
#include <stdexcept>
#include <type_traits>

// anyObject: a random element of a non-empty list, each equally likely, drawn
// with RandomInteger(0, count - 1). Works on any random-access container
// (QList, QStringList, std::vector, std::array, a C array, std::span).
//
// An empty list is the caller's error: std::out_of_range is thrown, and no
// random value is drawn.

namespace ArrayAdditionsDetail {

template <typename Container> std::int32_t anyIndex(const Container &list)
{
    const auto count = std::ranges::size(list);
    if (count == 0)
        throw std::out_of_range("anyObject: empty list");
    if (count >
        static_cast<std::make_unsigned_t<std::int32_t>>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("anyObject: list too long");
    return RandomInteger(0, static_cast<std::int32_t>(count) - 1);
}

} // namespace ArrayAdditionsDetail

template <typename Container>
concept RandomAccessList =
    std::ranges::random_access_range<Container> && std::ranges::sized_range<Container>;

// A list passed by value or as a temporary, which dies with the full expression.
template <typename Container>
concept TemporaryList = RandomAccessList<Container> && !std::is_lvalue_reference_v<Container>;

// On a list held by the caller: a reference to the element (const when the
// list is const).
template <RandomAccessList Container> decltype(auto) anyObject(Container &list)
{
    const std::int32_t index = ArrayAdditionsDetail::anyIndex(list);
    return *(std::ranges::begin(list) + index);
}

// On a temporary list: a copy of the element, since the list dies with the
// full expression.
template <TemporaryList Container>
auto anyObject(Container &&list) -> std::remove_cvref_t<std::ranges::range_reference_t<Container>>
{
    const std::int32_t index = ArrayAdditionsDetail::anyIndex(list);
    return *(std::ranges::begin(list) + index);
}
