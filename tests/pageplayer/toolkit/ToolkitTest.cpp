/*
 * Checks the toolkit classes that pages are built from: registration, naming and ownership, the
 * order of controls, what a parent passes down, published properties, bitmaps and timers. Several
 * tests reach properties through their type data and not through setters, so a wrong name, kind or
 * default shows up as well as a wrong value. File images, name lists and stored values come from
 * the helper headers beside this one. Timer tests first call NeedApplication, since timers fire
 * from a Qt event loop that needs an application object.
 */
#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ClassRegistry.h"
#include "pageplayer/toolkit/ComCtrls.h"
#include "pageplayer/toolkit/ExtCtrls.h"
#include "pageplayer/toolkit/Forms.h"
#include "pageplayer/toolkit/GIFImage.h"
#include "pageplayer/toolkit/Menus.h"
#include "pageplayer/toolkit/StdCtrls.h"
#include "pageplayer/toolkit/TypInfo.h"
#include "tests/pageplayer/toolkit/BitmapFile.h"
#include "tests/pageplayer/toolkit/PublishedNames.h"
#include "tests/pageplayer/toolkit/StoredValue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::vector<std::string> Names(const std::vector<const QMetaObject*>& classes) {
    std::vector<std::string> names;
    for (auto* cls : classes)
        names.push_back(cls->className());
    return names;
}

TEST(ClassRegistry, RegisteringAClassRegistersItsAncestors) {
    TClassRegistry registry;
    registry.RegisterClass<TBitBtn>();
    // The list comes back in alphabetical order, not in order of derivation.
    EXPECT_EQ(Names(registry.Classes()), (std::vector<std::string>{"TBitBtn", "TButton", "TButtonControl", "TComponent",
                                                                   "TControl", "TPersistent", "TWinControl"}));
    ASSERT_TRUE(registry.Find("tbitbtn"));
    // Class names are found whatever the case of their letters, and the entry leads to the class
    // as Qt knows it.
    EXPECT_EQ(registry.Find("TBITBTN")->Class, &TBitBtn::staticMetaObject);
    EXPECT_EQ(registry.Find("TPersistent")->Create, nullptr);  // not a component
    EXPECT_EQ(registry.Find("TLabel"), nullptr);
    registry.RegisterClass<TLabel>();
    // Seven classes from TBitBtn and three new ones. The ancestors TControl, TComponent and
    // TPersistent are shared and must not be counted twice.
    EXPECT_EQ(registry.Count(), 10u);  // TLabel, TCustomLabel, TGraphicControl added

    TComponent owner(nullptr);
    // Create makes an object of the entry's class, even one that is just an ancestor here, and
    // hands it to the owner, which destroys it at the end of the test.
    TComponent* made = registry.Find("TButtonControl")->Create(&owner);
    EXPECT_EQ(made->metaObject(), &TButtonControl::staticMetaObject);
    EXPECT_EQ(made->Owner(), &owner);
}

TEST(Component, NamingRules) {
    // A name starts with a letter or underscore and goes on with letters, digits and underscores.
    // The empty name is allowed, and letters outside ASCII are not.
    struct TCase {
        const char* Name;
        bool Valid;
    } cases[] = {{"Button1", true}, {"_x", true}, {"a_1_b", true}, {"", true}, {"1a", false}, {"a b", false},
                 {"a.b", false}, {"a-b", false}, {"\xc8\xec\xff", false}};
    for (const auto& c : cases) {
        TComponent component(nullptr);
        if (c.Valid) {
            EXPECT_NO_THROW(component.SetName(c.Name)) << c.Name;
        } else {
            try {
                component.SetName(c.Name);
                ADD_FAILURE() << c.Name;
            } catch (const EComponentError& e) {
                // The two apostrophes on either side of the name are part of the message.
                EXPECT_EQ(e.what(), "''" + std::string(c.Name) + "'' is not a valid component name");
            }
        }
    }

    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Alpha");
    try {
        // Names are unique within one owner, whatever the case of their letters. The message
        // quotes the name as it was asked for, not as the other component holds it.
        b->SetName("ALPHA");
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), "A component named ALPHA already exists");
    }
    EXPECT_NO_THROW(a->SetName("alpha"));  // the same name in other letters
    EXPECT_EQ(owner.FindComponent("ALPHA"), a);
    // Renaming gives the old name free at once: it is no longer found, and b may take it.
    a->SetName("Beta");
    EXPECT_EQ(owner.FindComponent("alpha"), nullptr);
    EXPECT_NO_THROW(b->SetName("Alpha"));
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    // Deleting a component takes it out of its owner's list and closes the gap, so b moves from
    // index 1 to 0.
    delete a;
    EXPECT_EQ(owner.FindComponent("Beta"), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(b->ComponentIndex(), 0);
}

TEST(Component, OwnerDestroysWhatItOwnsParentDestroysItsChildren) {
    // A QPointer turns null when its object is destroyed, so it can be asked after the form has
    // gone.
    QPointer<TComponent> owned, child, grandChild;
    auto* otherOwner = new TComponent(nullptr);
    {
        TForm form(nullptr);
        owned = new TComponent(&form);
        auto* panel = new TPanel(&form);
        panel->SetParent(&form);
        auto* label = new TLabel(otherOwner);  // owned elsewhere, drawn in the panel
        label->SetParent(panel);
        child = panel;
        grandChild = label;
    }
    EXPECT_FALSE(owned);
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandChild);
    // The label died with its parent panel, not by its owner's hand. It must have left the owner's
    // list on the way, or deleting the owner would destroy it a second time.
    EXPECT_EQ(otherOwner->ComponentCount(), 0);
    delete otherOwner;
}

std::vector<std::string> ChildNames(const TWinControl& parent) {
    std::vector<std::string> names;
    for (int i = 0; i < parent.ControlCount(); ++i)
        names.push_back(parent.Controls(i)->GetName().toStdString());
    return names;
}

