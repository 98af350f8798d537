// The configuration entries and the HotSync action dialog. The dialog is driven through the
// modal form hook: on the Windows target it is a real window, clicked through window messages
// as a user's clicks would; on the Linux twin the same form objects are clicked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "conduit/hskHotSyncAction.h"
#include "conduit/hskPalmComp.h"
#include "forms/FormWindows.h"
#include "os/Module.h"
#include "rtl/Forms.h"
#include "tests/support/FormRecorder.h"

namespace {

// Keeps the program path up to and including its last slash or backslash, so "/b/t" gives "/b/".
// With no separator, find_last_of returns npos, npos + 1 wraps to 0 and the result is the bare
// name.
std::string BuildFolderFile(const std::string& name) {
  std::string program = os::HostProgramFileName();
  return program.substr(0, program.find_last_of("/\\") + 1) + name;
}

// Answers every modal form with `answer` for as long as it lives.
class ModalAnswer {
 public:
  // The hook captures this, which is why copying is deleted: the object must stay at its address
  // while installed. A form of another class is counted in shown, then fails the assertion, which
  // leaves just the lambda, so answer is not called for it.
  explicit ModalAnswer(std::function<void(ThskHotSyncActionForm&)> answer) {
    SetModalFormHook([this, answer = std::move(answer)](TForm& form) {
      ++shown;
      auto* dialog = dynamic_cast<ThskHotSyncActionForm*>(&form);
      ASSERT_NE(dialog, nullptr);
      answer(*dialog);
    });
  }
  // Clears the hook instead of restoring an earlier one. With two instances alive, the later one
  // answers, and destroying either leaves no hook at all.
  ~ModalAnswer() { SetModalFormHook(nullptr); }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  int shown = 0;
};

// The assertion on a null control returns from this function alone, so the calling handler carries
// on with its next click. A click that the control refuses, as a hidden button does, is reported
// with the control's name.
void Click(TControl* control) {
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(ClickControl(*control)) << control->Name();
}

std::tuple<int, int, int, int> Bounds(const TControl* control) {
  return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// Fields not set here are zero. NewSyncType starts at 77, which none of the dialog's actions
// yields, so finding 77 afterwards proves that nothing was stored. SyncPreference starts at 0,
// while the dialog path writes 1 or 2, so a write is visible there too.
ThskCfgConduitInfo HostRecord(std::int32_t temporarySyncType, std::int32_t newSyncType = 77) {
  ThskCfgConduitInfo info{};
  info.InfoVersion = 1;
  info.InfoSize = sizeof info;
  info.TemporarySyncType = temporarySyncType;
  info.PermanentSyncType = temporarySyncType;
  info.NewSyncType = newSyncType;
  info.SyncPreference = 0;
  return info;
}

// CfgConduit, ConfigureConduit and the other entries take no component argument; they find the
// registered one. Constructing the component in SetUp is therefore enough to connect them, and a
// test that resets component_ sees how they answer without it.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component_ = std::make_unique<ThskPalmComponent>(nullptr);
    component_->SetConduitName("KavorandaVuzoz");
  }

  std::unique_ptr<ThskPalmComponent> component_;
};

}  // namespace

