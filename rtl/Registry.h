// Reading values of the current user's registry.
#pragma once

#include <optional>
#include <string>

#include "rtl/SysUtils.h"

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
  ~ERegistryException() override;
};

class TRegistry {
 public:
  // Opens a key of the current user for reading; false when it does not open.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey() noexcept { key_.reset(); }

  // A text value of the open key; empty when it is missing. A value that is not text raises
  // ERegistryException "Invalid data type for '%s'".
  std::string ReadString(const std::string& name) const;

 private:
  std::optional<std::string> key_;
};
