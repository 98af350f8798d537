// The hooks of the form windows, the same on both targets.
#include "os/Forms.h"

#include <utility>

#include "rtl/Forms.h"
#include "rtl/StdCtrls.h"

namespace os {

namespace {

FormObserver& Observer() {
  static FormObserver observer;
  return observer;
}

ModalFormHook& ModalHook() {
  static ModalFormHook hook;
  return hook;
}

}  // namespace

FormWindow::~FormWindow() = default;

void SetFormObserver(FormObserver observer) {
  Observer() = std::move(observer);
}

void NotifyFormObserver(const FormEvent& event) {
  if (Observer()) Observer()(event);
}

void SetModalFormHook(ModalFormHook hook) {
  ModalHook() = std::move(hook);
}

bool RunModalFormHook(TForm& form) {
  if (!ModalHook()) return false;
  // A copy: the hook may replace itself while it runs.
  ModalFormHook hook = ModalHook();
  hook(form);
  return true;
}

bool ClickControl(TControl& control) {
  TForm* form = GetParentForm(control);
  return form != nullptr && form->Window().Click(control);
}

bool SaveFormImage(TForm& form, const std::string& fileName) {
  return form.Window().SaveImage(fileName);
}

bool LayOutLabelText(const TLabel& label, LabelLayout& layout) {
  TForm* form = GetParentForm(label);
  return form != nullptr && form->Window().LayOutLabel(label, layout);
}

}  // namespace os
