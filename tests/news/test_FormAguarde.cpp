// The wait window: its stored layout, its picture, and its status line as the run sets it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "forms/FormWindows.h"
#include "news/FormAguarde.h"
#include "os/Module.h"
#include "rtl/Forms.h"
#include "tests/support/FormRecorder.h"

namespace {

// A label of a shown window shows its text whole: the lines its window draws hold every word of
// its caption, and they keep to its control. Only the Windows target draws.
void ExpectTextFits(const TLabel& label) {
  LabelLayout layout;
  ASSERT_EQ(LayOutLabelText(label, layout), forms::kFormsHaveWindows);
  if (!forms::kFormsHaveWindows) return;
  std::string shown;
  for (const std::string& line : layout.lines) shown += (shown.empty() ? "" : " ") + line;
  EXPECT_EQ(shown, label.Caption()) << label.Name();
  EXPECT_LE(layout.width, label.Width()) << label.Name() << ": " << label.Caption();
  EXPECT_LE(layout.height, label.Height()) << label.Name() << ": " << label.Caption();
}

}  // namespace

TEST(FormAguarde, StoredLayout) {
  TfrmAguarde form(nullptr);
  EXPECT_EQ(form.Name(), "frmAguarde");
  // Code page 1252: one byte for "ó".
  EXPECT_EQ(form.Caption(), " Kavoranda Móvel");
  EXPECT_EQ(form.Caption(), std::string(" Kavoranda M\xF3vel"));
  EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsSingle);
  EXPECT_TRUE(form.BorderIcons().Empty());
  EXPECT_EQ(form.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form.Color(), clWhite);
  EXPECT_EQ(form.ClientWidth(), 238);
  EXPECT_EQ(form.ClientHeight(), 208);
  EXPECT_EQ(form.Font().Name(), "MS Sans Serif");
  EXPECT_EQ(form.Font().Height(), -11);
  EXPECT_FALSE(form.Visible());

  ASSERT_NE(form.Image1, nullptr);
  ASSERT_NE(form.Label1, nullptr);
  ASSERT_NE(form.lblAtualiza, nullptr);
  for (TControl* control :
       {static_cast<TControl*>(form.Image1), static_cast<TControl*>(form.Label1),
        static_cast<TControl*>(form.lblAtualiza)}) {
    EXPECT_EQ(control->Parent(), &form) << control->Name();
    EXPECT_EQ(control->Owner(), &form) << control->Name();
  }

  const TImage& image = *form.Image1;
  EXPECT_EQ(std::make_tuple(image.Left(), image.Top(), image.Width(), image.Height()),
            std::make_tuple(0, 0, 241, 145));
  const TBitmap& picture = image.Picture().Bitmap();
  EXPECT_EQ(picture.Width(), 240);
  EXPECT_EQ(picture.Height(), 150);
  EXPECT_EQ(picture.BitsPerPixel(), 24);
  // A logo on a background that fades from white at the top to blue at the bottom.
  EXPECT_EQ(picture.Pixel(0, 0), clWhite);
  TColor bottom = picture.Pixel(0, 149);
  EXPECT_GT((bottom >> 16) & 0xFF, (bottom & 0xFF) + 60);

  const TLabel& label = *form.Label1;
  EXPECT_EQ(std::make_tuple(label.Left(), label.Top(), label.Width(), label.Height()),
            std::make_tuple(32, 120, 181, 28));
  EXPECT_EQ(label.Caption(),
            "Aguarde enquanto o Kavoranda Móvel sincroniza as notícias de saúde...");
  EXPECT_EQ(label.Alignment(), TAlignment::taCenter);
  EXPECT_TRUE(label.WordWrap());
  EXPECT_TRUE(label.Transparent());
  EXPECT_FALSE(label.ParentFont());
  EXPECT_EQ(label.Font().Name(), "Arial");
  EXPECT_EQ(label.Font().Height(), -11);

  const TLabel& status = *form.lblAtualiza;
  EXPECT_EQ(std::make_tuple(status.Left(), status.Top(), status.Width(), status.Height()),
            std::make_tuple(3, 152, 234, 33));
  EXPECT_EQ(status.Caption(), "");
  EXPECT_EQ(status.Alignment(), TAlignment::taCenter);
  EXPECT_TRUE(status.WordWrap());
  EXPECT_FALSE(status.Transparent());
  EXPECT_EQ(status.Anchors(),
            (TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight}));
  EXPECT_EQ(status.Font().Name(), "Arial");
  EXPECT_EQ(status.Font().Height(), -11);
  EXPECT_EQ(status.Color(), clWhite);
}

// A run's use of the window: made with no owner, shown modelessly, its status line set at each
// stage, freed at the end. On the Windows target it is a real window, whose labels show their
// texts whole at every stage; it is saved as a picture in the build folder.
TEST(FormAguarde, StatusLineOfARunIsObservable) {
  FormRecorder recorder;
  const std::vector<std::string> stages = {
      "Obtendo novos dados a partir da Internet", "Transferindo os dados para o Palmtop.",
      "Baixando Notícias da literatura médica", "Baixando Notícias de outras fontes",
      "Trasferência das notícias finalizada."};

  frmAguarde = new TfrmAguarde(nullptr);
  frmAguarde->Show();
  EXPECT_TRUE(frmAguarde->Visible());
  ExpectTextFits(*frmAguarde->Label1);
  for (const std::string& stage : stages) {
    frmAguarde->lblAtualiza->SetCaption(stage);
    ExpectTextFits(*frmAguarde->lblAtualiza);
  }
  EXPECT_EQ(frmAguarde->lblAtualiza->Caption(), stages.back());

  std::string program = os::HostProgramFileName();
  std::string picture = program.substr(0, program.find_last_of("/\\") + 1) + "wait-window.bmp";
  frmAguarde->lblAtualiza->SetCaption(stages[2]);
  EXPECT_EQ(SaveFormImage(*frmAguarde, picture), forms::kFormsHaveWindows);
  if (forms::kFormsHaveWindows) {
    std::ifstream file(picture, std::ios::binary | std::ios::ate);
    // At least the client area, 3 bytes a pixel.
    EXPECT_GT(static_cast<long long>(file.tellg()), 238LL * 208 * 3);
  }
  delete frmAguarde;
  frmAguarde = nullptr;

  std::vector<std::string> expected = stages;
  expected.push_back(stages[2]);
  EXPECT_EQ(recorder.Texts("frmAguarde", "lblAtualiza"), expected);
  // Reading the stored form reports nothing: Label1's caption is no change of a shown window.
  EXPECT_TRUE(recorder.Texts("frmAguarde", "Label1").empty());
  EXPECT_EQ(recorder.Count(FormEventKind::Shown, "frmAguarde"), 1);
  EXPECT_EQ(recorder.Count(FormEventKind::ShownModal, "frmAguarde"), 0);
  EXPECT_EQ(recorder.Count(FormEventKind::Freed, "frmAguarde"), 1);
  EXPECT_EQ(recorder.Entries().front().kind, FormEventKind::Shown);
  EXPECT_EQ(recorder.Entries().back().kind, FormEventKind::Freed);
}