TEST(Control, ParentKeepsGraphicThenWindowedSequences) {
    TForm form(nullptr);
    // Naming comes first and then the parent, so the order of the add calls is the order in which
    // the form receives its controls.
    auto add = [&](TControl* control, const char* name) {
        control->SetName(name);
        control->SetParent(&form);
        return control;
    };
    auto* b1 = add(new TButton(&form), "B1");
    auto* l1 = add(new TLabel(&form), "L1");
    auto* p1 = add(new TPanel(&form), "P1");
    auto* l2 = add(new TLabel(&form), "L2");
    auto* g1 = add(new TGIFImage(&form), "G1");
    add(new TSpeedButton(&form), "S1");
    // The form received B1, L1, P1, L2, G1 and S1. Graphic controls are listed first and windowed
    // ones after them, and within either group the order of arrival stays.
    EXPECT_EQ(ChildNames(form), (std::vector<std::string>{"L1", "L2", "G1", "S1", "B1", "P1"}));
    EXPECT_EQ(form.GraphicControls().size(), 4u);

    g1->SetZOrderPosition(0);
    EXPECT_EQ(ChildNames(form), (std::vector<std::string>{"G1", "L1", "L2", "S1", "B1", "P1"}));
    l1->SetZOrderPosition(99);  // clamped to the end of the graphic sequence
    EXPECT_EQ(ChildNames(form), (std::vector<std::string>{"G1", "L2", "S1", "L1", "B1", "P1"}));
    p1->SetZOrderPosition(4);   // positions count the 4 graphic controls first
    EXPECT_EQ(ChildNames(form), (std::vector<std::string>{"G1", "L2", "S1", "L1", "P1", "B1"}));
    // Both moves stay inside the control's own group: P1 goes to the end of the windowed ones, and
    // L2 to the start of the graphic ones, not of the whole list.
    p1->BringToFront();
    l2->SendToBack();
    EXPECT_EQ(ChildNames(form), (std::vector<std::string>{"L2", "G1", "S1", "L1", "B1", "P1"}));

    // Taking a control out and in again makes it the last of its sequence.
    form.RemoveControl(l2);
    EXPECT_EQ(l2->Parent(), nullptr);
    form.InsertControl(l2);
    EXPECT_EQ(ChildNames(form), (std::vector<std::string>{"G1", "S1", "L1", "L2", "B1", "P1"}));

    auto* inner = new TPanel(&form);
    inner->SetParent(static_cast<TPanel*>(p1));
    // inner already lies in p1, so this would make a ring of parents. A control as its own parent
    // is the shortest such ring, and it is refused as well.
    EXPECT_THROW(p1->SetParent(inner), EComponentError);
    EXPECT_THROW(static_cast<TPanel*>(p1)->SetParent(static_cast<TPanel*>(p1)), EComponentError);
    l1->SetParent(inner);
    // Six controls were added and l1 has just moved to inner. inner itself was never a child of
    // the form, so five remain, with indexes 0 to 4.
    EXPECT_EQ(form.ControlCount(), 5);
    EXPECT_EQ(inner->Controls(0), l1);
    EXPECT_EQ(b1->Parent(), &form);
    EXPECT_THROW(form.Controls(5), EListError);
}

TEST(Control, ParentPassesFontColourAndHintsDown) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    // A panel does not follow its parent's colour by default, so without this the form's colour
    // would stop here and not reach the label.
    panel->SetParentColor(true);
    form.GetFont()->SetName("Arial");
    form.SetColor(TColor(0x123456));
    form.SetShowHint(true);
    EXPECT_EQ(label->Font().GetName(), "Arial");          // through the panel
    EXPECT_EQ(int(label->GetColor()), 0x123456);
    EXPECT_TRUE(label->GetShowHint());
    EXPECT_TRUE(label->GetParentFont());

    label->GetFont()->SetHeight(-20);                     // a font of its own
    // Changing the label's own font is enough to cut the link to the parent. The label keeps the
    // Arial it had taken over, even after the form turns to Tahoma.
    EXPECT_FALSE(label->GetParentFont());
    form.GetFont()->SetName("Tahoma");
    EXPECT_EQ(label->Font().GetName(), "Arial");
    label->SetParentFont(true);
    EXPECT_EQ(label->Font().GetName(), "Tahoma");
    // Linking again takes over the parent's whole font, so the height of -20 set above is lost and
    // the form's -11 returns.
    EXPECT_EQ(label->Font().GetHeight(), -11);

    label->SetColor(TColor(1));
    // Setting a different colour cuts the link in the same way, and SetParentColor(true) restores
    // it and drops the label's own colour.
    EXPECT_FALSE(label->GetParentColor());
    label->SetColor(TColor(1));                           // an equal colour changes nothing
    label->SetParentColor(true);
    EXPECT_EQ(int(label->GetColor()), 0x123456);
}

