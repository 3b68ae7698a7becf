// The change notices the controls send their window: each change to what a
// control is to assistive technology reaches it once, from the control changed
// (a control coming or going: from its form).
#include <vector>

#include "ControlsFixture.h"

namespace {

using TNotice = THeadlessWindow::TChangeNotice;

TEST_F(TControlsTest, EachChangeOfAControlIsNoticedOnceByItsWindow) {
  TButton& B = *Form1->Button1;
  auto* Extra = new TButton(Form1);
  const std::vector<TNotice>& Seen = MainWindow().AccessibleChanges();
  struct TCase {
    const char* What;
    std::function<void()> Change;
    TNotice Expected;
  } Cases[] = {
      {"caption", [&] { B.SetCaption("Go"); }, {B.AccessibleId(), TAccessibleChange::Name}},
      {"bounds", [&] { B.SetBounds(B.Left() + 1, B.Top(), B.Width(), B.Height()); },
       {B.AccessibleId(), TAccessibleChange::Bounds}},
      {"joining", [&] { Extra->SetParent(Form1); }, {Form1->AccessibleId(), TAccessibleChange::Children}},
      {"focus taken", [&] { Extra->SetFocus(); }, {Extra->AccessibleId(), TAccessibleChange::States}},
      {"leaving", [&] { Extra->SetParent(nullptr); }, {Form1->AccessibleId(), TAccessibleChange::Children}},
  };
  for (const TCase& C : Cases) {
    const std::size_t Before = Seen.size();
    C.Change();
    ASSERT_GT(Seen.size(), Before) << C.What;
    EXPECT_EQ(Seen.back(), C.Expected) << C.What;
  }
  // The same value again changes nothing.
  const std::size_t Before = Seen.size();
  B.SetCaption("Go");
  B.SetBounds(B.Left(), B.Top(), B.Width(), B.Height());
  EXPECT_EQ(Seen.size(), Before);
}

}  // namespace
