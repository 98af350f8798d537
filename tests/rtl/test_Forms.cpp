// The form library: modal and modeless forms through the hooks, controls' rules, anchors,
// tab order, fonts and colours taken from the parent, bitmaps. On the Windows target the forms
// are real windows and the clicks window messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/FormWindows.h"
#include "rtl/ExtCtrls.h"
#include "rtl/Forms.h"
#include "rtl/StdCtrls.h"

namespace {

// A small dialog made in code.
struct TestDialog {
  TestDialog() {
    form.SetName("TestDialog");
    form.SetClientWidth(200);
    form.SetClientHeight(120);
    form.SetBorderStyle(TFormBorderStyle::bsDialog);
    form.SetPosition(TPosition::poScreenCenter);
    form.SetCaption("Test");
    auto place = [&](TControl* control, const char* name, int top) {
      control->SetName(name);
      control->SetParent(&form);
      control->SetBounds(10, top, 100, 16);
      control->SetCaption(name);
    };
    place(first, "First", 5);
    place(second, "Second", 25);
    place(check, "Check", 45);
    place(plain, "Plain", 65);
    place(ok, "Ok", 85);
    place(disabled, "Disabled", 5);
    place(hidden, "Hidden", 25);
    // The first column ends at 10 + 100 = 110, so 120 keeps these two clear of the radio buttons
    // in the same rows.
    disabled->SetLeft(120);
    hidden->SetLeft(120);
    disabled->SetEnabled(false);
    hidden->SetVisible(false);
    // A click on this button sets the form's modal result, which ends ShowModal without any
    // OnClick handler.
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    // The handlers hold this, so a TestDialog has to stay at the address where it was built.
    plain->OnClick = [this](TObject* sender) { clicks.push_back(sender); };
    first->OnClick = [this](TObject* sender) { clicks.push_back(sender); };
    form.OnShow = [this](TObject*) { ++shows; };
  }