TEST(TypeInfo, KindsElementsWritabilityAndDefaults) {
    const TTypeData& label = GetTypeData(&TLabel::staticMetaObject);
    struct TCase {
        const char* Name;
        TTypeKind Kind;
    } cases[] = {{"Name", TTypeKind::tkString}, {"tag", TTypeKind::tkInteger}, {"Color", TTypeKind::tkInteger},
                 {"Cursor", TTypeKind::tkInteger}, {"Align", TTypeKind::tkEnumeration},
                 {"AutoSize", TTypeKind::tkEnumeration}, {"Anchors", TTypeKind::tkSet},
                 {"Font", TTypeKind::tkClass}, {"FocusControl", TTypeKind::tkClass},
                 {"OnClick", TTypeKind::tkMethod}, {"CAPTION", TTypeKind::tkString}};
    for (const auto& c : cases) {
        const TPropInfo* info = label.Find(c.Name);
        ASSERT_TRUE(info) << c.Name;
        EXPECT_EQ(info->Kind, c.Kind) << c.Name;
        EXPECT_TRUE(info->Writable) << c.Name;
    }
    EXPECT_EQ(label.Find("objectName"), nullptr);  // Qt's own property is not published
    EXPECT_FALSE(label.Find("Name")->Stored);
    EXPECT_EQ(label.Find("Align")->Elements->Names,
              (std::vector<QByteArray>{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}));
    EXPECT_EQ(label.Find("Anchors")->Elements->Names, (std::vector<QByteArray>{"akLeft", "akTop", "akRight", "akBottom"}));
    // The position in the list of names is the ordinal, so True is 1.
    EXPECT_EQ(label.Find("Visible")->Elements->Find("TRUE"), 1);
    EXPECT_EQ(label.Find("Color")->Idents.size(), ColorIdents().size());
    EXPECT_EQ(label.Find("Font")->ObjectClass, &TFont::staticMetaObject);
    EXPECT_EQ(label.Find("Anchors")->Default, "[akLeft,akTop]");
    EXPECT_EQ(label.Find("Transparent")->Default, "False");
    EXPECT_FALSE(label.Find("Caption")->HasDefault);

    const TTypeData& font = GetTypeData(&TFont::staticMetaObject);
    EXPECT_EQ(font.Find("Style")->Elements->Names,
              (std::vector<QByteArray>{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
    EXPECT_EQ(font.Find("Charset")->Idents.size(), CharsetIdents().size());
    EXPECT_FALSE(font.Find("Size")->Stored);
}

// The standard classes a page may name or reach, each made as a page would make it.
struct TStandardClass {
    const QMetaObject* Class;
    std::function<std::unique_ptr<TPersistent>()> Make;
};

template <class T>
TStandardClass Standard() {
    // Components take an owner in their constructor and the other persistent classes take nothing.
    // With if constexpr the branch not chosen is not compiled for T, so neither constructor has to
    // exist in the other kind of class.
    if constexpr (std::is_base_of_v<TComponent, T>)
        return {&T::staticMetaObject, [] { return std::make_unique<T>(nullptr); }};
    else
        return {&T::staticMetaObject, [] { return std::make_unique<T>(); }};
}

const std::vector<TStandardClass>& StandardClasses() {
    static const std::vector<TStandardClass> classes = {
        Standard<TLabel>(), Standard<TButton>(), Standard<TBitBtn>(), Standard<TSpeedButton>(), Standard<TMemo>(),
        Standard<TPanel>(), Standard<TProgressBar>(), Standard<TMenuItem>(), Standard<TForm>(),
        Standard<TGIFImage>(), Standard<TFont>(), Standard<TSizeConstraints>(), Standard<TControlScrollBar>(),
        Standard<TTimer>()};
    return classes;
}

TEST(TypeInfo, EveryStandardPropertyHasAKindAndEveryDefaultIsAValueOfIt) {
    for (const auto& standard : StandardClasses())
        for (const auto& info : GetTypeData(standard.Class).Properties()) {
            std::string where = std::string(standard.Class->className()) + "." + info.Name.constData();
            EXPECT_NE(info.Kind, TTypeKind::tkUnknown) << where;
            EXPECT_TRUE(info.Writable) << where;
            if (info.Kind == TTypeKind::tkEnumeration || info.Kind == TTypeKind::tkSet) {
                EXPECT_TRUE(info.Elements && !info.Elements->Names.empty()) << where;
            }
            // A misspelt default would make a writer leave out a value the reader then lacks.
            if (info.HasDefault && info.Kind != TTypeKind::tkString) {
                int64_t ordinal;
                EXPECT_TRUE(ParseStoredOrdinal(info, View(info.Default), ordinal)) << where << " = " << info.Default.constData();
            }
        }
}

// What a stream leaves out must be what a newly made object already holds. Forms are the one
// exception the designer knows: their colour differs from the declared default, so it is always
// stored.
TEST(TypeInfo, NewObjectsHoldTheirDeclaredDefaults) {
    for (const auto& standard : StandardClasses()) {
        auto object = standard.Make();
        for (const auto& info : GetTypeData(standard.Class).Properties()) {
            if (!info.HasDefault || info.Kind == TTypeKind::tkString)
                continue;
            if (standard.Class == &TForm::staticMetaObject && info.Name == "Color")
                continue;
            std::string where = std::string(standard.Class->className()) + "." + info.Name.constData();
            int64_t declared = 0;
            // Must stop on failure, since declared would hold no meaningful number to compare
            // with.
            ASSERT_TRUE(ParseStoredOrdinal(info, View(info.Default), declared)) << where;
            // Compared as numbers, so "clWindow" in a declaration matches an object that holds the
            // number of that colour. The spelled value is used for the message.
            EXPECT_EQ(StoredOrdinal(info.Property.read(object.get())), declared)
                << where << " holds " << StoredValue(object.get(), info).constData() << ", declared " << info.Default.constData();
        }
    }
    // Pins the exception skipped in the loop: the declared default is clWindow, while a new form
    // holds clBtnFace.
    TForm form(nullptr);
    EXPECT_EQ(StoredValue(&form, *GetTypeData(&form).Find("Color")), "clBtnFace");
}

// Declared defaults of the standard classes; nullptr: none, so the designer always stores it.
TEST(TypeInfo, DeclaredDefaultsOfFormsScrollBarsAndControls) {
    struct TCase {
        const QMetaObject* Class;
        const char* Property;
        const char* Default;
    } cases[] = {
        {&TControlScrollBar::staticMetaObject, "ButtonSize", "0"},
        {&TControlScrollBar::staticMetaObject, "Color", "clBtnHighlight"},
        {&TControlScrollBar::staticMetaObject, "Increment", "8"},
        {&TControlScrollBar::staticMetaObject, "Margin", "0"},
        {&TControlScrollBar::staticMetaObject, "ParentColor", "True"},
        {&TControlScrollBar::staticMetaObject, "Position", "0"},
        {&TControlScrollBar::staticMetaObject, "Range", "0"},
        {&TControlScrollBar::staticMetaObject, "Size", "0"},
        {&TControlScrollBar::staticMetaObject, "Smooth", "False"},
        {&TControlScrollBar::staticMetaObject, "Style", "ssRegular"},
        {&TControlScrollBar::staticMetaObject, "ThumbSize", "0"},
        {&TControlScrollBar::staticMetaObject, "Tracking", "False"},
        {&TControlScrollBar::staticMetaObject, "Visible", "True"},
        {&TForm::staticMetaObject, "OldCreateOrder", nullptr},
        {&TForm::staticMetaObject, "PixelsPerInch", nullptr},
        {&TForm::staticMetaObject, "HelpFile", nullptr},
        {&TForm::staticMetaObject, "Caption", nullptr},
        {&TForm::staticMetaObject, "ClientWidth", nullptr},
        {&TForm::staticMetaObject, "Scaled", "True"},
        {&TForm::staticMetaObject, "AutoScroll", "True"},
        {&TForm::staticMetaObject, "Color", "clWindow"},
        {&TForm::staticMetaObject, "ParentFont", "False"},
        {&TForm::staticMetaObject, "Visible", "False"},
        {&TForm::staticMetaObject, "HelpContext", "0"},
        {&TSpeedButton::staticMetaObject, "Transparent", "True"},
        {&TSpeedButton::staticMetaObject, "Enabled", "True"},
        {&TProgressBar::staticMetaObject, "Min", "0"},
        {&TProgressBar::staticMetaObject, "Max", "100"},
        {&TProgressBar::staticMetaObject, "Position", "0"},
        {&TTimer::staticMetaObject, "Enabled", "True"},
        {&TTimer::staticMetaObject, "Interval", "1000"},
        {&TProgressBar::staticMetaObject, "TabStop", "False"},
        {&TPanel::staticMetaObject, "ParentColor", "False"},
        {&TPanel::staticMetaObject, "UseDockManager", "True"},
        {&TLabel::staticMetaObject, "Color", "clWindow"},
        {&TMenuItem::staticMetaObject, "ImageIndex", "-1"},
        {&TMenuItem::staticMetaObject, "ShortCut", "0"},
        {&TMenuItem::staticMetaObject, "Caption", nullptr},
        {&TFont::staticMetaObject, "Charset", nullptr},
        {&TFont::staticMetaObject, "Pitch", "fpDefault"},
    };
    for (const auto& c : cases) {
        const TPropInfo* info = GetTypeData(c.Class).Find(c.Property);
        ASSERT_TRUE(info) << c.Class->className() << "." << c.Property;
        // Having no default differs from having an empty or zero one, so the flag is checked
        // separately and the text is compared just where the row gives one.
        EXPECT_EQ(info->HasDefault, c.Default != nullptr) << c.Class->className() << "." << c.Property;
        if (c.Default) {
            EXPECT_EQ(info->Default, c.Default) << c.Class->className() << "." << c.Property;
        }
    }
    const TTypeData& bar = GetTypeData(&TControlScrollBar::staticMetaObject);
    EXPECT_EQ(bar.Find("Style")->Elements->Names, (std::vector<QByteArray>{"ssRegular", "ssFlat", "ssHotTrack"}));
    EXPECT_EQ(bar.Find("Color")->Idents.size(), ColorIdents().size());
    // The property is two bytes wide and signed, so StoredOrdinal reads it through its two-byte
    // case.
    EXPECT_EQ(bar.Find("Increment")->Property.metaType(), QMetaType::fromType<short>());
    EXPECT_EQ(GetTypeData(&TForm::staticMetaObject).Find("OldCreateOrder")->Kind, TTypeKind::tkEnumeration);
    EXPECT_EQ(GetTypeData(&TForm::staticMetaObject).Find("VertScrollBar")->ObjectClass, &TControlScrollBar::staticMetaObject);
}

struct TPublishedCase {
    const QMetaObject* Class;
    const char* Names;
};

void PrintTo(const TPublishedCase& c, std::ostream* out) { *out << c.Class->className(); }

class StandardPublished : public testing::TestWithParam<TPublishedCase> {};

// The page classes' lists pin their ancestors; these are the standard classes no page class
// derives from.
TEST_P(StandardPublished, AreTheStoredNamesInDeclarationOrder) {
    // Vectors are compared in order, so a name that moved fails the test just as a missing or an
    // additional one does.
    EXPECT_EQ(PublishedNames(GetParam().Class), SplitNames(GetParam().Names));
}

// Adjacent literals join into one list, so a line that is continued must end with a comma, or two
// names would melt into one. The test name is the class name and must be unique in the suite, so a
// class may appear once.
INSTANTIATE_TEST_SUITE_P(Toolkit, StandardPublished, testing::Values(
    TPublishedCase{&TForm::staticMetaObject,
                   "Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext, HorzScrollBar, VertScrollBar, Action, "
                   "ActiveControl, Align, Anchors, AutoScroll, AutoSize, BiDiMode, BorderIcons, BorderStyle, BorderWidth, "
                   "Caption, ClientHeight, ClientWidth, Color, Constraints, Ctl3D, UseDockManager, DefaultMonitor, "
                   "DockSite, DragKind, DragMode, Enabled, ParentFont, Font, FormStyle, HelpFile, Icon, KeyPreview, Menu, "
                   "OldCreateOrder, ObjectMenuItem, ParentBiDiMode, PixelsPerInch, PopupMenu, Position, PrintScale, "
                   "Scaled, ShowHint, Visible, WindowState, WindowMenu, OnActivate, OnCanResize, OnClick, OnClose, "
                   "OnCloseQuery, OnConstrainedResize, OnCreate, OnDblClick, OnDestroy, OnDeactivate, OnDockDrop, "
                   "OnDockOver, OnDragDrop, OnDragOver, OnEndDock, OnGetSiteInfo, OnHide, OnKeyDown, OnKeyPress, "
                   "OnKeyUp, OnMouseDown, OnMouseMove, OnMouseUp, OnMouseWheel, OnMouseWheelDown, OnMouseWheelUp, "
                   "OnPaint, OnResize, OnShortCut, OnShow, OnStartDock, OnUnDock"},
    TPublishedCase{&TControlScrollBar::staticMetaObject,
                   "ButtonSize, Color, Increment, Margin, ParentColor, Position, Range, Size, Smooth, Style, ThumbSize, "
                   "Tracking, Visible"},
    TPublishedCase{&TSpeedButton::staticMetaObject,
                   "Name, Tag, Left, Top, Width, Height, Cursor, Hint, Action, Anchors, BiDiMode, Constraints, AllowAllUp, "
                   "GroupIndex, Down, Caption, Enabled, Flat, Font, Glyph, Layout, Margin, NumGlyphs, ParentFont, "
                   "ParentShowHint, ParentBiDiMode, PopupMenu, ShowHint, Spacing, Transparent, Visible, OnClick, "
                   "OnDblClick, OnMouseDown, OnMouseMove, OnMouseUp"},
    TPublishedCase{&TProgressBar::staticMetaObject,
                   "Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext, Align, Anchors, BorderWidth, "
                   "DragCursor, DragKind, DragMode, Enabled, Constraints, Min, Max, Orientation, ParentShowHint, "
                   "PopupMenu, Position, Smooth, Step, ShowHint, TabOrder, TabStop, Visible, OnDragDrop, OnDragOver, "
                   "OnEndDock, OnEndDrag, OnEnter, OnExit, OnMouseDown, OnMouseMove, OnMouseUp, OnStartDock, OnStartDrag"},
    TPublishedCase{&TMenuItem::staticMetaObject,
                   "Name, Tag, Action, Bitmap, Break, Caption, Checked, SubMenuImages, Default, Enabled, GroupIndex, "
                   "HelpContext, Hint, ImageIndex, RadioItem, ShortCut, Visible, OnClick, OnDrawItem, OnMeasureItem"},
    TPublishedCase{&TFont::staticMetaObject, "Charset, Color, Height, Name, Pitch, Size, Style"},
    TPublishedCase{&TTimer::staticMetaObject, "Name, Tag, Enabled, Interval, OnTimer"},
    TPublishedCase{&TSizeConstraints::staticMetaObject, "MaxHeight, MaxWidth, MinHeight, MinWidth"}),
    [](const testing::TestParamInfo<TPublishedCase>& info) { return std::string(info.param.Class->className()); });

TEST(IntIdents, StandardNamesAndNumbers) {
    struct TCase {
        // System colours have the top bit set and an index below it, which makes them negative as
        // int32_t: clWindow is 0x80000005, or -2147483643, and clBtnFace is 0x8000000F.
        std::span<const TIdentMapEntry> Map;
        const char* Name;
        int32_t Value;
    } cases[] = {{ColorIdents(), "clBlack", 0}, {ColorIdents(), "clWhite", 0xFFFFFF},
                 {ColorIdents(), "clWindow", -2147483643}, {ColorIdents(), "clBtnFace", -2147483633},
                 {ColorIdents(), "clwindowtext", -2147483640}, {ColorIdents(), "clNone", 0x1FFFFFFF},
                 {CursorIdents(), "crDrag", -12}, {CursorIdents(), "crHandPoint", -21},
                 {CharsetIdents(), "DEFAULT_CHARSET", 1}, {CharsetIdents(), "RUSSIAN_CHARSET", 204}};
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_TRUE(IdentToInt(c.Map, c.Name, value)) << c.Name;
        EXPECT_EQ(value, c.Value) << c.Name;
    }
    int32_t value;
    EXPECT_FALSE(IdentToInt(ColorIdents(), "clPink", value));
    // The way back gives the name in the spelling of the table.
    EXPECT_STREQ(IntToIdent(ColorIdents(), -2147483633), "clBtnFace");
}

TEST(Graphics, FontSizeFollowsHeightAtNinetySixDots) {
    TFont font;
    EXPECT_EQ(font.GetHeight(), -11);
    // At 96 dots an inch the size is -height * 72 / 96, rounded. Height -11 gives 8.25, so 8; size
    // 10 gives -13.33, so -13; height 16 gives exactly -12, the sign telling which of the two
    // measures of height is meant.
    EXPECT_EQ(font.GetSize(), 8);
    font.SetSize(10);
    EXPECT_EQ(font.GetHeight(), -13);
    font.SetHeight(16);
    EXPECT_EQ(font.GetSize(), -12);
    // The block starts with a four-byte little-endian length, here 2, and what follows the two
    // bytes is ignored. The literal is split because "\x00ab" would read the letters a and b as
    // further hex digits. The explicit count keeps the zero bytes.
    EXPECT_EQ(PictureFromBlock(QByteArray("\x02\x00\x00\x00" "ab" "c", 7)), "ab");
    // The length says 5 but two bytes follow, which raises an error and does not return a shorter
    // picture.
    EXPECT_THROW(PictureFromBlock(QByteArray("\x05\x00\x00\x00" "ab", 6)), EPropertyError);
}

TEST(Form, ClientSizeKeepsToTheFrameAndNamesAreFree) {
    TForm form(nullptr);
    form.SetBorderStyle(Tk::TFormBorderStyle::bsSingle);
    form.SetClientWidth(622);
    // Setting the client size fixes the inside of the form, and the frame comes on top, so the
    // outer width is greater than 622.
    form.SetClientHeight(443);
    EXPECT_EQ(form.GetClientWidth(), 622);
    EXPECT_GT(form.GetWidth(), 622);
    form.SetBorderStyle(Tk::TFormBorderStyle::bsNone);
    // Taking the frame away keeps the client size and shrinks the outer size to it.
    EXPECT_EQ(form.GetWidth(), 622);
    EXPECT_EQ(form.GetClientHeight(), 443);

    form.SetName("Page");
    // Another form with the name in any letter case forces a suffix, and the first one tried is
    // _1. The form passed as second argument does not count as a rival, so a form can keep its own
    // name.
    EXPECT_EQ(TCustomForm::UniqueName("page", nullptr), "page_1");
    EXPECT_EQ(TCustomForm::UniqueName("Page", &form), "Page");
    EXPECT_EQ(TCustomForm::FindForm("PAGE"), &form);
}

TEST(Menu, ItemsNestAndMove) {
    TComponent owner(nullptr);
    auto* top = new TMenuItem(&owner);
    auto* a = new TMenuItem(&owner);
    auto* b = new TMenuItem(&owner);
    // Items arrive in the order of these calls, a then b. SetChildOrder then puts b first, which
    // pushes a to index 1.
    a->SetParentComponent(top);
    b->SetParentComponent(top);
    top->SetChildOrder(b, 0);
    EXPECT_EQ(top->Items(0), b);
    EXPECT_EQ(a->MenuIndex(), 1);
    // a already lies in top, so adding top to it would close a ring of menus.
    EXPECT_THROW(a->Add(top), EComponentError);
    delete a;
    EXPECT_EQ(top->Count(), 1);
}

// Min and Max in the order a stream or a program sets them; each is checked against the other's
// value at that moment, and the position is kept within the range.
struct TRangeCase {
    const char* Name;
    // Steps are carried out in the order written, and that order matters: the same two values can
    // pass one way round and be refused the other.
    std::vector<std::pair<const char*, int>> Steps;
    std::string Error;                         // of the last step; empty: all steps take
    int Min, Max, Position;
};

void PrintTo(const TRangeCase& c, std::ostream* out) { *out << c.Name; }

class ProgressBarRange : public testing::TestWithParam<TRangeCase> {};

TEST_P(ProgressBarRange, RefusesAMaximumBelowTheMinimumAndClampsThePosition) {
    const auto& c = GetParam();
    TProgressBar bar(nullptr);
    std::string error;
    for (const auto& [name, value] : c.Steps) {
        // A refusal is expected from the last step alone. A further step after one would run on a
        // bar in an unexpected state and blur the result.
        ASSERT_TRUE(error.empty()) << "a step after a refused one";
        try {
            // Writes through the published property, as a stream does, so the check in the setter
            // must hold on that path too.
            GetTypeData(&bar).Find(name)->Property.write(&bar, value);
        } catch (const EInvalidOperation& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(bar.GetMin(), c.Min);
    EXPECT_EQ(bar.GetMax(), c.Max);
    EXPECT_EQ(bar.GetPosition(), c.Position);
}

const std::string OutOfRange = "TProgressBar property out of range";

// In MinThenMaxBelowIt, Min 5 is taken and lifts the position from 0 to 5; Max 3 is then below Min
// and refused, which leaves 5, 100 and 5. MaxFirstThenMinUpToIt passes because Max is 300 by the
// time Min 200 arrives; against the default of 100 it would be refused. In the last case Max 40
// pulls the position from 70 to 40, and the refused Min 41 changes nothing.
INSTANTIATE_TEST_SUITE_P(Toolkit, ProgressBarRange, testing::Values(
    TRangeCase{"MinThenMaxBelowIt", {{"Min", 5}, {"Max", 3}}, OutOfRange, 5, 100, 5},
    TRangeCase{"MaxBelowTheDefaultMin", {{"Max", -1}}, OutOfRange, 0, 100, 0},
    TRangeCase{"MinAboveTheDefaultMax", {{"Min", 101}}, OutOfRange, 0, 100, 0},
    TRangeCase{"FramesOfAFilmThatDidNotOpen", {{"Min", 1}, {"Max", 0}}, OutOfRange, 1, 100, 1},
    TRangeCase{"OneValueRange", {{"Min", 7}, {"Max", 7}}, "", 7, 7, 7},
    TRangeCase{"MaxFirstThenMinUpToIt", {{"Max", 300}, {"Min", 200}}, "", 200, 300, 200},
    TRangeCase{"PositionAboveMax", {{"Max", 50}, {"Position", 80}}, "", 0, 50, 50},
    TRangeCase{"PositionBelowMin", {{"Min", 10}, {"Position", 3}}, "", 10, 100, 10},
    TRangeCase{"PositionInRange", {{"Min", -5}, {"Position", -2}}, "", -5, 100, -2},
    TRangeCase{"NarrowedRangeTakesThePosition", {{"Position", 70}, {"Max", 40}}, "", 0, 40, 40},
    TRangeCase{"RefusedRangeKeepsThePosition", {{"Position", 70}, {"Max", 40}, {"Min", 41}}, OutOfRange, 0, 40, 40}),
    [](const testing::TestParamInfo<TRangeCase>& info) { return std::string(info.param.Name); });

// A valid file with one field changed, and whether it still is a Windows bitmap.
struct TBitmapCase {
    const char* Name;
    // A function and not a string, so that a file is built when its own test runs.
    std::function<std::string()> Bytes;
    bool Valid;
};

void PrintTo(const TBitmapCase& c, std::ostream* out) { *out << c.Name; }

class BitmapFiles : public testing::TestWithParam<TBitmapCase> {};

TEST_P(BitmapFiles, AreToldByTheirHeaderAndSizes) {
    std::string bytes = GetParam().Bytes();
    EXPECT_EQ(IsWindowsBitmap(bytes), GetParam().Valid);
}

// Works on a copy and returns it, so calls can be nested to change several fields, as HugeSizes
// does.
std::string Patched(std::string file, size_t offset, uint32_t value, int bytes = 4) {
    PatchLE(file, offset, value, bytes);
    return file;
}

// The 12-byte header of the oldest files: 16-bit width and height, then planes and bits.
std::string CoreHeaderFile(int bitCount, bool cutLastByte = false) {
    std::string file = "BM";
    // Palette entries take three bytes in this format, against four in WindowsBitmapFile. With 8
    // bits the palette is 768 bytes, and a row of 3 pixels takes 24 bits, padded to 4 bytes.
    const uint32_t palette = bitCount <= 8 ? (1u << bitCount) * 3 : 0;
    const uint32_t stride = (3 * uint32_t(bitCount) + 31) / 32 * 4;
    // The file size field stays 0. The CoreHeader case must pass all the same, so validity may not
    // hang on that field.
    StoreLE(file, uint32_t(0));
    StoreLE(file, uint32_t(0));
    StoreLE(file, 14 + 12 + palette);
    StoreLE(file, uint32_t(12));
    StoreLE(file, uint16_t(3));
    StoreLE(file, uint16_t(2));
    StoreLE(file, uint16_t(1));
    StoreLE(file, uint16_t(bitCount));
    // The palette and two rows. With cutLastByte the file ends one byte before its last row does.
    file.append(palette + 2 * stride - (cutLastByte ? 1 : 0), '\0');
    return file;
}

// Offsets into the file: 10 is where the pixels start, 14 the info header's size, 18 the width, 22
// the height, 26 the planes and 28 the bits a pixel. Glyph24Bits has rows of 48 bytes and 774
// bytes in all, so LastRowCut has 773. The product of the sizes in HugeSizes does not fit in 32
// bits, and the height in MostNegativeHeight has no positive counterpart in an int, so the check
// must count in a wider type.
INSTANTIATE_TEST_SUITE_P(Toolkit, BitmapFiles, testing::Values(
    TBitmapCase{"Glyph24Bits", [] { return WindowsBitmapFile(15, 15); }, true},
    TBitmapCase{"Palette8Bits", [] { return WindowsBitmapFile(3, 2, 8); }, true},
    TBitmapCase{"Mono", [] { return WindowsBitmapFile(33, 1, 1); }, true},
    TBitmapCase{"TopDown", [] { return WindowsBitmapFile(4, -4, 32); }, true},
    TBitmapCase{"Masks32Bits", [] { return WindowsBitmapFile(2, 2, 32, 3); }, true},
    TBitmapCase{"RunLength8", [] { return WindowsBitmapFile(2, 2, 8, 1); }, true},
    TBitmapCase{"CoreHeader", [] { return CoreHeaderFile(8); }, true},
    TBitmapCase{"Empty", [] { return std::string(); }, false},
    TBitmapCase{"FileHeaderOnly", [] { return WindowsBitmapFile(1, 1).substr(0, 14); }, false},
    TBitmapCase{"NotBM", [] { return Patched(WindowsBitmapFile(2, 2), 0, 'B' | 'A' << 8, 2); }, false},
    TBitmapCase{"LastRowCut", [] { std::string f = WindowsBitmapFile(15, 15); f.pop_back(); return f; }, false},
    TBitmapCase{"CoreHeaderLastRowCut", [] { return CoreHeaderFile(24, true); }, false},
    TBitmapCase{"CoreHeader32Bits", [] { return CoreHeaderFile(32); }, false},
    TBitmapCase{"PixelsBeyondTheFile", [] { return Patched(WindowsBitmapFile(2, 2), 10, 0xFFFFFFF0); }, false},
    TBitmapCase{"PixelsInsideTheHeader", [] { return Patched(WindowsBitmapFile(2, 2), 10, 20); }, false},
    TBitmapCase{"HeaderOfUnknownSize", [] { return Patched(WindowsBitmapFile(2, 2), 14, 20); }, false},
    TBitmapCase{"HeaderBeyondTheFile", [] { return Patched(WindowsBitmapFile(2, 2), 14, 0x7FFFFFFF); }, false},
    TBitmapCase{"NoWidth", [] { return Patched(WindowsBitmapFile(2, 2), 18, 0); }, false},
    TBitmapCase{"NegativeWidth", [] { return Patched(WindowsBitmapFile(2, 2), 18, uint32_t(-2)); }, false},
    TBitmapCase{"NoHeight", [] { return Patched(WindowsBitmapFile(2, 2), 22, 0); }, false},
    TBitmapCase{"HugeSizes", [] { return Patched(Patched(WindowsBitmapFile(2, 2), 18, INT32_MAX), 22, INT32_MAX); }, false},
    TBitmapCase{"MostNegativeHeight", [] { return Patched(WindowsBitmapFile(2, 2), 22, uint32_t(INT32_MIN)); }, false},
    TBitmapCase{"TwoPlanes", [] { return Patched(WindowsBitmapFile(2, 2), 26, 2, 2); }, false},
    TBitmapCase{"SevenBits", [] { return Patched(WindowsBitmapFile(2, 2), 28, 7, 2); }, false},
    TBitmapCase{"RunLength8Of4Bits", [] { return WindowsBitmapFile(2, 2, 4, 1); }, false},
    TBitmapCase{"RunLengthTopDown", [] { return WindowsBitmapFile(2, -2, 8, 1); }, false},
    TBitmapCase{"Masks24Bits", [] { return WindowsBitmapFile(2, 2, 24, 3); }, false},
    TBitmapCase{"EmbeddedJpeg", [] { return WindowsBitmapFile(2, 2, 24, 4); }, false}),
    [](const testing::TestParamInfo<TBitmapCase>& info) { return std::string(info.param.Name); });

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, so it needs a writable buffer. If it fails
        // Path is empty, and a test must check that before calling Write, which would otherwise
        // put the file in the root folder.
        Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        // With an error code remove_all reports trouble there and does not throw, which a
        // destructor must avoid.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Write(const char* name, const std::string& bytes) const {
        std::string path = Path + "/" + name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file when the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path;
};

// What a control tells its view.
struct TRecordingView : TControlView {
    // Points at a vector of the test, which must live as long as the view is attached.
    std::vector<TViewChange>* Changes;
    explicit TRecordingView(std::vector<TViewChange>* changes) : Changes(changes) {}
    void Changed(TViewChange change) override { Changes->push_back(change); }
};

TEST(Graphics, BitmapLoadsAWindowsBitmapFileOrRaisesAndKeepsItsPicture) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path.empty());
    const std::string glyph = WindowsBitmapFile(15, 15);
    TBitmap bitmap;
    int changes = 0;
    // Counts notices of change: one for the load that succeeds, and none for the refused ones, as
    // the last line of the test checks.
    bitmap.OnChange = [&] { ++changes; };
    bitmap.LoadFromFile(folder.Write("glyph.bmp", glyph));
    EXPECT_EQ(bitmap.Data(), QByteArray::fromStdString(glyph));  // the file's bytes, as Data keeps them
    EXPECT_EQ(changes, 1);

    const std::string fifo = folder.Path + "/fifo.bmp";
    // Opening a pipe for reading normally blocks until someone writes to it. A loader that did so
    // would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = folder.Write("huge.bmp", glyph);
    // Makes the file one byte larger than the limit without writing that much data. Its start is
    // still a valid bitmap, so size alone is the reason to refuse it.
    std::filesystem::resize_file(sparse, uintmax_t(MaxBitmapFileSize) + 1);
    struct TCase {
        std::string Path;
        std::string Error;
    } cases[] = {
        {folder.Path + "/missing.bmp", "Cannot open file " + folder.Path + "/missing.bmp"},
        {folder.Path, "Cannot open file " + folder.Path},
        {fifo, "Cannot open file " + fifo},  // refused, not waited on
        {sparse, "Cannot open file " + sparse},
        {folder.Write("text.bmp", "BM not a picture"), "Bitmap image is not valid"},
        {folder.Write("empty.bmp", ""), "Bitmap image is not valid"},
    };
    for (const auto& c : cases) {
        try {
            bitmap.LoadFromFile(c.Path);
            ADD_FAILURE() << c.Path;
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.Error);
        }
        // After a refused file the bitmap still holds the picture loaded first. The files that
        // fail on content must be judged before the old data is replaced.
        EXPECT_EQ(bitmap.Data().size(), qsizetype(glyph.size())) << c.Path;
    }
    EXPECT_EQ(changes, 1);
}

