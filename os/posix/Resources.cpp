// Bitmaps embedded in the module: each resource object that the build makes from a resource
// script puts a pointer to one entry per bitmap into the section kvr_resources, which the
// linker gathers between __start_kvr_resources and __stop_kvr_resources. A module without
// resources has no such section.
#include "os/Resources.h"

#include <strings.h>

#include "os/posix/EmbeddedResources.h"

extern "C" {
extern const KvrEmbeddedResource* const __start_kvr_resources[]
    __attribute__((weak, visibility("hidden")));
extern const KvrEmbeddedResource* const __stop_kvr_resources[]
    __attribute__((weak, visibility("hidden")));
}

namespace os {

std::string_view FindBitmapResource(std::string_view name) {
  for (const KvrEmbeddedResource* const* at = __start_kvr_resources;
       at != nullptr && at < __stop_kvr_resources; ++at) {
    const KvrEmbeddedResource* entry = *at;
    std::string_view entryName(entry->name);
    if (entryName.size() != name.size() ||
        strncasecmp(entryName.data(), name.data(), name.size()) != 0) {
      continue;
    }
    std::string_view file(reinterpret_cast<const char*>(entry->begin),
                          static_cast<std::size_t>(entry->end - entry->begin));
    // The embedded file is a BMP file; the resource is what follows its 14-byte file header.
    constexpr std::size_t kFileHeaderSize = 14;
    if (file.size() > kFileHeaderSize && file.substr(0, 2) == "BM") {
      return file.substr(kFileHeaderSize);
    }
    return file;
  }
  return {};
}

}  // namespace os
