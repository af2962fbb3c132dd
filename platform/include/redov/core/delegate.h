// Delegate: a callable bound to one method of a counted object; it holds a reference to the
// object, so the object lives as long as any copy of the delegate.
#pragma once

#include <cstring>
#include <type_traits>

#include "redov/core/strongref.h"

namespace redov
{

template <typename SIGNATURE>
class Delegate;

// A delegate of signature R(ARGS...). An empty delegate is not callable (IsEmpty); copying
// only adds a reference, so it cannot fail.
template <typename R, typename... ARGS>
class Delegate<R(ARGS...)>
{
public:
  Delegate() = default;

  // Binds method of object (a const method of T, T derived from RefCounted).
  template <typename T>
  static Delegate Bind(const StrongRef<T>& object, R (T::*method)(ARGS...) const)
  {
    static_assert(sizeof(method) <= sizeof(MethodBytes), "method pointer too large");
    Delegate delegate;
    delegate._object = StrongRef<const RefCounted>(object.Get());
    std::memcpy(delegate._method, &method, sizeof(method));
    delegate._call = [](const RefCounted* target, const MethodBytes& bytes, ARGS... args) -> R {
      R (T::*bound)(ARGS...) const;
      std::memcpy(&bound, bytes, sizeof(bound));
      return (static_cast<const T*>(target)->*bound)(std::forward<ARGS>(args)...);
    };
    return delegate;
  }

  // True when nothing is bound.
  Bool IsEmpty() const { return _call == nullptr; }
  // Calls the bound method; the delegate must not be empty.
  R operator()(ARGS... args) const { return _call(_object.Get(), _method, std::forward<ARGS>(args)...); }
  // Drops the binding and the reference.
  void Reset()
  {
    _object.Reset();
    _call = nullptr;
  }

private:
  using MethodBytes = unsigned char[32];
  StrongRef<const RefCounted> _object;
  alignas(void*) MethodBytes _method = {};
  R (*_call)(const RefCounted*, const MethodBytes&, ARGS...) = nullptr;
};

} // namespace redov
