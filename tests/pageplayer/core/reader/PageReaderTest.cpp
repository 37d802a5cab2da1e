/*
 * Writes small pages with TStreamWriter, reads them into a fresh TOutputForm and checks the
 * resulting components or the exact error text. ReadBytes is the common path: it turns a thrown
 * Exception into a string and keeps the window, so a test can also look at what a failed read left
 * behind. A table of single values on the TProbe component fixes which value types each property
 * kind takes; later tests cover object records, control order, names, damaged streams and files on
 * disk. Writer calls must balance: one End closes an object's properties, a second its children.
 */
#include "pageplayer/core/PageReader.h"

#include "pageplayer/components/FolioButton.h"
#include "pageplayer/components/FolioImage.h"
#include "pageplayer/components/FolioLabel.h"
#include "pageplayer/components/FolioText.h"
#include "pageplayer/components/FolioVideo.h"
#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ExtCtrls.h"
#include "pageplayer/toolkit/GIFImage.h"
#include "pageplayer/toolkit/TypInfo.h"
#include "tests/pageplayer/core/reader/ProbeClasses.h"
#include "tests/pageplayer/core/reader/StreamWriter.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built on first use and then shared by the reads that go through ReadBytes. TProbe and TLabel are
// added to the player's own classes so that test pages can name them.
const TClassRegistry& Registry() {
    static TClassRegistry registry = [] {
        // Declares the element names of the wide set, which has more elements than 32 bits can
        // hold. Done here, it precedes any read through this registry.
        DeclareSetElements(QMetaType::fromType<TWideElements::TWideSet>(), QMetaEnum::fromType<TWideElements::TWide>());
        TClassRegistry r;
        RegisterPlayerClasses(r);
        r.RegisterClass<TProbe>();
        r.RegisterClass<TLabel>();
        return r;
    }();
    return registry;
}

// Outcome of one read. The window owns the components that were read, so pointers from Find stay
// valid just as long as this object lives.
struct TRead {
    std::unique_ptr<TOutputForm> Window = std::make_unique<TOutputForm>(nullptr);
    std::string Error;

    // Returns null both when no component has the name and when the one found is of another class,
    // as qobject_cast passes null through.
    template <class T = TProbe>
    T* Find(const char* name) const { return qobject_cast<T*>(Window->FindComponent(name)); }
    TProbe* Probe() const { return Find("P"); }
};

// Runs one read and records its fault as text. Anything thrown that is not an Exception is let
// through and fails the test, which is how the mutation test notices stray errors.
TRead ReadBytes(const std::string& file) {
    TRead read;
    try {
        ReadPageBytes(file, read.Window.get(), Registry());
    } catch (const Exception& e) {
        // The window is not reset: components read before the fault stay in it for the caller to
        // inspect.
        read.Error = e.what();
    }
    return read;
}

// A page holding one probe "P" and a button "Btn"; body writes the probe's properties.
std::string ProbePage(const std::function<void(TStreamWriter&)>& body) {
    TStreamWriter w;
    // This End closes the page's properties; its child list stays open for the objects below until
    // the last End.
    w.Object("TOutputForm", "Page").End();
    w.Object("TProbe", "P");
    body(w);
    // Closes the properties written by body, then P's empty child list. A body that leaves
    // something open, as CollectionItemWithoutList does, relies on its fault coming before these
    // two.
    w.End().End();
    // Btn follows P, so a reference from P to it points forward and cannot be resolved while P is
    // being read.
    w.Object("TButton", "Btn").End().End();
    w.End();
    return w.File();
}

// Path is the property path as the stream spells it: Int gives "Error reading P.Int: Invalid
// property value".
std::string Invalid(const char* path) { return std::string("Error reading P.") + path + ": Invalid property value"; }

// One property value and its outcome: an error text or, where that is empty, a check of what the
// probe now holds. Check is null in the cases that expect an error.
struct TValueCase {
    const char* Name;
    std::function<void(TStreamWriter&)> Body;
    std::string Error;                              // empty: reads
    std::function<void(const TRead&)> Check;
};

void PrintTo(const TValueCase& c, std::ostream* out) { *out << c.Name; }

class PropertyKinds : public testing::TestWithParam<TValueCase> {};

TEST_P(PropertyKinds, AcceptOrRefuseEachValueType) {
    const auto& c = GetParam();
    TRead read = ReadBytes(ProbePage(c.Body));
    EXPECT_EQ(read.Error, c.Error);
    if (c.Error.empty() && c.Check)
        c.Check(read);
}

using W = TStreamWriter;

