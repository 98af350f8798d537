// The wait window that a HotSync run shows while it works: a picture, a request to wait and a
// status line with the current stage of the run.
#pragma once

#include "rtl/ExtCtrls.h"
#include "rtl/Forms.h"
#include "rtl/StdCtrls.h"

class TfrmAguarde : public TForm {
 public:
  // Builds the window from its stored form.
  explicit TfrmAguarde(TComponent* owner);
  ~TfrmAguarde() override;

  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  // The status line.
  TLabel* lblAtualiza = nullptr;
};

// The window while a run uses it; the unit creates none of its own.
extern TfrmAguarde* frmAguarde;
