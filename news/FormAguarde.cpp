/*
 * Describes the wait window as data and builds it from that description. The constructor passes
 * ReadStoredForm the stored object, the class registry and a bitmap resource lookup, so layout
 * changes belong in the data, not in the constructor. Names tie the parts together: a control's
 * name in the stored form is the one its member is registered under.
 */
#include "news/FormAguarde.h"

#include "os/Resources.h"
#include "rtl/Streaming.h"

// Neither the constructor nor the destructor touches this pointer, so the code that creates and
// frees the window has to keep it current.
TfrmAguarde* frmAguarde = nullptr;

namespace {

const TStoredObject& StoredForm() {
  using namespace stored;
  // Static, so it is built once, on the first call, and the returned reference stays valid. Label1
  // spans 120 to 148 and the picture ends at 145, so the text overlaps the picture and is
  // transparent. lblAtualiza starts lower, at 152, and has no stored caption.
  static const Object form{
      "TfrmAguarde",
      "frmAguarde",
      {
          {"BorderIcons", Set{}},
          {"BorderStyle", Ident{"bsSingle"}},
          {"Caption", " Kavoranda Móvel"},
          {"ClientHeight", 208},
          {"ClientWidth", 238},
          {"Color", Ident{"clWhite"}},
          {"Font.Charset", Ident{"DEFAULT_CHARSET"}},
          {"Font.Color", Ident{"clWindowText"}},
          {"Font.Height", -11},
          {"Font.Name", "MS Sans Serif"},
          {"Font.Style", Set{}},
          {"Position", Ident{"poScreenCenter"}},
      },
      {
          {"TImage",
           "Image1",
           {
               {"Left", 0},
               {"Top", 0},
               {"Width", 241},
               {"Height", 145},
               {"Picture", "KVR_AGUARDE"},
           }},
          {"TLabel",
           "Label1",
           {
               {"Left", 32},
               {"Top", 120},
               {"Width", 181},
               {"Height", 28},
               {"Alignment", Ident{"taCenter"}},
               {"Caption", "Aguarde enquanto o Kavoranda Móvel sincroniza as notícias de saúde..."},
               {"Font.Charset", Ident{"DEFAULT_CHARSET"}},
               {"Font.Color", Ident{"clWindowText"}},
               {"Font.Height", -11},
               {"Font.Name", "Arial"},
               {"Font.Style", Set{}},
               {"ParentFont", false},
               {"Transparent", true},
               {"WordWrap", true},
           }},
          {"TLabel",
           "lblAtualiza",
           {
               {"Left", 3},
               {"Top", 152},
               {"Width", 234},
               {"Height", 33},
               {"Alignment", Ident{"taCenter"}},
               {"Anchors", Set{{"akLeft", "akTop", "akRight"}}},
               {"Font.Charset", Ident{"DEFAULT_CHARSET"}},
               {"Font.Color", Ident{"clWindowText"}},
               {"Font.Height", -11},
               {"Font.Name", "Arial"},
               {"Font.Style", Set{}},
               {"ParentFont", false},
               {"WordWrap", true},
           }},
      }};
  return form;
}

// A control renamed in the stored form needs the same new name here.
const TClassRegistry& Classes() {
  static const TClassRegistry registry = [] {
    TClassRegistry r(&FormClasses());
    r.Add<TfrmAguarde>("TfrmAguarde", "TForm")
        .Field("Image1", &TfrmAguarde::Image1)
        .Field("Label1", &TfrmAguarde::Label1)
        .Field("lblAtualiza", &TfrmAguarde::lblAtualiza);
    return r;
  }();
  return registry;
}

}  // namespace

TfrmAguarde::TfrmAguarde(TComponent* owner) : TForm(owner) {
  // The member pointers are null until this point.
  ReadStoredForm(*this, StoredForm(), Classes(), &os::FindBitmapResource);
}

TfrmAguarde::~TfrmAguarde() = default;
