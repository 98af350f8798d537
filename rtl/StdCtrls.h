// Standard controls: labels, buttons, radio buttons, check boxes and group boxes.
#pragma once

#include <string>

#include "rtl/Controls.h"

// A text on its parent: aligned in its bounds, optionally wrapped at word ends, optionally
// letting what lies below it show through. A label keeps the bounds it is given.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  ~TLabel() override;

  TAlignment Alignment() const noexcept { return alignment_; }
  void SetAlignment(TAlignment value);
  bool WordWrap() const noexcept { return wordWrap_; }
  void SetWordWrap(bool value);
  bool Transparent() const noexcept { return transparent_; }
  void SetTransparent(bool value);

 private:
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool wordWrap_ = false;
  bool transparent_ = false;
};

// A control that a user clicks: a push button, a check box or a radio button.
class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* owner);
  ~TButtonControl() override;

  // What a user's click on the control does.
  virtual void UserClick() = 0;
};

// A push button. Clicking it gives its form the button's modal result (when it has one), then
// fires OnClick. The default button answers the Enter key, the cancel button the Escape key.
class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const noexcept { return default_; }
  void SetDefault(bool value);
  bool Cancel() const noexcept { return cancel_; }
  void SetCancel(bool value) noexcept { cancel_ = value; }
  TModalResult ModalResult() const noexcept { return modalResult_; }
  void SetModalResult(TModalResult value) noexcept { modalResult_ = value; }

  void Click() override;
  void UserClick() override { Click(); }

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

// A check box: a click toggles it, and each change fires OnClick (except while it is loaded).
class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* owner);
  ~TCheckBox() override;

  bool Checked() const noexcept { return checked_; }
  void SetChecked(bool value);

  void UserClick() override { SetChecked(!checked_); }

 private:
  bool checked_ = false;
};

// A radio button: selecting it clears the other radio buttons of its parent; becoming selected
// fires OnClick (except while it is loaded). A click selects it.
class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* owner);
  ~TRadioButton() override;

  bool Checked() const noexcept { return checked_; }
  void SetChecked(bool value);

  void UserClick() override { SetChecked(true); }

 private:
  void SetState(bool value);

  bool checked_ = false;
};

// A frame with a caption around the controls it holds.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);
  ~TGroupBox() override;
};