TEST(Buttons, SpeedButtonGlyphIsLoadedOrAssignedAndRepaints) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path.empty());
    TSpeedButton button(nullptr);
    std::vector<TViewChange> changes;
    button.SetView(std::make_unique<TRecordingView>(&changes));
    button.GetGlyph()->LoadFromFile(folder.Write("pl.bmp", WindowsBitmapFile(15, 15)));
    // The glyph is loaded directly, without a call on the button. The button must hear of the
    // change from its glyph and pass it to the view as a single notice.
    EXPECT_EQ(changes, std::vector<TViewChange>{TViewChange::Appearance});
    EXPECT_FALSE(button.GetGlyph()->Empty());

    TBitmap other;
    other.LoadFromFile(folder.Write("st.bmp", WindowsBitmapFile(15, 15, 8)));
    button.SetGlyph(&other);
    // The button's glyph now holds the same bytes as the other bitmap, and the assignment counts
    // as one more change.
    EXPECT_EQ(button.GetGlyph()->Data(), other.Data());
    EXPECT_EQ(changes.size(), 2u);
    // Assigning no bitmap empties the glyph; the button keeps its glyph object, which is still
    // asked below.
    button.SetGlyph(nullptr);
    EXPECT_TRUE(button.GetGlyph()->Empty());
    // changes is declared after button and is destroyed before it. Taking the view off first keeps
    // the button from reporting to a vector that is gone.
    button.SetView(nullptr);
}

