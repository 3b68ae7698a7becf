// Reading layouts: the built-in one, and every kind of bad resource.
#include <stdexcept>

#include "ControlsFixture.h"
#include "toolkit/controls/ComponentClasses.h"
#include "toolkit/controls/LayoutParser.h"
#include "toolkit/controls/PropertyList.h"

namespace {

using TLayoutTest = TControlsTest;

TEST_F(TLayoutTest, TheBuiltInLayoutMakesTheFormAsDescribed) {
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Form1->Name(), "Form1");
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(Form1->Left(), 309);
  EXPECT_EQ(Form1->Top(), 186);
  EXPECT_EQ(Form1->ClientWidth(), 625);
  EXPECT_EQ(Form1->ClientHeight(), 458);
  EXPECT_EQ(Form1->Position(), poDesigned);
  EXPECT_EQ(Form1->BorderStyle(), bsSizeable);
  EXPECT_EQ(Form1->Color(), clBtnFace);

  // These checks are ASSERT, not EXPECT, because the lines after them go through the pointer and a
  // null would crash the test program.
  ASSERT_NE(Form1->Button1, nullptr);
  EXPECT_EQ(Form1->Button1->Name(), "Button1");
  EXPECT_EQ(Form1->Button1->Caption(), "Button1");
  // Rect takes left, top, right and bottom: 15 plus a width of 75 gives 90, and 424 plus a height
  // of 25 gives 449.
  EXPECT_EQ(Form1->Button1->BoundsRect(), Rect(15, 424, 90, 449));
  EXPECT_EQ(Form1->Button1->TabOrder(), 0);
  EXPECT_EQ(Form1->Button1->Parent(), Form1);
  ASSERT_NE(Form1->PaintBox1, nullptr);
  EXPECT_EQ(Form1->PaintBox1->BoundsRect(), Rect(15, 9, 612, 409));
  ASSERT_NE(Form1->Timer1, nullptr);
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
  EXPECT_TRUE(bool(Form1->Timer1->OnTimer()));

  EXPECT_EQ(Form1->ComponentCount(), 3u);
  EXPECT_EQ(Form1->Owner(), Application);
  ASSERT_NE(BuiltInLayout<TTestForm>(), nullptr);
  EXPECT_EQ(BuiltInLayout<TTestForm>()->FileName, "TestForm.layout");
}

TEST_F(TLayoutTest, EventsAreBoundToThePublishedHandlers) {
  Form1->Button1->Click();
  EXPECT_EQ(Probe.Clicks, 1);
  // Tick is called directly, so the handler runs at once even though the layout leaves the timer
  // disabled.
  Form1->Timer1->Tick();
  EXPECT_EQ(Probe.Ticks, 1);
}

TEST_F(TLayoutTest, AFormWithoutALayoutIsAStartUpError) {
  // Has no BuiltInLayout of its own, so CreateForm called without a resource has nothing to read
  // and throws.
  class TNoLayoutForm : public TForm {
   public:
    using TForm::TForm;
  };
  TNoLayoutForm* F = nullptr;
  try {
    Application->CreateForm(F);
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "No layout resource for the form class TNoLayoutForm (build one in with sky_add_layout)");
  }
  EXPECT_EQ(F, nullptr);
  EXPECT_EQ(Application->FormCount(), 1);
}

// A control of the program's own: a bar filled to Position percent of its width.
class TGauge : public TControl {
 public:
  using TControl::TControl;
  std::int32_t Position = 0;
  void Paint() override {
    Canvas().Brush.Color = clBlue;
    // Multiplies before dividing, because Position / 100 in integers would be 0 for every value
    // from 0 to 99. With Width 100 and Position 30 the bar covers columns 0 to 29; the right edge,
    // 30, is left out.
    Canvas().FillRect({0, 0, Width() * Position / 100, Height()});
  }
  // The base call keeps the properties a control already has, such as Left and Width, readable;
  // without it a layout could set only Position.
  void DefineProperties(TPropertyList& List) override {
    TControl::DefineProperties(List);
    List.Integer("Position", [this](std::int32_t V) { Position = V; });
  }
};

class TGaugeForm : public TForm {
 public:
  using TForm::TForm;
  TGauge* Gauge1 = nullptr;

 protected:
  // The name must match the object name in the layout text: an object with no published field, or
  // a published field with no object, is a layout error.
  void Publish(TPublisher& P) override { P.Field("Gauge1", Gauge1); }
};

// Registered once for the whole test program, as a program registers its classes at start.
void RegisterGauge() {
  // A function-local static is initialised once, so later calls skip the registration, which would
  // throw for a name already taken. The comma operator drops the call's result and yields true for
  // the flag.
  static const bool Registered = (RegisterComponentClass<TGauge>("TGauge"), true);
  (void)Registered;
}

