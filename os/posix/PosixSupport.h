// What the Linux twin's implementation of the OS layer shares: the kinds of handle that close
// themselves (os/ScopedHandle.h). A file is held as os/FilesSystem.h says, on both targets.
#pragma once

#include <curl/curl.h>
#include <dlfcn.h>

#include "os/ScopedHandle.h"

namespace os {

// A library that dlopen loaded, or counted once more.
struct LoadedLibraryTraits {
  using Handle = void*;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle library) noexcept { return dlclose(library) == 0; }
};
using LoadedLibrary = ScopedHandle<LoadedLibraryTraits>;

// An easy handle of libcurl: one transfer.
struct CurlEasyTraits {
  using Handle = CURL*;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle easy) noexcept {
    curl_easy_cleanup(easy);
    return true;
  }
};
using CurlEasy = ScopedHandle<CurlEasyTraits>;

// A list of header lines of libcurl.
struct CurlListTraits {
  using Handle = curl_slist*;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle list) noexcept {
    curl_slist_free_all(list);
    return true;
  }
};
using CurlList = ScopedHandle<CurlListTraits>;

}  // namespace os
