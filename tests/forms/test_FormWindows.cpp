// The windows that forms get on this target once the program installs them, and forms without
// any.
#include <gtest/gtest.h>

#include <filesystem>

#include "forms/FormWindows.h"
#include "rtl/Forms.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StdCtrls.h"
#include "tests/support/TempFolder.h"

namespace {

// A form with one button that closes it with mrOk.
struct OkForm {
  OkForm() {
    form.SetName("OkForm");
    form.SetClientWidth(120);
    form.SetClientHeight(60);
    ok->SetParent(&form);
    ok->SetBounds(10, 10, 80, 24);
    ok->SetCaption("Ok");
    ok->SetModalResult(mrOk);
  }

  TForm form{nullptr};
  TButton* ok = new TButton(&form);
};

}  // namespace

// The test program installs them as the conduit library does.
TEST(FormWindows, FormsGetTheWindowsOfThisTarget) {
  EXPECT_TRUE(forms::WindowsCanBeShown());
  TempFolder folder;
  OkForm dialog;
  dialog.form.Show();
  EXPECT_EQ(SaveFormImage(dialog.form, folder.File("form.bmp")), forms::kFormsHaveWindows);
  EXPECT_EQ(std::filesystem::exists(folder.File("form.bmp")), forms::kFormsHaveWindows);
  dialog.form.Hide();
}

TEST(FormWindows, FormsMadeWithoutAFactoryAreHeadless) {
  SetFormWindowFactory(nullptr);
  const scope_exit reinstall([] { forms::InstallFormWindows(); });
  OkForm dialog;
  dialog.form.Show();
  EXPECT_FALSE(SaveFormImage(dialog.form, "unused.bmp"));
  dialog.form.Hide();
  // Nobody answers: the modal form is closed at once, as with its close box.
  EXPECT_EQ(dialog.form.ShowModal(), mrCancel);
  // The hook clicks the objects.
  SetModalFormHook([&](TForm&) { EXPECT_TRUE(ClickControl(*dialog.ok)); });
  const scope_exit unhook([] { SetModalFormHook(nullptr); });
  EXPECT_EQ(dialog.form.ShowModal(), mrOk);
}
