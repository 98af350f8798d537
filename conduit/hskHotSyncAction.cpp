/*
 * Builds and runs the modal dialog in which the user picks a HotSync action. The layout is data:
 * the form's constructor reads StoredForm through the names bound in Classes, which fills the
 * component fields, and then lines up the radio buttons by action index. Execute makes a fresh
 * form per call, copies the component's settings into it, shows it, and copies the choice back
 * after OK. The enabled states must be set before the action is selected, and the optional buttons
 * made visible before the form is shown, because each later step reads what the earlier one left.
 */
#include "conduit/hskHotSyncAction.h"

#include <algorithm>

#include "os/Resources.h"
#include "rtl/Streaming.h"

namespace {

const TStoredObject& StoredForm() {
  using namespace stored;
  // The property holds the name of a bitmap resource, not the image; the constructor passes
  // os::FindBitmapResource along for the lookup. Each picture starts 3 above its radio button so
  // that their centres line up: for the first row 40 + 20/2 = 50 and 43 + 14/2 = 50.
  auto picture = [](const char* name, int top, const char* resource) {
    return Object{"TImage",
                  name,
                  {
                      {"Left", 16},
                      {"Top", top},
                      {"Width", 44},
                      {"Height", 20},
                      {"AutoSize", true},
                      {"Picture", resource},
                  }};
  };
  auto radio = [](const char* name, int top, int height, const char* caption, int tabOrder) {
    return Object{"TRadioButton",
                  name,
                  {
                      {"Left", 85},
                      {"Top", top},
                      {"Width", 200},
                      {"Height", height},
                      {"Anchors", Set{{"akLeft", "akTop", "akRight"}}},
                      {"Caption", caption},
                      {"TabOrder", tabOrder},
                  }};
  };
  auto button = [](const char* name, int top, const Set& anchors, const char* caption,
                   int tabOrder) {
    return Object{"TButton",
                  name,
                  {
                      {"Left", 316},
                      {"Top", top},
                      {"Width", 81},
                      {"Height", 21},
                      {"Anchors", anchors},
                      {"Caption", caption},
                      {"TabOrder", tabOrder},
                  }};
  };
  // Takes the object by value, so the extra properties are appended to a copy and come after the
  // common ones.
  auto with = [](Object object, std::vector<TStoredProperty> more) {
    object.Properties.insert(object.Properties.end(), more.begin(), more.end());
    return object;
  };
  const Set topRight{{"akTop", "akRight"}};
  const Set rightBottom{{"akRight", "akBottom"}};

  // Built on the first call and kept, so the returned reference stays valid. TabOrder counts
  // separately inside the group box (radio buttons 0 to 3) and on the form itself (0 to 6).
  // ModalResult 1 on BtnOk is the mrOk that Execute tests for. BtnData and BtnAbout are stored
  // hidden and appear only when Execute finds a handler for them.
  static const Object form{
      "ThskHotSyncActionForm",
      "hskHotSyncActionForm",
      {
          {"BorderIcons", Set{{"biSystemMenu"}}},
          {"BorderStyle", Ident{"bsDialog"}},
          {"Caption", "Change HotSync Action"},
          {"ClientHeight", 229},
          {"ClientWidth", 409},
          {"Color", Ident{"clBtnFace"}},
          {"Font.Charset", Ident{"DEFAULT_CHARSET"}},
          {"Font.Color", Ident{"clWindowText"}},
          {"Font.Height", -10},
          {"Font.Name", "MS Sans Serif"},
          {"Font.Style", Set{}},
          {"Position", Ident{"poScreenCenter"}},
          {"OnShow", Handler{"FormShow"}},
      },
      {
          {"TGroupBox",
           "GBActions",
           {
               {"Left", 12},
               {"Top", 12},
               {"Width", 288},
               {"Height", 205},
               {"Anchors", Set{{"akLeft", "akTop", "akRight", "akBottom"}}},
               {"Caption", "HotSync Action for "},
               {"TabOrder", 0},
           },
           {
               picture("Image1", 40, "KVR_ACTION_SYNC"),
               picture("Image2", 82, "KVR_ACTION_PCTOHH"),
               picture("Image3", 125, "KVR_ACTION_HHTOPC"),
               picture("Image4", 167, "KVR_ACTION_NOTHING"),
               radio("RBSyncFiles", 43, 14, "&Synchronise the files", 0),
               radio("RBPCtoHH", 85, 14, "&Desktop overwrites handheld", 1),
               radio("RBHHtoPC", 128, 13, "H&andheld overwites Desktop", 2),
               radio("RBDoNothing", 170, 15, "Do &nothing", 3),
           }},
          with(button("BtnOk", 20, topRight, "OK", 1), {{"Default", true}, {"ModalResult", 1}}),
          with(button("BtnCancel", 46, topRight, "Cancel", 2),
               {{"Cancel", true}, {"ModalResult", 2}}),
          with(button("BtnHelp", 72, topRight, "Help", 3), {{"Visible", false}}),
          {"TCheckBox",
           "CBSetAsDefault",
           {
               {"Left", 309},
               {"Top", 117},
               {"Width", 92},
               {"Height", 14},
               {"Anchors", topRight},
               {"Caption", "Set &as Default"},
               {"TabOrder", 4},
           }},
          with(button("BtnData", 170, rightBottom, "Data settings", 5), {{"Visible", false}}),
          with(button("BtnAbout", 196, rightBottom, "About", 6), {{"Visible", false}}),
      }};
  return form;
}

// Ties the names used in StoredForm to members of the form class. The compiler cannot compare the
// two sets of strings, so a component or handler renamed in one place must be renamed in the
// other.
const TClassRegistry& Classes() {
  static const TClassRegistry registry = [] {
    TClassRegistry r(&FormClasses());
    r.Add<ThskHotSyncActionForm>("ThskHotSyncActionForm", "TForm")
        .Field("GBActions", &ThskHotSyncActionForm::GBActions)
        .Field("BtnOk", &ThskHotSyncActionForm::BtnOk)
        .Field("BtnCancel", &ThskHotSyncActionForm::BtnCancel)
        .Field("BtnHelp", &ThskHotSyncActionForm::BtnHelp)
        .Field("RBSyncFiles", &ThskHotSyncActionForm::RBSyncFiles)
        .Field("RBPCtoHH", &ThskHotSyncActionForm::RBPCtoHH)
        .Field("RBHHtoPC", &ThskHotSyncActionForm::RBHHtoPC)
        .Field("RBDoNothing", &ThskHotSyncActionForm::RBDoNothing)
        .Field("CBSetAsDefault", &ThskHotSyncActionForm::CBSetAsDefault)
        .Field("Image1", &ThskHotSyncActionForm::Image1)
        .Field("Image2", &ThskHotSyncActionForm::Image2)
        .Field("Image3", &ThskHotSyncActionForm::Image3)
        .Field("Image4", &ThskHotSyncActionForm::Image4)
        .Field("BtnData", &ThskHotSyncActionForm::BtnData)
        .Field("BtnAbout", &ThskHotSyncActionForm::BtnAbout)
        .Method("FormShow", &ThskHotSyncActionForm::FormShow);
    return r;
  }();
  return registry;
}

// Must run before the index is cast to an unsigned type: -1 would become a huge subscript, and the
// array's operator[] does not check its range.
void CheckActionIndex(std::int32_t index) {
  if (index < 0 || index > 3) throw Exception("Invalid index to ActionEnabled property");
}

// A text that holds anything but blanks.
bool HasText(const std::string& text) {
  // The cast matters where char is signed: bytes from 0x80 up, as in accented letters, would be
  // negative there and count as blanks. Control characters and spaces do count as blanks, so an
  // empty text or "  " gives false.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

}  // namespace

ThskHotSyncActionForm::ThskHotSyncActionForm(TComponent* owner) : TForm(owner) {
  ReadStoredForm(*this, StoredForm(), Classes(), &os::FindBitmapResource);
  // Only now do the fields point at components; before the form is read they are null. The order
  // here defines the action index, and kSyncTypeOfAction in hskPalmComp.cpp relies on it: index 1
  // is RBPCtoHH here and sync type 3 there.
  FActionButtons = {RBSyncFiles, RBPCtoHH, RBHHtoPC, RBDoNothing};
}

ThskHotSyncActionForm::~ThskHotSyncActionForm() = default;

void ThskHotSyncActionForm::SetActionEnabled(std::int32_t index, bool value) {
  CheckActionIndex(index);
  FActionButtons[static_cast<std::size_t>(index)]->SetEnabled(value);
}

std::int32_t ThskHotSyncActionForm::GetActionIndex() const {
  for (std::size_t i = 0; i < FActionButtons.size(); ++i) {
    if (FActionButtons[i]->Checked()) return static_cast<std::int32_t>(i);
  }
  // ShowHotSyncActionDialog tests for this value and then leaves NewSyncType as it was.
  return -1;
}

void ThskHotSyncActionForm::SetActionIndex(std::int32_t index) {
  CheckActionIndex(index);
  TRadioButton* chosen = FActionButtons[static_cast<std::size_t>(index)];
  if (!chosen->Enabled()) {
    // The search starts from index 0, not from the requested action: with 2 disabled and the
    // others enabled, 0 is chosen rather than 3.
    auto enabled = std::find_if(FActionButtons.begin(), FActionButtons.end(),
                                [](const TRadioButton* button) { return button->Enabled(); });
    if (enabled == FActionButtons.end()) return;
    chosen = *enabled;
  }
  chosen->SetChecked(true);
}

// Positions are worked out at show time because Execute decides on the visible buttons after the
// form is built. With the stored sizes, bottom is 12 + 205 = 217, so a single visible button of
// height 21 goes to 196.
void ThskHotSyncActionForm::FormShow(TObject* /*Sender*/) {
  std::int32_t bottom = GBActions->Top() + GBActions->Height();
  if (BtnData->Visible() && BtnAbout->Visible()) {
    BtnAbout->SetTop(bottom - BtnAbout->Height());
    // Uses the Top just given to BtnAbout, so that one has to move first: 196 - 21 - 6 = 169
    // leaves a gap of 6 between the buttons.
    BtnData->SetTop(BtnAbout->Top() - BtnData->Height() - 6);
  } else if (BtnAbout->Visible()) {
    BtnAbout->SetTop(bottom - BtnAbout->Height());
  } else if (BtnData->Visible()) {
    BtnData->SetTop(bottom - BtnData->Height());
  }
}

ThskHotSyncActionDialog::ThskHotSyncActionDialog(TComponent* owner) : TComponent(owner) {}

ThskHotSyncActionDialog::~ThskHotSyncActionDialog() = default;

bool ThskHotSyncActionDialog::Execute() {
  ThskHotSyncActionForm form(nullptr);
  for (std::int32_t i = 0; i < 4; ++i) form.SetActionEnabled(i, ActionEnabled(i));
  // Raises when FActionIndex is outside 0 to 3, since the component's own setter stores it
  // unchecked.
  form.SetActionIndex(FActionIndex);
  // The stored caption ends in a space, so the name is simply appended; an empty name gives
  // "HotSync Action for Untitled".
  form.GBActions->SetCaption(form.GBActions->Caption() +
                             (FConduitName.empty() ? std::string("Untitled") : FConduitName));
  auto offer = [](TButton& button, const TNotifyEvent& onClick, const std::string& caption,
                  const char* standard) {
    // Without a handler the button keeps its stored hidden state, and its caption setting has no
    // effect.
    if (!onClick) return;
    button.OnClick = onClick;
    button.SetCaption(HasText(caption) ? caption : standard);
    button.SetVisible(true);
  };
  offer(*form.BtnData, OnBtnDataClick, FBtnDataCaption, "Data settings");
  offer(*form.BtnAbout, OnBtnAboutClick, FBtnAboutCaption, "About");

  // Any result other than OK returns before the fields are written, so the action and default flag
  // from before the call remain.
  if (form.ShowModal() != mrOk) return false;
  FActionIndex = form.GetActionIndex();
  FSetAsDefault = form.CBSetAsDefault->Checked();
  return true;
}
