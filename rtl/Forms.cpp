/*
 * Runs forms behind a replaceable window and describes their classes to the reader of stored
 * forms. A form gets its FormWindow while it is constructed, from the factory set at that time or
 * else the headless one, and then passes showing, modal runs and control changes to it. Factory,
 * observer and modal hook are shared by the whole program; a new factory affects forms constructed
 * later. MakeFormClasses ties stored property names to the setters.
 */
#include "rtl/Forms.h"

#include <array>
#include <utility>

#include "rtl/ExtCtrls.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StdCtrls.h"
#include "rtl/Streaming.h"

namespace {

FormWindowFactory& WindowFactory() {
  // A local static is constructed on first use, so the factory can be set even during static
  // initialization.
  static FormWindowFactory factory;
  return factory;
}

FormObserver& Observer() {
  static FormObserver observer;
  return observer;
}

ModalFormHook& ModalHook() {
  static ModalFormHook hook;
  return hook;
}

void NotifyFormObserver(const FormEvent& event) {
  if (Observer()) Observer()(event);
}

// The window of a form when the program gave forms none: nothing on the screen; a modal form is
// answered by the modal form hook, which clicks the objects as a user would click the controls.
class HeadlessFormWindow final : public FormWindow {
 public:
  explicit HeadlessFormWindow(TForm& form) : form_(form) {}

  void Show() override {}
  void Hide() override {}

  void RunModal() override {
    RunModalFormHook(form_);
    // When the hook is absent or leaves no result, Close() gives mrCancel, as the form is modal
    // while ShowModal runs this.
    if (form_.ModalResult() == mrNone) form_.Close();
  }

  void Changed(TControl& /*control*/, TControlChange /*what*/) override {}
  void Removed(TControl& /*control*/) override {}

  bool Click(TControl& control) override {
    auto* button = dynamic_cast<TButtonControl*>(&control);
    // A click is refused where a user could not make one: on a control that is no button, is not
    // showing, or is disabled itself or through a parent.
    if (button == nullptr || !button->Showing() || !button->EnabledInParents()) return false;
    button->UserClick();
    return true;
  }

  bool SaveImage(const std::string& /*fileName*/) override { return false; }
  bool LayOutLabel(const TLabel& /*label*/, LabelLayout& /*layout*/) override { return false; }