void NeedApplication() {
    // QCoreApplication keeps references to argc and argv as long as it lives, so these are static
    // like the application. The first call creates it and later calls do nothing.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until done or a second has passed.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so that something that came true in the last round still
    // counts when the time is up.
    return done();
}

TNotifyEvent Event(QObject* object, const char* name) {
    TNotifyEvent event;
    event.Data = object;
    // The name must be the full signature as Qt normalizes it, such as "Tick(QObject*)". An
    // unknown one gives index -1 and so an invalid method.
    event.Code = object->metaObject()->method(object->metaObject()->indexOfMethod(name));
    return event;
}

// Q_OBJECT in a source file needs the generated moc file, included at the end, after this class is
// known. Q_INVOKABLE makes Tick findable by its signature.
class TTimerTarget : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Tick(QObject* Sender) {
        // Recorded before the throw, so a test can tell that the handler ran even when it raises.
        Senders.push_back(Sender);
        if (Throw)
            throw EPropertyError("raised in a handler");
    }
    std::vector<QObject*> Senders;
    bool Throw = false;
};

TEST(Timer, RunsOnlyEnabledWithAnIntervalAndAHandler) {
    NeedApplication();
    TComponent owner(nullptr);
    auto* timer = new TTimer(&owner);
    EXPECT_TRUE(timer->GetEnabled());
    EXPECT_EQ(timer->GetInterval(), 1000u);
    EXPECT_FALSE(timer->Running());  // no handler yet

    TTimerTarget target;
    timer->SetInterval(5);
    timer->SetOnTimer(Event(&target, "Tick(QObject*)"));
    EXPECT_TRUE(timer->Running());
    // Two ticks show that the timer repeats and does not fire just once. The sender passed to the
    // handler is the timer.
    EXPECT_TRUE(ProcessEventsUntil([&] { return target.Senders.size() >= 2; }));
    EXPECT_EQ(target.Senders.front(), timer);

    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Running());
    size_t ticks = target.Senders.size();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(target.Senders.size(), ticks);
    timer->SetEnabled(true);
    EXPECT_TRUE(timer->Running());
    // An interval of 0 stops the timer although it is enabled and has a handler. The cases here
    // take away one of the three conditions at a time.
    timer->SetInterval(0);
    EXPECT_FALSE(timer->Running());
    timer->SetInterval(UINT_MAX);  // beyond what Qt counts: the longest period it has
    EXPECT_TRUE(timer->Running());
    // An event without object and method counts as no handler.
    timer->SetOnTimer(TNotifyEvent{});
    EXPECT_FALSE(timer->Running());
    EXPECT_TRUE(GetTypeData(timer).Find("OnTimer")->Writable);
}