// Property names, identifiers and set elements match in any case: int sets Int. An integer is cut
// to the property's width: 70000 minus 65536 leaves 4464 in Small. Enumerations and Booleans
// refuse numbers, and numbers refuse text. In a set, elements 32 to 39 are known but dropped, so
// w01, w32, w39, w31 leave bits 1 and 31, while w40 is unknown and refused. A reference that finds
// nothing, or an object of an unsuitable class, stays null without an error; an event handler that
// is missing or has other parameters is an error.
INSTANTIATE_TEST_SUITE_P(Table, PropertyKinds, testing::Values(
    // integer
    TValueCase{"Int8", [](W& w) { w.Prop("Int").Int8(-5); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Int, -5); }},
    TValueCase{"Int16", [](W& w) { w.Prop("int").Int16(300); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Int, 300); }},
    TValueCase{"Int32", [](W& w) { w.Prop("Int").Int32(-70000); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Int, -70000); }},
    TValueCase{"IntNarrowed", [](W& w) { w.Prop("Small").Int32(70000); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Small, 4464); }},
    TValueCase{"IntIdentWithoutTable", [](W& w) { w.Prop("Int").Ident("clRed"); }, Invalid("Int"), nullptr},
    TValueCase{"IntString", [](W& w) { w.Prop("Int").Str("5"); }, Invalid("Int"), nullptr},
    TValueCase{"IntTrue", [](W& w) { w.Prop("Int").True(); }, Invalid("Int"), nullptr},
    TValueCase{"IntExtended", [](W& w) { w.Prop("Int").Extended(1); }, Invalid("Int"), nullptr},
    TValueCase{"IntTypeAbove18", [](W& w) { w.Prop("Int").Byte(19); }, Invalid("Int"), nullptr},
    TValueCase{"ColorName", [](W& w) { w.Prop("Color").Ident("CLBTNFACE"); }, "",
               [](const TRead& r) { EXPECT_EQ(int(r.Probe()->Color), -2147483633); }},
    TValueCase{"ColorNumber", [](W& w) { w.Prop("Color").Int32(12568251); }, "",
               [](const TRead& r) { EXPECT_EQ(int(r.Probe()->Color), 12568251); }},
    TValueCase{"ColorUnknownName", [](W& w) { w.Prop("Color").Ident("clNoSuch"); }, Invalid("Color"), nullptr},
    TValueCase{"CursorName", [](W& w) { w.Prop("Cursor").Ident("crHandPoint"); }, "",
               [](const TRead& r) { EXPECT_EQ(int(r.Probe()->Cursor), -21); }},
    TValueCase{"CharsetName", [](W& w) { w.Prop("Charset").Ident("RUSSIAN_CHARSET"); }, "",
               [](const TRead& r) { EXPECT_EQ(int(r.Probe()->Charset), 204); }},
    // character
    TValueCase{"Char", [](W& w) { w.Prop("Char").Str("x"); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Char, 'x'); }},
    TValueCase{"CharTwoBytes", [](W& w) { w.Prop("Char").Str("xy"); }, Invalid("Char"), nullptr},
    TValueCase{"CharEmpty", [](W& w) { w.Prop("Char").Str(""); }, Invalid("Char"), nullptr},
    TValueCase{"CharIdent", [](W& w) { w.Prop("Char").Ident("x"); }, Invalid("Char"), nullptr},
    // enumeration and Boolean
    TValueCase{"Enum", [](W& w) { w.Prop("Enum").Ident("ALCLIENT"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Enum, Tk::TAlign::alClient); }},
    TValueCase{"EnumUnknown", [](W& w) { w.Prop("Enum").Ident("alNowhere"); }, Invalid("Enum"), nullptr},
    TValueCase{"EnumInteger", [](W& w) { w.Prop("Enum").Int8(1); }, Invalid("Enum"), nullptr},
    TValueCase{"EnumFalse", [](W& w) { w.Prop("Enum").False(); }, Invalid("Enum"), nullptr},
    TValueCase{"BoolTrue", [](W& w) { w.Prop("Bool").True(); }, "", [](const TRead& r) { EXPECT_TRUE(r.Probe()->Bool); }},
    TValueCase{"BoolIdent", [](W& w) { w.Prop("Bool").Ident("true"); }, "", [](const TRead& r) { EXPECT_TRUE(r.Probe()->Bool); }},
    TValueCase{"BoolNil", [](W& w) { w.Prop("Bool").Nil(); }, Invalid("Bool"), nullptr},
    TValueCase{"BoolInteger", [](W& w) { w.Prop("Bool").Int8(1); }, Invalid("Bool"), nullptr},
    // float
    TValueCase{"FloatExtended", [](W& w) { w.Prop("Float").Extended(-2.5); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Float, -2.5); }},
    TValueCase{"FloatInteger", [](W& w) { w.Prop("Float").Int16(-300); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Float, -300); }},
    TValueCase{"FloatIntoSingle", [](W& w) { w.Prop("Single").Extended(0.25); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Single, 0.25f); }},
    TValueCase{"FloatSingleValue", [](W& w) { w.Prop("Float").Single(1.5f); }, Invalid("Float"), nullptr},
    TValueCase{"FloatString", [](W& w) { w.Prop("Float").Str("1"); }, Invalid("Float"), nullptr},
    // text
    TValueCase{"TextShort", [](W& w) { w.Prop("Text").Str("\xcf\xf0\xe8"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Text, "\xcf\xf0\xe8"); }},
    TValueCase{"TextLong", [](W& w) { w.Prop("Text").LStr(std::string(300, 'a')); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Text.size(), 300); }},
    TValueCase{"TextWide", [](W& w) { w.Prop("Text").WStr(u"x"); }, Invalid("Text"), nullptr},
    TValueCase{"TextIdent", [](W& w) { w.Prop("Text").Ident("x"); }, Invalid("Text"), nullptr},
    // set
    TValueCase{"Set", [](W& w) { w.Prop("Set").Set({"fsBold", "FSITALIC"}); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Set, Tk::TFontStyle::fsBold | Tk::TFontStyle::fsItalic); }},
    TValueCase{"SetEmpty", [](W& w) { w.Prop("Set").Set({}); }, "", [](const TRead& r) { EXPECT_EQ(int(r.Probe()->Set), 0); }},
    TValueCase{"SetUnknownElement", [](W& w) { w.Prop("Set").Set({"fsBold", "fsNone"}); }, Invalid("Set"), nullptr},
    TValueCase{"SetIdent", [](W& w) { w.Prop("Set").Ident("fsBold"); }, Invalid("Set"), nullptr},
    TValueCase{"SetOrdinal32AndAboveDropped", [](W& w) { w.Prop("Wide").Set({"w01", "w32", "w39", "w31"}); }, "",
               [](const TRead& r) { EXPECT_EQ(uint32_t(r.Probe()->Wide.toInt()), (1u << 1) | (1u << 31)); }},
    TValueCase{"SetBeyondElementType", [](W& w) { w.Prop("Wide").Set({"w40"}); }, Invalid("Wide"), nullptr},
    // object
    TValueCase{"ObjectNilOnOwnedObject", [](W& w) { w.Prop("Lines").Nil(); }, Invalid("Lines"), nullptr},
    TValueCase{"ObjectCollectionOnNoCollection", [](W& w) { w.Prop("Lines").Collection().End(); }, Invalid("Lines"), nullptr},
    TValueCase{"ObjectInteger", [](W& w) { w.Prop("Ref").Int8(1); }, Invalid("Ref"), nullptr},
    TValueCase{"ReferenceFound", [](W& w) { w.Prop("Ref").Ident("btn"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Ref, r.Find<TControl>("Btn")); }},
    TValueCase{"ReferenceOwner", [](W& w) { w.Prop("Ref").Ident("Owner"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Ref, r.Window.get()); }},
    TValueCase{"ReferenceMissing", [](W& w) { w.Prop("Ref").Ident("Nobody"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Ref, nullptr); }},
    TValueCase{"ReferenceOfOtherClass", [](W& w) { w.Prop("Ref").Ident("P"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Ref, nullptr); }},
    TValueCase{"ReferenceThenNil", [](W& w) { w.Prop("Ref").Ident("Btn").Prop("Ref").Nil(); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Ref, nullptr); }},
    TValueCase{"Collection",
               [](W& w) {
                   // A collection is a run of item lists up to a closing End; each list holds one
                   // item's properties and needs an End of its own.
                   w.Prop("Items").Collection();
                   w.List().Prop("Caption").Str("one").End();
                   // An integer may stand before an item's list. The 7 does not choose the place:
                   // the item still comes second.
                   w.Int8(7).List().Prop("Tag").Int8(2).End();
                   w.End();
               },
               "",
               [](const TRead& r) {
                   auto& items = r.Probe()->Items;
                   // Fatal, because the lines below index both items.
                   ASSERT_EQ(items.Count(), 2);
                   EXPECT_EQ(static_cast<TProbeItem*>(items.Items(0))->Caption, "one");
                   EXPECT_EQ(static_cast<TProbeItem*>(items.Items(1))->Tag, 2);
               }},
    TValueCase{"CollectionItemWithoutList", [](W& w) { w.Prop("Items").Collection().Int8(1).Prop("Tag"); },
               Invalid("Items"), nullptr},
    TValueCase{"CollectionItemUnknownProperty",
               [](W& w) { w.Prop("Items").Collection().List().Prop("Nope").Int8(1).End().End(); },
               "Error reading TProbeItem.Nope: Property does not exist", nullptr},
    // event
    TValueCase{"EventBound", [](W& w) { w.Prop("OnNotify").Ident("formresize"); }, "",
               [](const TRead& r) {
                   // A bound event is a pair: the page window as the object, and the method under
                   // its declared spelling, FormResize, though the stream says formresize.
                   EXPECT_EQ(r.Probe()->OnNotify.Data, r.Window.get());
                   EXPECT_EQ(r.Probe()->OnNotify.Code.name(), "FormResize");
               }},
    TValueCase{"EventMouse", [](W& w) { w.Prop("OnMouse").Ident("FormMouseDown"); }, "",
               [](const TRead& r) { EXPECT_TRUE(r.Probe()->OnMouse.Assigned()); }},
    TValueCase{"EventNil", [](W& w) { w.Prop("OnNotify").Ident("FormResize").Prop("OnNotify").Nil(); }, "",
               [](const TRead& r) { EXPECT_FALSE(r.Probe()->OnNotify.Assigned()); }},
    TValueCase{"EventUnknownOperation", [](W& w) { w.Prop("OnNotify").Ident("Form1Click"); }, Invalid("OnNotify"), nullptr},
    TValueCase{"EventOperationOfQtOnly", [](W& w) { w.Prop("OnNotify").Ident("deleteLater"); }, Invalid("OnNotify"), nullptr},
    TValueCase{"EventUnsuitableMouse", [](W& w) { w.Prop("OnNotify").Ident("FormMouseDown"); }, Invalid("OnNotify"), nullptr},
    TValueCase{"EventUnsuitableNoParameters", [](W& w) { w.Prop("OnNotify").Ident("ShowDown"); }, Invalid("OnNotify"), nullptr},
    TValueCase{"EventUnsuitableResult", [](W& w) { w.Prop("OnNotify").Ident("CountCmp"); }, Invalid("OnNotify"), nullptr},
    TValueCase{"EventUnsuitableKey", [](W& w) { w.Prop("OnKey").Ident("FormResize"); }, Invalid("OnKey"), nullptr},
    TValueCase{"EventString", [](W& w) { w.Prop("OnNotify").Str("FormResize"); }, Invalid("OnNotify"), nullptr},
    // variant
    TValueCase{"VariantNull", [](W& w) { w.Prop("Variant").Int8(1).Prop("Variant").Null(); }, "",
               [](const TRead& r) { EXPECT_FALSE(r.Probe()->Variant.isValid()); }},
    TValueCase{"VariantNil", [](W& w) { w.Prop("Variant").Nil(); }, "", [](const TRead& r) { EXPECT_FALSE(r.Probe()->Variant.isValid()); }},
    TValueCase{"VariantInt", [](W& w) { w.Prop("Variant").Int16(-2); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant, QVariant(-2)); }},
    TValueCase{"VariantExtended", [](W& w) { w.Prop("Variant").Extended(0.5); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant, QVariant(0.5)); }},
    TValueCase{"VariantString", [](W& w) { w.Prop("Variant").LStr("s"); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant, QVariant(QByteArray("s"))); }},
    TValueCase{"VariantTrue", [](W& w) { w.Prop("Variant").True(); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant, QVariant(true)); }},
    TValueCase{"VariantSingle", [](W& w) { w.Prop("Variant").Single(2.5f); }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant, QVariant(2.5f)); }},
    TValueCase{"VariantCurrency", [](W& w) { w.Prop("Variant").Currency(12345); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant.value<TCurrency>().Value, 12345); }},
    TValueCase{"VariantDate", [](W& w) { w.Prop("Variant").Date(36526.5); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant.value<TDateTime>().Value, 36526.5); }},
    TValueCase{"VariantWide", [](W& w) { w.Prop("Variant").WStr(u"\u041c\u0438\u0440"); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->Variant, QVariant(QString::fromUtf8("\u041c\u0438\u0440"))); }},
    TValueCase{"VariantIdent", [](W& w) { w.Prop("Variant").Ident("x"); }, Invalid("Variant"), nullptr},
    TValueCase{"VariantList", [](W& w) { w.Prop("Variant").List().End(); }, Invalid("Variant"), nullptr},
    TValueCase{"VariantBinary", [](W& w) { w.Prop("Variant").Binary("x"); }, Invalid("Variant"), nullptr},
    TValueCase{"VariantSet", [](W& w) { w.Prop("Variant").Set({}); }, Invalid("Variant"), nullptr},
    // what cannot be set
    TValueCase{"ReadOnly", [](W& w) { w.Prop("ReadOnly").Int8(1); }, "Error reading P.ReadOnly: Property is read-only", nullptr},
    TValueCase{"KindWithoutRule", [](W& w) { w.Prop("Unknown").Int8(1); }, Invalid("Unknown"), nullptr},
    // paths and defined properties
    TValueCase{"LinesStrings", [](W& w) { w.Prop("lines.strings").List().Str("a").LStr("b").End(); }, "",
               [](const TRead& r) {
                   // The list mixes a short and a long string; both become lines.
                   ASSERT_EQ(r.Probe()->Lines.Count(), 2);
                   EXPECT_EQ(r.Probe()->Lines.Strings(1), "b");
               }},
    TValueCase{"LinesStringsReplace", [](W& w) {
                   // A second list replaces the lines of the first instead of adding to them, so
                   // just "c" remains.
                   w.Prop("Lines.Strings").List().Str("a").End().Prop("Lines.Strings").List().Str("c").End();
               }, "", [](const TRead& r) { EXPECT_EQ(r.Probe()->Lines.Items(), std::vector<QByteArray>{"c"}); }},
    TValueCase{"LinesStringsNotStrings", [](W& w) { w.Prop("Lines.Strings").List().Int8(1).End(); },
               Invalid("Lines.Strings"), nullptr},
    TValueCase{"LinesStringsNotList", [](W& w) { w.Prop("Lines.Strings").Str("a"); }, Invalid("Lines.Strings"), nullptr},
    TValueCase{"PathThroughNonObject", [](W& w) { w.Prop("Int.Value").Int8(1); }, "Error reading P.Int.Value: Invalid property path", nullptr},
    TValueCase{"PathThroughEmptyReference", [](W& w) { w.Prop("Ref.Caption").Str("x"); }, "Error reading P.Ref.Caption: Invalid property path", nullptr},
    TValueCase{"PathThroughMissing", [](W& w) { w.Prop("Nope.X").Int8(1); }, "Error reading P.Nope.X: Property does not exist", nullptr},
    TValueCase{"PathEndingInDot", [](W& w) { w.Prop("Lines.").Int8(1); }, "Error reading P.Lines.: Property does not exist", nullptr},
    TValueCase{"DefinedOfAnotherClass", [](W& w) { w.Prop("Strings").List().End(); }, "Error reading P.Strings: Property does not exist", nullptr},
    TValueCase{"DefinedLeftOfComponent", [](W& w) { w.Prop("Left").Int16(120).Prop("Top").Int8(8); }, "",
               [](const TRead& r) { EXPECT_EQ(r.Probe()->DesignLeft(), 120); EXPECT_EQ(r.Probe()->DesignTop(), 8); }},
    TValueCase{"DefinedLeftNotInteger", [](W& w) { w.Prop("Left").Str("1"); }, Invalid("Left"), nullptr},
    TValueCase{"NameProperty", [](W& w) { w.Prop("Name").Str("9lives"); },
               "Error reading P.Name: ''9lives'' is not a valid component name", nullptr}),
    [](const testing::TestParamInfo<TValueCase>& info) { return std::string(info.param.Name); });

