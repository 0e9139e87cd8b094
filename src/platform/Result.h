#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

/// What went wrong, in the coarse classes callers branch on; the message says the rest.
enum class ErrorKind {
    InvalidInput,
    NotFound,
    Io,
    Network,
    Timeout,
    Cancelled,
    Unsupported,
    Internal,
};

/// A failure that crosses a component boundary: a kind to branch on and a readable message.
struct Error {
    ErrorKind kind = ErrorKind::Internal;
    QString message;
};

/// A value or an Error. No exceptions cross components; fallible operations return this.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const&
    {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(m_state);
    }
    T& value() &
    {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(m_state);
    }
    T&& value() &&
    {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(std::move(m_state));
    }
    const Error& error() const
    {
        assert(!ok() && "error() of a successful Result");
        return std::get<Error>(m_state);
    }
    T valueOr(T fallback) const { return ok() ? std::get<T>(m_state) : std::move(fallback); }

private:
    std::variant<T, Error> m_state;
};

/// The Result of an operation that has nothing to return but may fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const
    {
        assert(!ok() && "error() of a successful Result");
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

inline Error makeError(ErrorKind kind, QString message) { return Error { kind, std::move(message) }; }