  // Declared before the controls because their initialisers pass its address as owner. The struct
  // itself never deletes them.
  TForm form{nullptr};
  TRadioButton* first = new TRadioButton(&form);
  TRadioButton* second = new TRadioButton(&form);
  TCheckBox* check = new TCheckBox(&form);
  TButton* plain = new TButton(&form);
  TButton* ok = new TButton(&form);
  TButton* disabled = new TButton(&form);
  TButton* hidden = new TButton(&form);
  std::vector<TObject*> clicks;
  int shows = 0;
};

// Installs a modal hook for the lifetime of the object, so that a hook referring to a test's
// locals is removed even when the test ends early or throws.
class ModalHook {
 public:
  explicit ModalHook(ModalFormHook hook) { SetModalFormHook(std::move(hook)); }
  // Sets no hook rather than the earlier one: when two of these overlap, the end of either leaves
  // none in place.
  ~ModalHook() { SetModalFormHook(nullptr); }
  // A copy's destructor would remove the hook while the first object still counts on it.
  ModalHook(const ModalHook&) = delete;
  ModalHook& operator=(const ModalHook&) = delete;
};

// A type of its own lets the test tell the handler's failure from an exception raised by the form
// library.
class ERefused : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace

TEST(Forms, AModalFormIsAnsweredThroughTheHook) {
  TestDialog dialog;
  // Stays -1 if the hook never runs, and would become 0 if it ran before OnShow.
  int hookShows = -1;
  ModalHook hook([&](TForm& form) {
    EXPECT_EQ(&form, &dialog.form);
    EXPECT_TRUE(form.Modal());
    EXPECT_TRUE(form.Visible());
    hookShows = dialog.shows;
    EXPECT_TRUE(ClickControl(*dialog.second));
    EXPECT_TRUE(ClickControl(*dialog.check));
    EXPECT_TRUE(ClickControl(*dialog.plain));
    // None of the controls clicked so far carries a modal result, so the form stays open for more
    // clicks.
    EXPECT_EQ(form.ModalResult(), mrNone);
    // ClickControl returns false for a control that a user could not click, here one disabled and
    // one hidden.
    EXPECT_FALSE(ClickControl(*dialog.disabled));
    EXPECT_FALSE(ClickControl(*dialog.hidden));
    EXPECT_TRUE(dialog.second->Checked());
    EXPECT_TRUE(ClickControl(*dialog.ok));
  });
  EXPECT_EQ(dialog.form.ShowModal(), mrOk);
  EXPECT_EQ(hookShows, 1);
  EXPECT_FALSE(dialog.form.Visible());
  EXPECT_FALSE(dialog.form.Modal());
  EXPECT_FALSE(dialog.first->Checked());
  EXPECT_TRUE(dialog.second->Checked());
  EXPECT_TRUE(dialog.check->Checked());
  // The clicks on the second radio button, the check box and Ok leave no entry, as those have no
  // handler.
  EXPECT_EQ(dialog.clicks, (std::vector<TObject*>{dialog.plain}));

  // Shown again: a click on the selected radio button changes nothing; one on the other
  // selects it and fires its event.
  ModalHook again([&](TForm&) {
    EXPECT_TRUE(ClickControl(*dialog.second));
    EXPECT_TRUE(ClickControl(*dialog.first));
    // The check box kept its mark from the first show, so this click clears it.
    EXPECT_TRUE(ClickControl(*dialog.check));
  });
  EXPECT_EQ(dialog.form.ShowModal(), mrCancel);  // closed as with its close box
  EXPECT_TRUE(dialog.first->Checked());
  EXPECT_FALSE(dialog.second->Checked());
  EXPECT_FALSE(dialog.check->Checked());
  EXPECT_EQ(dialog.clicks, (std::vector<TObject*>{dialog.plain, dialog.first}));
}

TEST(Forms, ModalRules) {
  TestDialog dialog;
  // A failure inside a click handler ends the modal show and leaves through ShowModal.
  dialog.plain->OnClick = [](TObject*) { throw ERefused("refused"); };
  {
    // The inner block removes this hook before the calls below, which need to run without one.
    ModalHook hook([&](TForm&) { ClickControl(*dialog.plain); });
    EXPECT_THROW(dialog.form.ShowModal(), ERefused);
  }
  // The exception still passes through the closing steps: the form is hidden and no longer modal,
  // so it can be shown again.
  EXPECT_FALSE(dialog.form.Visible());
  EXPECT_FALSE(dialog.form.Modal());

  // With real windows and no hook, ShowModal would wait for a user, so this is tried just where
  // forms have none.
  if (!forms::kFormsHaveWindows) {
    // Nobody answers on the Linux twin: the form closes at once.
    EXPECT_EQ(dialog.form.ShowModal(), mrCancel);
  }

  dialog.form.Show();
  try {
    dialog.form.ShowModal();
    // Reached only if ShowModal did not throw; FAIL() then ends the test.
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Cannot make a visible window modal");
  }
  dialog.form.Close();
  EXPECT_FALSE(dialog.form.Visible());
  // A control that is not on a shown form cannot be clicked.
  EXPECT_FALSE(ClickControl(*dialog.ok));
}

TEST(Forms, TheObserverSeesShowTextAndFree) {
  // Outlives the dialog in the inner block, whose destruction still adds the "freed" entry.
  std::vector<std::string> seen;
  SetFormObserver([&](const FormEvent& event) {
    // Events are turned into text at once, because the form is gone by the time the list is
    // compared.
    const std::string form = event.form->Name();
    switch (event.kind) {
      case FormEventKind::Shown:
        seen.push_back(form + " shown");
        break;
      case FormEventKind::ShownModal:
        seen.push_back(form + " modal");
        break;
      case FormEventKind::Hidden:
        seen.push_back(form + " hidden");
        break;
      case FormEventKind::Freed:
        seen.push_back(form + " freed");
        break;
      case FormEventKind::TextChanged:
        seen.push_back(event.control->Name() + "=" + event.text);
        break;
    }
  });
  {
    TestDialog dialog;
    seen.clear();  // what building the dialog in code reported
    dialog.form.Show();
    dialog.plain->SetCaption("Now");
    dialog.plain->SetCaption("Now");  // no change, no report
    dialog.form.SetCaption("Title");
    dialog.form.Hide();
    // The form is hidden by now, so there is nothing to save, and the attempt adds no entry to the
    // list.
    EXPECT_FALSE(SaveFormImage(dialog.form, "unused.bmp"));
  }
  // Has to follow the inner block, or the freeing would go unseen, and has to precede the end of
  // seen, which the observer refers to.
  SetFormObserver(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"TestDialog shown", "Plain=Now", "TestDialog=Title",
                                            "TestDialog hidden", "TestDialog freed"}));
}

