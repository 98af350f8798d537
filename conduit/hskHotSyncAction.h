// The library's own HotSync action dialog: the user picks one of four HotSync actions for the
// conduit and may make it the default.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rtl/ExtCtrls.h"
#include "rtl/Forms.h"
#include "rtl/StdCtrls.h"

// The form of the dialog, built from its stored form. Its four actions, by index: synchronise
// the files, desktop overwrites handheld, handheld overwrites desktop, do nothing.
class ThskHotSyncActionForm : public TForm {
 public:
  // Builds the form from its stored form, then gathers the radio buttons by action index.
  explicit ThskHotSyncActionForm(TComponent* owner);
  ~ThskHotSyncActionForm() override;

  TGroupBox* GBActions = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;
  TButton* BtnHelp = nullptr;
  TRadioButton* RBSyncFiles = nullptr;
  TRadioButton* RBPCtoHH = nullptr;
  TRadioButton* RBHHtoPC = nullptr;
  TRadioButton* RBDoNothing = nullptr;
  TCheckBox* CBSetAsDefault = nullptr;
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image4 = nullptr;
  TButton* BtnData = nullptr;
  TButton* BtnAbout = nullptr;

  // Enables or disables the radio button of an action; an index outside 0 to 3 raises
  // Exception "Invalid index to ActionEnabled property".
  void SetActionEnabled(std::int32_t index, bool value);
  // The index of the first selected action, or -1 when none is selected.
  std::int32_t GetActionIndex() const;
  // Selects the action when its button is enabled, else the first enabled one; nothing when
  // none is enabled. An index outside 0 to 3 raises as SetActionEnabled does.
  void SetActionIndex(std::int32_t index);

  // The show event: puts the visible ones of BtnData and BtnAbout at the bottom of the group
  // box, BtnAbout lowest.
  void FormShow(TObject* Sender);

 private:
  std::array<TRadioButton*, 4> FActionButtons{};
};

// The dialog as a component: its settings, and Execute, which shows the form modally.
class ThskHotSyncActionDialog : public TComponent {
 public:
  explicit ThskHotSyncActionDialog(TComponent* owner);
  ~ThskHotSyncActionDialog() override;

  const std::string& ConduitName() const noexcept { return FConduitName; }
  void SetConduitName(std::string value) { FConduitName = std::move(value); }
  std::int32_t ActionIndex() const noexcept { return FActionIndex; }
  void SetActionIndex(std::int32_t value) noexcept { FActionIndex = value; }
  const std::string& BtnAboutCaption() const noexcept { return FBtnAboutCaption; }
  void SetBtnAboutCaption(std::string value) { FBtnAboutCaption = std::move(value); }
  TNotifyEvent OnBtnAboutClick;
  const std::string& BtnDataCaption() const noexcept { return FBtnDataCaption; }
  void SetBtnDataCaption(std::string value) { FBtnDataCaption = std::move(value); }
  TNotifyEvent OnBtnDataClick;

  // Whether the action's button is enabled in the form; all are.
  bool ActionEnabled(std::int32_t index) const {
    return FActionEnabled.at(static_cast<std::size_t>(index));
  }
  // "Set as Default" as the user confirmed it.
  bool SetAsDefault() const noexcept { return FSetAsDefault; }

  // Shows the form modally; true when the user confirmed with OK, and then ActionIndex and
  // SetAsDefault hold the choice.
  bool Execute();

 private:
  std::array<bool, 4> FActionEnabled{true, true, true, true};
  std::string FConduitName;
  std::int32_t FActionIndex = 0;
  bool FSetAsDefault = false;
  std::string FBtnDataCaption = "Data settings";
  std::string FBtnAboutCaption = "About";
};
