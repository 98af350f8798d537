// Controls of the form library: the base of everything a form shows, and the controls that hold
// other controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Graphics.h"

// An operation that the object's state does not allow ("Cannot make a visible window modal").
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
  ~EInvalidOperation() override;
};

// The edges of its parent that a control keeps at their distance when the parent is resized.
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
bool IdentToAnchorKind(std::string_view ident, TAnchorKind& kind);

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
bool IdentToAlignment(std::string_view ident, TAlignment& alignment);

// The result with which a modal form closes.
using TModalResult = std::int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

// What changed on a control, as its form's window is told.
enum class TControlChange : std::uint8_t {
  Bounds,
  Text,
  Visible,
  Enabled,
  Font,
  Color,
  State,  // checked or not, default button
  Picture,
  Parent,  // the control was put into a parent
};

class TControl;
class TWinControl;
class TForm;

// What the form at the top of a control's parents is to the control: the one told when the
// control changes or leaves it, and the holder of the modal result that a button gives it. TForm
// (rtl/Forms.h) is the one implementation; controls know their form only through this.
class FormSite {
 public:
  virtual void ControlChanged(TControl& control, TControlChange what) = 0;
  virtual void ControlRemoved(TControl& control) = 0;
  virtual void SetModalResult(TModalResult value) noexcept = 0;

 protected:
  FormSite() = default;
  FormSite(const FormSite&) = default;
  FormSite& operator=(const FormSite&) = default;
  ~FormSite() = default;
};

// Something a form shows: a position and size within its parent, a caption, a font and colour
// (taken from the parent while ParentFont and ParentColor hold), visibility and enabled state.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const noexcept { return parent_; }
  void SetParent(TWinControl* parent);

  std::int32_t Left() const noexcept { return left_; }
  std::int32_t Top() const noexcept { return top_; }
  std::int32_t Width() const noexcept { return width_; }
  std::int32_t Height() const noexcept { return height_; }
  void SetLeft(std::int32_t value) { SetBounds(value, top_, width_, height_); }
  void SetTop(std::int32_t value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(std::int32_t value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(std::int32_t value) { SetBounds(left_, top_, width_, value); }
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

  TAnchors Anchors() const noexcept { return anchors_; }
  void SetAnchors(TAnchors anchors);

  const std::string& Caption() const noexcept { return caption_; }
  void SetCaption(std::string caption);

  TColor Color() const noexcept;
  void SetColor(TColor color);
  bool ParentColor() const noexcept { return parentColor_; }
  void SetParentColor(bool value);

  // Changing the font ends ParentFont.
  TFont& Font() noexcept { return font_; }
  const TFont& Font() const noexcept { return font_; }
  bool ParentFont() const noexcept { return parentFont_; }
  void SetParentFont(bool value);

  bool Visible() const noexcept { return visible_; }
  virtual void SetVisible(bool value);
  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool value);

  // Visible, and so are its parents up to a form that is shown.
  bool Showing() const noexcept;
  // Enabled, and so are its parents.
  bool EnabledInParents() const noexcept;

  // Fires OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  void Loaded() override;

 protected:
  // Tells the control's form (its window and the form observer) what changed.
  void Changed(TControlChange what);

 private:
  friend class TWinControl;
  friend class TForm;

  void FontChanged();
  void TakeParentFont();
  void TakeParentColor();
  void RecordAnchorOrigin() noexcept;
  void FollowAnchors(std::int32_t parentWidth, std::int32_t parentHeight);
  void LeaveParent();

  TWinControl* parent_ = nullptr;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  TAnchors anchors_{TAnchorKind::akLeft, TAnchorKind::akTop};
  // The bounds and the parent's size at the moment the bounds were last set: anchoring works
  // from them, so shrinking and growing the parent again gives the original bounds back.
  struct AnchorOrigin {
    std::int32_t parentWidth, parentHeight, left, top, width, height;
  } anchorOrigin_{};
  std::string caption_;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  TFont font_;
  bool parentFont_ = true;
  bool takingParentFont_ = false;
  bool visible_ = true;
  bool enabled_ = true;
};

// A control that holds other controls and has a place in its parent's tab order.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  int ControlCount() const noexcept { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;

  // The position in the parent's tab order, from 0; -1 without a parent. While the control is
  // being loaded the value is kept and applied once its parent has been loaded.
  std::int32_t TabOrder() const noexcept;
  void SetTabOrder(std::int32_t value);
  // The controls of this one that take part in the tab order, in that order.
  const std::vector<TWinControl*>& TabList() const noexcept { return tabList_; }

  bool TabStop() const noexcept { return tabStop_; }
  void SetTabStop(bool value) noexcept { tabStop_ = value; }

  void Loaded() override;

 protected:
  void SetTabStopDefault(bool value) noexcept { tabStop_ = value; }

 private:
  friend class TControl;

  void InsertControl(TControl& control);
  void RemoveControl(TControl& control) noexcept;
  void Resized(std::int32_t oldWidth, std::int32_t oldHeight);
  void ChildrenTakeFont();
  void ChildrenTakeColor();

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  std::int32_t storedTabOrder_ = -1;
  bool tabStop_ = false;
};

// The form a control stands on, as its site: the control at the top of its parents when that is a
// form (the control itself when it is one); null when there is none.
FormSite* GetParentFormSite(const TControl& control) noexcept;
