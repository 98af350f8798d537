// What the Linux twin's implementation of the OS layer shares: the kinds of handle that close
// themselves (os/ScopedHandle.h). A file is held as os/FilesSystem.h says, on both targets.
#pragma once

#include <curl/curl.h>
#include <dlfcn.h>

#include "os/ScopedHandle.h"

namespace os {

// A library that dlopen loaded, or counted once more.
inline bool CloseLibrary(void* library) noexcept {
  return dlclose(library) == 0;
}
using LoadedLibrary = NullableHandle<void*, &CloseLibrary>;

// An easy handle of libcurl (one transfer), and a list of header lines; freeing them reports
// nothing.
inline bool FreeCurlEasy(CURL* easy) noexcept {
  curl_easy_cleanup(easy);
  return true;
}
using CurlEasy = NullableHandle<CURL*, &FreeCurlEasy>;

inline bool FreeCurlList(curl_slist* list) noexcept {
  curl_slist_free_all(list);
  return true;
}
using CurlList = NullableHandle<curl_slist*, &FreeCurlList>;

}  // namespace os
