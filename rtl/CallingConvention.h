// Calling conventions at the library's boundary. They exist on the 32-bit Windows target only;
// elsewhere every function uses the one convention of the platform.
#pragma once

#if defined(_WIN32) && defined(__i386__)
#define KVR_CDECL __cdecl
#define KVR_STDCALL __stdcall
#else
#define KVR_CDECL
#define KVR_STDCALL
#endif

// Marks a function that the shared library exports. On Windows the module-definition file names
// the exports; on ELF targets only marked symbols are visible.
#if defined(_WIN32)
#define KVR_EXPORT
#else
#define KVR_EXPORT __attribute__((visibility("default")))
#endif
