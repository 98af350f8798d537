/*
 * Maintains a tree of controls and carries changes through it both ways. Setters for bounds, text,
 * visibility and the like store the value and call Changed, which walks up the parents to the form
 * at the top; when there is no form, the notice is dropped. Size, font and colour changes also go
 * down, through the container's Resized, ChildrenTakeFont and ChildrenTakeColor. Parent and child
 * hold plain pointers to each other, so SetParent, LeaveParent and the destructors have to keep
 * both sides in step.
 */
#include "rtl/Controls.h"

#include <algorithm>
#include <array>
#include <utility>

#include "rtl/ScopeGuard.h"

EInvalidOperation::~EInvalidOperation() = default;

namespace {

constexpr std::array<std::pair<const char*, TAnchorKind>, 4> kAnchorKinds{{
    {"akLeft", TAnchorKind::akLeft},
    {"akTop", TAnchorKind::akTop},
    {"akRight", TAnchorKind::akRight},
    {"akBottom", TAnchorKind::akBottom},
}};

constexpr std::array<std::pair<const char*, TAlignment>, 3> kAlignments{{
    {"taLeftJustify", TAlignment::taLeftJustify},
    {"taRightJustify", TAlignment::taRightJustify},
    {"taCenter", TAlignment::taCenter},
}};

// One axis of anchoring: the new position and size of a control whose edges `near` and `far`
// (left and right, or top and bottom) keep their distance to the parent's edges.
std::pair<std::int32_t, std::int32_t> Anchor(bool nearEdge, bool farEdge, std::int32_t position,
                                             std::int32_t size, std::int32_t growth) {
  // With position 10, size 80 and growth 20, both edges give 10 and 100, the far edge alone 30 and
  // 80, neither 20 and 80. With both edges a growth of -100 would give size -20, which is held at
  // 0.
  if (nearEdge && farEdge) return {position, std::max(0, size + growth)};
  if (farEdge) return {position + growth, size};
  if (!nearEdge) return {position + growth / 2, size};  // neither: keeps its relative place
  return {position, size};
}

}  // namespace

bool IdentToAnchorKind(std::string_view ident, TAnchorKind& kind) {
  return FindIdent(kAnchorKinds, ident, kind);
}

bool IdentToAlignment(std::string_view ident, TAlignment& alignment) {
  return FindIdent(kAlignments, ident, alignment);
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
  font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  // The handler captures this control, so it is taken off before the members it uses are
  // destroyed.
  font_.OnChange = nullptr;
  LeaveParent();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot be its own parent");
  LeaveParent();
  if (parent != nullptr) {
    // The link must stand before the steps below: the parent's font, the parent's size and the way
    // up to the form are found through parent_. Colour needs no step, as Color() asks the parent
    // when it is read.
    parent_ = parent;
    parent->InsertControl(*this);
    TakeParentFont();
    RecordAnchorOrigin();
    Changed(TControlChange::Parent);
  }
}

void TControl::LeaveParent() {
  if (parent_ == nullptr) return;
  // The form is found through parent_, so it is told before the link is cut.
  if (FormSite* form = GetParentFormSite(*this)) form->ControlRemoved(*this);
  parent_->RemoveControl(*this);
  parent_ = nullptr;
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  std::int32_t oldWidth = width_;
  std::int32_t oldHeight = height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  RecordAnchorOrigin();
  Changed(TControlChange::Bounds);
  if (auto* container = dynamic_cast<TWinControl*>(this)) container->Resized(oldWidth, oldHeight);
}

void TControl::SetAnchors(TAnchors anchors) {
  anchors_ = anchors;
  RecordAnchorOrigin();
}

void TControl::RecordAnchorOrigin() noexcept {
  anchorOrigin_ = {parent_ != nullptr ? parent_->Width() : 0,
                   parent_ != nullptr ? parent_->Height() : 0,
                   left_,
                   top_,
                   width_,
                   height_};
}

void TControl::FollowAnchors(std::int32_t parentWidth, std::int32_t parentHeight) {
  // SetBounds records a new origin, so the old one is kept aside and put back. Take a parent 100
  // wide and a child at 10, 80 wide, anchored left and right: at parent width 0 the child is 0
  // wide, and back at 100 the growth is 0 and the width 80 again. From the overwritten origin it
  // would become 100.
  const AnchorOrigin origin = anchorOrigin_;
  auto [left, width] =
      Anchor(anchors_.Contains(TAnchorKind::akLeft), anchors_.Contains(TAnchorKind::akRight),
             origin.left, origin.width, parentWidth - origin.parentWidth);
  auto [top, height] =
      Anchor(anchors_.Contains(TAnchorKind::akTop), anchors_.Contains(TAnchorKind::akBottom),
             origin.top, origin.height, parentHeight - origin.parentHeight);
  SetBounds(left, top, width, height);
  // The origin stays the one the bounds were given with.
  anchorOrigin_ = origin;
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed(TControlChange::Text);
}

