// The entry of a shared library. The operating system's glue (os/win32/entry, os/posix/entry),
// compiled into the library alone, calls these two when the library is loaded and unloaded; the
// library defines them.
#pragma once

namespace os {

// Runs the library's start-up; false when it failed. The Windows target then refuses the load;
// the Linux twin cannot refuse a load from inside, so the library stays loaded without what the
// start-up would have made.
bool LibraryStartUp() noexcept;

// Runs the library's close-down when it is unloaded. `processEnding`: the whole process is ending
// and the system takes everything back itself; libraries that the start-up loaded may already
// be gone.
void LibraryCloseDown(bool processEnding) noexcept;

}  // namespace os
