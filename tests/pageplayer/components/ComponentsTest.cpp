/*
 * Pins what the page components publish and how they start out. The name lists and declared
 * defaults are read from static meta-objects, with no component built, while the constructed
 * values come from live instances, so the two sources can be told apart where they disagree.
 * TFolioLabel is the case to watch: its metadata declares Transparent as True-less, that is False,
 * yet a new label answers True. The last test drives the 3D label's colour setters, where the
 * outcome depends on the order of the calls. The tests share no state, so they can run in any
 * order.
 */
#include "pageplayer/components/AviPlay.h"
#include "pageplayer/components/FolioButton.h"
#include "pageplayer/components/FolioImage.h"
#include "pageplayer/components/FolioLabel.h"
#include "pageplayer/components/FolioText.h"
#include "pageplayer/components/FolioVideo.h"
#include "pageplayer/toolkit/TypInfo.h"
#include "tests/pageplayer/toolkit/PublishedNames.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One component class with the property names expected of it. Names is a single string cut up by
// SplitNames; its adjacent literals are joined by the compiler, so a line that is followed by
// another has to end in a comma and a space or two names would run together. Count is a second,
// separate statement of the length: an edit that changes the class and Names alike still fails
// until Count is changed too.
struct TClassCase {
    const QMetaObject* Class;
    size_t Count;
    const char* Names;
};

// GoogleTest finds this overload through the namespace of TClassCase, so it must stay beside the
// type. Without it a failure would show the parameter as raw bytes instead of the class name.
void PrintTo(const TClassCase& c, std::ostream* out) { *out << c.Class->className(); }

// Carries no fixture state; it only binds the cases to the test body.
class PublishedProperties : public testing::TestWithParam<TClassCase> {};

// The vectors are compared element by element, so a property moved to another place in its class
// fails just as a missing one does.
TEST_P(PublishedProperties, AreTheStoredNamesInDeclarationOrder) {
    const auto& c = GetParam();
    auto names = PublishedNames(c.Class);
    EXPECT_EQ(names, SplitNames(c.Names));
    EXPECT_EQ(names.size(), c.Count);
}