// The form is constructed but not shown, so FormShow has not run and the positions are the stored
// ones. BtnData is at 170 here, whereas FormShow moves it to 169 or 196 when it is visible.
TEST(HotSyncActionForm, StoredLayout) {
  ThskHotSyncActionForm form(nullptr);
  EXPECT_EQ(form.Name(), "hskHotSyncActionForm");
  EXPECT_EQ(form.Caption(), "Change HotSync Action");
  EXPECT_EQ(form.ClientWidth(), 409);
  EXPECT_EQ(form.ClientHeight(), 229);
  EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(form.BorderIcons(), TBorderIcons{TBorderIcon::biSystemMenu});
  EXPECT_EQ(form.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form.Color(), clBtnFace);
  EXPECT_EQ(form.Font().Name(), "MS Sans Serif");
  EXPECT_EQ(form.Font().Height(), -10);
  EXPECT_TRUE(form.OnShow);

  using A = TAnchorKind;
  // Bounds are left, top, width and height relative to the parent, so a control moved to another
  // parent would fail on parent even if its numbers stayed the same.
  struct Expected {
    TControl* control;
    TWinControl* parent;
    std::tuple<int, int, int, int> bounds;
    TAnchors anchors;
    const char* caption;
    bool visible;
  };
  const TAnchors topLeft{A::akLeft, A::akTop};
  const TAnchors stretched{A::akLeft, A::akTop, A::akRight};
  const TAnchors topRight{A::akTop, A::akRight};
  const TAnchors rightBottom{A::akRight, A::akBottom};
  TGroupBox* group = form.GBActions;
  // The group box caption ends in a space because the dialog appends the conduit name to it. The
  // three buttons stored as invisible still have captions and bounds, which apply once they are
  // made visible.
  const Expected controls[] = {
      {form.GBActions,
       &form,
       {12, 12, 288, 205},
       {A::akLeft, A::akTop, A::akRight, A::akBottom},
       "HotSync Action for ",
       true},
      {form.Image1, group, {16, 40, 44, 20}, topLeft, "", true},
      {form.Image2, group, {16, 82, 44, 20}, topLeft, "", true},
      {form.Image3, group, {16, 125, 44, 20}, topLeft, "", true},
      {form.Image4, group, {16, 167, 44, 20}, topLeft, "", true},
      {form.RBSyncFiles, group, {85, 43, 200, 14}, stretched, "&Synchronise the files", true},
      {form.RBPCtoHH, group, {85, 85, 200, 14}, stretched, "&Desktop overwrites handheld", true},
      {form.RBHHtoPC, group, {85, 128, 200, 13}, stretched, "H&andheld overwites Desktop", true},
      {form.RBDoNothing, group, {85, 170, 200, 15}, stretched, "Do &nothing", true},
      {form.BtnOk, &form, {316, 20, 81, 21}, topRight, "OK", true},
      {form.BtnCancel, &form, {316, 46, 81, 21}, topRight, "Cancel", true},
      {form.BtnHelp, &form, {316, 72, 81, 21}, topRight, "Help", false},
      {form.CBSetAsDefault, &form, {309, 117, 92, 14}, topRight, "Set &as Default", true},
      {form.BtnData, &form, {316, 170, 81, 21}, rightBottom, "Data settings", false},
      {form.BtnAbout, &form, {316, 196, 81, 21}, rightBottom, "About", false},
  };
  for (const Expected& e : controls) {
    // Stops the test before a null control is dereferenced for its name in the trace below.
    ASSERT_NE(e.control, nullptr);
    SCOPED_TRACE(e.control->Name());
    EXPECT_EQ(e.control->Parent(), e.parent);
    EXPECT_EQ(Bounds(e.control), e.bounds);
    EXPECT_EQ(e.control->Anchors(), e.anchors);
    EXPECT_EQ(e.control->Caption(), e.caption);
    EXPECT_EQ(e.control->Visible(), e.visible);
    EXPECT_TRUE(e.control->Enabled());
    EXPECT_EQ(e.control->Font().Name(), "MS Sans Serif");
  }

  // Tab order of the form and of the group box.
  EXPECT_EQ(form.TabList(),
            (std::vector<TWinControl*>{form.GBActions, form.BtnOk, form.BtnCancel, form.BtnHelp,
                                       form.CBSetAsDefault, form.BtnData, form.BtnAbout}));
  // The images take no place in the tab order. The radio buttons follow the action indexes 0 to 3,
  // from RBSyncFiles to RBDoNothing.
  EXPECT_EQ(group->TabList(), (std::vector<TWinControl*>{form.RBSyncFiles, form.RBPCtoHH,
                                                         form.RBHHtoPC, form.RBDoNothing}));
  EXPECT_EQ(form.BtnAbout->TabOrder(), 6);

  // Default ties the button to Enter and Cancel ties it to Esc. A non-zero ModalResult is what
  // closes the modal form, so these two buttons need no click handler.
  EXPECT_TRUE(form.BtnOk->Default());
  EXPECT_FALSE(form.BtnOk->Cancel());
  EXPECT_EQ(form.BtnOk->ModalResult(), mrOk);
  EXPECT_TRUE(form.BtnCancel->Cancel());
  EXPECT_FALSE(form.BtnCancel->Default());
  EXPECT_EQ(form.BtnCancel->ModalResult(), mrCancel);
  // With mrNone and no handler a click on these buttons neither closes the form nor calls
  // anything. The dialog has to supply the handler, as the test of the assigned button events
  // shows.
  for (TButton* button : {form.BtnHelp, form.BtnData, form.BtnAbout}) {
    EXPECT_EQ(button->ModalResult(), mrNone);
    EXPECT_FALSE(button->OnClick);
  }
  EXPECT_FALSE(form.CBSetAsDefault->Checked());
  // -1 stands for no checked radio button, the state of a newly built form.
  EXPECT_EQ(form.GetActionIndex(), -1);

  // The four pictures, sized to them: a handheld on the left, a desktop on the right.
  for (TImage* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
    const TBitmap& picture = image->Picture().Bitmap();
    EXPECT_EQ(picture.Width(), 44);
    EXPECT_EQ(picture.Height(), 20);
    EXPECT_EQ(picture.BitsPerPixel(), 24);
    EXPECT_TRUE(image->AutoSize());
  }
  // In colour or greyed: a grey pixel has red, green and blue alike.
  auto grey = [](const TImage* image, int x, int y) {
    // The three low bytes of a TColor hold red, green and blue. 0x808080 passes, since each byte
    // is 0x80; 0x800000 does not, since its bytes are 0, 0 and 0x80.
    TColor c = image->Picture().Bitmap().Pixel(x, y);
    return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
  };
  const int handheld[] = {8, 7};  // its screen
  const int desktop[] = {36, 8};  // its screen
  // The side whose data is kept appears in colour and the side being overwritten in grey.
  // Synchronising shows both in colour, doing nothing shows both in grey, so exchanging two
  // pictures would fail here.
  EXPECT_FALSE(grey(form.Image1, handheld[0], handheld[1]));
  EXPECT_FALSE(grey(form.Image1, desktop[0], desktop[1]));
  EXPECT_TRUE(grey(form.Image2, handheld[0], handheld[1]));
  EXPECT_FALSE(grey(form.Image2, desktop[0], desktop[1]));
  EXPECT_FALSE(grey(form.Image3, handheld[0], handheld[1]));
  EXPECT_TRUE(grey(form.Image3, desktop[0], desktop[1]));
  EXPECT_TRUE(grey(form.Image4, handheld[0], handheld[1]));
  EXPECT_TRUE(grey(form.Image4, desktop[0], desktop[1]));
}