// One control of a kind inside the page, with the properties body writes.
TRead ReadControl(const char* cls, const std::function<void(TStreamWriter&)>& body) {
    // The control is named C, which is why the error texts its callers expect begin with "Error
    // reading C.".
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End();
    w.Object(cls, "C");
    body(w);
    // Three lists are open here: the control's properties, its children and the page's children.
    w.End().End().End();
    return ReadBytes(w.File());
}

// Puts a little-endian 32-bit size before the bytes. The size is passed apart from the bytes so
// that a case can claim more or less than is there; -1 becomes four FF bytes.
std::string Block(const std::string& bytes, int32_t size) {
    std::string block;
    for (int i = 0; i < 4; ++i)
        block += char(uint32_t(size) >> (8 * i));
    return block + bytes;
}

TEST(PageReader, NestedPathsReachFontAndGlyph) {
    TRead label = ReadControl("TLabel", [](W& w) { w.Prop("Font.Style").Set({"fsBold"}).Prop("Font.Name").Str("Arial"); });
    ASSERT_EQ(label.Error, "");
    auto* l = label.Find<TLabel>("C");
    EXPECT_EQ(l->Font().GetStyle(), Tk::TFontStyle::fsBold);
    EXPECT_EQ(l->Font().GetName(), "Arial");
    EXPECT_FALSE(l->GetParentFont());  // a font of its own

    // The size inside the block decides: four bytes become the glyph's data and "tail" is ignored.
    TRead button = ReadControl("TBitBtn", [](W& w) { w.Prop("Glyph.Data").Binary(Block("BM..", 4) + "tail"); });
    ASSERT_EQ(button.Error, "");
    EXPECT_EQ(button.Find<TBitBtn>("C")->GetGlyph()->Data(), "BM..");

    // Nine bytes are claimed and two are there, which is refused; the case after it is too short
    // to hold even the size field.
    EXPECT_EQ(ReadControl("TBitBtn", [](W& w) { w.Prop("Glyph.Data").Binary(Block("BM", 9)); }).Error,
              "Error reading C.Glyph.Data: Invalid property value");
    EXPECT_EQ(ReadControl("TBitBtn", [](W& w) { w.Prop("Glyph.Data").Binary("BM"); }).Error,
              "Error reading C.Glyph.Data: Invalid property value");
    // The error gives the whole path, not just the part that was not found.
    EXPECT_EQ(ReadControl("TLabel", [](W& w) { w.Prop("Font.Nope").Int8(1); }).Error,
              "Error reading C.Font.Nope: Property does not exist");
    // A glyph takes nil and empties itself, even after it was given data, whereas the probe's
    // Lines refuse the same value.
    TRead cleared = ReadControl("TBitBtn", [](W& w) { w.Prop("Glyph.Data").Binary(Block("BM", 2)).Prop("Glyph").Nil(); });
    EXPECT_EQ(cleared.Error, "");
    EXPECT_TRUE(cleared.Find<TBitBtn>("C")->GetGlyph()->Empty());
}