// The last argument names each case after its class, and GoogleTest requires these names to be
// unique within a suite, so a class can be listed only once. A new property goes into the list at
// the position where it is declared, and the count rises with it.
INSTANTIATE_TEST_SUITE_P(PageComponents, PublishedProperties, testing::Values(
    TClassCase{&TFolioButton::staticMetaObject, 57,
               "Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext, Action, Anchors, BiDiMode, Cancel, "
               "Caption, Constraints, Default, DragCursor, DragKind, DragMode, Enabled, Font, ModalResult, "
               "ParentBiDiMode, ParentFont, ParentShowHint, PopupMenu, ShowHint, TabOrder, TabStop, Visible, OnClick, "
               "OnDragDrop, OnDragOver, OnEndDock, OnEndDrag, OnEnter, OnExit, OnKeyDown, OnKeyPress, OnKeyUp, "
               "OnMouseDown, OnMouseMove, OnMouseUp, OnStartDock, OnStartDrag, Glyph, Kind, Layout, Margin, NumGlyphs, "
               "Style, Spacing, NumPage, MusicName, PictPath, Autonom, Inet"},
    TClassCase{&TFolioLabel::staticMetaObject, 53,
               "Name, Tag, Left, Top, Width, Height, Cursor, Hint, Align, Alignment, Anchors, AutoSize, BiDiMode, "
               "Caption, Color, Constraints, DragCursor, DragKind, DragMode, Enabled, FocusControl, Font, "
               "ParentBiDiMode, ParentColor, ParentFont, ParentShowHint, PopupMenu, ShowAccelChar, ShowHint, "
               "Transparent, Layout, Visible, WordWrap, OnClick, OnDblClick, OnDragDrop, OnDragOver, OnEndDock, "
               "OnEndDrag, OnMouseDown, OnMouseMove, OnMouseUp, OnStartDock, OnStartDrag, AStyle3D, "
               "AShadeRightBottom, AShadeLeftTop, AHShadeOffSet, AVShadeOffSet, AShadeLTSet, OnMouseOut, NumPage, "
               "MusicName"},
    TClassCase{&TFolioText::staticMetaObject, 62,
               "Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext, TabStop, Align, Alignment, Anchors, "
               "BiDiMode, BorderStyle, Color, Constraints, Ctl3D, DragCursor, DragKind, DragMode, Enabled, Font, "
               "HideSelection, ImeMode, ImeName, Lines, MaxLength, OEMConvert, ParentBiDiMode, ParentColor, "
               "ParentCtl3D, ParentFont, ParentShowHint, PopupMenu, ReadOnly, ScrollBars, ShowHint, TabOrder, Visible, "
               "WantReturns, WantTabs, WordWrap, OnChange, OnClick, OnDblClick, OnDragDrop, OnDragOver, OnEndDock, "
               "OnEndDrag, OnEnter, OnExit, OnKeyDown, OnKeyPress, OnKeyUp, OnMouseDown, OnMouseMove, OnMouseUp, "
               "OnStartDock, OnStartDrag, RussName, PictPath"},
    TClassCase{&TFolioImage::staticMetaObject, 54,
               "Name, Tag, Left, Top, Width, Height, Cursor, Hint, Align, Anchors, Color, Constraints, DragCursor, "
               "DragKind, DragMode, ParentColor, ParentShowHint, PopupMenu, ShowHint, OnClick, OnDblClick, OnDragDrop, "
               "OnDragOver, OnEndDock, OnEndDrag, OnMouseDown, OnMouseMove, OnMouseUp, OnStartDock, OnStartDrag, "
               "Animate, AutoSize, Center, CurrentFrame, DoubleBuffered, FirstImageOnly, Graphic, Loop, Opaque, Speed, "
               "Stretch, StretchRatio, StretchBigOnly, Tile, Threaded, ThreadPriority, Visible, Version, OnChanging, "
               "OnChange, OnProgress, OnWrapAnimation, RussName, PictPath"},
    TClassCase{&TFolioVideo::staticMetaObject, 64,
               "Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext, Align, Alignment, Anchors, AutoSize, "
               "BevelInner, BevelOuter, BevelWidth, BiDiMode, BorderWidth, BorderStyle, Caption, Color, Constraints, "
               "Ctl3D, UseDockManager, DockSite, DragCursor, DragKind, DragMode, Enabled, FullRepaint, Font, Locked, "
               "ParentBiDiMode, ParentColor, ParentCtl3D, ParentFont, ParentShowHint, PopupMenu, ShowHint, TabOrder, "
               "TabStop, Visible, OnCanResize, OnClick, OnConstrainedResize, OnDockDrop, OnDockOver, OnDblClick, "
               "OnDragDrop, OnDragOver, OnEndDock, OnEndDrag, OnEnter, OnExit, OnGetSiteInfo, OnMouseDown, "
               "OnMouseMove, OnMouseUp, OnResize, OnStartDock, OnStartDrag, OnUnDock, RussName, PictPath"},
    TClassCase{&TVelaAVIPlay::staticMetaObject, 29,
               "Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext, Active, AutoSize, Center, FileName, "
               "PlaySound, Repetitions, StartFrame, StopFrame, Stretch, Transparent, OnOpen, OnClose, OnStart, OnStop, "
               "Align, Color, ParentColor, ParentShowHint, ShowHint, Visible"}),
    [](const testing::TestParamInfo<TClassCase>& info) { return std::string(info.param.Class->className()); });