TEST(HotSyncActionForm, ActionRules) {
  ThskHotSyncActionForm form(nullptr);
  TRadioButton* buttons[] = {form.RBSyncFiles, form.RBPCtoHH, form.RBHHtoPC, form.RBDoNothing};
  // Ends on index 2, and the checks after the loop start from that selection. The inner loop
  // confirms that checking one button clears the other three.
  for (std::int32_t index : {0, 3, 1, 2}) {
    form.SetActionIndex(index);
    EXPECT_EQ(form.GetActionIndex(), index);
    for (std::int32_t other = 0; other < 4; ++other) {
      EXPECT_EQ(buttons[other]->Checked(), other == index);
    }
  }

  form.SetActionEnabled(0, false);
  form.SetActionEnabled(1, false);
  EXPECT_FALSE(form.RBSyncFiles->Enabled());
  EXPECT_FALSE(form.RBPCtoHH->Enabled());
  EXPECT_TRUE(form.RBHHtoPC->Enabled());
  // A disabled action cannot be selected. With 0 and 1 disabled, asking for 1 ends at 2, the first
  // enabled action and also the one already checked by the loop above.
  form.SetActionIndex(1);
  EXPECT_EQ(form.GetActionIndex(), 2);

  form.SetActionEnabled(2, false);
  form.SetActionEnabled(3, false);
  // The remaining check is cleared by hand, so the -1 below shows that SetActionIndex selects
  // nothing when all four actions are disabled.
  form.RBHHtoPC->SetChecked(false);
  form.SetActionIndex(0);
  EXPECT_EQ(form.GetActionIndex(), -1);

  // -1 and 4 lie just outside the range 0 to 3. Both setters share one message, which speaks of
  // ActionEnabled even when the index was passed to SetActionIndex.
  for (std::int32_t bad : {-1, 4}) {
    for (auto call : {std::function<void()>([&] { form.SetActionEnabled(bad, true); }),
                      std::function<void()>([&] { form.SetActionIndex(bad); })}) {
      try {
        call();
        FAIL() << bad;
      } catch (const Exception& e) {
        // The catch clause would also accept a derived class; comparing typeid requires exactly
        // Exception.
        EXPECT_EQ(typeid(e), typeid(Exception));
        EXPECT_EQ(e.Message(), "Invalid index to ActionEnabled property");
      }
    }
  }
}