TEST(Timer, AnExceptionOfItsHandlerGoesToTheRunnerNotTheEventLoop) {
    NeedApplication();
    TTimerTarget target;
    target.Throw = true;
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.SetOnTimer(Event(&target, "Tick(QObject*)"));
    // Without a runner of the application's the exception is logged.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !target.Senders.empty(); }));

    // Static, so that the lambda below can reach it without a capture.
    static std::vector<std::string> reported;
    SetHandlerRunner([](const std::function<void()>& handler) {
        try {
            handler();
        } catch (const Exception& e) {
            reported.push_back(e.what());
        }
    });
    // The timer is still running and its handler raises at each tick, so the next tick goes
    // through the new runner.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !reported.empty(); }));
    // The runner holds for the whole process and would otherwise catch the exceptions of later
    // tests too.
    SetHandlerRunner(nullptr);
    EXPECT_EQ(reported.front(), "raised in a handler");

    // A handler whose object is gone is not called.
    auto* gone = new TTimerTarget;
    // The event still refers to the target when it is deleted. Timer() is then called directly, so
    // the check does not depend on a tick arriving.
    timer.SetOnTimer(Event(gone, "Tick(QObject*)"));
    delete gone;
    EXPECT_NO_THROW(timer.Timer());
}

} // namespace

#include "ToolkitTest.moc"
