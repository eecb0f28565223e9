#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a page could not be created, read or written, in plain words for the user.
struct PageError {
    int page = 0;      // 1 to 5; 0 when the failure belongs to no page
    QString fileName;  // the file as it was addressed; empty when no file was involved
    QString reason;    // e.g. "has 12 lines; a page needs at least 15"

    // "Page 2 (pvx2.txt): reason", or the reason alone when page and file are unknown.
    QString message() const;

    friend bool operator==(const PageError&, const PageError&) = default;
};

// A value, or the reason why there is none.
template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(PageError error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const PageError& error() const { return std::get<PageError>(state_); }
    PageError& error() { return std::get<PageError>(state_); }

private:
    std::variant<T, PageError> state_;
};

// No value to give: empty on success, the error otherwise.
using Status = std::optional<PageError>;