TEST(PageReader, DefinedPropertiesOfWindowControlsAndMenus) {
    TStreamWriter w;
    // IgnoreFontProperty has no getter of that name here: its effect is that the window's
    // GetParentFont turns true.
    w.Object("TOutputForm", "Page").Prop("TextHeight").Int8(16).Prop("IgnoreFontProperty").True().End();
    // A menu item is not a control with a place of its own, yet its Left is kept and comes back as
    // DesignLeft.
    w.Object("TMenuItem", "M").Prop("ShortCutText").Str("Ctrl+S").Prop("Left").Int8(3).End().End();
    w.Object("TFolioButton", "B").Prop("IsControl").True().End().End();
    w.End();
    {
        TRead read = ReadBytes(w.File());
        ASSERT_EQ(read.Error, "");
        EXPECT_EQ(read.Window->TextHeight(), 16);
        EXPECT_TRUE(read.Window->GetParentFont());
        EXPECT_EQ(read.Find<TMenuItem>("M")->ShortCutText(), "Ctrl+S");
        EXPECT_EQ(read.Find<TMenuItem>("M")->DesignLeft(), 3);
    }

    // True was accepted above; a number is refused, so this property follows the same rule as the
    // Booleans in the table.
    EXPECT_EQ(ReadControl("TFolioButton", [](W& w) { w.Prop("IsControl").Int8(1); }).Error,
              "Error reading C.IsControl: Invalid property value");
    TStreamWriter bad;
    // The text 13 is not converted to a number. The page's own name heads the error, since the
    // fault lies in the root's properties.
    bad.Object("TOutputForm", "Page").Prop("TextHeight").Str("13").End().End();
    EXPECT_EQ(ReadBytes(bad.File()).Error, "Error reading Page.TextHeight: Invalid property value");
}

TEST(PageReader, GifDataIsTakenUpAfterLoading) {
    const std::string gif = "GIF89a....";
    // Block is the binary value with its size field; Picture is what the image must hold
    // afterwards. It is empty for sizes 0 and -1, even though two bytes follow the -1.
    struct TCase {
        std::string Block;
        std::string Picture;
    } cases[] = {{Block(gif, int32_t(gif.size())), gif}, {Block("", 0), ""}, {Block("xx", -1), ""}};
    for (const auto& c : cases) {
        TRead read = ReadControl("TFolioImage", [&](W& w) { w.Prop("Data").Binary(c.Block); });
        ASSERT_EQ(read.Error, "");
        EXPECT_EQ(read.Find<TFolioImage>("C")->Picture(), QByteArray::fromStdString(c.Picture));
    }
    // A size one larger than the data is an error, not an empty picture.
    EXPECT_EQ(ReadControl("TFolioImage", [](W& w) { w.Prop("Data").Binary(Block("GIF", 4)); }).Error,
              "Error reading C.Data: Invalid property value");
    // Without a Data property the picture is empty too, just as with size 0.
    TRead none = ReadControl("TFolioImage", [](W&) {});
    EXPECT_TRUE(none.Find<TFolioImage>("C")->Picture().isEmpty());
}

