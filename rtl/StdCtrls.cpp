/*
 * Keeps the state of labels, buttons, check boxes and radio buttons, and reports changes through
 * Changed. Setters return early on an equal value, so repeating one causes no event. For check
 * boxes and radio buttons the click follows from the change of state, so setting it from code
 * fires it too, except while loading.
 */
#include "rtl/StdCtrls.h"

TLabel::TLabel(TComponent* owner) : TControl(owner) {}
TLabel::~TLabel() = default;

void TLabel::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Changed(TControlChange::Text);
}

void TLabel::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  Changed(TControlChange::Text);
}

void TLabel::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed(TControlChange::Color);
}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  SetTabStopDefault(true);
}
TButtonControl::~TButtonControl() = default;

TButton::TButton(TComponent* owner) : TButtonControl(owner) {}
TButton::~TButton() = default;

void TButton::SetDefault(bool value) {
  if (value == default_) return;
  default_ = value;
  Changed(TControlChange::State);
}

// The form gets the modal result before the inherited Click runs, so an OnClick handler can still
// replace it.
void TButton::Click() {
  if (modalResult_ != mrNone) {
    if (FormSite* form = GetParentFormSite(*this)) form->SetModalResult(modalResult_);
  }
  TButtonControl::Click();
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {}
TCheckBox::~TCheckBox() = default;

void TCheckBox::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed(TControlChange::State);
  if (!IsLoading()) Click();
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {}
TRadioButton::~TRadioButton() = default;

// Siblings are cleared through SetState, which does not click, so only the newly selected button
// does, and only once the group is consistent. Buttons under another parent are untouched.
void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  SetState(value);
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
      if (other != nullptr && other != this) other->SetState(false);
    }
  }
  if (!IsLoading()) Click();
}

void TRadioButton::SetState(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed(TControlChange::State);
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {}
TGroupBox::~TGroupBox() = default;