TEST(Forms, AnchorsKeepEdgesAtTheirDistance) {
  using A = TAnchorKind;
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(150, 10, 40, 20);
  // Anchored on the right but not the left, the button keeps its width and moves: 100 more in the
  // form takes its left from 150 to 250.
  button->SetAnchors({A::akTop, A::akRight});
  auto* group = new TGroupBox(&form);
  group->SetParent(&form);
  group->SetBounds(10, 10, 100, 80);
  // Anchored on opposite sides, the box stretches: 100 wider and 50 higher makes 200 by 130.
  group->SetAnchors({A::akLeft, A::akTop, A::akRight, A::akBottom});
  auto* label = new TLabel(&form);
  label->SetParent(group);
  label->SetBounds(5, 50, 90, 20);
  // Follows its parent, the group box, not the form. The width grows from 90 to 190, while the
  // bottom anchor alone moves the top from 50 to 100.
  label->SetAnchors({A::akLeft, A::akRight, A::akBottom});
  auto* fixed = new TLabel(&form);
  fixed->SetParent(&form);
  fixed->SetBounds(5, 5, 10, 10);

  auto bounds = [](const TControl* c) {
    return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()};
  };
  form.SetClientWidth(300);
  form.SetClientHeight(150);
  EXPECT_EQ(bounds(button), (std::vector<int>{250, 10, 40, 20}));
  EXPECT_EQ(bounds(group), (std::vector<int>{10, 10, 200, 130}));
  EXPECT_EQ(bounds(label), (std::vector<int>{5, 100, 190, 20}));
  EXPECT_EQ(bounds(fixed), (std::vector<int>{5, 5, 10, 10}));
  // Shrinking below the size the bounds were given at and growing again gives them back.
  form.SetClientWidth(20);
  // The form is 180 narrower than when the bounds were given, so the width would be 100 - 180 =
  // -80 and is held at 0. Growing back has to start from the given bounds: adding 180 to the held
  // 0 would make 180 instead of 100.
  EXPECT_EQ(group->Width(), 0);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  EXPECT_EQ(bounds(button), (std::vector<int>{150, 10, 40, 20}));
  EXPECT_EQ(bounds(group), (std::vector<int>{10, 10, 100, 80}));
  EXPECT_EQ(bounds(label), (std::vector<int>{5, 50, 90, 20}));
}

TEST(Forms, TabOrderFontsAndColoursFromTheParent) {
  TForm form(nullptr);
  auto* a = new TButton(&form);
  auto* b = new TButton(&form);
  auto* c = new TCheckBox(&form);
  auto* label = new TLabel(&form);
  for (TControl* control : std::vector<TControl*>{a, b, c, label}) control->SetParent(&form);
  // The tab order starts as the order in which parents were set. The label is missing because it
  // is not a TWinControl.
  EXPECT_EQ(form.TabList(), (std::vector<TWinControl*>{a, b, c}));
  c->SetTabOrder(0);
  EXPECT_EQ(form.TabList(), (std::vector<TWinControl*>{c, a, b}));
  // A position past the end means the last place, which is 2 here.
  a->SetTabOrder(9);
  EXPECT_EQ(form.TabList(), (std::vector<TWinControl*>{c, b, a}));
  EXPECT_EQ(a->TabOrder(), 2);
  delete b;
  EXPECT_EQ(form.TabList(), (std::vector<TWinControl*>{c, a}));
  // The deleted button has left the parent's controls as well; the two remaining windowed controls
  // and the label make 3.
  EXPECT_EQ(form.ControlCount(), 3);

  EXPECT_FALSE(form.ParentFont());
  EXPECT_TRUE(a->ParentFont());
  form.Font().SetName("Arial");
  form.Font().SetHeight(-13);
  EXPECT_EQ(a->Font().Name(), "Arial");
  EXPECT_EQ(label->Font().Height(), -13);
  // Taking over the form's font does not count as setting one's own, so the link to the parent
  // remains.
  EXPECT_TRUE(a->ParentFont());
  // Changing one property cuts the link but keeps the rest of the inherited font, which is why the
  // name is still Arial after the form changes to Courier New.
  c->Font().SetStyle({TFontStyle::fsBold});
  EXPECT_FALSE(c->ParentFont());
  form.Font().SetName("Courier New");
  EXPECT_EQ(a->Font().Name(), "Courier New");
  EXPECT_EQ(c->Font().Name(), "Arial");
  // Restoring the link replaces the whole font, so the bold style is lost.
  c->SetParentFont(true);
  EXPECT_EQ(c->Font().Name(), "Courier New");
  EXPECT_FALSE(c->Font().Style().Contains(TFontStyle::fsBold));

  EXPECT_EQ(label->Color(), clBtnFace);
  form.SetColor(clWhite);
  EXPECT_EQ(label->Color(), clWhite);
  // Colours follow the same rule: setting one cuts the link, and later changes of the form's
  // colour pass the label by.
  label->SetColor(clBlack);
  EXPECT_FALSE(label->ParentColor());
  form.SetColor(clBtnFace);
  EXPECT_EQ(label->Color(), clBlack);
}

