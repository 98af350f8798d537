// Forms: windows of controls, shown modelessly or modally, and the classes that stored forms of
// the form library may name; the window of a form, which the program gives forms, and the hooks
// through which tests and the host program watch forms and answer modal ones.
//
// A form's window is the system's side of it. The program or library that composes the layers
// installs a factory of windows at its start (on the Windows target, real windows of Win32
// controls with the form's stored layout). Without one, forms are headless: the form objects are
// all there is, and a modal form is answered through the modal form hook, which clicks the
// objects as a user would click the controls. Every form reports what happens to it to the form
// observer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Controls.h"

class TClassRegistry;
class TLabel;

enum class TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog };
bool IdentToBorderStyle(std::string_view ident, TFormBorderStyle& style);

enum class TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = TSet<TBorderIcon>;
bool IdentToBorderIcon(std::string_view ident, TBorderIcon& icon);

// Where a form appears: where its Left and Top say, or at the centre of the screen.
enum class TPosition : std::uint8_t { poDesigned, poScreenCenter };
bool IdentToPosition(std::string_view ident, TPosition& position);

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

// Makes the window of a form: called once by each form as it is made.
using FormWindowFactory = std::function<std::unique_ptr<FormWindow>(TForm& form)>;
// Sets the factory that gives every form made from now on its window; an empty one makes them
// headless again.
void SetFormWindowFactory(FormWindowFactory factory);

// A form. Its bounds are its position on the screen and the size of its client area; the frame
// around the client area is the system's. A form is hidden until it is shown. The system's side
// of it is its Window().
class TForm : public TWinControl, public FormSite {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  std::int32_t ClientWidth() const noexcept { return Width(); }
  void SetClientWidth(std::int32_t value) { SetWidth(value); }
  std::int32_t ClientHeight() const noexcept { return Height(); }
  void SetClientHeight(std::int32_t value) { SetHeight(value); }

  TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value) noexcept { borderStyle_ = value; }
  TBorderIcons BorderIcons() const noexcept { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value) noexcept { borderIcons_ = value; }
  TPosition Position() const noexcept { return position_; }
  void SetPosition(TPosition value) noexcept { position_ = value; }

  // Shows the form without waiting for it; OnShow fires first.
  void Show();
  void Hide();
  void SetVisible(bool value) override;
  // Shows the form and returns once it has a modal result: a button with a modal result was
  // clicked, or the form was closed (mrCancel). OnShow fires first.
  TModalResult ShowModal();
  bool Modal() const noexcept { return modal_; }
  TModalResult ModalResult() const noexcept { return modalResult_; }
  void SetModalResult(TModalResult value) noexcept override { modalResult_ = value; }
  // What the window's close box does: a modal form gets the result mrCancel, another one is
  // hidden.
  void Close();

  TNotifyEvent OnShow;

  FormWindow& Window() const noexcept { return *window_; }

  // Told by the form's controls (and by the form itself) when they change or leave the form.
  void ControlChanged(TControl& control, TControlChange what) override;
  void ControlRemoved(TControl& control) override;

 protected:
  virtual void DoShow();

 private:
  std::unique_ptr<FormWindow> window_;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TBorderIcons borderIcons_{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize,
                            TBorderIcon::biMaximize};
  TPosition position_ = TPosition::poDesigned;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
};

// The application object: it owns the application's data modules and forms and frees them with
// itself.
class TApplication : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}
  ~TApplication() override;
};

// The form a control stands on: the control at the top of its parents when that is a form (the
// control itself when it is one); null when there is none.
TForm* GetParentForm(const TControl& control) noexcept;

// The classes of the form library with their stored properties (fonts, controls, forms), for
// the registries of stored forms to extend.
const TClassRegistry& FormClasses();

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

// Called once a modal form is up: with a window on the screen, the hook can drive it with
// ClickControl as a user would; a headless form's ClickControl works on the form objects. A form
// still open when the hook returns is closed as with its close box. Without a hook a window
// waits for the user, and a headless form is closed at once as with its close box (there is
// nobody to answer).
using ModalFormHook = std::function<void(TForm& form)>;
void SetModalFormHook(ModalFormHook hook);
// Runs the hook on a modal form that is up; false when no hook is set. For the windows of forms.
bool RunModalFormHook(TForm& form);

// Clicks a control of a form that is shown, through the form's window (window messages for a
// real window). False when the control cannot be clicked.
bool ClickControl(TControl& control);
// Saves a picture of a shown form's window as a 24-bit BMP file; false when the form has no
// window on the screen (always for a headless form).
bool SaveFormImage(TForm& form, const std::string& fileName);
// Lays out the text of a label of a shown form as its window draws it; false when the form has
// no window on the screen (always for a headless form).
bool LayOutLabelText(const TLabel& label, LabelLayout& layout);
