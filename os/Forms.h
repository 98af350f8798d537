// The system's side of the form library's forms, and the hooks through which tests and the host
// program watch forms and answer modal ones.
//
// On the Windows target a form becomes a real window of Win32 controls with its stored layout
// when it is first shown; a modal form runs a message loop of its own until it has a modal
// result. On the Linux twin forms stay headless: the form objects are all there is, and a modal
// form is answered through the modal form hook. On both targets every form reports what
// happens to it to the form observer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Controls.h"

class TForm;
class TLabel;

namespace os {

// The text of a label as its window draws it: the lines it is broken into and the room they take.
struct LabelLayout {
  std::vector<std::string> lines;  // code page 1252
  int width = 0;                   // of the widest line as drawn, in pixels
  int height = 0;                  // of all the lines
};

// The window of one form, made and kept in step by the form.
class FormWindow {
 public:
  FormWindow() = default;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  virtual ~FormWindow();

  // Shows the form's window without waiting for it.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Shows the window modally and returns once the form has a modal result.
  virtual void RunModal() = 0;
  // A property of a control of the form, or of the form itself, has changed.
  virtual void Changed(TControl& control, TControlChange what) = 0;
  // A control leaves the form: it is freed or taken out of its parent.
  virtual void Removed(TControl& control) = 0;
  // Clicks a push button, check box or radio button as a user would; false when the control
  // is not one of those, or is hidden or disabled.
  virtual bool Click(TControl& control) = 0;
  // Saves what the window shows as a 24-bit BMP file; false when there is no window.
  virtual bool SaveImage(const std::string& fileName) = 0;
  // Lays out a label's text as the window draws it; false when there is no window.
  virtual bool LayOutLabel(const TLabel& label, LabelLayout& layout) = 0;
};

std::unique_ptr<FormWindow> CreateFormWindow(TForm& form);

// Whether forms become real windows on this target.
#if defined(_WIN32)
inline constexpr bool kFormsHaveWindows = true;
#else
inline constexpr bool kFormsHaveWindows = false;
#endif

// What happens to forms, as the form observer is told.
enum class FormEventKind : std::uint8_t {
  Shown,        // shown modelessly
  ShownModal,   // shown modally (the modal form hook follows once the window is up)
  Hidden,       // hidden, also at the end of a modal show
  TextChanged,  // the caption of the form or of one of its controls changed
  Freed,        // the form is being freed
};

struct FormEvent {
  FormEventKind kind;
  const TForm* form;
  const TControl* control;  // TextChanged: the control (the form for its own caption)
  std::string text;         // TextChanged: the new caption
};

using FormObserver = std::function<void(const FormEvent& event)>;
// Sets the one observer; an empty one ends the observing. Changes made while a form is being
// loaded from its stored form are not reported.
void SetFormObserver(FormObserver observer);
void NotifyFormObserver(const FormEvent& event);

// Called once a modal form is up: on the Windows target its window is on the screen, so the
// hook can drive it with ClickControl as a user would; on the Linux twin ClickControl works on
// the form objects. A form still open when the hook returns is closed as with its close box.
// Without a hook the Windows target waits for the user, and the Linux twin closes the form at
// once as with its close box (there is nobody to answer).
using ModalFormHook = std::function<void(TForm& form)>;
void SetModalFormHook(ModalFormHook hook);
// Runs the hook on a modal form that is up; false when no hook is set.
bool RunModalFormHook(TForm& form);

// Clicks a control of a form that is shown, through the form's window (window messages on the
// Windows target). False when the control cannot be clicked.
bool ClickControl(TControl& control);
// Saves a picture of a shown form's window as a 24-bit BMP file; false when the form has no
// window on the screen (always on the Linux twin).
bool SaveFormImage(TForm& form, const std::string& fileName);
// Lays out the text of a label of a shown form as its window draws it; false when the form has
// no window on the screen (always on the Linux twin).
bool LayOutLabelText(const TLabel& label, LabelLayout& layout);

// Whether this process can show windows at all: false on the Windows target when the system has
// no display for them (Wine without an X display); always true on the Linux twin, whose forms
// need none.
bool WindowsCanBeShown();

}  // namespace os