TEST(HotSyncActionForm, FormShowPutsTheVisibleButtonsAtTheBottomOfTheGroupBox) {
  struct Case {
    bool data, about;
    int dataTop, aboutTop;
  };
  // The lowest place is 196: the group box ends at 12 + 205 = 217 and a button is 21 high.
  // BtnAbout takes it when visible and BtnData moves up to 169, six pixels clear of it. Alone,
  // BtnData takes 196 itself. The 170 of the cases with BtnData hidden is not compared.
  for (const Case& c : {Case{true, true, 169, 196}, Case{false, true, 170, 196},
                        Case{true, false, 196, 196}, Case{false, false, 170, 196}}) {
    ThskHotSyncActionForm form(nullptr);
    // Tops of 1 and 2 are markers. A hidden button must keep its marker, which shows that FormShow
    // moves visible buttons only.
    form.BtnData->SetTop(1);
    form.BtnAbout->SetTop(2);
    form.BtnData->SetVisible(c.data);
    form.BtnAbout->SetVisible(c.about);
    form.FormShow(&form);
    EXPECT_EQ(form.BtnData->Top(), c.data ? c.dataTop : 1);
    EXPECT_EQ(form.BtnAbout->Top(), c.about ? c.aboutTop : 2);
  }
}

TEST(HotSyncActionDialog, ExecuteShowsTheFormAndKeepsTheChoiceOnlyOnOk) {
  ThskHotSyncActionDialog dialog(nullptr);
  // ActionIndex starts at 0 in the dialog object, unlike the -1 of a bare form, so Execute has an
  // action to preselect.
  EXPECT_EQ(dialog.ActionIndex(), 0);
  EXPECT_EQ(dialog.ConduitName(), "");
  EXPECT_EQ(dialog.BtnDataCaption(), "Data settings");
  EXPECT_EQ(dialog.BtnAboutCaption(), "About");
  EXPECT_FALSE(dialog.SetAsDefault());
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_TRUE(dialog.ActionEnabled(i));

  std::string groupCaption;
  {
    // The form opens with the dialog's own index, 3. The clicks change the form, but Cancel
    // discards them: the dialog must still hold 3 and an unset default flag after Execute returns
    // false.
    ModalAnswer answer([&](ThskHotSyncActionForm& form) {
      groupCaption = form.GBActions->Caption();
      EXPECT_EQ(form.GetActionIndex(), 3);
      EXPECT_FALSE(form.BtnData->Visible());
      EXPECT_FALSE(form.BtnAbout->Visible());
      Click(form.RBPCtoHH);
      Click(form.CBSetAsDefault);
      Click(form.BtnCancel);
    });
    dialog.SetActionIndex(3);
    EXPECT_FALSE(dialog.Execute());
  }
  // An empty conduit name is shown as "Untitled". The caption was copied into a string inside the
  // hook because the form does not outlive Execute.
  EXPECT_EQ(groupCaption, "HotSync Action for Untitled");
  EXPECT_EQ(dialog.ActionIndex(), 3);
  EXPECT_FALSE(dialog.SetAsDefault());

  {
    // The same choices confirmed with OK are copied back: RBPCtoHH is action 1, and SetAsDefault
    // becomes true.
    ModalAnswer answer([&](ThskHotSyncActionForm& form) {
      groupCaption = form.GBActions->Caption();
      Click(form.RBPCtoHH);
      Click(form.CBSetAsDefault);
      Click(form.BtnOk);
    });
    dialog.SetConduitName("KavorandaVuzoz");
    EXPECT_TRUE(dialog.Execute());
  }
  EXPECT_EQ(groupCaption, "HotSync Action for KavorandaVuzoz");
  EXPECT_EQ(dialog.ActionIndex(), 1);
  EXPECT_TRUE(dialog.SetAsDefault());
}