// Declared defaults: what a stream leaves out. Where the constructor gives another value, a
// property absent from a stream keeps the constructed one.
TEST(PageComponents, TellingDeclaredDefaults) {
    // Defaults are compared as text in the form the metadata gives: enumeration values by name,
    // booleans as True or False, and colours either by name, such as clWindow, or as a decimal
    // number, such as 8421504 for 0x808080.
    struct TCase {
        const QMetaObject* Class;
        const char* Property;
        const char* Default;
    } cases[] = {
        {&TFolioButton::staticMetaObject, "Kind", "bkCustom"}, {&TFolioButton::staticMetaObject, "Layout", "blGlyphLeft"},
        {&TFolioButton::staticMetaObject, "Margin", "-1"}, {&TFolioButton::staticMetaObject, "Spacing", "4"},
        {&TFolioButton::staticMetaObject, "NumGlyphs", "1"}, {&TFolioButton::staticMetaObject, "Style", "bsAutoDetect"},
        {&TFolioButton::staticMetaObject, "TabOrder", "-1"}, {&TFolioButton::staticMetaObject, "NumPage", "0"},
        {&TFolioLabel::staticMetaObject, "AStyle3D", "Normal3d"}, {&TFolioLabel::staticMetaObject, "AShadeRightBottom", "8421504"},
        {&TFolioLabel::staticMetaObject, "AShadeLeftTop", "16777215"}, {&TFolioLabel::staticMetaObject, "AHShadeOffSet", "5"},
        {&TFolioLabel::staticMetaObject, "AVShadeOffSet", "-5"}, {&TFolioLabel::staticMetaObject, "AShadeLTSet", "True"},
        {&TFolioLabel::staticMetaObject, "ParentColor", "True"}, {&TFolioLabel::staticMetaObject, "Transparent", "False"},
        {&TFolioLabel::staticMetaObject, "DragCursor", "crDrag"},
        {&TFolioText::staticMetaObject, "ReadOnly", "False"}, {&TFolioText::staticMetaObject, "WordWrap", "True"},
        {&TFolioText::staticMetaObject, "ScrollBars", "ssNone"}, {&TFolioText::staticMetaObject, "BorderStyle", "bsSingle"},
        {&TFolioText::staticMetaObject, "Color", "clWindow"},
        {&TFolioImage::staticMetaObject, "Width", "105"}, {&TFolioImage::staticMetaObject, "Height", "105"},
        {&TFolioImage::staticMetaObject, "Speed", "100"}, {&TFolioImage::staticMetaObject, "DoubleBuffered", "True"},
        {&TFolioImage::staticMetaObject, "ThreadPriority", "tpNormal"},
        {&TFolioVideo::staticMetaObject, "Alignment", "taCenter"}, {&TFolioVideo::staticMetaObject, "BevelOuter", "bvRaised"},
        {&TFolioVideo::staticMetaObject, "BevelWidth", "1"}, {&TFolioVideo::staticMetaObject, "Color", "clBtnFace"},
        {&TVelaAVIPlay::staticMetaObject, "StartFrame", "1"}, {&TVelaAVIPlay::staticMetaObject, "Transparent", "True"},
        {&TVelaAVIPlay::staticMetaObject, "Color", "clWindow"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a lookup that never writes the flag
        // fails the check below.
        bool found = false;
        EXPECT_EQ(DeclaredDefault(c.Class, c.Property, &found), c.Default) << c.Class->className() << "." << c.Property;
        EXPECT_TRUE(found);
    }
    // Always stored: no declared default.
    for (const char* name : {"Animate", "AutoSize", "Center", "Loop", "Tile", "Version"}) {
        // Starts as true for the same reason, since here the lookup has to clear it. The returned
        // text is not looked at, because only the absence of a default matters.
        bool found = true;
        DeclaredDefault(&TFolioImage::staticMetaObject, name, &found);
        EXPECT_FALSE(found) << name;
    }
    // CurrentFrame is in the TFolioImage name list above although its Stored is false, so those
    // lists also hold properties that are published without being stored.
    EXPECT_FALSE(GetTypeData(&TFolioImage::staticMetaObject).Find("CurrentFrame")->Stored);
}

// Reads fresh instances, each made with the local owner and not deleted by the test itself. Three
// label values differ from the declared defaults in the previous test: Transparent is True against
// False, ParentColor False against True, and AShadeLTSet False against True. Bringing either side
// into line with the other would change what a page that leaves these properties out looks like.
TEST(PageComponents, ConstructedValues) {
    TComponent owner(nullptr);
    auto* label = new TFolioLabel(&owner);
    EXPECT_TRUE(label->GetTransparent());
    EXPECT_FALSE(label->GetParentColor());
    EXPECT_FALSE(label->GetAShadeLTSet());
    EXPECT_EQ(label->GetAStyle3D(), T3DEffect::Normal3d);
    EXPECT_EQ(int(label->GetAShadeRightBottom()), 8421504);
    EXPECT_EQ(int(label->GetAShadeLeftTop()), 16777215);
    // The saved colour already equals the visible one before AShadeLTSet has ever been switched
    // on.
    EXPECT_EQ(int(label->SavedShadeLeftTop()), 16777215);
    EXPECT_EQ(label->GetAHShadeOffSet(), 5);
    EXPECT_EQ(label->GetAVShadeOffSet(), -5);
    EXPECT_EQ(label->NumPage(), 0);
    EXPECT_TRUE(label->GetAutoSize());
    EXPECT_TRUE(label->GetShowAccelChar());

    auto* button = new TFolioButton(&owner);
    EXPECT_TRUE(button->MusicName().isEmpty());
    EXPECT_TRUE(button->PictPath().isEmpty());
    EXPECT_TRUE(button->Autonom().isEmpty());
    EXPECT_EQ(button->GetNumGlyphs(), 1);
    EXPECT_TRUE(button->Windowed());

    auto* text = new TFolioText(&owner);
    // The colour's 32 bits are 0x80000005; with the top bit set, the conversion to int gives
    // -2147483648 + 5 = -2147483643. The panel's colour below is 0x8000000F in the same way, hence
    // -2147483633.
    EXPECT_EQ(int(text->GetColor()), -2147483643);
    EXPECT_FALSE(text->GetParentColor());

    auto* image = new TFolioImage(&owner);
    EXPECT_EQ(image->GetWidth(), 105);
    EXPECT_FALSE(image->Windowed());
    EXPECT_TRUE(image->Picture().isEmpty());

    auto* video = new TFolioVideo(&owner);
    EXPECT_EQ(int(video->GetColor()), -2147483633);
    EXPECT_TRUE(video->PictPath().isEmpty());

    auto* player = new TVelaAVIPlay(&owner);
    // The video panel's tests for a film that does not open rely on this 100 by 50 size, from
    // which they expect a panel of 110 by 90.
    EXPECT_EQ(player->GetWidth(), 100);
    EXPECT_EQ(player->GetHeight(), 50);
    EXPECT_TRUE(player->GetAutoSize());
    EXPECT_TRUE(player->GetCenter());
    EXPECT_TRUE(player->GetTransparent());
    EXPECT_TRUE(player->GetPlaySound());
    EXPECT_FALSE(player->GetActive());
    EXPECT_EQ(player->GetStartFrame(), 1);
    EXPECT_EQ(player->GetStopFrame(), 0);
    EXPECT_EQ(int(player->GetColor()), -2147483643);
    player->SetStartFrame(5000);  // no file open: any value passes
    EXPECT_EQ(player->GetStartFrame(), 5000);
}

// Switching AShadeLTSet on saves the colour in force and shows white; switching it off brings the
// saved colour back. The colour assigned in between is neither shown nor saved, so the label ends
// on 0x0000FF and not on 0x00FF00.
TEST(Label3d, SetterRules) {
    TmyLabel3d label(nullptr);
    label.SetAShadeLeftTop(TColor(0x0000FF));
    EXPECT_EQ(int(label.GetAShadeLeftTop()), 0x0000FF);
    label.SetAShadeLTSet(true);   // keeps red, forces white
    EXPECT_EQ(int(label.GetAShadeLeftTop()), 0xFFFFFF);
    EXPECT_EQ(int(label.SavedShadeLeftTop()), 0x0000FF);
    label.SetAShadeLeftTop(TColor(0x00FF00));  // ignored while forced
    EXPECT_EQ(int(label.GetAShadeLeftTop()), 0xFFFFFF);
    // If this repeated call saved again, it would store the forced 0xFFFFFF over the red, and
    // switching off could no longer restore it.
    label.SetAShadeLTSet(true);   // unchanged: keeps what was kept
    EXPECT_EQ(int(label.SavedShadeLeftTop()), 0x0000FF);
    label.SetAShadeLTSet(false);  // the colour in force when it was switched on
    EXPECT_EQ(int(label.GetAShadeLeftTop()), 0x0000FF);
    label.SetAStyle3D(T3DEffect::Shadowed3d);
    EXPECT_EQ(label.GetAStyle3D(), T3DEffect::Shadowed3d);
    // The order of these names is checked as well as their spelling, since the vectors are
    // compared position by position.
    EXPECT_EQ(GetTypeData(&label).Find("AStyle3D")->Elements->Names,
              (std::vector<QByteArray>{"Normal3d", "Resit3d", "Raised3d", "Shadowed3d"}));
}

} // namespace
