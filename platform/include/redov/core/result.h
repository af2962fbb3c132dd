// Result<T>: a value or an error, never both; plus propagation macros.
#pragma once

#include <new>
#include <type_traits>
#include <utility>
#include <variant>

#include "redov/core/assert.h"
#include "redov/core/error.h"

namespace redov
{

namespace detail
{
// A failed result must carry an actual error: a null one is reported and replaced by an
// illegal-state error, so that passing it on can never turn a failure into success.
inline Error RequireError(Error error)
{
  if (error)
    return error;
  AssertionFailed("error", __FILE__, __LINE__);
  return IllegalStateError("Result: failure made from a null error");
}
} // namespace detail

// Tag for a successful Result<void>.
struct OkType
{
};
inline constexpr OkType OK{};

template <typename T>
class [[nodiscard]] Result
{
public:
  Result(const T& value) : _state(value) {}
  Result(T&& value) : _state(std::move(value)) {}
  template <typename U,
            typename = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Error> &&
                                        !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : _state(std::in_place_index<0>, std::forward<U>(value))
  {
  }
  Result(Error error) : _state(detail::RequireError(std::move(error))) {}

  Bool IsOk() const { return _state.index() == 0; }
  Bool IsError() const { return _state.index() == 1; }
  const Error& GetError() const
  {
    static const Error none;
    return IsError() ? std::get<1>(_state) : none;
  }

  // The value; only valid when IsOk().
  T& GetValue() & { return std::get<0>(_state); }
  const T& GetValue() const& { return std::get<0>(_state); }
  T&& GetValue() && { return std::get<0>(std::move(_state)); }
  T& operator*() & { return GetValue(); }
  const T& operator*() const& { return GetValue(); }
  T&& operator*() && { return std::move(*this).GetValue(); }
  T* operator->() { return &GetValue(); }
  const T* operator->() const { return &GetValue(); }

  // The value, or fallback when this holds an error.
  T GetValueOr(T fallback) const& { return IsOk() ? GetValue() : fallback; }

private:
  std::variant<T, Error> _state;
};

// Result of a reference: holds a pointer underneath.
template <typename T>
class [[nodiscard]] Result<T&>
{
public:
  Result(T& value) : _ptr(&value) {}
  Result(Error error) : _error(detail::RequireError(std::move(error))) {}

  Bool IsOk() const { return _ptr != nullptr; }
  Bool IsError() const { return _ptr == nullptr; }
  const Error& GetError() const { return _error; }
  T& GetValue() const { return *_ptr; }
  T& operator*() const { return *_ptr; }
  T* operator->() const { return _ptr; }

private:
  T* _ptr = nullptr;
  Error _error;
};

template <>
class [[nodiscard]] Result<void>
{
public:
  Result() = default;
  Result(OkType) {}
  Result(Error error) : _error(detail::RequireError(std::move(error))) {}
  template <typename U>
  Result(const Result<U>& other) : _error(other.GetError())
  {
  }

  Bool IsOk() const { return !_error; }
  Bool IsError() const { return static_cast<Bool>(_error); }
  const Error& GetError() const { return _error; }

private:
  Error _error;
};

// Runs work, which answers a Result, and answers that; a std::bad_alloc it throws (the standard
// library's strings and containers, or the host's objects, found no memory) is answered as the plain
// out-of-memory error made at loc instead, once the work's frames are gone. Where code that throws
// on a failed allocation is called, this turns that failure into a result like any other.
template <typename WORK>
auto CatchAllocFailure(WORK&& work, Loc loc = Loc::Current()) -> decltype(work())
{
  try
  {
    return work();
  }
  catch (const std::bad_alloc&)
  {
    return OutOfMemoryError(loc);
  }
}

} // namespace redov

#define REDOV_CONCAT_IMPL(a, b) a##b
#define REDOV_CONCAT(a, b) REDOV_CONCAT_IMPL(a, b)

// Returns the error of expr from the enclosing function, unchanged.
#define RETURN_IF_ERROR(expr)          \
  do                                   \
  {                                    \
    auto&& redov_result_ = (expr);     \
    if (redov_result_.IsError())       \
      return redov_result_.GetError(); \
  } while (false)

// Evaluates expr; on error returns it, otherwise assigns (or declares) lhs with its value.
#define ASSIGN_OR_RETURN(lhs, expr) ASSIGN_OR_RETURN_IMPL(REDOV_CONCAT(redov_result_, __LINE__), lhs, expr)
#define ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr) \
  auto&& tmp = (expr);                        \
  if (tmp.IsError())                          \
    return tmp.GetError();                    \
  lhs = std::move(tmp).GetValue()