TEST(HotSyncActionDialog, AnAssignedButtonEventShowsItsButton) {
  ThskHotSyncActionDialog dialog(nullptr);
  std::vector<TObject*> aboutClicks;
  dialog.OnBtnAboutClick = [&](TObject* sender) { aboutClicks.push_back(sender); };
  // A caption made only of spaces counts as empty, so the button keeps its stored text "About".
  dialog.SetBtnAboutCaption("   ");
  TButton* about = nullptr;
  ModalAnswer answer([&](ThskHotSyncActionForm& form) {
    about = form.BtnAbout;
    EXPECT_TRUE(form.BtnAbout->Visible());
    EXPECT_EQ(form.BtnAbout->Caption(), "About");
    EXPECT_EQ(form.BtnAbout->Top(), 196);
    EXPECT_FALSE(form.BtnData->Visible());
    // A hidden button refuses the click, and the helper reports this with false. That is why Click
    // is not used here.
    EXPECT_FALSE(ClickControl(*form.BtnData));
    Click(form.BtnAbout);
    // An assigned handler runs without ending the modal form, so a separate click on BtnCancel is
    // needed to close it.
    EXPECT_EQ(form.ModalResult(), mrNone);
    Click(form.BtnCancel);
  });
  EXPECT_FALSE(dialog.Execute());
  // The sender is the form's button, not the dialog component. The pointer is only compared, since
  // the form is gone by now.
  EXPECT_EQ(aboutClicks, (std::vector<TObject*>{about}));

  // The dialog keeps its events and captions between calls of Execute, so both buttons are visible
  // the second time. " Mine " arrives with its spaces, because captions are not trimmed unless
  // they are entirely blank.
  dialog.OnBtnDataClick = [](TObject*) {};
  dialog.SetBtnDataCaption(" Mine ");
  dialog.SetBtnAboutCaption("Sobre");
  // Replaces the hook of the first answer, which is still in scope. Without this the first handler
  // would run again and fail on the now visible BtnData.
  ModalAnswer second([&](ThskHotSyncActionForm& form) {
    EXPECT_EQ(form.BtnData->Caption(), " Mine ");
    EXPECT_EQ(form.BtnAbout->Caption(), "Sobre");
    EXPECT_EQ(form.BtnData->Top(), 169);
    EXPECT_EQ(form.BtnAbout->Top(), 196);
  });
  // Closed as with its close box.
  EXPECT_FALSE(dialog.Execute());
}

TEST(HotSyncActionDialog, AnActionIndexOutsideTheFourFailsAndFreesTheForm) {
  FormRecorder recorder;
  ThskHotSyncActionDialog dialog(nullptr);
  // The setter accepts 4 without complaint; the range is checked when Execute passes the index to
  // the form. The exception therefore comes after the form is built and before it is shown, and
  // Execute must free the form on the way out.
  dialog.SetActionIndex(4);
  ModalAnswer answer([](ThskHotSyncActionForm&) {});
  try {
    dialog.Execute();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid index to ActionEnabled property");
  }
  EXPECT_EQ(answer.shown, 0);
  EXPECT_EQ(recorder.Count(FormEventKind::Freed, "hskHotSyncActionForm"), 1);
}