TEST_F(TLayoutTest, AClassTheProgramRegistersIsMadeByALayoutLikeTheToolkitsOwn) {
  RegisterGauge();
  TGaugeForm* F = nullptr;
  Application->CreateForm(F, TLayoutResource{"gauge.layout", "object GaugeForm: TGaugeForm\n"
                                                             "  ClientWidth = 120\n  ClientHeight = 40\n"
                                                             "  object Gauge1: TGauge\n"
                                                             "    Left = 10\n    Top = 10\n"
                                                             "    Width = 100\n    Height = 20\n"
                                                             "    Position = 30\n"
                                                             "  end\n"
                                                             "end\n"});
  ASSERT_NE(F->Gauge1, nullptr);
  EXPECT_EQ(F->Gauge1->Parent(), F);
  EXPECT_EQ(F->Gauge1->BoundsRect(), Rect(10, 10, 110, 30));
  F->Show();
  Driver.ProcessMessages();
  // The gauge starts at column 10 and 30% of its 100 pixels is 30, so column 39 is the last blue
  // one and column 40 the first that is not. Row 15 lies within the gauge's rows 10 to 29.
  EXPECT_EQ(Driver.Window(*F).Pixel(39, 15), clBlue);
  EXPECT_NE(Driver.Window(*F).Pixel(40, 15), clBlue);
}

TEST(ComponentClasses, ANameAlreadyTakenOrEmptyOrAMissingFactoryIsRefused) {
  // Makes sure the name TGauge is taken even when this test runs alone; otherwise the registration
  // of TGauge below would be the first and would not throw.
  RegisterGauge();
  const auto Make = [](TComponent* Owner) -> TComponent* { return new TGauge(Owner); };
  EXPECT_THROW(RegisterComponentClass("TButton", Make), std::invalid_argument);
  EXPECT_THROW(RegisterComponentClass<TGauge>("TGauge"), std::invalid_argument);
  EXPECT_THROW(RegisterComponentClass("", Make), std::invalid_argument);
  EXPECT_THROW(RegisterComponentClass("TOther", nullptr), std::invalid_argument);
  EXPECT_EQ(FindComponentClass("TOther"), nullptr);
}

// The built-in layout with one line changed.
std::string Variant(const std::string& Find, const std::string& Replace) {
  std::string Text = BuiltInLayout<TTestForm>()->Text;
  const std::size_t At = Text.find(Find);
  // Names the text that was not found; replace would throw on npos too, but without saying what
  // was sought.
  if (At == std::string::npos) throw std::logic_error("no '" + Find + "' in the layout");
  return Text.replace(At, Find.size(), Replace);
}

// One case of the table. Name becomes the end of the test's name, so it must be unique and hold
// only letters, digits or underscores; Message is the whole expected error, compared exactly.
struct TBadLayout {
  const char* Name;
  std::string Text;
  std::string Message;
};

class TBadLayoutTest : public TControlsTest, public ::testing::WithParamInterface<TBadLayout> {};