 private:
  TForm& form_;
};

std::unique_ptr<FormWindow> MakeFormWindow(TForm& form) {
  std::unique_ptr<FormWindow> window;
  if (const FormWindowFactory& factory = WindowFactory()) window = factory(form);
  // Also covers a factory that returns null, so a constructed form has a window.
  if (!window) window = std::make_unique<HeadlessFormWindow>(form);
  return window;
}

constexpr std::array<std::pair<const char*, TFormBorderStyle>, 4> kBorderStyles{{
    {"bsNone", TFormBorderStyle::bsNone},
    {"bsSingle", TFormBorderStyle::bsSingle},
    {"bsSizeable", TFormBorderStyle::bsSizeable},
    {"bsDialog", TFormBorderStyle::bsDialog},
}};

constexpr std::array<std::pair<const char*, TBorderIcon>, 3> kBorderIcons{{
    {"biSystemMenu", TBorderIcon::biSystemMenu},
    {"biMinimize", TBorderIcon::biMinimize},
    {"biMaximize", TBorderIcon::biMaximize},
}};

constexpr std::array<std::pair<const char*, TPosition>, 2> kPositions{{
    {"poDesigned", TPosition::poDesigned},
    {"poScreenCenter", TPosition::poScreenCenter},
}};

// A colour is stored by name or as a number.
TColor ColorValue(const TStoredValue& value) {
  if (value.ValueKind() == TStoredValue::Kind::Integer) return value.AsInteger();
  return IdentValue<TColor>(value, IdentToColor);
}

std::uint8_t CharsetValue(const TStoredValue& value) {
  if (value.ValueKind() == TStoredValue::Kind::Integer) {
    std::int32_t charset = value.AsInteger();
    // Checked before the narrowing cast, which would turn 256 into 0.
    if (charset < 0 || charset > 255) RaiseInvalidPropertyValue();
    return static_cast<std::uint8_t>(charset);
  }
  return IdentValue<std::uint8_t>(value, IdentToCharset);
}

TClassRegistry MakeFormClasses() {
  TClassRegistry r(&ComponentClasses());

  r.Add<TFont>("TFont", "")
      .Property("Charset", &TFont::SetCharset, CharsetValue)
      .Property("Color", &TFont::SetColor, ColorValue)
      .Property("Height", &TFont::SetHeight)
      .Property("Name", &TFont::SetName)
      .Property("Style", &TFont::SetStyle, IdentToFontStyle);

  r.Add<TControl>("TControl", "TComponent")
      .Property("Left", &TControl::SetLeft)
      .Property("Top", &TControl::SetTop)
      .Property("Width", &TControl::SetWidth)
      .Property("Height", &TControl::SetHeight)
      .Property("Anchors", &TControl::SetAnchors, IdentToAnchorKind)
      .Property("Caption", &TControl::SetCaption)
      .Property("Color", &TControl::SetColor, ColorValue)
      .Property("ParentColor", &TControl::SetParentColor)
      .Object("Font", "TFont", [](TControl& c) -> TPersistent& { return c.Font(); })
      .Property("ParentFont", &TControl::SetParentFont)
      .Property("Visible", &TControl::SetVisible)
      .Property("Enabled", &TControl::SetEnabled)
      .Event("OnClick", &TControl::OnClick);

  r.Add<TWinControl>("TWinControl", "TControl")
      .Property("TabOrder", &TWinControl::SetTabOrder)
      .Property("TabStop", &TWinControl::SetTabStop)
      .Children([](TWinControl& container, TComponent& child) {
        // SetParent enters the child in the container's lists; a component that is no control is
        // passed over.
        if (auto* control = dynamic_cast<TControl*>(&child)) control->SetParent(&container);
      });

  r.Add<TForm>("TForm", "TWinControl")
      .Property("BorderIcons", &TForm::SetBorderIcons, IdentToBorderIcon)
      .Property("BorderStyle", &TForm::SetBorderStyle, IdentToBorderStyle)
      .Property("ClientWidth", &TForm::SetClientWidth)
      .Property("ClientHeight", &TForm::SetClientHeight)
      .Property("Position", &TForm::SetPosition, IdentToPosition)
      .Event("OnShow", &TForm::OnShow);

  r.Add<TLabel>("TLabel", "TControl")
      .Property("Alignment", &TLabel::SetAlignment, IdentToAlignment)
      .Property("WordWrap", &TLabel::SetWordWrap)
      .Property("Transparent", &TLabel::SetTransparent);

  r.Add<TButtonControl>("TButtonControl", "TWinControl");
  r.Add<TButton>("TButton", "TButtonControl")
      .Property("Default", &TButton::SetDefault)
      .Property("Cancel", &TButton::SetCancel)
      .Property("ModalResult", &TButton::SetModalResult);
  r.Add<TCheckBox>("TCheckBox", "TButtonControl").Property("Checked", &TCheckBox::SetChecked);
  r.Add<TRadioButton>("TRadioButton", "TButtonControl")
      .Property("Checked", &TRadioButton::SetChecked);
  r.Add<TGroupBox>("TGroupBox", "TWinControl");

  // The picture is stored as the name of a bitmap resource of the module that the reading is
  // given.
  r.Add<TImage>("TImage", "TControl")
      .Property("AutoSize", &TImage::SetAutoSize)
      .Property("Picture", [](TImage& i, const TStoredValue& v, TReader& reader) {
        // The setter takes the reader as well as the value, because the text is just a resource
        // name and the bitmap comes from the reader's resources.
        i.Picture().LoadFromResourceName(reader.Resources(), v.AsText());
      });
  return r;
}

}  // namespace

bool IdentToBorderStyle(std::string_view ident, TFormBorderStyle& style) {
  return FindIdent(kBorderStyles, ident, style);
}

bool IdentToBorderIcon(std::string_view ident, TBorderIcon& icon) {
  return FindIdent(kBorderIcons, ident, icon);
}

bool IdentToPosition(std::string_view ident, TPosition& position) {
  return FindIdent(kPositions, ident, position);
}

FormWindow::~FormWindow() = default;

void SetFormWindowFactory(FormWindowFactory factory) {
  WindowFactory() = std::move(factory);
}

void SetFormObserver(FormObserver observer) {
  Observer() = std::move(observer);
}

