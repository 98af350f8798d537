/*
 * Finds a bitmap resource by name in the module that holds this code and returns its bytes, or an
 * empty view when a step fails.
 */
#include "os/Resources.h"

#include <windows.h>

#include <string>

#include "os/win32/ThisModule.h"

namespace os {

std::string_view FindBitmapResource(std::string_view name) {
  HMODULE module = ThisModule();
  if (module == nullptr) return {};
  std::string zeroTerminated(name);
  HRSRC resource = FindResourceA(module, zeroTerminated.c_str(), MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, resource);
  DWORD size = SizeofResource(module, resource);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  // The view points into the loaded module itself: nothing is copied or to be freed.
  return std::string_view(static_cast<const char*>(data), size);
}

}  // namespace os