TColor TControl::Color() const noexcept {
  return parentColor_ && parent_ != nullptr ? parent_->Color() : color_;
}

void TControl::SetColor(TColor color) {
  // While the parent's colour is followed, even an equal colour has to go through, because setting
  // it ends the following.
  if (!parentColor_ && color == color_) return;
  color_ = color;
  parentColor_ = false;
  TakeParentColor();
}

void TControl::SetParentColor(bool value) {
  if (value == parentColor_) return;
  // Color() still answers with the parent's colour here, so the control keeps the look it had;
  // once the flag is cleared it would return the old color_.
  if (!value) color_ = Color();
  parentColor_ = value;
  TakeParentColor();
}

void TControl::TakeParentColor() {
  Changed(TControlChange::Color);
  if (auto* container = dynamic_cast<TWinControl*>(this)) container->ChildrenTakeColor();
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  TakeParentFont();
}

void TControl::TakeParentFont() {
  if (!parentFont_ || parent_ == nullptr) return;
  // Tells FontChanged that the change comes from the parent; otherwise the assignment would switch
  // parentFont_ off. The guard clears the flag even when Assign throws.
  takingParentFont_ = true;
  const scope_exit reset([this] { takingParentFont_ = false; });
  font_.Assign(parent_->Font());
}

void TControl::FontChanged() {
  if (!takingParentFont_) parentFont_ = false;
  Changed(TControlChange::Font);
  if (auto* container = dynamic_cast<TWinControl*>(this)) container->ChildrenTakeFont();
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed(TControlChange::Visible);
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed(TControlChange::Enabled);
}

bool TControl::Showing() const noexcept {
  if (!visible_) return false;
  if (parent_ != nullptr) return parent_->Showing();
  // A control without a parent counts as showing just when it is itself a form, so a visible
  // control outside a form gives false.
  return dynamic_cast<const FormSite*>(this) != nullptr;
}

bool TControl::EnabledInParents() const noexcept {
  for (const TControl* control = this; control != nullptr; control = control->parent_) {
    if (!control->enabled_) return false;
  }
  return true;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // While loading, Resized does not move the children, so an origin recorded midway may hold a
  // parent size that changed later.
  RecordAnchorOrigin();
}

void TControl::Changed(TControlChange what) {
  if (FormSite* form = GetParentFormSite(*this)) form->ControlChanged(*this, what);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The form's window lets go of this control while it still knows its children.
  LeaveParent();
  // The children are not deleted here; with parent_ cleared, their own destructors do not reach
  // back into this container.
  for (TControl* control : controls_) control->parent_ = nullptr;
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) RaiseListIndexError(index);
  return controls_[static_cast<std::size_t>(index)];
}

std::int32_t TWinControl::TabOrder() const noexcept {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<std::int32_t>(it - list.begin());
}

void TWinControl::SetTabOrder(std::int32_t value) {
  storedTabOrder_ = value;
  if (IsLoading() || Parent() == nullptr) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Taken out first, so the limit is the count of the others: in A, B, C, giving A the value 5
  // clamps to 2 and yields B, C, A.
  list.erase(it);
  auto index = static_cast<std::size_t>(
      std::clamp<std::int32_t>(value, 0, static_cast<std::int32_t>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // The tab orders read with the children: a stable sort keeps the reading order where a child
  // stored none.
  std::vector<std::pair<std::int32_t, TWinControl*>> keyed;
  for (std::size_t i = 0; i < tabList_.size(); ++i) {
    std::int32_t stored = tabList_[i]->storedTabOrder_;
    // Stored orders 2, none and 0 give the keys 2, 1 and 0, which reverses the three children.
    keyed.emplace_back(stored >= 0 ? stored : static_cast<std::int32_t>(i), tabList_[i]);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) tabList_[i] = keyed[i].second;
}

void TWinControl::InsertControl(TControl& control) {
  controls_.push_back(&control);
  if (auto* windowed = dynamic_cast<TWinControl*>(&control)) tabList_.push_back(windowed);
}

void TWinControl::RemoveControl(TControl& control) noexcept {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), &control), tabList_.end());
}

void TWinControl::Resized(std::int32_t oldWidth, std::int32_t oldHeight) {
  if (IsLoading() || (oldWidth == Width() && oldHeight == Height())) return;
  for (TControl* control : controls_) control->FollowAnchors(Width(), Height());
}

void TWinControl::ChildrenTakeFont() {
  for (TControl* control : controls_) control->TakeParentFont();
}

void TWinControl::ChildrenTakeColor() {
  for (TControl* control : controls_) {
    if (control->parentColor_) control->TakeParentColor();
  }
}

FormSite* GetParentFormSite(const TControl& control) noexcept {
  const TControl* top = &control;
  while (top->Parent() != nullptr) top = top->Parent();
  return dynamic_cast<FormSite*>(const_cast<TControl*>(top));
}