TEST(PageReader, DefaultsOfAPageThatStoresNothing) {
    // The objects carry names and nothing else, so the values below come from the classes
    // themselves rather than from the stream.
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End();
    w.Object("TFolioLabel", "L").End().End();
    w.Object("TFolioButton", "B").End().End();
    w.End();
    TRead read = ReadBytes(w.File());
    ASSERT_EQ(read.Error, "");
    auto* label = read.Find<TFolioLabel>("L");
    EXPECT_TRUE(label->GetTransparent());
    EXPECT_FALSE(label->GetParentColor());
    EXPECT_FALSE(label->GetAShadeLTSet());
    auto* button = read.Find<TFolioButton>("B");
    EXPECT_TRUE(button->MusicName().isEmpty());
    EXPECT_TRUE(button->PictPath().isEmpty());
    EXPECT_EQ(button->NumPage(), 0);
    // The window keeps its design properties.
    TOutputForm& window = *read.Window;
    EXPECT_EQ(window.GetLeft(), 167);
    EXPECT_EQ(window.GetTop(), 220);
    EXPECT_EQ(window.GetClientWidth(), 622);
    EXPECT_EQ(window.GetClientHeight(), 443);
    // Read through Qt's property system. On a type mismatch value<> can fall back to a default
    // value, so the type asked for has to fit the declared one.
    EXPECT_EQ(window.property("BorderIcons").value<Tk::TBorderIcons>(),
              Tk::TBorderIcon::biSystemMenu | Tk::TBorderIcon::biMinimize);
    EXPECT_EQ(window.GetBorderStyle(), Tk::TFormBorderStyle::bsSingle);
    EXPECT_EQ(int(window.GetColor()), 12568251);
    EXPECT_EQ(window.Font().GetName(), "MS Sans Serif");
    EXPECT_EQ(window.Font().GetHeight(), -11);
    EXPECT_EQ(int(window.Font().GetCharset()), 1);
    EXPECT_EQ(int(window.Font().GetColor()), int(clWindowText));
    EXPECT_EQ(int(window.Font().GetStyle()), 0);
    EXPECT_EQ(window.GetPosition(), Tk::TPosition::poDesktopCenter);
    EXPECT_EQ(window.GetPixelsPerInch(), 96);
    EXPECT_EQ(window.TextHeight(), 13);
    auto onResize = window.property("OnResize").value<TNotifyEvent>();
    // The page stores no event, yet OnResize is bound: the window points it at its own FormResize.
    EXPECT_EQ(onResize.Data, &window);
    EXPECT_EQ(onResize.Code.name(), "FormResize");
}

// Pages made by the text compiler read as the text says.
TEST(PageReader, ReadsWhatTheTextCompilerWrites) {
    // The text is UTF-8 and refers forward: Title names Intro as its FocusControl before Intro is
    // declared. The [0] after Play's class gives its position among the children.
    const char* text = R"(object OutputForm: TOutputForm
  Caption = 'Энциклопедия'
  Font.Style = [fsBold]
  OnResize = FormResize
  TextHeight = 13
  object Title: TFolioLabel
    Left = 40
    Caption = 'Заголовок'
    Font.Charset = RUSSIAN_CHARSET
    AStyle3D = Raised3d
    AShadeLTSet = True
    FocusControl = Intro
  end
  object Intro: TFolioText
    Lines.Strings = (
      'первая'
      'вторая')
    ScrollBars = ssVertical
    OnMouseDown = FormMouseDown
  end
  object Panel: TFolioVideo
    PictPath = 'film.avi'
    object Play: TFolioButton [0]
      NumPage = -1
    end
  end
end
)";
    TRead read = ReadBytes(CompilePageText(text));
    ASSERT_EQ(read.Error, "");
    // The caption arrives in Windows-1251, one byte for each of its twelve letters, so it is
    // compared with escaped bytes and not with the UTF-8 literal.
    EXPECT_EQ(read.Window->GetCaption(), "\xdd\xed\xf6\xe8\xea\xeb\xee\xef\xe5\xe4\xe8\xff");
    auto* title = read.Find<TFolioLabel>("Title");
    EXPECT_EQ(title->GetAStyle3D(), T3DEffect::Raised3d);
    EXPECT_TRUE(title->GetAShadeLTSet());
    EXPECT_EQ(int(title->Font().GetCharset()), 204);
    // Intro did not exist when this property was read, so the pointer can come only from a later
    // resolving step.
    EXPECT_EQ(title->GetFocusControl(), read.Find<TFolioText>("Intro"));
    EXPECT_EQ(read.Find<TFolioText>("Intro")->GetLines()->Count(), 2);
    EXPECT_EQ(read.Find<TFolioButton>("Play")->Parent(), read.Find<TFolioVideo>("Panel"));
    EXPECT_EQ(read.Find<TFolioVideo>("Panel")->PictPath(), "film.avi");
}

// Several cases fix which check comes first. An unknown class wins over a missing ancestor, and a
// nested page window clashes through the name it gets at creation, OutputForm, before its own name
// Inner is applied. Names may not start with a digit or contain blanks or letters outside ASCII.
// Objects without a name do not clash with each other, and an error inside one gives the class
// name instead.
TEST(PageReader, ObjectRecordFaults) {
    // Children writes the records inside the page; an empty Error means the page must read.
    struct TCase {
        const char* Name;
        std::function<void(TStreamWriter&)> Children;
        std::string Error;
    } cases[] = {
        {"class not registered", [](W& w) { w.Object("TNoSuch", "A").End().End(); }, "Class TNoSuch not found"},
        {"not a component", [](W& w) { w.Object("TPersistent", "A").End().End(); }, "Class TPersistent not found"},
        {"class names are case-blind", [](W& w) { w.Object("tfoliobutton", "A").End().End(); }, ""},
        {"name starting with a digit", [](W& w) { w.Object("TLabel", "1st").End().End(); },
         "''1st'' is not a valid component name"},
        {"name with a blank", [](W& w) { w.Object("TLabel", "a b").End().End(); }, "''a b'' is not a valid component name"},
        {"name in code page 1251", [](W& w) { w.Object("TLabel", "\xc8\xec\xff").End().End(); },
         "''\xc8\xec\xff'' is not a valid component name"},
        {"duplicate name", [](W& w) { w.Object("TLabel", "B1").End().End().Object("TButton", "b1").End().End(); },
         "A component named b1 already exists"},
        {"duplicate inside a panel", [](W& w) {
             w.Object("TLabel", "B1").End().End();
             // The panel is just the parent. The page window owns both labels, and names have to
             // be unique per owner, so nesting does not make B1 free again.
             w.Object("TPanel", "P").End().Object("TLabel", "B1").End().End().End();
         }, "A component named B1 already exists"},
        {"two unnamed", [](W& w) { w.Object("TLabel", "").End().End().Object("TLabel", "").End().End(); }, ""},
        {"ancestor missing", [](W& w) { w.Prefixed(1, "TLabel", "Ghost").End().End(); }, "Ancestor for 'Ghost' not found"},
        {"ancestor class checked first", [](W& w) { w.Prefixed(1, "TGhost", "Ghost").End().End(); }, "Class TGhost not found"},
        {"position not an integer", [](W& w) { w.Byte(0xF2).Str("x").Object("TLabel", "A").End().End(); },
         "Invalid property value"},
        {"a nested page window is named as it is made",
         [](W& w) { w.Object("TLabel", "OutputForm").End().End().Object("TOutputForm", "Inner").End().End(); },
         "A component named OutputForm already exists"},
        {"a nested page window", [](W& w) { w.Object("TOutputForm", "Inner").Prop("Caption").Str("x").End().End(); }, ""},
        {"unknown property names the object", [](W& w) { w.Object("TLabel", "").Prop("Nope").Int8(1).End().End(); },
         "Error reading TLabel.Nope: Property does not exist"},
    };
    for (const auto& c : cases) {
        TStreamWriter w;
        w.Object("TOutputForm", "Page").End();
        c.Children(w);
        w.End();
        TRead read = ReadBytes(w.File());
        EXPECT_EQ(read.Error, c.Error) << c.Name;
    }
}

