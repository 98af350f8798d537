// Objects, persistent objects and components with an owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

// An index outside a list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  using Exception::Exception;
  ~EListError() override;
};

// Streams: a failure to read or write, and a file that cannot be created or opened
// ("Cannot create file "%s". %s", "Cannot open file "%s". %s").
class EStreamError : public Exception {
 public:
  using Exception::Exception;
  ~EStreamError() override;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ~EFCreateError() override;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ~EFOpenError() override;
};

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};

// A notification event: a handler bound to its object, called with the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose properties can be copied from another one of its kind.
class TPersistent : public TObject {
 public:
  ~TPersistent() override;
  // The base refuses: copying is only possible between classes that know each other.
  virtual void Assign(const TPersistent& source);
};

// A component: it has an owner, which frees it, a name and a tag, and knows whether it is being
// designed or loaded from a stored form. Components are made with `new` and handed to their
// owner at construction; one made without an owner belongs to whoever made it.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const noexcept { return owner_; }
  const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::int32_t Tag() const noexcept { return tag_; }
  void SetTag(std::int32_t tag) noexcept { tag_ = tag; }

  int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;

  // Component state: designing (inside a form designer) and loading (its stored form is being
  // applied).
  bool Designing() const noexcept { return designing_; }
  bool IsLoading() const noexcept { return loading_; }
  // A component made inside a designer is marked before its construction, through its owner:
  // components owned by a designing component are designing too.
  void SetDesigning(bool designing) noexcept { designing_ = designing; }
  void SetLoading(bool loading) noexcept { loading_ = loading; }

  // Called once a stored form has set every property of the component.
  virtual void Loaded();

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component) noexcept;

  TComponent* owner_;
  std::string name_;
  std::int32_t tag_ = 0;
  bool designing_ = false;
  bool loading_ = false;
  std::vector<TComponent*> components_;
};
