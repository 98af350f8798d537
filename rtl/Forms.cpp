#include "rtl/Forms.h"

#include <array>
#include <utility>

#include "os/Forms.h"
#include "rtl/ExtCtrls.h"
#include "rtl/StdCtrls.h"
#include "rtl/Streaming.h"

namespace {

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

  // The picture is stored as the name of a bitmap resource of the module.
  r.Add<TImage>("TImage", "TControl")
      .Property("AutoSize", &TImage::SetAutoSize)
      .Property("Picture", [](TImage& i, const TStoredValue& v) {
        i.Picture().LoadFromResourceName(v.AsText());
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

TForm::TForm(TComponent* owner) : TWinControl(owner), window_(os::CreateFormWindow(*this)) {
  visible_ = false;
  parentFont_ = false;
  parentColor_ = false;
}

TForm::~TForm() {
  os::NotifyFormObserver({os::FormEventKind::Freed, this, this, {}});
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
  if (modal_) throw EInvalidOperation("Cannot change the visibility of a modal form");
  TWinControl::SetVisible(value);
  if (value) {
    DoShow();
    window_->Show();
    os::NotifyFormObserver({os::FormEventKind::Shown, this, this, {}});
  } else {
    window_->Hide();
    os::NotifyFormObserver({os::FormEventKind::Hidden, this, this, {}});
  }
}

TModalResult TForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modal_ = true;
  modalResult_ = mrNone;
  visible_ = true;
  auto end = [this] {
    modal_ = false;
    visible_ = false;
    window_->Hide();
    os::NotifyFormObserver({os::FormEventKind::Hidden, this, this, {}});
  };
  try {
    DoShow();
    os::NotifyFormObserver({os::FormEventKind::ShownModal, this, this, {}});
    window_->RunModal();
  } catch (...) {
    end();
    throw;
  }
  end();
  return modalResult_;
}

void TForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
  } else {
    Hide();
  }
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TForm::ControlChanged(TControl& control, TControlChange what) {
  if (!window_) return;
  window_->Changed(control, what);
  if (what == TControlChange::Text && !IsLoading() && !control.IsLoading()) {
    os::NotifyFormObserver({os::FormEventKind::TextChanged, this, &control, control.Caption()});
  }
}

void TForm::ControlRemoved(TControl& control) {
  if (window_) window_->Removed(control);
}

const TClassRegistry& FormClasses() {
  static const TClassRegistry registry = MakeFormClasses();
  return registry;
}

TApplication::~TApplication() = default;
