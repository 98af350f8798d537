// Values of the current user's registry, and the form library's reader of them (TRegistry). On
// Windows it is the system's registry; on the Linux twin it is a text file standing in for it:
// $KVR_REGISTRY, or ~/.kvr-registry when that is not set. Each key is a line "[Key\Path]", followed
// by its values, one per line, as "Name=REG_SZ:text" or "Name=REG_DWORD:number"; key names are
// compared without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rtl/SysUtils.h"

namespace os {

enum class RegistryValueKind : std::uint8_t { Missing, Text, Other };

struct RegistryValue {
  RegistryValueKind kind = RegistryValueKind::Missing;
  std::string text;  // the text of a text value
};

// Reads one value of a key of the current user, opened for reading only; nullopt when the key
// does not open.
std::optional<RegistryValue> ReadCurrentUserValue(const std::string& key, const std::string& name);

// Writes a text value, creating the key; false when it cannot be written.
bool WriteCurrentUserText(const std::string& key, const std::string& name, const std::string& text);
// Writes a 32-bit number value, creating the key; false when it cannot be written.
bool WriteCurrentUserNumber(const std::string& key, const std::string& name, std::uint32_t number);
// Removes a value; true when it is gone afterwards (also when there was none).
bool DeleteCurrentUserValue(const std::string& key, const std::string& name);

}  // namespace os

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
