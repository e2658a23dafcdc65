#pragma once

#include <cstddef>
#include <utility>

/**
    The number of fields of an aggregate (a struct with public fields and no constructors),
    counted at compile time: the largest N for which T { f1, ..., fN } compiles. Records
    compared field by field assert their count, so a field added without updating the
    comparison fails the build.
*/
namespace aggregatefields
{
    /** Converts to the type of any field. */
    struct AnyField
    {
        template <typename T>
        operator T() const; // declared only: used in unevaluated expressions
    };

    template <typename T, typename Indices, typename = void>
    struct BraceConstructible : std::false_type
    {
    };

    template <typename T, std::size_t... I>
    struct BraceConstructible<T, std::index_sequence<I...>, std::void_t<decltype (T { (void (I), AnyField {})... })>>
        : std::true_type
    {
    };

    template <typename T, std::size_t N = 0>
    constexpr std::size_t count() noexcept
    {
        if constexpr (BraceConstructible<T, std::make_index_sequence<N + 1>>::value)
            return count<T, N + 1>();
        else
            return N;
    }
}

template <typename T>
constexpr std::size_t aggregateFieldCount() noexcept
{
    return aggregatefields::count<T>();
}