TEST_F(ConfigurationTest, CfgConduitChecksItsArgumentsInOrder) {
  int handled = 0;
  component_->OnConfigConduit = [&](ThskCfgConduitInfo&) { ++handled; };
  ThskCfgConduitInfo info = HostRecord(0);
  std::uint32_t size = 352;
  // Each call breaks more than one rule or all those checked later, so the code returned reveals
  // the order: null record 4212, null size 4216, size other than 352 4218, non-zero first argument
  // 4219. Reordering the checks changes what the host is told.
  EXPECT_EQ(CfgConduit(0, nullptr, nullptr), 4212);
  EXPECT_EQ(CfgConduit(1, nullptr, &size), 4212);
  EXPECT_EQ(CfgConduit(1, &info, nullptr), 4216);
  std::uint32_t wrong = 351;
  EXPECT_EQ(CfgConduit(1, &info, &wrong), 4218);
  // A mismatched size is left alone; the expected 352 is not written back to the caller.
  EXPECT_EQ(wrong, 351u);
  EXPECT_EQ(CfgConduit(1, &info, &size), 4219);
  EXPECT_EQ(handled, 0);
  // The record's own version and size are not examined.
  info.InfoVersion = 0;
  info.InfoSize = 7;
  EXPECT_EQ(CfgConduit(0, &info, &size), 0);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(size, 352u);

  // An exception from the handler must not leave the entry point. It becomes -1, the same answer
  // as when no component is registered.
  component_->OnConfigConduit = [](ThskCfgConduitInfo&) { throw EAbort("declined"); };
  EXPECT_EQ(CfgConduit(0, &info, &size), -1);
  component_.reset();
  EXPECT_EQ(CfgConduit(0, &info, &size), -1);
  EXPECT_EQ(RunConfigConduit(info), -1);
}

TEST_F(ConfigurationTest, TheHandlerGetsTheHostsRecordUnchanged) {
  ThskCfgConduitInfo info = HostRecord(3);
  std::memset(info.Unused, 0x5A, sizeof info.Unused);
  ThskCfgConduitInfo* seen = nullptr;
  // The address is compared as well as the contents: the handler works directly on the host's
  // record, so its assignment to NewSyncType needs no copying back. The 0x5A filling would reveal
  // a record that had been cleared first.
  component_->OnConfigConduit = [&](ThskCfgConduitInfo& data) {
    seen = &data;
    data.NewSyncType = 6;
  };
  std::uint32_t size = 352;
  EXPECT_EQ(CfgConduit(0, &info, &size), 0);
  EXPECT_EQ(seen, &info);
  EXPECT_EQ(info.NewSyncType, 6);
  EXPECT_EQ(info.InfoVersion, 1u);
  EXPECT_EQ(info.Unused[0], 0x5A);
}

TEST_F(ConfigurationTest, CreatorIdAsDWordPutsTheFirstCharacterLowest) {
  // 'S' is 0x53 and lands in the lowest byte, then 'T' 0x54, 'R' 0x52 and 'T' 0x54 above it.
  // "KVRA" gives 0x4152564B in the same way. Without a component the answer is 0 instead of an
  // exception.
  EXPECT_EQ(CreatorIDAsDWord(), 0x54525453u);  // "STRT"
  component_->SetCreatorID("KVRA");
  EXPECT_EQ(CreatorIDAsDWord(), 0x4152564Bu);
  component_.reset();
  EXPECT_EQ(CreatorIDAsDWord(), 0u);
}

