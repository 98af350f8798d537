// Values of the current user's registry. On Windows it is the system's registry; on the Linux
// twin it is a text file standing in for it: $KVR_REGISTRY, or ~/.kvr-registry when that is not
// set. Each key is a line "[Key\Path]", followed by its values, one per line, as
// "Name=REG_SZ:text" or "Name=REG_DWORD:number"; key names are compared without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
