#pragma once

#include <optional>
#include <utility>
#include <variant>

// A value, or the error why there is none. Modelled on C++23's std::expected, with two
// differences a move to it would have to undo: ok() stands for has_value(), and an error
// converts implicitly (`return error;`) where std::expected needs std::unexpected(error).
template <typename T, typename E>
class Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const E& error() const { return std::get<1>(state_); }
    E& error() { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// Success with nothing to give, or the error. Asked with ok() only: as a bare bool, a result
// that holds no value is too easily read as "there is an error".
template <typename E>
class Expected<void, E> {
public:
    Expected() = default;
    Expected(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    const E& error() const { return *error_; }
    E& error() { return *error_; }

private:
    std::optional<E> error_;
};
