#include "os/Registry.h"

#include <windows.h>

#include <vector>

namespace os {

std::optional<RegistryValue> ReadCurrentUserValue(const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  RegistryValue value;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::vector<char> buffer(size + 1, '\0');
      DWORD read = size;
      if (RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buffer.data()), &read) == ERROR_SUCCESS) {
        value.kind = RegistryValueKind::Text;
        value.text = buffer.data();
      }
    } else {
      value.kind = RegistryValueKind::Other;
    }
  }
  RegCloseKey(handle);
  return value;
}

bool WriteCurrentUserText(const std::string& key, const std::string& name,
                          const std::string& text) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG result =
      RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

bool WriteCurrentUserNumber(const std::string& key, const std::string& name, std::uint32_t number) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  DWORD value = number;
  LONG result = RegSetValueExA(handle, name.c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

bool DeleteCurrentUserValue(const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) {
    return true;
  }
  LONG result = RegDeleteValueA(handle, name.c_str());
  RegCloseKey(handle);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace os