void SetModalFormHook(ModalFormHook hook) {
  ModalHook() = std::move(hook);
}

bool RunModalFormHook(TForm& form) {
  if (!ModalHook()) return false;
  // A copy: the hook may replace itself while it runs.
  ModalFormHook hook = ModalHook();
  hook(form);
  return true;
}

TForm::TForm(TComponent* owner) : TWinControl(owner), window_(MakeFormWindow(*this)) {
  // These fields are written without their setters, so nothing is notified. A form starts hidden
  // with a font and colour of its own, while other controls start visible and follow their parent.
  visible_ = false;
  parentFont_ = false;
  parentColor_ = false;
}

TForm::~TForm() {
  // The observer is told while the form and its window are still whole.
  NotifyFormObserver({FormEventKind::Freed, this, this, {}});
  // Destroyed here rather than left to the members' turn, while the children are still listed; the
  // base destructor unlinks them later.
  window_.reset();
}

void TForm::Show() {
  SetVisible(true);
}

void TForm::Hide() {
  SetVisible(false);
}

void TForm::SetVisible(bool value) {
  if (value == Visible()) return;
  // Comes after the test for an equal value: Show() on a modal form, which is visible already,
  // does nothing, while Hide() throws.
  if (modal_) throw EInvalidOperation("Cannot change the visibility of a modal form");
  TWinControl::SetVisible(value);
  if (value) {
    // OnShow runs before the window is shown, so what its handler sets is in place by then.
    DoShow();
    window_->Show();
    NotifyFormObserver({FormEventKind::Shown, this, this, {}});
  } else {
    window_->Hide();
    NotifyFormObserver({FormEventKind::Hidden, this, this, {}});
  }
}

TModalResult TForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modal_ = true;
  modalResult_ = mrNone;
  // Written directly, because SetVisible throws while modal_ is set.
  visible_ = true;
  auto end = [this] {
    modal_ = false;
    visible_ = false;
    window_->Hide();
    NotifyFormObserver({FormEventKind::Hidden, this, this, {}});
  };
  {
    // Ends the modal state when OnShow, the observer or the window throws. On the normal way out
    // the guard does nothing and the call after the block does the work, so `end` runs once either
    // way.
    const scope_fail ended(end);
    DoShow();
    NotifyFormObserver({FormEventKind::ShownModal, this, this, {}});
    window_->RunModal();
  }
  end();
  return modalResult_;
}

void TForm::Close() {
  if (modal_) {
    // Just leaves a result, replacing one set earlier; ShowModal hides the form once RunModal has
    // returned.
    modalResult_ = mrCancel;
  } else {
    Hide();
  }
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TForm::ControlChanged(TControl& control, TControlChange what) {
  // unique_ptr::reset clears the pointer before it deletes the window, so notices sent during that
  // deletion end here.
  if (!window_) return;
  window_->Changed(control, what);
  // Captions set while the form or the control is being loaded reach the window but not the
  // observer.
  if (what == TControlChange::Text && !IsLoading() && !control.IsLoading()) {
    NotifyFormObserver({FormEventKind::TextChanged, this, &control, control.Caption()});
  }
}

void TForm::ControlRemoved(TControl& control) {
  if (window_) window_->Removed(control);
}

const TClassRegistry& FormClasses() {
  // Built on the first call and shared by later ones, so the returned reference stays valid until
  // the program ends.
  static const TClassRegistry registry = MakeFormClasses();
  return registry;
}

TForm* GetParentForm(const TControl& control) noexcept {
  // A dynamic_cast of null gives null, so a control without a form needs no test of its own.
  return dynamic_cast<TForm*>(GetParentFormSite(control));
}

bool ClickControl(TControl& control) {
  TForm* form = GetParentForm(control);
  // The window decides whether the click takes place; without a form the answer is false.
  return form != nullptr && form->Window().Click(control);
}

bool SaveFormImage(TForm& form, const std::string& fileName) {
  return form.Window().SaveImage(fileName);
}

bool LayOutLabelText(const TLabel& label, LabelLayout& layout) {
  TForm* form = GetParentForm(label);
  // Without a form there is no window to lay the text out, so the result is false and `layout`
  // stays as it was.
  return form != nullptr && form->Window().LayOutLabel(label, layout);
}

TApplication::~TApplication() = default;
