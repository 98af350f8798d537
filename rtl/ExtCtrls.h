// Further controls: pictures.
#pragma once

#include "rtl/Controls.h"
#include "rtl/Graphics.h"

// A picture on its parent, drawn from its top-left corner and cut at the control's bounds;
// with AutoSize the control takes the picture's size.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture& Picture() noexcept { return picture_; }
  const TPicture& Picture() const noexcept { return picture_; }
  bool AutoSize() const noexcept { return autoSize_; }
  void SetAutoSize(bool value);

 private:
  void PictureChanged();
  void FitPicture();

  TPicture picture_;
  bool autoSize_ = false;
};
