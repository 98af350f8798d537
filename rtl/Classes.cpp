#include "rtl/Classes.h"

#include <algorithm>

#include "rtl/SysUtils.h"

EListError::~EListError() = default;
EStreamError::~EStreamError() = default;
EFCreateError::~EFCreateError() = default;
EFOpenError::~EFOpenError() = default;

TObject::~TObject() = default;

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent& /*source*/) {
  throw EConvertError("Cannot assign the source object to this object");
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    designing_ = owner_->Designing();
    owner_->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  // Owned components go first, the last made first; each one takes itself off the list.
  while (!components_.empty()) {
    delete components_.back();
  }
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError(Format("List index out of bounds (%d)", {index}));
  }
  return components_[static_cast<std::size_t>(index)];
}

void TComponent::Loaded() {
  loading_ = false;
}

void TComponent::InsertComponent(TComponent* component) {
  components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) noexcept {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) components_.erase(it);
}
