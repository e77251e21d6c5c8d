#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace storage {

// One slot of a change set: absent (the column is left alone) or present with a
// value. For a nullable column the present value may itself be null
// (std::nullopt), which writes NULL.
template<class T>
class Value
{
public:
    Value() = default;

    template<class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U &&>)
    Value(U &&value) // NOLINT(google-explicit-constructor): slots are filled by plain assignment
        : m_value(std::in_place, std::forward<U>(value))
    {
    }

    static Value absent() { return {}; }

    bool isPresent() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }

    bool operator==(const Value &other) const = default;

private:
    std::optional<T> m_value;
};

} // namespace storage
