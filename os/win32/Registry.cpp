/*
 * Reads, writes and deletes single values below the current user's registry key. Each call opens
 * its key anew and holds it in a RegistryKey, which closes it on every way out.
 */
#include "os/Registry.h"

#include <vector>

#include "os/win32/WindowsSupport.h"

namespace os {

namespace {

// A key of the current user, opened with the access asked for; holds nothing when it does not
// open.
RegistryKey OpenKey(const std::string& key, REGSAM access) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, access, &handle) != ERROR_SUCCESS) {
    return RegistryKey();
  }
  return RegistryKey(handle);
}

// A key of the current user opened for writing, created when it is missing.
RegistryKey CreateKey(const std::string& key) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return RegistryKey();
  }
  return RegistryKey(handle);
}

}  // namespace

// Gives nullopt only when the key does not open; a value that is missing from an open key comes
// back as a default RegistryValue.
std::optional<RegistryValue> ReadCurrentUserValue(const std::string& key, const std::string& name) {
  RegistryKey handle = OpenKey(key, KEY_READ);
  if (!handle.Valid()) return std::nullopt;
  RegistryValue value;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(handle.Get(), name.c_str(), nullptr, &type, nullptr, &size) ==
      ERROR_SUCCESS) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      // Registry text may be stored without its final zero, so the buffer has one zero byte more
      // than the value and can be read as a C string.
      std::vector<char> buffer(size + 1, '\0');
      DWORD read = size;
      if (RegQueryValueExA(handle.Get(), name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buffer.data()), &read) == ERROR_SUCCESS) {
        value.kind = RegistryValueKind::Text;
        value.text = buffer.data();
      }
    } else {
      value.kind = RegistryValueKind::Other;
    }
  }
  return value;
}

bool WriteCurrentUserText(const std::string& key, const std::string& name,
                          const std::string& text) {
  RegistryKey handle = CreateKey(key);
  if (!handle.Valid()) return false;
  // The stored size includes the final zero: "abc" is written as 4 bytes.
  return RegSetValueExA(handle.Get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool WriteCurrentUserNumber(const std::string& key, const std::string& name, std::uint32_t number) {
  RegistryKey handle = CreateKey(key);
  if (!handle.Valid()) return false;
  DWORD value = number;
  return RegSetValueExA(handle.Get(), name.c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

bool DeleteCurrentUserValue(const std::string& key, const std::string& name) {
  RegistryKey handle = OpenKey(key, KEY_SET_VALUE);
  // A key that does not open counts as having nothing to delete, just as a missing value does
  // below.
  if (!handle.Valid()) return true;
  LONG result = RegDeleteValueA(handle.Get(), name.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace os
