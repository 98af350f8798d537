// Forms as windows of Win32 controls: a window of a class of ours for the form, "STATIC" controls
// for labels and pictures, "BUTTON" controls for push buttons, check boxes, radio buttons and
// group boxes. Captions are code page 1252 texts, shown through the system's wide-character
// functions so that they do not depend on the system's code page.
#include "forms/FormWindows.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The form library first: the system's headers define macros of some of its constants' names
// (DEFAULT_CHARSET), which its own headers must not meet.
#include "rtl/ExtCtrls.h"
#include "rtl/Forms.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StdCtrls.h"
// The system's side.
#include "forms/win32/WindowPicture.h"
#include "os/SystemError.h"
#include "os/win32/ThisModule.h"
#include "os/win32/WindowsSupport.h"

namespace forms {

namespace {

using os::Narrow;
using os::SystemErrorText;
using os::ThisModule;
using os::Wide;

constexpr wchar_t kFormClass[] = L"KvrForm";
constexpr wchar_t kPeerProperty[] = L"KvrFormWindow";
constexpr wchar_t kOriginalProcProperty[] = L"KvrOriginalProc";
// Posted to a modal form's window before its message loop starts: the window is up.
constexpr UINT kModalUp = WM_APP + 1;
constexpr int kFirstControlId = 100;

// How much closer the glyphs of a label's line may be drawn so that its text keeps to its
// control, in per cent of the line's width. The font that the system puts in place of the one a
// form names (under Wine, Liberation Sans for Arial) can set a text a few per cent wider than the
// font the form was laid out with, which would break a label's text into one line more than its
// control holds.
constexpr int kMostSqueezePercent = 10;

// One line of a label's text, and its width in the label's font.
struct TTextLine {
  std::wstring text;
  int width = 0;
};

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The lines of `text` in the font selected into `dc`: its own lines (ended by CR LF, CR or LF)
// and, when `wrap`, each of them broken at blanks into lines at most `width` pixels wide; a word
// wider than that has a line of its own.
std::vector<TTextLine> BreakLines(HDC dc, const std::wstring& text, bool wrap, int width) {
  std::vector<TTextLine> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
    const std::wstring own = text.substr(start, end - start);
    if (!wrap) {
      lines.push_back({own, TextWidth(dc, own)});
    } else {
      std::wstring line;
      std::size_t word = 0;
      while (true) {
        std::size_t blank = std::min(own.find(L' ', word), own.size());
        std::wstring next = own.substr(word, blank - word);
        std::wstring longer = word == 0 ? next : line + L' ' + next;
        if (word == 0 || TextWidth(dc, longer) <= width) {
          line = std::move(longer);
        } else {
          lines.push_back({line, TextWidth(dc, line)});
          line = std::move(next);
        }
        if (blank == own.size()) break;
        word = blank + 1;
      }
      lines.push_back({line, TextWidth(dc, line)});
    }
    if (end == text.size()) break;
    start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// The lines of a label's text as they are drawn in a control `width` x `height`: broken for the
// control's width or, when that needs more lines than the control's height holds, for the
// least width up to kMostSqueezePercent larger that needs no more.
std::vector<TTextLine> FitLines(HDC dc, const std::wstring& text, bool wrap, int width, int height,
                                int lineHeight) {
  if (text.empty()) return {};
  std::vector<TTextLine> lines = BreakLines(dc, text, wrap, width);
  const auto room = static_cast<std::size_t>(std::max(1, height / std::max(1, lineHeight)));
  for (int percent = 1; wrap && lines.size() > room && percent <= kMostSqueezePercent; ++percent) {
    std::vector<TTextLine> wider = BreakLines(dc, text, wrap, width * (100 + percent) / 100);
    if (wider.size() <= room) lines = std::move(wider);
  }
  return lines;
}

// The width a line is drawn with in a control `width` pixels wide: its own, or the control's
// when it is wider by no more than kMostSqueezePercent.
int DrawnWidth(const TTextLine& line, int width) {
  if (line.width <= width || line.width * 100 > width * (100 + kMostSqueezePercent)) {
    return line.width;
  }
  return width;
}

// Draws a line `drawnWidth` pixels wide from (x, y): where that is less than the line's own
// width, every glyph is moved closer to the start in proportion.
void DrawLine(HDC dc, const TTextLine& line, int x, int y, int drawnWidth) {
  const auto count = static_cast<int>(line.text.size());
  if (count == 0) return;
  if (drawnWidth >= line.width) {
    ExtTextOutW(dc, x, y, 0, nullptr, line.text.data(), static_cast<UINT>(count), nullptr);
    return;
  }
  std::vector<int> ends(line.text.size());
  SIZE size{};
  GetTextExtentExPointW(dc, line.text.data(), count, 0, nullptr, ends.data(), &size);
  std::vector<int> advances(line.text.size());
  int previous = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const int end = MulDiv(ends[i], drawnWidth, std::max(1, line.width));
    advances[i] = end - previous;
    previous = end;
  }
  ExtTextOutW(dc, x, y, 0, nullptr, line.text.data(), static_cast<UINT>(count), advances.data());
}

COLORREF ToColorRef(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFFu;
}

template <typename T>
T* AsPointer(LPARAM value) {
  return reinterpret_cast<T*>(value);  // NOLINT(performance-no-int-to-ptr)
}

HWND AsWindow(LPARAM value) {
  return reinterpret_cast<HWND>(value);  // NOLINT(performance-no-int-to-ptr)
}

// Window class registration, shared by every form window alive.
int& LiveWindows() {
  static int count = 0;
  return count;
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterFormClass() {
  if (LiveWindows()++ > 0) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &FormProc;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
}

void UnregisterFormClass() {
  if (--LiveWindows() == 0) UnregisterClassW(kFormClass, ThisModule());
}

class Win32FormWindow final : public FormWindow {
 public:
  explicit Win32FormWindow(TForm& form) : form_(form) {}
  ~Win32FormWindow() override { Destroy(); }

  void Show() override {
    Create();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    Repaint(hwnd_);
  }

  void Hide() override {
    if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
  }

  void RunModal() override;
  void Changed(TControl& control, TControlChange what) override;
  void Removed(TControl& control) override;
  bool Click(TControl& control) override;
  bool SaveImage(const std::string& fileName) override;
  bool LayOutLabel(const TLabel& label, LabelLayout& layout) override;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void Create();
  void Destroy() noexcept;
  void CreateChildren(TWinControl& parent, HWND parentWindow);
  void CreateControl(TControl& control, HWND parentWindow, bool startsGroup);
  void OrderChildren(TWinControl& parent);
  void ApplyPicture(TImage& image, HWND window);
  HFONT FontFor(const TControl& control);
  HBRUSH Brush(COLORREF color);
  HBITMAP BackgroundOf(const TLabel& label);
  std::vector<TTextLine> LinesOf(const TLabel& label, HDC dc, const RECT& bounds, int& lineHeight);
  void DrawLabel(const TLabel& label, HDC dc, RECT bounds);
  LRESULT ControlColors(HDC dc, HWND child);
  TButton* FindButton(bool (TButton::*flag)() const noexcept) const;
  int IdOf(const TControl& control) const;
  HWND WindowOf(const TControl* control) const;
  TControl* ControlOf(HWND window) const;
  void Repaint(HWND window) const;
  void ForgetBackgrounds() noexcept;
  void RethrowPending();
  void ModalUp();

  TForm& form_;
  HWND hwnd_ = nullptr;
  std::map<const TControl*, HWND> windows_;
  std::map<HWND, TControl*> controls_;
  std::map<const TControl*, int> ids_;
  int nextId_ = kFirstControlId;
  std::map<std::tuple<std::string, std::int32_t, int, int, int, int, std::uint8_t>, HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
  std::map<const TControl*, HBITMAP> backgrounds_;
  std::map<const TControl*, HBITMAP> bitmaps_;
  // A failure inside a window procedure cannot leave through the system's frames: it waits
  // here until the code that sent or dispatched the message takes it up again.
  std::exception_ptr pending_;
};

Win32FormWindow* PeerOf(HWND hwnd) {
  return static_cast<Win32FormWindow*>(GetPropW(hwnd, kPeerProperty));
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) RemovePropW(hwnd, kPeerProperty);
  Win32FormWindow* peer = PeerOf(hwnd);
  if (peer == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return peer->Handle(hwnd, message, wParam, lParam);
}

// A group box holds controls of its own: it passes their notifications and colour requests on
// to the form's window.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOriginalProcProperty));
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      if (HWND form = GetAncestor(hwnd, GA_ROOT); form != nullptr && form != hwnd) {
        return SendMessageW(form, message, wParam, lParam);
      }
      break;
    case WM_ERASEBKGND:
      // The group box's own class leaves its inside to the parent, which does not paint
      // below its children.
      if (Win32FormWindow* peer = PeerOf(hwnd)) return peer->Handle(hwnd, message, wParam, lParam);
      break;
    case WM_NCDESTROY:
      RemovePropW(hwnd, kOriginalProcProperty);
      RemovePropW(hwnd, kPeerProperty);
      break;
    default:
      break;
  }
  return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

void Win32FormWindow::Create() {
  if (hwnd_ != nullptr) return;
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  bool systemMenu = form_.BorderIcons().Contains(TBorderIcon::biSystemMenu);
  switch (form_.BorderStyle()) {
    case TFormBorderStyle::bsNone:
      break;
    case TFormBorderStyle::bsSingle:
      style |= WS_CAPTION | WS_BORDER;
      if (systemMenu) style |= WS_SYSMENU;
      if (systemMenu && form_.BorderIcons().Contains(TBorderIcon::biMinimize)) {
        style |= WS_MINIMIZEBOX;
      }
      break;
    case TFormBorderStyle::bsSizeable:
      style |= WS_CAPTION | WS_THICKFRAME;
      if (systemMenu) style |= WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case TFormBorderStyle::bsDialog:
      style |= WS_CAPTION | DS_MODALFRAME;
      exStyle |= WS_EX_DLGMODALFRAME;
      if (systemMenu) style |= WS_SYSMENU;
      break;
  }
  RECT frame{0, 0, form_.ClientWidth(), form_.ClientHeight()};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  int left = form_.Left();
  int top = form_.Top();
  if (form_.Position() == TPosition::poScreenCenter) {
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }

  RegisterFormClass();
  hwnd_ = CreateWindowExW(exStyle, kFormClass, Wide(form_.Caption()).c_str(), style, left, top,
                          width, height, nullptr, nullptr, ThisModule(), nullptr);
  if (hwnd_ == nullptr) {
    auto code = static_cast<int>(GetLastError());
    UnregisterFormClass();
    throw EOSError(
        Format("Cannot create the window of %s: %s", {form_.Name(), SystemErrorText(code)}));
  }
  SetPropW(hwnd_, kPeerProperty, this);
  CreateChildren(form_, hwnd_);
}

void Win32FormWindow::Destroy() noexcept {
  if (hwnd_ == nullptr) return;
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
  windows_.clear();
  controls_.clear();
  for (auto& [key, font] : fonts_) DeleteObject(font);
  fonts_.clear();
  for (auto& [color, brush] : brushes_) DeleteObject(brush);
  brushes_.clear();
  ForgetBackgrounds();
  for (auto& [control, bitmap] : bitmaps_) DeleteObject(bitmap);
  bitmaps_.clear();
  UnregisterFormClass();
}

void Win32FormWindow::CreateChildren(TWinControl& parent, HWND parentWindow) {
  bool previousWasRadio = false;
  for (TWinControl* control : parent.TabList()) {
    bool radio = dynamic_cast<TRadioButton*>(control) != nullptr;
    CreateControl(*control, parentWindow, !(radio && previousWasRadio));
    previousWasRadio = radio;
  }
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (dynamic_cast<TWinControl*>(control) == nullptr) CreateControl(*control, parentWindow, true);
  }
  OrderChildren(parent);
}

// The stacking order of a parent's controls, top first: the windowed ones in tab order (the
// order in which the Tab key walks them), then the others, each above those listed before it.
void Win32FormWindow::OrderChildren(TWinControl& parent) {
  std::vector<HWND> topFirst;
  for (TWinControl* control : parent.TabList()) {
    if (HWND window = WindowOf(control)) topFirst.push_back(window);
  }
  for (int i = parent.ControlCount() - 1; i >= 0; --i) {
    TControl* control = parent.Controls(i);
    if (dynamic_cast<TWinControl*>(control) != nullptr) continue;
    if (HWND window = WindowOf(control)) topFirst.push_back(window);
  }
  for (HWND window : topFirst) {
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Win32FormWindow::CreateControl(TControl& control, HWND parentWindow, bool startsGroup) {
  const wchar_t* windowClass = L"BUTTON";
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  auto* windowed = dynamic_cast<TWinControl*>(&control);
  if (windowed != nullptr && windowed->TabStop()) style |= WS_TABSTOP;
  if (startsGroup) style |= WS_GROUP;
  if (dynamic_cast<TLabel*>(&control) != nullptr) {
    windowClass = L"STATIC";
    // Every label is drawn here (DrawLabel), so that its text keeps to its control.
    style |= SS_OWNERDRAW;
  } else if (dynamic_cast<TImage*>(&control) != nullptr) {
    windowClass = L"STATIC";
    style |= SS_BITMAP;
  } else if (auto* button = dynamic_cast<TButton*>(&control)) {
    style |= static_cast<DWORD>(button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  } else if (dynamic_cast<TCheckBox*>(&control) != nullptr) {
    style |= BS_AUTOCHECKBOX;
  } else if (dynamic_cast<TRadioButton*>(&control) != nullptr) {
    style |= BS_AUTORADIOBUTTON;
  } else if (dynamic_cast<TGroupBox*>(&control) != nullptr) {
    style |= BS_GROUPBOX;
    exStyle |= WS_EX_CONTROLPARENT;
  } else {
    return;  // a control of a kind that has no window here
  }
  if (control.Visible()) style |= WS_VISIBLE;
  if (!control.Enabled()) style |= WS_DISABLED;

  int id = nextId_++;
  std::wstring caption = dynamic_cast<TImage*>(&control) != nullptr ? L"" : Wide(control.Caption());
  HWND window =
      CreateWindowExW(exStyle, windowClass, caption.c_str(), style, control.Left(), control.Top(),
                      control.Width(), control.Height(), parentWindow,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (window == nullptr) {
    throw EOSError(Format("Cannot create the window of %s: %s",
                          {control.Name(), SystemErrorText(static_cast<int>(GetLastError()))}));
  }
  SetPropW(window, kPeerProperty, this);
  windows_[&control] = window;
  controls_[window] = &control;
  ids_[&control] = id;
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control)), FALSE);

  if (auto* check = dynamic_cast<TCheckBox*>(&control)) {
    SendMessageW(window, BM_SETCHECK, check->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
    SendMessageW(window, BM_SETCHECK, radio->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (auto* image = dynamic_cast<TImage*>(&control)) {
    ApplyPicture(*image, window);
  } else if (auto* group = dynamic_cast<TGroupBox*>(&control)) {
    SetPropW(window, kOriginalProcProperty,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ContainerProc));
    CreateChildren(*group, window);
  }
}

// The control shows its picture from its top-left corner, cut at its bounds, over its parent's
// colour: it is given a bitmap of exactly its size, so that the system draws it as it stands.
void Win32FormWindow::ApplyPicture(TImage& image, HWND window) {
  const TBitmap& bitmap = image.Picture().Bitmap();
  HBITMAP shown = nullptr;
  if (!bitmap.Empty() && image.Width() > 0 && image.Height() > 0) {
    BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, bitmap.Dib().data(), sizeof info.bmiHeader);
    std::size_t pixels = info.bmiHeader.biSize + std::size_t{info.bmiHeader.biClrUsed} * 4;
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    shown = CreateCompatibleBitmap(screen, image.Width(), image.Height());
    HGDIOBJ old = SelectObject(target, shown);
    RECT all{0, 0, image.Width(), image.Height()};
    FillRect(target, &all, Brush(ToColorRef(image.Color())));
    SetDIBitsToDevice(
        target, 0, 0, static_cast<DWORD>(bitmap.Width()), static_cast<DWORD>(bitmap.Height()), 0, 0,
        0, static_cast<UINT>(bitmap.Height()), bitmap.Dib().data() + pixels, &info, DIB_RGB_COLORS);
    SelectObject(target, old);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
  }
  SendMessageW(window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  SetWindowPos(window, nullptr, 0, 0, image.Width(), image.Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (auto old = bitmaps_.find(&image); old != bitmaps_.end()) DeleteObject(old->second);
  if (shown != nullptr) {
    bitmaps_[&image] = shown;
  } else {
    bitmaps_.erase(&image);
  }
}

HFONT Win32FormWindow::FontFor(const TControl& control) {
  const TFont& font = control.Font();
  TFontStyles style = font.Style();
  auto key =
      std::make_tuple(font.Name(), font.Height(), style.Contains(TFontStyle::fsBold),
                      style.Contains(TFontStyle::fsItalic), style.Contains(TFontStyle::fsUnderline),
                      style.Contains(TFontStyle::fsStrikeOut), font.Charset());
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  HFONT handle = CreateFontW(
      font.Height(), 0, 0, 0, style.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL,
      style.Contains(TFontStyle::fsItalic), style.Contains(TFontStyle::fsUnderline),
      style.Contains(TFontStyle::fsStrikeOut), font.Charset(), OUT_DEFAULT_PRECIS,
      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(font.Name()).c_str());
  fonts_[key] = handle;
  return handle;
}

HBRUSH Win32FormWindow::Brush(COLORREF color) {
  if (auto it = brushes_.find(color); it != brushes_.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(color);
  brushes_[color] = brush;
  return brush;
}

// A transparent label shows what lies below it: it is drawn here, over a copy of the parent's
// colour and of the pictures below it, as far as their controls show them.
HBITMAP Win32FormWindow::BackgroundOf(const TLabel& label) {
  HBITMAP& copy = backgrounds_[&label];
  if (copy != nullptr) return copy;
  TWinControl* parent = label.Parent();
  HDC screen = GetDC(nullptr);
  HDC background = CreateCompatibleDC(screen);
  HDC picture = CreateCompatibleDC(screen);
  copy = CreateCompatibleBitmap(screen, std::max(1, label.Width()), std::max(1, label.Height()));
  HGDIOBJ oldBackground = SelectObject(background, copy);
  RECT all{0, 0, label.Width(), label.Height()};
  FillRect(background, &all,
           Brush(ToColorRef(parent != nullptr ? parent->Color() : label.Color())));
  for (int i = 0; parent != nullptr && i < parent->ControlCount() && parent->Controls(i) != &label;
       ++i) {
    auto* image = dynamic_cast<const TImage*>(parent->Controls(i));
    auto bitmap = image != nullptr ? bitmaps_.find(image) : bitmaps_.end();
    if (bitmap == bitmaps_.end() || !image->Visible()) continue;
    // What the picture's control shows, in the label's coordinates.
    HGDIOBJ oldPicture = SelectObject(picture, bitmap->second);
    BitBlt(background, image->Left() - label.Left(), image->Top() - label.Top(), image->Width(),
           image->Height(), picture, 0, 0, SRCCOPY);
    SelectObject(picture, oldPicture);
  }
  SelectObject(background, oldBackground);
  DeleteDC(picture);
  DeleteDC(background);
  ReleaseDC(nullptr, screen);
  return copy;
}

// The lines of a label's text in its font, as DrawLabel draws them in `bounds`, and the height
// of one line. The label's font is left selected into `dc`.
std::vector<TTextLine> Win32FormWindow::LinesOf(const TLabel& label, HDC dc, const RECT& bounds,
                                                int& lineHeight) {
  SelectObject(dc, FontFor(label));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  lineHeight = metrics.tmHeight;
  return FitLines(dc, Wide(label.Caption()), label.WordWrap(), bounds.right - bounds.left,
                  bounds.bottom - bounds.top, lineHeight);
}

// A label: its colour, or what lies below it when it is transparent, and its text from the top,
// aligned as it says, in the lines FitLines gives.
void Win32FormWindow::DrawLabel(const TLabel& label, HDC dc, RECT bounds) {
  if (label.Transparent()) {
    HDC background = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(background, BackgroundOf(label));
    BitBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
           background, 0, 0, SRCCOPY);
    SelectObject(background, old);
    DeleteDC(background);
  } else {
    FillRect(dc, &bounds, Brush(ToColorRef(label.Color())));
  }
  HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
  int lineHeight = 0;
  const std::vector<TTextLine> lines = LinesOf(label, dc, bounds, lineHeight);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc,
               label.Enabled() ? ToColorRef(label.Font().Color()) : GetSysColor(COLOR_GRAYTEXT));
  const int width = bounds.right - bounds.left;
  int top = bounds.top;
  for (const TTextLine& line : lines) {
    const int drawn = DrawnWidth(line, width);
    int left = bounds.left;
    if (label.Alignment() == TAlignment::taCenter) left += (width - drawn) / 2;
    if (label.Alignment() == TAlignment::taRightJustify) left += width - drawn;
    DrawLine(dc, line, left, top, drawn);
    top += lineHeight;
  }
  SelectObject(dc, oldFont);
}

bool Win32FormWindow::LayOutLabel(const TLabel& label, LabelLayout& layout) {
  HWND window = WindowOf(&label);
  if (window == nullptr || !IsWindowVisible(hwnd_)) return false;
  RECT bounds;
  GetClientRect(window, &bounds);
  HDC dc = GetDC(window);
  HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
  int lineHeight = 0;
  const std::vector<TTextLine> lines = LinesOf(label, dc, bounds, lineHeight);
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  layout = LabelLayout{};
  for (const TTextLine& line : lines) {
    layout.lines.push_back(Narrow(line.text));
    layout.width = std::max(layout.width, DrawnWidth(line, bounds.right - bounds.left));
  }
  layout.height = static_cast<int>(lines.size()) * lineHeight;
  return true;
}

LRESULT Win32FormWindow::ControlColors(HDC dc, HWND child) {
  TControl* control = ControlOf(child);
  if (control == nullptr) return reinterpret_cast<LRESULT>(Brush(ToColorRef(form_.Color())));
  SetTextColor(dc, ToColorRef(control->Font().Color()));
  COLORREF background = ToColorRef(control->Color());
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, background);
  return reinterpret_cast<LRESULT>(Brush(background));
}

TButton* Win32FormWindow::FindButton(bool (TButton::*flag)() const noexcept) const {
  for (const auto& [window, control] : controls_) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button != nullptr && (button->*flag)() && IsWindowVisible(window) &&
        IsWindowEnabled(window)) {
      return button;
    }
  }
  return nullptr;
}

int Win32FormWindow::IdOf(const TControl& control) const {
  auto it = ids_.find(&control);
  return it == ids_.end() ? 0 : it->second;
}

HWND Win32FormWindow::WindowOf(const TControl* control) const {
  auto it = windows_.find(control);
  return it == windows_.end() ? nullptr : it->second;
}

TControl* Win32FormWindow::ControlOf(HWND window) const {
  auto it = controls_.find(window);
  return it == controls_.end() ? nullptr : it->second;
}

// The run processes no window messages while the form is shown, so changes are painted at once.
void Win32FormWindow::Repaint(HWND window) const {
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return;
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Win32FormWindow::ForgetBackgrounds() noexcept {
  for (auto& [control, bitmap] : backgrounds_) DeleteObject(bitmap);
  backgrounds_.clear();
}

void Win32FormWindow::RethrowPending() {
  if (pending_) {
    std::exception_ptr failure = pending_;
    pending_ = nullptr;
    std::rethrow_exception(failure);
  }
}

LRESULT Win32FormWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_COMMAND: {
        HWND from = AsWindow(lParam);
        if (from != nullptr && HIWORD(wParam) == BN_CLICKED) {
          auto* button = dynamic_cast<TButtonControl*>(ControlOf(from));
          if (button != nullptr && button->EnabledInParents()) button->UserClick();
          return 0;
        }
        if (from == nullptr && LOWORD(wParam) == IDCANCEL) {
          if (TButton* cancel = FindButton(&TButton::Cancel)) {
            cancel->UserClick();
          } else {
            form_.Close();
          }
          return 0;
        }
        if (from == nullptr && LOWORD(wParam) == IDOK) {
          if (TButton* ok = FindButton(&TButton::Default)) ok->UserClick();
          return 0;
        }
        break;
      }
      case DM_GETDEFID:
        if (TButton* ok = FindButton(&TButton::Default)) {
          return MAKELRESULT(IdOf(*ok), DC_HASDEFID);
        }
        return 0;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
        return ControlColors(reinterpret_cast<HDC>(wParam), AsWindow(lParam));
      case WM_DRAWITEM: {
        const auto* item = AsPointer<const DRAWITEMSTRUCT>(lParam);
        if (auto* label = dynamic_cast<TLabel*>(ControlOf(item->hwndItem))) {
          DrawLabel(*label, item->hDC, item->rcItem);
          return TRUE;
        }
        break;
      }
      case WM_ERASEBKGND: {
        const TControl* control = hwnd == hwnd_ ? &form_ : ControlOf(hwnd);
        if (control == nullptr) break;
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Brush(ToColorRef(control->Color())));
        return 1;
      }
      case WM_CLOSE:
        form_.Close();
        return 0;
      case kModalUp:
        ModalUp();
        return 0;
      default:
        break;
    }
  } catch (...) {
    pending_ = std::current_exception();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32FormWindow::ModalUp() {
  if (RunModalFormHook(form_) && form_.ModalResult() == mrNone) {
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  }
}

BOOL CALLBACK DisableWindow(HWND window, LPARAM list) {
  auto* disabled = AsPointer<std::vector<HWND>>(list);
  if (window != disabled->front() && IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    disabled->push_back(window);
  }
  return TRUE;
}

void Win32FormWindow::RunModal() {
  Create();
  // The other windows of the thread wait while the form is up; the first entry is the form.
  std::vector<HWND> disabled{hwnd_};
  EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
  // They are enabled again however the form ends, in the reverse order.
  const scope_exit enableAgain([&disabled] {
    for (auto it = disabled.rbegin(); it + 1 != disabled.rend(); ++it) EnableWindow(*it, TRUE);
  });
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetActiveWindow(hwnd_);
  if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
  Repaint(hwnd_);
  PostMessageW(hwnd_, kModalUp, 0, 0);

  MSG message;
  while (form_.ModalResult() == mrNone && !pending_) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The thread is told to end: the form closes, and the loop above ours hears it too.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      form_.SetModalResult(mrCancel);
      break;
    }
    if (!IsDialogMessageW(hwnd_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  RethrowPending();
}

void Win32FormWindow::Changed(TControl& control, TControlChange what) {
  if (hwnd_ == nullptr) return;
  if (&control == &form_) {
    if (what == TControlChange::Text) SetWindowTextW(hwnd_, Wide(form_.Caption()).c_str());
    if (what == TControlChange::Color) {
      ForgetBackgrounds();
      Repaint(hwnd_);
    }
    return;
  }
  // What a transparent label shows of the controls below it may have changed.
  if (what == TControlChange::Bounds || what == TControlChange::Visible ||
      what == TControlChange::Picture || what == TControlChange::Color) {
    ForgetBackgrounds();
  }
  HWND window = WindowOf(&control);
  if (what == TControlChange::Parent) {
    HWND parentWindow = control.Parent() == &form_ ? hwnd_ : WindowOf(control.Parent());
    if (window == nullptr && parentWindow != nullptr) {
      CreateControl(control, parentWindow, true);
      OrderChildren(*control.Parent());
      Repaint(parentWindow);
    }
    return;
  }
  if (window == nullptr) return;
  switch (what) {
    case TControlChange::Bounds:
      SetWindowPos(window, nullptr, control.Left(), control.Top(), control.Width(),
                   control.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      if (auto* image = dynamic_cast<TImage*>(&control)) ApplyPicture(*image, window);
      break;
    case TControlChange::Text:
      SetWindowTextW(window, Wide(control.Caption()).c_str());
      break;
    case TControlChange::Visible:
      ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case TControlChange::Enabled:
      EnableWindow(window, control.Enabled());
      break;
    case TControlChange::Font:
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control)), FALSE);
      break;
    case TControlChange::Color:
      break;
    case TControlChange::State:
      if (auto* check = dynamic_cast<TCheckBox*>(&control)) {
        SendMessageW(window, BM_SETCHECK, check->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
        SendMessageW(window, BM_SETCHECK, radio->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      } else if (auto* button = dynamic_cast<TButton*>(&control)) {
        SendMessageW(window, BM_SETSTYLE, button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                     TRUE);
      }
      break;
    case TControlChange::Picture:
      if (auto* image = dynamic_cast<TImage*>(&control)) ApplyPicture(*image, window);
      break;
    case TControlChange::Parent:
      break;
  }
  Repaint(window);
  RethrowPending();
}

void Win32FormWindow::Removed(TControl& control) {
  HWND window = WindowOf(&control);
  if (window == nullptr) return;
  // The control's window goes, and with it the windows of the controls inside it.
  for (auto it = controls_.begin(); it != controls_.end();) {
    if (it->first == window || IsChild(window, it->first)) {
      const TControl* gone = it->second;
      windows_.erase(gone);
      ids_.erase(gone);
      it = controls_.erase(it);
    } else {
      ++it;
    }
  }
  DestroyWindow(window);
  ForgetBackgrounds();
  for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
    if (windows_.count(it->first) == 0) {
      DeleteObject(it->second);
      it = bitmaps_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Win32FormWindow::Click(TControl& control) {
  HWND window = WindowOf(&control);
  if (window == nullptr || dynamic_cast<TButtonControl*>(&control) == nullptr ||
      !IsWindowVisible(window) || !IsWindowEnabled(window) || !IsWindowEnabled(hwnd_)) {
    return false;
  }
  SendMessageW(window, BM_CLICK, 0, 0);
  RethrowPending();
  return true;
}

bool Win32FormWindow::SaveImage(const std::string& fileName) {
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return false;
  Repaint(hwnd_);
  return SaveWindowPicture(hwnd_, fileName);
}

}  // namespace

void InstallFormWindows() {
  SetFormWindowFactory([](TForm& form) -> std::unique_ptr<FormWindow> {
    return std::make_unique<Win32FormWindow>(form);
  });
}

// A window that is never shown: without a display the system cannot make even that one.
bool WindowsCanBeShown() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               ThisModule(), nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

}  // namespace forms
