// A form on the Win32 widget set, on a display: its colour is the system's
// button face as the platform reports it, and follows the system's change of it;
// a button under the pointer is hot until the pointer leaves the window.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>

#include "toolkit/controls/Application.h"
#include "toolkit/controls/Button.h"
#include "toolkit/widgetset/win32/Win32WidgetSet.h"

namespace {

using namespace std::chrono_literals;

const TLayoutResource FaceLayout{"Face.layout", R"(object Face: TForm
  Left = 40
  Top = 30
  Caption = 'Face'
  ClientWidth = 200
  ClientHeight = 100
end
)"};

class TWin32FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize(CreateWin32WidgetSet("SkyWin32Test"));
    Application->CreateForm(Form, FaceLayout);
    Application->ShowMainForm();
    Window = Win32WindowHandle(*Form->Window());
  }
  void TearDown() override { Application->Finalize(); }

  // Turns of the loop until Done holds; false after 5 s.
  bool PumpUntil(const std::function<bool()>& Done) {
    const auto End = std::chrono::steady_clock::now() + 5s;
    while (!Done()) {
      if (std::chrono::steady_clock::now() >= End) return false;
      Application->Step(Application->WidgetSet().Now() + 20ms);
    }
    return true;
  }
  // Every corner and the middle of the client area show Color (0x00BBGGRR).
  bool Shows(COLORREF Color) {
    const HDC Dc = GetDC(Window);
    bool All = true;
    for (const auto& [X, Y] : {std::pair{0, 0}, std::pair{199, 0}, std::pair{0, 99}, std::pair{199, 99},
                               std::pair{100, 50}})
      All = All && GetPixel(Dc, X, Y) == Color;
    ReleaseDC(Window, Dc);
    return All;
  }

  TForm* Form = nullptr;
  HWND Window = nullptr;
};

TEST_F(TWin32FormTest, TheFormShowsTheSystemsButtonFaceAndFollowsItsChange) {
  const COLORREF Face = GetSysColor(COLOR_BTNFACE);
  EXPECT_TRUE(PumpUntil([&] { return Shows(Face); })) << "not the button face " << std::hex << Face;
  // The system's colour changed while the program runs: the platform repaints the
  // windows, and the lost areas come back in the new colour.
  const INT Element = COLOR_BTNFACE;
  const COLORREF Changed = Face ^ 0x00305070;
  ASSERT_TRUE(SetSysColors(1, &Element, &Changed));
  const bool Followed = PumpUntil([&] { return Shows(Changed); });
  SetSysColors(1, &Element, &Face);
  EXPECT_TRUE(Followed) << "the form did not take the new button face " << std::hex << Changed;
}

// The leave is asked of the platform only while a hot control needs it (wine
// watches for it by polling the pointer), and it still comes then.
TEST_F(TWin32FormTest, AButtonUnderThePointerIsHotUntilThePointerLeavesTheWindow) {
  auto* Button = new TButton(Form);
  Button->SetBounds(120, 60, 75, 25);
  Button->SetParent(Form);
  ASSERT_TRUE(PumpUntil([&] { return Shows(GetSysColor(COLOR_BTNFACE)); }));
  POINT P{20, 20};  // over the form, not the button
  ClientToScreen(Window, &P);
  SetCursorPos(P.x, P.y);
  POINT OverButton{150, 70};
  ClientToScreen(Window, &OverButton);
  SetCursorPos(OverButton.x, OverButton.y);
  EXPECT_TRUE(PumpUntil([&] { return Button->Hot(); })) << "the button did not become hot";
  RECT Outer;
  GetWindowRect(Window, &Outer);
  SetCursorPos(Outer.right + 40, Outer.bottom + 40);
  EXPECT_TRUE(PumpUntil([&] { return !Button->Hot(); })) << "the button stayed hot after the pointer left";
}

}  // namespace
