/*
 * Checks that form text in the designer's spelling reaches the right properties of live toolkit
 * objects. Read compiles the text to page bytes with CompilePageText and loads them into a new
 * TOutputForm with ReadPageBytes, so compiler and reader are tested together. One test reads a
 * whole page and asks the objects through their getters. The parameterised test puts a single line
 * on one object and looks the value up by property path. Both first require an empty Error, since
 * a failed read leaves nothing dependable to look at.
 */
#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageReader.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ComCtrls.h"
#include "pageplayer/toolkit/ExtCtrls.h"
#include "pageplayer/toolkit/Menus.h"
#include "pageplayer/toolkit/StdCtrls.h"
#include "tests/pageplayer/toolkit/StoredValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Built by the lambda on the first call and then shared by all reads in the process. It is handed
// out as const, so no test can change the classes another one sees.
const TClassRegistry& Registry() {
    static TClassRegistry registry = [] {
        TClassRegistry r;
        RegisterPlayerClasses(r);
        return r;
    }();
    return registry;
}

// Keeps the form together with the fault of reading it. The pointers Find returns belong to the
// form's tree, so the TRead must outlive them. Find gives null both when no component has the name
// and when the one found is of another class, so assert the result before using it.
struct TRead {
    std::unique_ptr<TOutputForm> Window = std::make_unique<TOutputForm>(nullptr);
    std::string Error;

    template <class T>
    T* Find(const char* name) const { return qobject_cast<T*>(Window->FindComponent(name)); }
};

// Turns a fault of the compiler or of the reader into text in Error, so a test can show the
// message in its own assertion. Exceptions of other types are not caught here and fail the test
// through gtest.
TRead Read(const std::string& text) {
    TRead read;
    try {
        ReadPageBytes(CompilePageText(text), read.Window.get(), Registry());
    } catch (const Exception& e) {
        read.Error = e.what();
    }
    return read;
}

// A page as the form designer saves it: its lines in the designer's order, the scroll bars'
// and the Russian font's lines included. The menu classes themselves are not among the classes a
// page may name, so the menu items stand in the form.
const char* const DesignerPage = R"(object OutputForm: TOutputForm
  Left = 167
  Top = 220
  HorzScrollBar.Range = 1000
  HorzScrollBar.Tracking = True
  VertScrollBar.Visible = False
  AutoScroll = False
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Страница'
  ClientHeight = 443
  ClientWidth = 622
  Color = 12568251
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Times New Roman'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesktopCenter
  Scaled = False
  OnResize = FormResize
  PixelsPerInch = 120
  TextHeight = 16
  object Label1: TLabel
    Left = 16
    Top = 8
    Width = 113
    Height = 16
    Caption = 'Оглавление'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object SpeedButton1: TSpeedButton
    Left = 160
    Top = 8
    Width = 23
    Height = 22
    AllowAllUp = True
    GroupIndex = 1
    Down = True
    Flat = True
  end
  object BitBtn1: TBitBtn
    Left = 16
    Top = 400
    Width = 89
    Height = 25
    Caption = 'Дальше'
    TabOrder = 0
    Glyph.Data = {0A000000424D0A00000000000000}
    Layout = blGlyphRight
    NumGlyphs = 2
  end
  object Panel1: TPanel
    Left = 16
    Top = 40
    Width = 300
    Height = 41
    BevelOuter = bvLowered
    Caption = 'Panel1'
    TabOrder = 1
    object ProgressBar1: TProgressBar
      Left = 8
      Top = 12
      Width = 150
      Height = 16
      Min = 0
      Max = 100
      Position = 40
      Smooth = True
      TabOrder = 0
    end
  end
  object N1: TMenuItem
    Caption = '&Файл'
    object N2: TMenuItem
      Caption = 'Выход'
      ShortCut = 32856
      RadioItem = True
    end
  end
end
)";