TEST(PageReader, FailedObjectIsDestroyedEarlierOnesStay) {
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End();
    w.Object("TFolioButton", "Kept").End().End();
    // The fault lies in the name alone; the button made for this record must not stay behind in
    // the window.
    w.Object("TFolioButton", "2bad").End().End();
    w.End();
    TRead read = ReadBytes(w.File());
    EXPECT_EQ(read.Error, "''2bad'' is not a valid component name");
    // Both counts matter: an object taken off just one of the two lists would still be reachable
    // through the window.
    ASSERT_EQ(read.Window->ComponentCount(), 1);
    EXPECT_EQ(read.Window->ControlCount(), 1);
    EXPECT_TRUE(read.Find<TFolioButton>("Kept"));
}

TEST(PageReader, ChildOrderParentsAndPositions) {
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End();
    w.Object("TFolioButton", "B1").End().End();
    w.Object("TFolioLabel", "A").End().End();
    w.Object("TPanel", "Pan").End();
    w.Object("TFolioLabel", "Inner").End().End();
    w.Object("TLabel", "Host").End().Object("TButton", "Orphan").End().End().End();
    // Closes Pan's children, so B below is back at page level.
    w.End();
    w.Object("TFolioLabel", "B").End().End();
    w.Prefixed(2, "TFolioLabel", "C", 0).End().End();   // to the front of the graphic sequence
    w.Prefixed(2, "TButton", "W", 3).End().End();       // 3 graphic controls, so first windowed
    w.Prefixed(4, "TFolioLabel", "D").End().End();      // inline flag: read as usual
    w.End();
    TRead read = ReadBytes(w.File());
    ASSERT_EQ(read.Error, "");
    // Controls lists graphic controls before windowed ones. A and B come in stream order, then C
    // goes to 0 and gives C, A, B. Position 3 for W, less those three, is 0 among the windowed
    // ones, ahead of B1 and Pan. D has no position and joins the end of the graphic part, which
    // gives C, A, B, D, W, B1, Pan.
    std::vector<std::string> order;
    for (int i = 0; i < read.Window->ControlCount(); ++i)
        order.push_back(read.Window->Controls(i)->GetName().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B", "D", "W", "B1", "Pan"}));
    auto* panel = read.Find<TPanel>("Pan");
    EXPECT_EQ(read.Find<TControl>("Inner")->Parent(), panel);
    // Owner and parent differ for nested controls: the panel holds Inner, while the page window
    // owns it.
    EXPECT_EQ(read.Find<TControl>("Inner")->Owner(), read.Window.get());
    EXPECT_EQ(read.Find<TControl>("Host")->Parent(), panel);
    EXPECT_EQ(read.Find<TControl>("Orphan")->Parent(), nullptr);  // a label holds no controls
    EXPECT_EQ(read.Window->CountCmp(), 5);
}

TEST(PageReader, ExistingObjectIsReadAgain) {
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End();
    w.Object("TPanel", "Pan").End().Object("TFolioLabel", "L").Prop("Caption").Str("one").End().End().End();
    // Flag 1 asks for an object that already exists. The lookup ignores case and nesting: l at
    // page level finds L inside Pan.
    w.Prefixed(1, "TFolioLabel", "l").Prop("Caption").Str("two").End().End();
    w.End();
    TRead read = ReadBytes(w.File());
    ASSERT_EQ(read.Error, "");
    auto* label = read.Find<TFolioLabel>("L");
    EXPECT_EQ(label->GetCaption(), "two");
    // The record stands at page level, but that does not move the label out of its panel; the
    // count below shows that no third component was made.
    EXPECT_EQ(label->Parent(), read.Find<TPanel>("Pan"));
    EXPECT_EQ(read.Window->ComponentCount(), 2);
}

TEST(PageReader, LoadedStepsRunInOrderAfterReferences) {
    // The log is static and outlives a page, so leftovers have to go before each read that is
    // checked.
    TProbe::LoadedLog().clear();
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End();
    w.Object("TProbe", "A").End();
    w.Object("TProbe", "B").End().End();
    w.Object("TProbe", "C").End().End();
    w.End();
    w.Object("TProbe", "D").End().End();
    w.End();
    TRead read = ReadBytes(w.File());
    ASSERT_EQ(read.Error, "");
    // Children come before their parent: B and C, then A, then D. The page window is no probe and
    // adds nothing to this log.
    EXPECT_EQ(TProbe::LoadedLog(), (std::vector<std::string>{"B", "C", "A", "D"}));
    EXPECT_FALSE(read.Window->Loading());

    // A fault: nothing gets its after-loading step and no reference is resolved.
    TProbe::LoadedLog().clear();
    TStreamWriter bad;
    bad.Object("TOutputForm", "Page").End();
    // Ref names Btn, which is read right after it; the unknown class at the end is the one thing
    // that keeps it from being resolved.
    bad.Object("TProbe", "A").Prop("Ref").Ident("Btn").End().End();
    bad.Object("TButton", "Btn").End().End();
    bad.Object("TNoSuch", "").End().End();
    bad.End();
    TRead failed = ReadBytes(bad.File());
    EXPECT_EQ(failed.Error, "Class TNoSuch not found");
    EXPECT_TRUE(TProbe::LoadedLog().empty());
    // Btn was read, yet the reference is still null: resolving waits until the whole page has been
    // read.
    EXPECT_EQ(failed.Find("A")->Ref, nullptr);
}

TEST(PageReader, RootTakesAFreeNameAndAnyClass) {
    // This window and the next must stay alive during the read, since the root's name is checked
    // against windows that exist. Page is taken, Page_1 is taken in other case as page_1, so
    // Page_2 is the first free name.
    TOutputForm other(nullptr);
    other.SetName("Page");
    TOutputForm another(nullptr);
    another.SetName("page_1");
    TStreamWriter w;
    // F3 sets both flag bits used elsewhere, 1 for an ancestor and 2 for a position, so the
    // integer 5 has to follow. Neither has an effect on the root, and its class name is not looked
    // up: TWhatever reads without an error.
    w.Byte(0xF3).Int8(5).Object("TWhatever", "Page").Prop("Caption").Str("Title").End().End();
    TRead read = ReadBytes(w.File());
    ASSERT_EQ(read.Error, "");
    EXPECT_EQ(read.Window->GetName(), "Page_2");
    EXPECT_EQ(read.Window->GetCaption(), "Title");
    EXPECT_EQ(read.Window->ControlCount(), 0);

    TStreamWriter same;
    same.Object("TOutputForm", "Lone").End().End();
    // A free name is taken as it stands, without a number.
    EXPECT_EQ(ReadBytes(same.File()).Window->GetName(), "Lone");

    TStreamWriter bad;
    // The root is spared the class check but not the name check.
    bad.Object("TOutputForm", "no good").End().End();
    EXPECT_EQ(ReadBytes(bad.File()).Error, "''no good'' is not a valid component name");
}

TEST(PageReader, HeaderFaults) {
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End().End();
    std::string good = w.File();
    std::string noTPF0 = good;
    // A signature of the right length with one wrong byte, to be told apart from one that is cut
    // off.
    noTPF0.replace(noTPF0.find("TPF0"), 4, "TPF1");
    std::string wrongType = good;
    // Byte 1 follows the leading FF and is 10 in a good file.
    wrongType[1] = 11;
    // 76 characters are the longest name the header takes, so this file must still read.
    std::string longName = w.File(std::string(76, 'N'));
    // The faults differ in text: wrong bytes are an invalid format, while a file that ends just
    // before TPF0 is a read error. An empty file counts as an invalid format.
    struct TCase {
        std::string File;
        std::string Error;
    } cases[] = {
        {"", "Invalid stream format"},
        {"\xFE" + good.substr(1), "Invalid stream format"},
        {wrongType, "Invalid stream format"},
        {noTPF0, "Invalid stream format"},
        {good.substr(0, good.find("TPF0")), "Stream read error"},
        {longName, ""},
        {good, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(c.File).Error, c.Error) << testing::PrintToString(c.File);
}

// The page mixes strings, identifiers, lists, sets, binary data, floats and a collection so that
// the cuts fall inside each of these forms.
TEST(PageReader, TruncationAfterEveryByteIsAStreamReadError) {
    TStreamWriter w;
    // F2 with position 0 puts a prefix before the root, so cuts fall inside that as well.
    w.Byte(0xF2).Int8(0).Object("TOutputForm", "Page").Prop("Caption").LStr("Title").Prop("Color").Ident("clRed").End();
    w.Object("TFolioText", "T").Prop("Lines.Strings").List().Str("a").End().Prop("Font.Style").Set({"fsBold"});
    w.Prop("OnClick").Ident("FormResize").End().End();
    w.Object("TFolioImage", "I").Prop("Data").Binary(Block("GIF", 3)).End().End();
    w.Object("TProbe", "P").Prop("Float").Extended(1.5).Prop("Variant").WStr(u"w").Prop("Items").Collection();
    w.Int16(1).List().Prop("Tag").Int32(9).End().End();
    // Variant is set again and again because it takes many value types; each value replaces the
    // one before.
    w.Prop("Variant").Currency(1).Prop("Variant").Date(1).Prop("Variant").Single(1).End().End();
    w.End();
    std::string file = w.File();
    // The whole file has to read first; otherwise the errors of the cut ones would prove nothing.
    ASSERT_EQ(ReadBytes(file).Error, "");
    // Starts at 3, where the leading FF 0A 00 is complete; an empty file, for one, is an invalid
    // format instead. A cut in the later header fields still ends in a read error, because the
    // signature is then missing.
    for (size_t length = 3; length < file.size(); ++length)
        EXPECT_EQ(ReadBytes(file.substr(0, length)).Error, "Stream read error") << "length " << length;
}

TEST(PageReader, FirstFaultInStreamOrderWins) {
    // A set element fault comes before the stream ends; an unknown name before its bad value.
    TStreamWriter set;
    // The set is tagged by hand and left open after one element, where the stream ends. Expecting
    // the value error means that each element is looked up as it is read, not once the set is
    // complete.
    set.Object("TOutputForm", "Page").End().Object("TProbe", "P").Prop("Set").Byte(11).Short("fsNone");
    EXPECT_EQ(ReadBytes(set.File()).Error, Invalid("Set"));
    TStreamWriter name;
    // FF is no value type, but the unknown name is noticed before the value is looked at.
    name.Object("TOutputForm", "Page").End().Object("TProbe", "P").Prop("Nope").Byte(0xFF);
    EXPECT_EQ(ReadBytes(name.File()).Error, "Error reading P.Nope: Property does not exist");
    TStreamWriter type;
    // Two stray FF bytes follow the empty string. The integer property refuses the string before
    // they are reached.
    type.Object("TOutputForm", "Page").End().Object("TProbe", "P").Prop("Int").LStr("").Raw("\xFF\xFF");
    EXPECT_EQ(ReadBytes(type.File()).Error, Invalid("Int"));
}

TEST(PageReader, HostileLengthsAndNesting) {
    // Lengths beyond the file fail before anything is allocated.
    for (uint8_t type : {uint8_t(10), uint8_t(12), uint8_t(18)}) {
        TStreamWriter w;
        w.Object("TOutputForm", "Page").End().Object("TProbe", "P").Prop(type == 10 ? "Left" : "Variant");
        w.Byte(type).Long(0xFFFFFFFF);
        if (type == 10) {
            TStreamWriter image;
            // Binary data is tried on an image, because a variant refuses that type whatever its
            // length.
            image.Object("TOutputForm", "Page").End().Object("TFolioImage", "I").Prop("Data").Byte(10).Long(0xFFFFFFF0);
            EXPECT_EQ(ReadBytes(image.File()).Error, "Stream read error");
            continue;
        }
        EXPECT_EQ(ReadBytes(w.File()).Error, "Stream read error");
    }
    TStreamWriter text;
    // The largest positive 32-bit length, with three bytes behind it.
    text.Object("TOutputForm", "Page").Prop("Caption").Byte(12).Long(0x7FFFFFFF).Raw("abc");
    EXPECT_EQ(ReadBytes(text.File()).Error, "Stream read error");

    // Deep nesting is refused instead of exhausting the stack.
    TStreamWriter deep;
    // The panels are left open, so without a limit on depth the read would run to the end of the
    // bytes and report a stream read error. The expected text shows that the limit strikes first.
    deep.Object("TOutputForm", "Page").End();
    for (int i = 0; i < 100000; ++i)
        deep.Object("TPanel", "").End();
    EXPECT_EQ(ReadBytes(deep.File()).Error, "Invalid stream format");
    TStreamWriter fits;
    fits.Object("TOutputForm", "Page").End();
    // Starts at 1 because the page counts as a level. Together with it, MaxPageNesting child lists
    // are open, and the loop below closes each of them.
    for (int i = 1; i < MaxPageNesting; ++i)
        fits.Object("TPanel", "").End();
    for (int i = 0; i < MaxPageNesting; ++i)
        fits.End();
    EXPECT_EQ(ReadBytes(fits.File()).Error, "");

    // So is a page of more objects than any page holds.
    auto many = [](int count) {
        // The labels have no names, which avoids duplicates, and position 0 puts each new one at
        // the front of the order.
        TStreamWriter w;
        w.Object("TOutputForm", "Page").End();
        for (int i = 0; i < count; ++i)
            w.Prefixed(2, "TFolioLabel", "", 0).End().End();
        return w.End().File();
    };
    // The page itself is not counted: MaxPageObjects children still read, and one more is refused.
    EXPECT_EQ(ReadBytes(many(MaxPageObjects)).Error, "");
    EXPECT_EQ(ReadBytes(many(MaxPageObjects + 1)).Error, "Invalid stream format");
}

TEST(PageReader, MutatedPagesNeverCrash) {
    TStreamWriter w;
    w.Object("TOutputForm", "Page").Prop("Caption").Str("T").Prop("Font.Style").Set({"fsBold"}).End();
    w.Object("TFolioText", "T").Prop("Lines.Strings").List().Str("a").End().Prop("OnClick").Ident("FormResize").End().End();
    w.Object("TFolioImage", "I").Prop("Data").Binary(Block("GIF", 3)).End().End();
    w.Object("TPanel", "P").End().Object("TFolioLabel", "L").Prop("FocusControl").Ident("T").End().End().End();
    w.Object("TProbe", "Q").Prop("Items").Collection().List().Prop("Tag").Int8(1).End().End().End().End();
    w.End();
    const std::string file = w.File();
    // Each value is tried at each offset, one changed byte per read, always starting from the
    // intact file.
    const uint8_t values[] = {0x00, 0x01, 0x07, 0x0A, 0x0C, 0x0E, 0x12, 0x13, 0x7F, 0xF1, 0xF2, 0xFF};
    int failures = 0;
    for (size_t at = 0; at < file.size(); ++at)
        for (uint8_t v : values) {
            std::string mutated = file;
            mutated[at] = char(v);
            // Counts a failed read as 1. Some changes do no harm, such as another letter in a
            // caption or a value equal to the byte already there, so no outcome is demanded of a
            // single mutation.
            failures += !ReadBytes(mutated).Error.empty();
        }
    // Guards against a run in which no change had an effect; the main demand is that ReadBytes
    // returns each time.
    EXPECT_GT(failures, 0);
}

// The passes that lift labels and pictures above the background, as the controller runs them.
TEST(OutputForm, ShowGraphPassesReorderTheGraphicSequence) {
    struct TCase {
        std::vector<const char*> Labels;
        // Expected order without Plain, whose place is checked separately.
        std::vector<std::string> After;
    } cases[] = {
        {{"A", "B", "C"}, {"Back", "A", "C", "B"}},
        {{"A", "B"}, {"Back", "B", "A"}},
        {{"A"}, {"Back", "A"}},
    };
    for (const auto& c : cases) {
        TOutputForm window(nullptr);
        for (const char* name : c.Labels) {
            auto* label = new TFolioLabel(&window);
            label->SetName(name);
            label->SetParent(&window);
        }
        auto* plain = new TLabel(&window);  // other classes never move
        plain->SetName("Plain");
        plain->SetParent(&window);
        // Back is added last and so starts behind the labels; the passes have to bring it ahead of
        // them in the sequence.
        auto* back = new TGIFImage(&window);
        back->SetName("Back");
        back->SetParent(&window);
        // The expected orders are those after four calls. The labels also change places among
        // themselves, so another number of passes may leave another order.
        for (int pass = 0; pass < 4; ++pass)
            window.ShowGraph();
        std::vector<std::string> order;
        for (auto* control : window.GraphicControls())
            if (control != plain)
                order.push_back(control->GetName().toStdString());
        EXPECT_EQ(order, c.After);
        // Plain was added after the labels and still ends up first, because the others have moved
        // behind it.
        EXPECT_EQ(window.GraphicControls().front(), plain);
    }
}

TEST(PageReader, FilesAreOpenedOrReported) {
    EXPECT_THROW(
        {
            try {
                TOutputForm window(nullptr);
                ReadPageFile("/nonexistent/Data/Page1.fpg", &window);
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/Data/Page1.fpg");
                // Thrown on so that EXPECT_THROW still sees the exception after its message has
                // been checked.
                throw;
            }
        },
        Exception);

    // Neither a folder nor a pipe is a page file; a pipe without a writer must not stall.
    std::string fifo = testing::TempDir() + "PageReaderTest.fifo";
    ::unlink(fifo.c_str());
    // mkfifo fails on a path that exists, which is why a leftover pipe is removed first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {testing::TempDir(), fifo}) {
        TOutputForm window(nullptr);
        try {
            // Opening a pipe for reading normally waits for a writer, so a plain blocking open
            // would hang the test here.
            ReadPageFile(name, &window);
            ADD_FAILURE() << name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), "Cannot open file " + name);
        }
    }
    ::unlink(fifo.c_str());

    // ReadPageFile is called without a registry, unlike ReadPageBytes above, so the player's
    // classes are registered through the call without arguments before a page names TFolioButton.
    RegisterPlayerClasses();
    TStreamWriter w;
    w.Object("TOutputForm", "Page").End().Object("TFolioButton", "B").Prop("NumPage").Int8(-3).End().End().End();
    std::string path = testing::TempDir() + "PageReaderTest.fpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string bytes = w.File();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closed before reading, or bytes still in the stdio buffer could be missing from the file.
    std::fclose(f);
    TOutputForm window(nullptr);
    ReadPageFile(path, &window);
    // The -3 was stored as a single signed byte and must come back negative.
    EXPECT_EQ(qobject_cast<TFolioButton*>(window.FindComponent("B"))->NumPage(), -3);
    ::unlink(path.c_str());
}

} // namespace
