/*
 * Passes changes of the held picture on to the form, first fitting the control's size to a
 * non-empty bitmap when AutoSize is on.
 */
#include "rtl/ExtCtrls.h"

TImage::TImage(TComponent* owner) : TControl(owner) {
  picture_.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() {
  picture_.OnChange = nullptr;
}

void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  FitPicture();
}

void TImage::PictureChanged() {
  FitPicture();
  Changed(TControlChange::Picture);
}

void TImage::FitPicture() {
  if (autoSize_ && !picture_.Bitmap().Empty()) {
    SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  }
}