TEST_F(ConfigurationTest, ConfigureConduitConvertsTheOlderRecordBothWays) {
  component_->SetCreatorID("KVRA");
  TConduitPreference preference{};
  // The filling makes untouched bytes recognisable. strcpy overwrites only the start of
  // LocalDirectory, so comparing all 256 bytes later shows that the whole array is copied, not
  // just the text up to its terminator.
  std::memset(&preference, 0x11, sizeof preference);
  std::strcpy(preference.LocalDirectory, "C:\\Palm\\User\\Kavoranda");
  preference.SyncType = 6;
  preference.SyncPreference = 1;
  const TConduitPreference before = preference;

  ThskCfgConduitInfo seen{};
  component_->OnConfigConduit = [&](ThskCfgConduitInfo& data) { seen = data; };
  EXPECT_EQ(ConfigureConduit(&preference), 0);
  // A converted record is marked by this version, where HostRecord uses 1. The older record has a
  // single sync type, so its 6 fills both the permanent and the temporary field, while NewSyncType
  // starts at 0.
  EXPECT_EQ(seen.InfoVersion, 0xFFFFFFFFu);
  EXPECT_EQ(seen.InfoSize, 352u);
  EXPECT_EQ(seen.CreatorCode, 0x4152564Bu);
  EXPECT_EQ(seen.PermanentSyncType, 6);
  EXPECT_EQ(seen.TemporarySyncType, 6);
  EXPECT_EQ(seen.NewSyncType, 0);
  EXPECT_EQ(seen.SyncPreference, 1);
  EXPECT_EQ(std::memcmp(seen.LocalDirectory, before.LocalDirectory, 256), 0);
  for (std::uint8_t byte : seen.Unused) EXPECT_EQ(byte, 0);
  // Nothing set NewSyncType: the older record's sync type becomes 0.
  EXPECT_EQ(preference.SyncType, 0);
  EXPECT_EQ(preference.SyncPreference, 1);
  // SyncType has just changed from 6 to 0, so it lies beyond the first 516 bytes; everything
  // before that point must come back as it was.
  EXPECT_EQ(std::memcmp(&preference, &before, 516), 0);

  component_->OnConfigConduit = [](ThskCfgConduitInfo& data) {
    data.NewSyncType = 3;
    data.SyncPreference = 2;
  };
  EXPECT_EQ(ConfigureConduit(&preference), 0);
  EXPECT_EQ(preference.SyncType, 3);
  EXPECT_EQ(preference.SyncPreference, 2);

  // A failed configuration leaves the record untouched.
  const TConduitPreference kept = preference;
  // The handler stores 2 before it throws. That value must not reach the older record, so copying
  // back has to wait until the configuration has succeeded.
  component_->OnConfigConduit = [](ThskCfgConduitInfo& data) {
    data.NewSyncType = 2;
    throw Exception("refused");
  };
  EXPECT_EQ(ConfigureConduit(&preference), -1);
  EXPECT_EQ(std::memcmp(&preference, &kept, sizeof kept), 0);
  EXPECT_EQ(ConfigureConduit(nullptr), -1);
}

TEST_F(ConfigurationTest, TheDialogStartsWithTheActionOfTheTemporarySyncType) {
  struct Case {
    std::int32_t syncType;
    std::int32_t action;
  };
  // No OnConfigConduit is assigned, so CfgConduit falls back to the dialog. Sync types 0, 3, 2 and
  // 6 select actions 0, 1, 2 and 3; values without an action, such as 5 and -1, select action 0.
  for (const Case& c : {Case{0, 0}, Case{3, 1}, Case{2, 2}, Case{6, 3}, Case{5, 0}, Case{-1, 0}}) {
    // GetActionIndex yields -1 to 3, so -2 remaining here would mean that the hook did not run.
    std::int32_t shownAction = -2;
    ModalAnswer answer([&](ThskHotSyncActionForm& form) { shownAction = form.GetActionIndex(); });
    ThskCfgConduitInfo info = HostRecord(c.syncType);
    std::uint32_t size = 352;
    EXPECT_EQ(CfgConduit(0, &info, &size), 0);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(shownAction, c.action) << c.syncType;
    // Closed without OK: NewSyncType as the host gave it.
    EXPECT_EQ(info.NewSyncType, 77);
    // SyncPreference goes from 0 to 2 even though the dialog was not confirmed; only NewSyncType
    // depends on OK.
    EXPECT_EQ(info.SyncPreference, 2);
  }
}

