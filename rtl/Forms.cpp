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
  TClassRegistry r;
  r.Add<TComponent>("TComponent", "");

  r.Add<TFont>("TFont", "")
      .Property("Charset", [](TFont& f, const TStoredValue& v) { f.SetCharset(CharsetValue(v)); })
      .Property("Color", [](TFont& f, const TStoredValue& v) { f.SetColor(ColorValue(v)); })
      .Property("Height", [](TFont& f, const TStoredValue& v) { f.SetHeight(v.AsInteger()); })
      .Property("Name", [](TFont& f, const TStoredValue& v) { f.SetName(v.AsText()); })
      .Property("Style", [](TFont& f, const TStoredValue& v) {
        f.SetStyle(SetValue<TFontStyles, TFontStyle>(v, IdentToFontStyle));
      });

  r.Add<TControl>("TControl", "TComponent")
      .Property("Left", [](TControl& c, const TStoredValue& v) { c.SetLeft(v.AsInteger()); })
      .Property("Top", [](TControl& c, const TStoredValue& v) { c.SetTop(v.AsInteger()); })
      .Property("Width", [](TControl& c, const TStoredValue& v) { c.SetWidth(v.AsInteger()); })
      .Property("Height", [](TControl& c, const TStoredValue& v) { c.SetHeight(v.AsInteger()); })
      .Property("Anchors",
                [](TControl& c, const TStoredValue& v) {
                  c.SetAnchors(SetValue<TAnchors, TAnchorKind>(v, IdentToAnchorKind));
                })
      .Property("Caption", [](TControl& c, const TStoredValue& v) { c.SetCaption(v.AsText()); })
      .Property("Color", [](TControl& c, const TStoredValue& v) { c.SetColor(ColorValue(v)); })
      .Property("ParentColor",
                [](TControl& c, const TStoredValue& v) { c.SetParentColor(v.AsBoolean()); })
      .Object("Font", "TFont", [](TControl& c) -> TPersistent& { return c.Font(); })
      .Property("ParentFont",
                [](TControl& c, const TStoredValue& v) { c.SetParentFont(v.AsBoolean()); })
      .Property("Visible", [](TControl& c, const TStoredValue& v) { c.SetVisible(v.AsBoolean()); })
      .Property("Enabled", [](TControl& c, const TStoredValue& v) { c.SetEnabled(v.AsBoolean()); })
      .Event("OnClick", &TControl::OnClick);

  r.Add<TWinControl>("TWinControl", "TControl")
      .Property("TabOrder",
                [](TWinControl& c, const TStoredValue& v) { c.SetTabOrder(v.AsInteger()); })
      .Property("TabStop",
                [](TWinControl& c, const TStoredValue& v) { c.SetTabStop(v.AsBoolean()); })
      .Children([](TWinControl& container, TComponent& child) {
        if (auto* control = dynamic_cast<TControl*>(&child)) control->SetParent(&container);
      });

  r.Add<TForm>("TForm", "TWinControl")
      .Property("BorderIcons",
                [](TForm& f, const TStoredValue& v) {
                  f.SetBorderIcons(SetValue<TBorderIcons, TBorderIcon>(v, IdentToBorderIcon));
                })
      .Property("BorderStyle",
                [](TForm& f, const TStoredValue& v) {
                  f.SetBorderStyle(IdentValue<TFormBorderStyle>(v, IdentToBorderStyle));
                })
      .Property("ClientWidth",
                [](TForm& f, const TStoredValue& v) { f.SetClientWidth(v.AsInteger()); })
      .Property("ClientHeight",
                [](TForm& f, const TStoredValue& v) { f.SetClientHeight(v.AsInteger()); })
      .Property("Position",
                [](TForm& f, const TStoredValue& v) {
                  f.SetPosition(IdentValue<TPosition>(v, IdentToPosition));
                })
      .Event("OnShow", &TForm::OnShow);

  r.Add<TLabel>("TLabel", "TControl")
      .Property("Alignment",
                [](TLabel& l, const TStoredValue& v) {
                  l.SetAlignment(IdentValue<TAlignment>(v, IdentToAlignment));
                })
      .Property("WordWrap", [](TLabel& l, const TStoredValue& v) { l.SetWordWrap(v.AsBoolean()); })
      .Property("Transparent",
                [](TLabel& l, const TStoredValue& v) { l.SetTransparent(v.AsBoolean()); });

  r.Add<TButtonControl>("TButtonControl", "TWinControl");
  r.Add<TButton>("TButton", "TButtonControl")
      .Property("Default", [](TButton& b, const TStoredValue& v) { b.SetDefault(v.AsBoolean()); })
      .Property("Cancel", [](TButton& b, const TStoredValue& v) { b.SetCancel(v.AsBoolean()); })
      .Property("ModalResult",
                [](TButton& b, const TStoredValue& v) { b.SetModalResult(v.AsInteger()); });
  r.Add<TCheckBox>("TCheckBox", "TButtonControl")
      .Property("Checked",
                [](TCheckBox& c, const TStoredValue& v) { c.SetChecked(v.AsBoolean()); });
  r.Add<TRadioButton>("TRadioButton", "TButtonControl")
      .Property("Checked",
                [](TRadioButton& c, const TStoredValue& v) { c.SetChecked(v.AsBoolean()); });
  r.Add<TGroupBox>("TGroupBox", "TWinControl");

  // The picture is stored as the name of a bitmap resource of the module.
  r.Add<TImage>("TImage", "TControl")
      .Property("AutoSize", [](TImage& i, const TStoredValue& v) { i.SetAutoSize(v.AsBoolean()); })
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