TEST_P(TBadLayoutTest, NamesTheResourceTheLineAndTheName) {
  const int FormsBefore = Application->FormCount();
  TTestForm* F = nullptr;
  try {
    Application->CreateForm(F, TLayoutResource{"bad.layout", GetParam().Text});
    FAIL() << "no error";
  } catch (const ELayoutError& E) {
    EXPECT_EQ(E.Message(), GetParam().Message);
  }
  EXPECT_EQ(F, nullptr);
  EXPECT_EQ(Application->FormCount(), FormsBefore) << "the half-made form is destroyed";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TBadLayoutTest,
    ::testing::Values(
        TBadLayout{"UnknownClass", Variant("Button1: TButton", "Button1: TLabel"),
                   "bad.layout:10: unknown component class 'TLabel'"},
        TBadLayout{"UnknownProperty", Variant("Caption = 'Button1'", "Captoin = 'Button1'"),
                   "bad.layout:15: unknown property 'Captoin' of 'Button1' (TButton)"},
        TBadLayout{"PropertyOfAnotherClass", Variant("Enabled = False", "Caption = 'Timer'"),
                   "bad.layout:26: unknown property 'Caption' of 'Timer1' (TTimer)"},
        TBadLayout{"BadBoolean", Variant("Enabled = False", "Enabled = Maybe"),
                   "bad.layout:26: bad value Maybe for property 'Enabled' of 'Timer1' (TTimer): expected True or False"},
        TBadLayout{"StringForInteger", Variant("Left = 15", "Left = '15'"),
                   "bad.layout:11: bad value '15' for property 'Left' of 'Button1' (TButton): expected an integer"},
        TBadLayout{"IntegerOutOfRange", Variant("Left = 309", "Left = 3000000000"),
                   "bad.layout:3: bad value 3000000000 for property 'Left' of 'Form1' (TTestForm): expected a "
                   "32-bit integer"},
        TBadLayout{"NegativeSize", Variant("Width = 75", "Width = -75"),
                   "bad.layout:13: bad value -75 for property 'Width' of 'Button1' (TButton): Invalid size -75 x 0 "
                   "for control 'Button1'"},
        TBadLayout{"UnknownEnumValue", Variant("Caption = 'Form1'", "Position = poScreenCenter"),
                   "bad.layout:7: bad value poScreenCenter for property 'Position' of 'Form1' (TTestForm): expected "
                   "poDesigned or poOwnerFormCenter"},
        TBadLayout{"UnknownColour", Variant("Caption = 'Form1'", "Color = clPink"),
                   "bad.layout:7: bad value clPink for property 'Color' of 'Form1' (TTestForm): expected a colour "
                   "0x00BBGGRR or a colour name"},
        TBadLayout{"UnknownHandler", Variant("OnClick = Button1Click", "OnClick = Button1Clik"),
                   "bad.layout:17: unknown handler 'Button1Clik' for property 'OnClick' of 'Button1' (TButton): "
                   "TTestForm publishes no such method"},
        TBadLayout{"UnknownField", Variant("Timer1: TTimer", "Timer2: TTimer"),
                   "bad.layout:25: unknown field 'Timer2': TTestForm publishes no such field"},
        TBadLayout{"FieldOfAnotherType", Variant("PaintBox1: TPaintBox", "PaintBox1: TButton"),
                   "bad.layout:19: field 'PaintBox1' of TTestForm holds a TPaintBox, but the layout makes a TButton"},
        TBadLayout{"MissingComponent", Variant("  object Timer1: TTimer\n    Enabled = False\n    OnTimer = "
                                               "Timer1Timer\n  end\n", ""),
                   "bad.layout:2: no component for the field 'Timer1' that TTestForm publishes"},
        TBadLayout{"DuplicateName", Variant("PaintBox1: TPaintBox", "Button1: TButton"),
                   "bad.layout:19: duplicate component name 'Button1' (first on line 10)"},
        TBadLayout{"OtherFormClass", Variant("Form1: TTestForm", "Form1: TForm2"),
                   "bad.layout:2: the layout describes a TForm2, but it is read into a TTestForm"},
        TBadLayout{"NestedComponent", Variant("    OnClick = Button1Click\n", "    object Inner: TButton\n    end\n"),
                   "bad.layout:17: 'Button1' (TButton) cannot hold other components"},
        TBadLayout{"MissingEquals", Variant("Top = 186", "Top 186"),
                   "bad.layout:4: syntax error: expected 'object Name: TClass', 'end' or 'Name = value'"},
        TBadLayout{"MissingValue", Variant("Top = 186", "Top ="),
                   "bad.layout:4: syntax error: expected one value after 'Top ='"},
        TBadLayout{"BadObjectLine", Variant("object Button1: TButton", "object Button1 TButton"),
                   "bad.layout:10: syntax error: expected 'object Name: TClass'"},
        TBadLayout{"UnterminatedString", Variant("'Form1'", "'Form1"), "bad.layout:7: unterminated string 'Form1"},
        TBadLayout{"StrayCharacter", Variant("Top = 186", "Top = 186;"), "bad.layout:4: unexpected character ';'"},
        TBadLayout{"HugeNumber", Variant("Top = 186", "Top = 99999999999999999999"),
                   "bad.layout:4: number out of range 99999999999999999999"},
        TBadLayout{"MissingEnd", "object Form1: TTestForm\n  Caption = 'x'\n",
                   "bad.layout:3: missing 'end' for 'Form1' (opened on line 1)"},
        TBadLayout{"TextAfterTheEnd", Variant("OnTimer = Timer1Timer\n  end\nend\n", "OnTimer = Timer1Timer\n  end\nend\nend\n"),
                   "bad.layout:30: text after the end of 'Form1'"},
        TBadLayout{"Empty", "// nothing\n", "bad.layout:2: no object in the layout"}),
    [](const ::testing::TestParamInfo<TBadLayout>& I) { return std::string(I.param.Name); });

TEST(LayoutParser, ReadsStringsNumbersAndIdentifiers) {
  // One text covers the awkward input: a comment after the class name, a tab as indent, a CR LF
  // line end and a last end with no newline.
  const TLayoutObject Root = ParseLayout(
      {"ok.layout", "object A: TA // comment\n\tS = 'It''s // not a comment'\r\n  N = -0x1F\n  I = x_1\nend"});
  EXPECT_EQ(Root.Name, "A");
  ASSERT_EQ(Root.Properties.size(), 3u);
  // A doubled quote stands for one quote, and // inside a string is text, not a comment.
  EXPECT_EQ(Root.Properties[0].Value.Text, "It's // not a comment");
  // 0x1F is 16 + 15 = 31, and the minus sign applies to hexadecimal too.
  EXPECT_EQ(Root.Properties[1].Value.Integer, -31);
  EXPECT_EQ(Root.Properties[1].Line, 3);
  EXPECT_EQ(Root.Properties[2].Value.Kind, TLayoutValue::TKind::Identifier);
  EXPECT_EQ(Root.Properties[2].Value.Text, "x_1");
  // The smallest 64-bit value: its digits without the sign are one more than the largest positive
  // value, so the sign must be taken into account before the range is judged.
  EXPECT_EQ(ParseLayout({"ok.layout", "object A: TA\n N = -9223372036854775808\nend"}).Properties[0].Value.Integer,
            std::numeric_limits<std::int64_t>::min());
}

}  // namespace