TEST_F(ConfigurationTest, OkAndCancelWithAndWithoutSetAsDefault) {
  struct Case {
    bool ok;
    bool setAsDefault;
    std::int32_t newSyncType;
    std::int32_t syncPreference;
  };
  // Preference 1 needs both OK and the ticked box. Ticking the box and then cancelling gives 2,
  // just as leaving it unticked does.
  for (const Case& c : {Case{true, true, 2, 1}, Case{true, false, 2, 2}, Case{false, true, 77, 2},
                        Case{false, false, 77, 2}}) {
    SCOPED_TRACE(testing::Message() << "OK " << c.ok << ", default " << c.setAsDefault);
    ModalAnswer answer([&](ThskHotSyncActionForm& form) {
      Click(form.RBHHtoPC);
      if (c.setAsDefault) Click(form.CBSetAsDefault);
      Click(c.ok ? form.BtnOk : form.BtnCancel);
    });
    ThskCfgConduitInfo info = HostRecord(0);
    std::uint32_t size = 352;
    EXPECT_EQ(CfgConduit(0, &info, &size), 0);
    EXPECT_EQ(info.NewSyncType, c.newSyncType);
    EXPECT_EQ(info.SyncPreference, c.syncPreference);
  }

  // Through the older entry: the chosen sync type and preference come back.
  ModalAnswer answer([](ThskHotSyncActionForm& form) {
    Click(form.RBDoNothing);
    Click(form.CBSetAsDefault);
    Click(form.BtnOk);
  });
  // The starting values 3 and 2 differ from the expected 6 and 1, so the checks hold only if both
  // fields are copied back from the converted record.
  TConduitPreference preference{};
  preference.SyncType = 3;
  preference.SyncPreference = 2;
  EXPECT_EQ(ConfigureConduit(&preference), 0);
  EXPECT_EQ(preference.SyncType, 6);
  EXPECT_EQ(preference.SyncPreference, 1);
}

TEST_F(ConfigurationTest, UnchosenActionLeavesNewSyncTypeAsItWas) {
  // Clicks cannot clear every action; a form whose actions are all cleared and confirmed with
  // OK reports action -1, which changes no sync type.
  ModalAnswer answer([](ThskHotSyncActionForm& form) {
    // Sync type 0 opens the form with this button checked, so clearing it leaves no action chosen.
    form.RBSyncFiles->SetChecked(false);
    Click(form.BtnOk);
  });
  ThskCfgConduitInfo info = HostRecord(0);
  std::uint32_t size = 352;
  EXPECT_EQ(CfgConduit(0, &info, &size), 0);
  EXPECT_EQ(info.NewSyncType, 77);
  EXPECT_EQ(info.SyncPreference, 2);
}

// The real dialog: on the Windows target its window is on the screen, and the clicks are window
// messages; a picture of it is saved in the build folder.
TEST_F(ConfigurationTest, UserChoosesHandheldOverwritesDesktopAsDefault) {
  FormRecorder recorder;
  bool saved = false;
  ModalAnswer answer([&](ThskHotSyncActionForm& form) {
    EXPECT_EQ(form.GBActions->Caption(), "HotSync Action for KavorandaVuzoz");
    EXPECT_TRUE(form.Modal());
    Click(form.RBHHtoPC);
    Click(form.CBSetAsDefault);
    EXPECT_TRUE(form.RBHHtoPC->Checked());
    EXPECT_FALSE(form.RBSyncFiles->Checked());
    EXPECT_TRUE(form.CBSetAsDefault->Checked());
    // The picture is taken before OK is clicked, while the dialog is still open with the choices
    // visible in it.
    saved = SaveFormImage(form, BuildFolderFile("hotsync-action-dialog.bmp"));
    Click(form.BtnOk);
  });
  ThskCfgConduitInfo info = HostRecord(0);
  std::uint32_t size = 352;
  EXPECT_EQ(CfgConduit(0, &info, &size), 0);
  EXPECT_EQ(answer.shown, 1);
  // Saving succeeds only where forms are backed by real windows; on the other target SaveFormImage
  // must return false.
  EXPECT_EQ(saved, forms::kFormsHaveWindows);
  EXPECT_EQ(info.NewSyncType, 2);
  EXPECT_EQ(info.SyncPreference, 1);
  EXPECT_EQ(recorder.Count(FormEventKind::ShownModal, "hskHotSyncActionForm"), 1);
  EXPECT_EQ(recorder.Count(FormEventKind::Freed, "hskHotSyncActionForm"), 1);
}
