// TRegistry (os/Registry.h), the same on both targets.
#include "os/Registry.h"

ERegistryException::~ERegistryException() = default;

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  // A key opens when it exists; asking for any value tells.
  if (!os::ReadCurrentUserValue(key, "")) return false;
  key_ = key;
  return true;
}

std::string TRegistry::ReadString(const std::string& name) const {
  if (!key_) return {};
  std::optional<os::RegistryValue> value = os::ReadCurrentUserValue(*key_, name);
  if (!value || value->kind == os::RegistryValueKind::Missing) return {};
  if (value->kind != os::RegistryValueKind::Text) {
    throw ERegistryException(Format("Invalid data type for '%s'", {name}));
  }
  return value->text;
}
