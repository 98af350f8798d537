// A procedure variable: the address of a function of a library bound at run time. An unbound
// one raises EProcNotBound when called, and never jumps to a null address.
#pragma once

#include "rtl/SysUtils.h"

class EProcNotBound : public Exception {
 public:
  using Exception::Exception;
  ~EProcNotBound() override;
};

[[noreturn]] void RaiseProcNotBound(const char* name);

// Any function address, as a library look-up answers it.
using TProcAddress = void (*)();

// The plain signature of a function pointer type, whatever its calling convention.
template <typename Fn>
struct TProcTraits;
template <typename R, typename... A>
struct TProcTraits<R (*)(A...)> {
  using Signature = R(A...);
};
#if defined(_WIN32) && defined(__i386__)
template <typename R, typename... A>
struct TProcTraits<R(__stdcall*)(A...)> {
  using Signature = R(A...);
};
#endif

template <typename Fn, typename Signature = typename TProcTraits<Fn>::Signature>
class TProcVar;

template <typename Fn, typename R, typename... A>
class TProcVar<Fn, R(A...)> {
 public:
  constexpr explicit TProcVar(const char* name) noexcept : name_(name) {}
  TProcVar(const TProcVar&) = delete;
  TProcVar& operator=(const TProcVar&) = delete;

  TProcVar& operator=(Fn fn) noexcept {
    fn_ = fn;
    return *this;
  }
  // Stores an address found by name in a library; a null address leaves the variable empty.
  void Bind(TProcAddress address) noexcept { fn_ = reinterpret_cast<Fn>(address); }
  void Clear() noexcept { fn_ = nullptr; }

  bool Assigned() const noexcept { return fn_ != nullptr; }
  Fn Get() const noexcept { return fn_; }
  const char* Name() const noexcept { return name_; }

  R operator()(A... args) const {
    if (fn_ == nullptr) RaiseProcNotBound(name_);
    return fn_(args...);
  }

 private:
  const char* name_;
  Fn fn_ = nullptr;
};
