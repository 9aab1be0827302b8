// The check every table of rows keyed by an enumeration makes: one row per
// value, row i for the value i, so that indexing by the value finds its
// row and a value without a row does not compile. The enumeration ends in
// Count, the number of its values.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace pelnora {

template <auto Key, typename Rows>
constexpr bool OneRowPerValueInOrder(const Rows& rows) {
    using Enum = std::remove_cvref_t<decltype((*std::begin(rows)).*Key)>;
    if (std::size(rows) != static_cast<std::size_t>(Enum::Count)) return false;
    std::size_t i = 0;
    for (const auto& row : rows) {
        if (static_cast<std::size_t>(row.*Key) != i++) return false;
    }
    return true;
}

}  // namespace pelnora
