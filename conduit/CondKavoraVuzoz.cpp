// The entry of the conduit library: what happens when the host loads and unloads it.

#include "conduit/hskBaseClasses.h"

namespace {

// Lives from the library's load to its unload. The singleton registry outlives every component
// and is freed last.
struct LibraryLifetime {
  LibraryLifetime() = default;
  LibraryLifetime(const LibraryLifetime&) = delete;
  LibraryLifetime& operator=(const LibraryLifetime&) = delete;
  ~LibraryLifetime() { FreeSingletonList(); }
};

const LibraryLifetime lifetime;

}  // namespace
