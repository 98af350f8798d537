// A handle of the operating system that closes itself: a file, a connection, a drawing object.
// Each kind of handle has its traits (os/win32/WindowsSupport.h, os/posix/PosixSupport.h, and
// os/FilesSystem.h for the files of both):
//
//   struct Traits {
//     using Handle = ...;                        // the system's type
//     static Handle Invalid() noexcept;          // the value that holds nothing
//     static bool Close(Handle handle) noexcept; // false when the system reports a failure
//   };
//
// Most kinds hold nothing as a null pointer and need no more than their close function:
// NullableHandle<Handle, &Close>.
#pragma once

#include <utility>

namespace os {

template <typename Traits>
class ScopedHandle {
 public:
  using Handle = typename Traits::Handle;

  ScopedHandle() noexcept = default;
  explicit ScopedHandle(Handle handle) noexcept : handle_(handle) {}
  // Closes the handle; a failure of that close is not reported.
  ~ScopedHandle() { static_cast<void>(Close()); }

  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  Handle Get() const noexcept { return handle_; }
  bool Valid() const noexcept { return handle_ != Traits::Invalid(); }

  // Gives the handle up without closing it.
  [[nodiscard]] Handle Release() noexcept { return std::exchange(handle_, Traits::Invalid()); }
  // Closes the handle held and takes `handle` in its place.
  void Reset(Handle handle = Traits::Invalid()) noexcept {
    static_cast<void>(Close());
    handle_ = handle;
  }
  // Closes the handle now; false when the system reports that the close failed (the handle is
  // given up all the same). Holding nothing, it does nothing and answers true.
  [[nodiscard]] bool Close() noexcept {
    if (!Valid()) return true;
    return Traits::Close(Release());
  }

 private:
  Handle handle_ = Traits::Invalid();
};

// The traits of a kind of handle that holds nothing as a null pointer and is closed by
// `CloseFunction`, which answers whether the system reports success.
template <typename T, auto CloseFunction>
struct NullableHandleTraits {
  using Handle = T;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return CloseFunction(handle); }
};

template <typename T, auto CloseFunction>
using NullableHandle = ScopedHandle<NullableHandleTraits<T, CloseFunction>>;

}  // namespace os
