// Forms: windows of controls, shown modelessly or modally, and the classes that stored forms of
// the form library may name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "rtl/Controls.h"

namespace os {
class FormWindow;
}
class TClassRegistry;

enum class TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog };
bool IdentToBorderStyle(std::string_view ident, TFormBorderStyle& style);

enum class TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = TSet<TBorderIcon>;
bool IdentToBorderIcon(std::string_view ident, TBorderIcon& icon);

// Where a form appears: where its Left and Top say, or at the centre of the screen.
enum class TPosition : std::uint8_t { poDesigned, poScreenCenter };
bool IdentToPosition(std::string_view ident, TPosition& position);

// A form. Its bounds are its position on the screen and the size of its client area; the frame
// around the client area is the system's. A form is hidden until it is shown. The system's
// side of it (a window of Win32 controls on the Windows target, nothing on the Linux twin) is
// its Window().
class TForm : public TWinControl {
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
  void SetModalResult(TModalResult value) noexcept { modalResult_ = value; }
  // What the window's close box does: a modal form gets the result mrCancel, another one is
  // hidden.
  void Close();

  TNotifyEvent OnShow;

  os::FormWindow& Window() const noexcept { return *window_; }

  // Told by the form's controls (and by the form itself) when they change or leave the form.
  void ControlChanged(TControl& control, TControlChange what);
  void ControlRemoved(TControl& control);

 protected:
  virtual void DoShow();

 private:
  std::unique_ptr<os::FormWindow> window_;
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

// The classes of the form library with their stored properties (fonts, controls, forms), for
// the registries of stored forms to extend.
const TClassRegistry& FormClasses();
