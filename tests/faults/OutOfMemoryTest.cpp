// Memory running out, moment by moment. Inside a handler the error box says
// so and its answer counts as for any error; where no box can say it (the box
// itself cannot be made, or one is up already) the process ends at once with
// the line "test_faults: out of memory" and exit code 1, never a signal.
// Outside a handler (start-up, a window's new framebuffer on a resize)
// std::bad_alloc reaches the caller of CreateForm, ShowMainForm or the loop:
// the program entry, whose catch ends the process the same way (the real
// program's tests on Xvfb show that end).
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>

#include "ImageForm.h"
#include "tests/support/AllocationCounter.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ErrorBox.h"
#include "toolkit/testing/HeadlessDriver.h"

namespace {

constexpr const char* OutOfMemoryLine = "^test_faults: out of memory\n$";

class TOutOfMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form);
    Driver.ShowMainForm();
  }
  void TearDown() override {
    FailAllocation(0);
    FailEveryAllocation(false);
  }

  THeadlessDriver Driver;
  TImageForm* Form = nullptr;
};
using TOutOfMemoryDeathTest = TOutOfMemoryTest;

// The allocation behind a new caption fails inside the click's handler.
void RunOutOfMemory(TImageForm& F) {
  FailNextAllocation();
  F.Button1->SetCaption(std::string(100, 'x'));
}

TEST_F(TOutOfMemoryTest, InAHandlerTheErrorBoxSaysSoAndItsAnswerCounts) {
  struct TAnswer {
    const char* Name;
    bool Cancel;
  };
  for (const TAnswer& A : {TAnswer{"Ok", false}, TAnswer{"Cancel", true}}) {
    SCOPED_TRACE(A.Name);
    std::optional<std::string> Text;
    Driver.OnErrorBox([&](TErrorBox& Box) {
      Text = Box.Text();
      Driver.PostClick(A.Cancel ? Box.CancelButton() : Box.OkButton());
    });
    bool Finished = false;
    Form->OnClick = [&](TImageForm& F) {
      RunOutOfMemory(F);
      Finished = true;
    };
    Driver.Click(*Form->Button1);
    ASSERT_TRUE(Text) << "no box";
    EXPECT_EQ(*Text, TErrorBox::FormatText("Out of memory"));
    EXPECT_FALSE(Finished) << "the handler went on";
    EXPECT_EQ(Form->Button1->Caption(), "Button1");
    EXPECT_EQ(Application->Terminated(), A.Cancel);
    EXPECT_EQ(Application->ExitCode(), A.Cancel ? 1 : 0);
    if (!A.Cancel) {
      Form->OnClick = nullptr;
      const int Clicks = Form->Clicks;
      Driver.Click(*Form->Button1);
      EXPECT_EQ(Form->Clicks, Clicks + 1) << "the program goes on after OK";
    }
  }
}

// Every allocation on the way from the failed handler to the box on the
// screen fails in turn (and then all of them at once): each time the process
// ends with the line and exit code 1.
TEST_F(TOutOfMemoryDeathTest, WhenTheBoxItselfCannotBeMadeTheProcessEndsWithTheLine) {
  std::size_t Start = 0, Made = 0;
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Made = AllocationCount() - Start;
    Driver.PostClick(Box.OkButton());
  });
  Form->OnClick = [&](TImageForm&) {
    Start = AllocationCount();
    throw std::bad_alloc();
  };
  Driver.Click(*Form->Button1);  // the first box renders its text's glyphs once for all
  Driver.Click(*Form->Button1);
  ASSERT_GT(Made, 10u) << "the box was made with hardly an allocation";

  for (std::size_t N = 1; N <= Made; ++N) {
    SCOPED_TRACE("allocation " + std::to_string(N) + " of " + std::to_string(Made));
    Form->OnClick = [N](TImageForm&) {
      FailAllocation(N);
      throw std::bad_alloc();
    };
    EXPECT_EXIT(Driver.Click(*Form->Button1), ::testing::ExitedWithCode(1), OutOfMemoryLine);
  }
  SCOPED_TRACE("every allocation");
  Form->OnClick = [](TImageForm&) {
    FailEveryAllocation(true);
    throw std::bad_alloc();
  };
  EXPECT_EXIT(Driver.Click(*Form->Button1), ::testing::ExitedWithCode(1), OutOfMemoryLine);
}

// The box for another error is up when a handler in its loop runs out of
// memory: no second box, the line and exit code 1.
TEST_F(TOutOfMemoryDeathTest, WhileABoxIsUpRunningOutOfMemoryEndsTheProcessWithTheLine) {
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Box.OkButton().OnClick = [this](TObject*) { RunOutOfMemory(*Form); };
    Driver.PostClick(Box.OkButton());
  });
  Form->OnClick = [](TImageForm&) { throw EInvalidOperation("First"); };
  EXPECT_EXIT(Driver.Click(*Form->Button1), ::testing::ExitedWithCode(1), OutOfMemoryLine);
}

// A resize's new framebuffer is the widget set's work, done before the form's
// handler runs: no box, and std::bad_alloc reaches the loop's caller.
TEST_F(TOutOfMemoryTest, OutsideAHandlerARefusedFramebufferReachesTheLoopsCaller) {
  bool Boxed = false;
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Boxed = true;
    Driver.PostClick(Box.OkButton());
  });
  Driver.WidgetSet().PostResize(*Form->Window(), 400, 300);
  FailNextAllocation();
  EXPECT_THROW(Driver.ProcessMessages(), std::bad_alloc);
  EXPECT_FALSE(Boxed);
}

// Start-up: every allocation of CreateForm, and then of ShowMainForm, fails in
// turn; each time std::bad_alloc itself reaches the caller (the layout reader
// does not turn it into a layout error), and CreateForm leaves no form behind.
TEST(TOutOfMemoryStartUpTest, EveryAllocationAtStartUpThatFailsReachesTheCallerAsBadAlloc) {
  THeadlessDriver Driver;
  TImageForm* Form = nullptr;
  std::size_t Counts[2] = {};
  for (int Run = 0; Run < 2; ++Run) {  // the first run renders the glyphs once for all
    std::size_t Before = AllocationCount();
    Application->CreateForm(Form);
    Counts[0] = AllocationCount() - Before;
    Before = AllocationCount();
    Application->ShowMainForm();
    Counts[1] = AllocationCount() - Before;
    Application->DestroyForms();
  }
  for (int Step = 0; Step < 2; ++Step) {
    for (std::size_t N = 1; N <= Counts[Step]; ++N) {
      SCOPED_TRACE(std::string(Step == 0 ? "CreateForm" : "ShowMainForm") + ", allocation " + std::to_string(N) +
                   " of " + std::to_string(Counts[Step]));
      if (Step == 1) Application->CreateForm(Form);
      FailAllocation(N);
      EXPECT_THROW(Step == 0 ? Application->CreateForm(Form) : Application->ShowMainForm(), std::bad_alloc);
      FailAllocation(0);
      if (Step == 0) {
        EXPECT_EQ(Application->FormCount(), 0);
      }
      Application->DestroyForms();
    }
  }
}

}  // namespace