// The page text is UTF-8, while the captions are expected as code page 1251 bytes: the eight
// letters of the form's caption take sixteen bytes in the source and eight here. That is why the
// expected strings are written as escapes.
TEST(DesignerForm, ReadsCleanAndEveryValueLandsWhereItBelongs) {
    TRead read = Read(DesignerPage);
    // Stops here on a fault, because the checks below would only report its consequences.
    ASSERT_EQ(read.Error, "");
    TOutputForm& form = *read.Window;
    EXPECT_EQ(form.GetName(), "OutputForm");
    EXPECT_EQ(form.GetHorzScrollBar()->Range, 1000);
    EXPECT_TRUE(form.GetHorzScrollBar()->Tracking);
    // The page sets Range and Tracking on the horizontal bar and Visible on the vertical one.
    // Asking each bar also for what only the other was given shows that the two dotted paths do
    // not end on the same object.
    EXPECT_TRUE(form.GetHorzScrollBar()->Visible);
    EXPECT_FALSE(form.GetVertScrollBar()->Visible);
    EXPECT_EQ(form.GetVertScrollBar()->Range, 0);
    EXPECT_FALSE(form.GetOldCreateOrder());
    EXPECT_FALSE(form.GetScaled());
    EXPECT_EQ(form.GetPixelsPerInch(), 120);
    EXPECT_EQ(form.TextHeight(), 16);
    EXPECT_EQ(form.GetCaption(), "\xd1\xf2\xf0\xe0\xed\xe8\xf6\xe0");
    EXPECT_EQ(form.GetClientWidth(), 622);
    EXPECT_EQ(form.GetClientHeight(), 443);
    // The page spells the charset as the name RUSSIAN_CHARSET; the font holds its number, 204.
    EXPECT_EQ(int(form.Font().GetCharset()), 204);
    EXPECT_EQ(form.Font().GetName(), "Times New Roman");
    EXPECT_EQ(form.Font().GetHeight(), -13);

    auto* label = read.Find<TLabel>("Label1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetCaption(), "\xce\xe3\xeb\xe0\xe2\xeb\xe5\xed\xe8\xe5");
    // Compares the whole set, so a style added beside fsBold would fail as well.
    EXPECT_EQ(label->Font().GetStyle(), Tk::TFontStyles(Tk::TFontStyle::fsBold));
    EXPECT_FALSE(label->GetParentFont());
    EXPECT_TRUE(label->GetTransparent());

    auto* speed = read.Find<TSpeedButton>("SpeedButton1");
    ASSERT_TRUE(speed);
    // In the page the GroupIndex line stands before Down, and both values must have survived once
    // the whole button is read.
    EXPECT_TRUE(speed->Down());
    EXPECT_EQ(speed->property("GroupIndex").toInt(), 1);

    auto* bitBtn = read.Find<TBitBtn>("BitBtn1");
    ASSERT_TRUE(bitBtn);
    // The first four bytes of Glyph.Data, 0A 00 00 00, are a little-endian length of 10 and not
    // part of the picture; the ten bytes from 'BM' on are what the glyph keeps. The explicit 10 is
    // needed because the data contains zeros.
    EXPECT_EQ(bitBtn->GetGlyph()->Data(), QByteArray("BM\x0a\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(bitBtn->GetNumGlyphs(), 2);
    EXPECT_EQ(bitBtn->GetTabOrder(), 0);

    auto* panel = read.Find<TPanel>("Panel1");
    auto* progress = read.Find<TProgressBar>("ProgressBar1");
    // Both are needed below, and a null from either lookup must stop the test before it is used.
    ASSERT_TRUE(panel && progress);
    EXPECT_EQ(progress->Parent(), panel);
    EXPECT_EQ(progress->GetPosition(), 40);
    EXPECT_EQ(panel->Parent(), &form);
    // Graphic controls first, then the windowed ones, each in reading order.
    ASSERT_EQ(form.ControlCount(), 4);
    // Only the form's direct children are counted: ProgressBar1 belongs to Panel1, and the menu
    // items N1 and N2 do not appear among the controls.
    EXPECT_EQ(form.Controls(0), label);
    EXPECT_EQ(form.Controls(1), speed);
    EXPECT_EQ(form.Controls(2), bitBtn);
    EXPECT_EQ(form.Controls(3), panel);

    auto* file = read.Find<TMenuItem>("N1");
    auto* quit = read.Find<TMenuItem>("N2");
    ASSERT_TRUE(file && quit);
    // The parent of a menu item is asked through ParentItem; the nesting of N2 inside N1 in the
    // text is what sets it.
    EXPECT_EQ(quit->ParentItem(), file);
    // The number is 32768 for Alt plus 88, the code of X. It is above 32767, so the page stores it
    // as a 32-bit integer, and the property must not turn it negative.
    EXPECT_EQ(quit->property("ShortCut").toUInt(), 32856u);  // Alt+X
}

// One designer line at a time, on the object that carries it: the value must land on the
// property the line names. Expected values are spelt as the stream spells them.
struct TLineCase {
    // Becomes the last part of the test's name, so it must be unique in the list and consist of
    // letters, digits and underscores, as gtest demands.
    const char* Name;
    const char* Class;     // nullptr: a line of the form itself
    // Written without indentation or line end; the test adds both.
    const char* Line;
    // Property path from the object, with dots for nested objects, such as "HorzScrollBar.Range".
    const char* Path;
    // Enumerations come back as their names and strings without their quotes, so 'book.hlp' is
    // expected as book.hlp.
    const char* Expected;
};

// gtest finds this by argument lookup and uses it in its messages; without it a case would be
// printed as raw bytes.
void PrintTo(const TLineCase& c, std::ostream* out) { *out << c.Name; }

class DesignerLine : public testing::TestWithParam<TLineCase> {};

// Wraps the line in the smallest page that can hold it. For SpeedLayout that is the form with one
// child, "object X: TSpeedButton", whose only line is "Layout = blGlyphBottom". For a case without
// a class the line stands directly in the form.
TEST_P(DesignerLine, LandsOnThePropertyItNames) {
    const auto& c = GetParam();
    std::string text = "object OutputForm: TOutputForm\n";
    if (!c.Class)
        text += std::string("  ") + c.Line + "\n";
    else
        text += std::string("  object X: ") + c.Class + "\n    " + c.Line + "\n  end\n";
    text += "end\n";
    TRead read = Read(text);
    ASSERT_EQ(read.Error, "");
    // The child is named X in the text above. A lookup that finds nothing gives null and is
    // stopped by the assertion that follows.
    TPersistent* object = c.Class ? static_cast<TPersistent*>(read.Window->FindComponent("X")) : read.Window.get();
    ASSERT_TRUE(object);
    // Receives the object that carries the last name of the path. For "HorzScrollBar.Range" this
    // is the scroll bar and not the form, and the value must be read from it.
    TPersistent* holder = nullptr;
    const TPropInfo* info = FindPropertyPath(object, c.Path, holder);
    ASSERT_TRUE(info) << c.Path;
    EXPECT_EQ(StoredValue(holder, *info), c.Expected);
}

// Several values sit at the edge of a width: 32767 and 65535 are the largest signed and unsigned
// 16-bit numbers, and 255 is the largest byte. 65535 would come back as -1 if it passed through a
// signed 16-bit field. The shortcut 16467 is 16384 for Ctrl plus 83, the code of S. The function
// at the end supplies the test names.
INSTANTIATE_TEST_SUITE_P(Designer, DesignerLine, testing::Values(
    TLineCase{"OldCreateOrder", nullptr, "OldCreateOrder = True", "OldCreateOrder", "True"},
    TLineCase{"Scaled", nullptr, "Scaled = False", "Scaled", "False"},
    TLineCase{"HelpFile", nullptr, "HelpFile = 'book.hlp'", "HelpFile", "book.hlp"},
    TLineCase{"HorzButtonSize", nullptr, "HorzScrollBar.ButtonSize = 12", "HorzScrollBar.ButtonSize", "12"},
    TLineCase{"HorzColor", nullptr, "HorzScrollBar.Color = clBtnFace", "HorzScrollBar.Color", "clBtnFace"},
    TLineCase{"HorzIncrement", nullptr, "HorzScrollBar.Increment = 32767", "HorzScrollBar.Increment", "32767"},
    TLineCase{"HorzMargin", nullptr, "HorzScrollBar.Margin = 65535", "HorzScrollBar.Margin", "65535"},
    TLineCase{"HorzParentColor", nullptr, "HorzScrollBar.ParentColor = False", "HorzScrollBar.ParentColor", "False"},
    TLineCase{"HorzPosition", nullptr, "HorzScrollBar.Position = 40", "HorzScrollBar.Position", "40"},
    TLineCase{"HorzSize", nullptr, "HorzScrollBar.Size = 18", "HorzScrollBar.Size", "18"},
    TLineCase{"VertSmooth", nullptr, "VertScrollBar.Smooth = True", "VertScrollBar.Smooth", "True"},
    TLineCase{"VertStyle", nullptr, "VertScrollBar.Style = ssHotTrack", "VertScrollBar.Style", "ssHotTrack"},
    TLineCase{"VertThumbSize", nullptr, "VertScrollBar.ThumbSize = 9", "VertScrollBar.ThumbSize", "9"},
    TLineCase{"VertRange", nullptr, "VertScrollBar.Range = 2000", "VertScrollBar.Range", "2000"},
    TLineCase{"FontCharset", nullptr, "Font.Charset = RUSSIAN_CHARSET", "Font.Charset", "RUSSIAN_CHARSET"},
    TLineCase{"SpeedLayout", "TSpeedButton", "Layout = blGlyphBottom", "Layout", "blGlyphBottom"},
    TLineCase{"SpeedTransparent", "TSpeedButton", "Transparent = False", "Transparent", "False"},
    TLineCase{"ProgressOrientation", "TProgressBar", "Orientation = pbVertical", "Orientation", "pbVertical"},
    TLineCase{"ProgressStep", "TProgressBar", "Step = 5", "Step", "5"},
    TLineCase{"MenuBreak", "TMenuItem", "Break = mbBarBreak", "Break", "mbBarBreak"},
    TLineCase{"MenuGroupIndex", "TMenuItem", "GroupIndex = 255", "GroupIndex", "255"},
    TLineCase{"MenuImageIndex", "TMenuItem", "ImageIndex = 3", "ImageIndex", "3"},
    TLineCase{"MenuShortCut", "TMenuItem", "ShortCut = 16467", "ShortCut", "16467"},
    TLineCase{"PanelBevelInner", "TPanel", "BevelInner = bvRaised", "BevelInner", "bvRaised"},
    TLineCase{"BitBtnKind", "TBitBtn", "Kind = bkClose", "Kind", "bkClose"},
    TLineCase{"LabelLayout", "TLabel", "Layout = tlCenter", "Layout", "tlCenter"}),
    [](const testing::TestParamInfo<TLineCase>& info) { return std::string(info.param.Name); });

} // namespace
