// The windows of forms on this target: the system's side of the form library's forms
// (rtl/Forms.h).
//
// On the Windows target a form becomes a real window of Win32 controls with its stored layout
// when it is first shown; a modal form runs a message loop of its own until it has a modal
// result. On the Linux twin forms stay headless, as the form library makes them without a
// window of the system: the form objects are all there is.
#pragma once

namespace forms {

// Whether forms become real windows on this target.
#if defined(_WIN32)
inline constexpr bool kFormsHaveWindows = true;
#else
inline constexpr bool kFormsHaveWindows = false;
#endif

// Gives every form made from now on the window of this target (SetFormWindowFactory): the
// program or library that composes the layers calls it once as it starts. On the Linux twin
// there is no window to give, and forms stay headless.
void InstallFormWindows();

// Whether this process can show windows at all: false on the Windows target when the system has
// no display for them (Wine without an X display); always true on the Linux twin, whose forms
// need none.
bool WindowsCanBeShown();

}  // namespace forms