TEST(Forms, RadioButtonsOfOneParentExcludeEachOther) {
  TForm form(nullptr);
  TGroupBox* group = new TGroupBox(&form);
  group->SetParent(&form);
  std::vector<TRadioButton*> radios;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    radios.push_back(new TRadioButton(&form));
    // The first two buttons share the group box and the third sits on the form, giving two
    // independent sets.
    radios.back()->SetParent(i < 2 ? static_cast<TWinControl*>(group) : &form);
    radios.back()->OnClick = [&](TObject*) { ++clicks; };
  }
  radios[2]->SetChecked(true);
  radios[0]->SetChecked(true);
  radios[1]->SetChecked(true);
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_TRUE(radios[2]->Checked());  // another parent
  // One click for each button switched on. Clearing the first when the second is chosen fires
  // none, or the count would be 4.
  EXPECT_EQ(clicks, 3);
  radios[1]->SetChecked(false);
  EXPECT_EQ(clicks, 3);
}

TEST(Graphics, BitmapsAreCheckedWhenTheyAreRead) {
  // A 2 x 2 picture, 24 bits, bottom-up: rows padded to 8 bytes.
  std::string dib(40 + 16, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t value) { std::memcpy(&dib[at], &value, 4); };
  // The offsets are those of the Windows BITMAPINFOHEADER: its own size at 0, width at 4, height
  // at 8, planes at 12, bits per pixel at 14, compression at 16 and colours used at 32.
  put32(0, 40);
  put32(4, 2);
  put32(8, 2);
  dib[12] = 1;
  dib[14] = 24;
  // Each pixel is stored as blue, green, red. Two pixels take 6 bytes, and 2 more pad the row to a
  // multiple of 4.
  const unsigned char pixels[16] = {0,   0, 255, 0,   255, 0,   0, 0,   // bottom: red, green
                                    255, 0, 0,   255, 255, 255, 0, 0};  // top: blue, white
  std::memcpy(&dib[40], pixels, sizeof pixels);
  TBitmap bitmap;
  bitmap.LoadFromDib(dib);
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF0000);  // blue, as a colour with red lowest
  EXPECT_EQ(bitmap.Pixel(1, 0), clWhite);
  // Row 0 is the top of the picture, so the row stored first is reached with y = 1.
  EXPECT_EQ(bitmap.Pixel(0, 1), 0x0000FF);
  EXPECT_EQ(bitmap.Pixel(1, 1), 0x00FF00);
  EXPECT_THROW(bitmap.Pixel(2, 0), EListError);

  // Overwrites four bytes in a copy, leaving the good picture intact. At 14 this also covers the
  // lower half of the compression field, which stays zero for the value used.
  auto broken = [&](std::size_t at, std::uint32_t value) {
    std::string copy = dib;
    std::memcpy(&copy[at], &value, 4);
    return copy;
  };
  // Top-down rows.
  TBitmap flipped;
  // A negative height means the rows are stored from the top, so the first stored pixel, red, is
  // now at the upper left.
  flipped.LoadFromDib(broken(8, static_cast<std::uint32_t>(-2)));
  EXPECT_EQ(flipped.Pixel(0, 0), 0x0000FF);

  // The cuts leave 39 bytes, one short of a header, and 50 of the 56 needed. The others spoil one
  // field each, among them a width of 0x7FFFFFFF, whose row size in bytes does not fit in 32 bits.
  for (const std::string& bad :
       {dib.substr(0, 39), dib.substr(0, 50), broken(14, 8), broken(16, 1), broken(4, 0),
        broken(8, 0), broken(0, 1000), broken(32, 0xFFFFFFFF), broken(4, 0x7FFFFFFF)}) {
    try {
      // Reuses the bitmap loaded above, so a load that altered it before failing would show in the
      // width check.
      bitmap.LoadFromDib(bad);
      FAIL();
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
    EXPECT_EQ(bitmap.Width(), 2);  // unchanged
  }

  // Resources that hold no such picture, and no resources at all.
  for (TBitmapResources resources :
       {+[](std::string_view) { return std::string_view(); }, TBitmapResources{}}) {
    // TBitmapResources is a plain function pointer, the type that the unary plus gives the lambda,
    // so the second round runs with a null one.
    TPicture picture;
    try {
      picture.LoadFromResourceName(resources, "KVR_NO_SUCH_PICTURE");
      FAIL();
    } catch (const EResNotFound& e) {
      EXPECT_EQ(e.Message(), "Resource KVR_NO_SUCH_PICTURE not found");
    }
    // A failed load leaves the picture empty, not half filled.
    EXPECT_TRUE(picture.Bitmap().Empty());
  }
}
