#pragma once
// One result type for everything that can fail: a value, or an error with its message.
//
//   Result<Bytes> read(const std::string& path);        // a value or an error
//   Result<> remove(const std::string& path);           // success or an error, no value
//   Result<Page> open(...) {
//       TRY(auto bytes, read(path));                    // the error returns early, as it is
//       TRY_VOID(check(bytes));
//       return Page{...};
//   }
//
// The type is [[nodiscard]], so a failure nobody looks at is a compile warning. Messages name
// what failed and on what ("cannot open '/x/y.mp4': No such file"), ready for the log or for a
// panel after "Error: ". Exceptions stay at the library boundaries and are caught there.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace brisklet {

// The error side: a message. `Error` converts into any Result, so `return Error{"..."};` works
// in a function of any result type.
struct Error {
    std::string message;
};

inline Error errorOf(std::string message) { return Error{std::move(message)}; }

template <class T = void>
class [[nodiscard]] Result {
public:
    using Value = T;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    // The constraint keeps Result and Error out, so the copy and move constructors are not hidden.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload)
    template <class U>
    requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::decay_t<U>, Result> &&
             !std::is_same_v<std::decay_t<U>, Error>) Result(U&& value)
        : m_state(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT: implicit
    // NOLINTEND(bugprone-forwarding-reference-overload)
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }  // only when ok()
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(value()) : std::move(fallback); }

    const std::string& error() const { return std::get<1>(m_state).message; }  // only when failed
    Error takeError() && { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, Error> m_state;
};

// Success or an error, with no value.
template <>
class [[nodiscard]] Result<void> {
public:
    using Value = void;

    Result() = default;                                                         // success
    Result(Error error) : m_error(std::move(error.message)), m_failed(true) {}  // NOLINT

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error; }  // empty when ok
    Error takeError() && { return Error{std::move(m_error)}; }

private:
    std::string m_error;
    bool m_failed = false;
};

}  // namespace brisklet

#define BRISKLET_CONCAT_INNER(a, b) a##b
#define BRISKLET_CONCAT(a, b) BRISKLET_CONCAT_INNER(a, b)

// TRY(declaration, expression): evaluates a Result; a failure returns its error from the
// enclosing function (whose return type is any Result), a success declares `declaration` with
// the value moved out.
#define TRY(declaration, ...) \
    TRY_IMPL(BRISKLET_CONCAT(tryResult_, __LINE__), declaration, __VA_ARGS__)
#define TRY_IMPL(tmp, declaration, ...)               \
    auto tmp = (__VA_ARGS__);                         \
    if (!tmp.ok()) return std::move(tmp).takeError(); \
    declaration = std::move(tmp).value()

// TRY_VOID(expression): a Result whose failure returns early and whose value, if any, is dropped.
#define TRY_VOID(...)                                                   \
    do {                                                                \
        auto tryResult_ = (__VA_ARGS__);                                \
        if (!tryResult_.ok()) return std::move(tryResult_).takeError(); \
    } while (false)
