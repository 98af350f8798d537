// Headless forms: the form objects are all there is. A modal form is answered by the modal form
// hook, which clicks the objects as a user would click the controls.
#include "os/Forms.h"

#include "rtl/Forms.h"
#include "rtl/StdCtrls.h"

namespace os {

namespace {

class HeadlessFormWindow final : public FormWindow {
 public:
  explicit HeadlessFormWindow(TForm& form) : form_(form) {}

  void Show() override {}
  void Hide() override {}

  void RunModal() override {
    RunModalFormHook(form_);
    if (form_.ModalResult() == mrNone) form_.Close();
  }

  void Changed(TControl& /*control*/, TControlChange /*what*/) override {}
  void Removed(TControl& /*control*/) override {}

  bool Click(TControl& control) override {
    auto* button = dynamic_cast<TButtonControl*>(&control);
    if (button == nullptr || !button->Showing() || !button->EnabledInParents()) return false;
    button->UserClick();
    return true;
  }

  bool SaveImage(const std::string& /*fileName*/) override { return false; }
  bool LayOutLabel(const TLabel& /*label*/, LabelLayout& /*layout*/) override { return false; }

 private:
  TForm& form_;
};

}  // namespace

std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) {
  return std::make_unique<HeadlessFormWindow>(form);
}

bool WindowsCanBeShown() {
  return true;
}

}  // namespace os
