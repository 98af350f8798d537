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

// What every procedure variable has, whatever its signature: the exported name it is bound by
// and the address it holds. Binding works on this, so one list can hold variables of any type.
class TProcVarBase {
 public:
  TProcVarBase(const TProcVarBase&) = delete;
  TProcVarBase& operator=(const TProcVarBase&) = delete;

  const char* Name() const noexcept { return name_; }
  bool Assigned() const noexcept { return address_ != nullptr; }
  TProcAddress Address() const noexcept { return address_; }
  // Stores an address found by name in a library; a null address leaves the variable empty.
  void Bind(TProcAddress address) noexcept { address_ = address; }
  void Clear() noexcept { address_ = nullptr; }

 protected:
  constexpr explicit TProcVarBase(const char* name) noexcept : name_(name) {}
  ~TProcVarBase() = default;

 private:
  const char* name_;
  TProcAddress address_ = nullptr;
};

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
class TProcVar<Fn, R(A...)> : public TProcVarBase {
 public:
  constexpr explicit TProcVar(const char* name) noexcept : TProcVarBase(name) {}

  TProcVar& operator=(Fn fn) noexcept {
    Bind(reinterpret_cast<TProcAddress>(fn));
    return *this;
  }
  Fn Get() const noexcept { return reinterpret_cast<Fn>(Address()); }

  R operator()(A... args) const {
    if (!Assigned()) RaiseProcNotBound(Name());
    return Get()(args...);
  }
};

// A bound name that nothing in the library calls: only its address is kept.
using TUncalledProc = void (*)();
using TProcVarUncalled = TProcVar<TUncalledProc>;
