// The samples of an opened file as they are held: a vector whose growth by resize(n) leaves the
// new values uninitialised, so a buffer that a read is about to fill is not cleared first. For a
// large file, clearing it costs as much again as reading it. Everything else (assign,
// resize(n, v), insert) initialises as a plain vector does.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, class Base = std::allocator<T>>
class DefaultInitAllocator : public Base {
  using Traits = std::allocator_traits<Base>;

 public:
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
  };

  using Base::Base;

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    Traits::construct(static_cast<Base&>(*this), p, std::forward<Args>(args)...);
  }
};

using SampleVector = std::vector<std::int16_t, DefaultInitAllocator<std::int16_t>>;
