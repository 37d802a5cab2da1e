/*
 * Holds menu structure as data: a menu has one hidden root item, and the visible entries form a
 * tree below it. Parent and child point at each other without owning each other; a sub-item's
 * lifetime lies with its owner component, and the destructor unhooks it from both sides. Streams
 * attach an item through SetParentComponent and place it with SetChildOrder.
 */
#pragma once
// Menus: a page file may hold menu items; the player shows no menu of its own.

#include "pageplayer/toolkit/Classes.h"
#include "pageplayer/toolkit/Graphics.h"

#include <QPointer>

// Only pointers are needed up to the full class below, but converting them to and from TComponent
// needs the complete type, so the SubMenuImages accessors are defined in the .cpp.
class TCustomImageList;

class TMenuItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(TBasicAction* Action READ GetAction WRITE SetAction)
    Q_PROPERTY(TBitmap* Bitmap READ GetBitmap WRITE SetBitmap)
    Q_PROPERTY(Tk::TMenuBreak Break MEMBER FBreak)
    Q_PROPERTY(QByteArray Caption MEMBER FCaption)
    Q_PROPERTY(bool Checked MEMBER FChecked)
    Q_PROPERTY(TCustomImageList* SubMenuImages READ GetSubMenuImages WRITE SetSubMenuImages)
    Q_PROPERTY(bool Default MEMBER FDefault)
    Q_PROPERTY(bool Enabled MEMBER FEnabled)
    Q_PROPERTY(quint8 GroupIndex MEMBER FGroupIndex)
    Q_PROPERTY(int HelpContext MEMBER FHelpContext)
    Q_PROPERTY(QByteArray Hint MEMBER FHint)
    Q_PROPERTY(int ImageIndex MEMBER FImageIndex)
    Q_PROPERTY(bool RadioItem MEMBER FRadioItem)
    Q_PROPERTY(quint16 ShortCut MEMBER FShortCut)
    Q_PROPERTY(bool Visible MEMBER FVisible)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TMenuDrawItemEvent OnDrawItem MEMBER FOnDrawItem)
    Q_PROPERTY(TMenuMeasureItemEvent OnMeasureItem MEMBER FOnMeasureItem)
    Q_CLASSINFO("Default:Break", "mbNone")
    Q_CLASSINFO("Default:Checked", "False")
    Q_CLASSINFO("Default:Default", "False")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:GroupIndex", "0")
    Q_CLASSINFO("Default:HelpContext", "0")
    Q_CLASSINFO("Default:ImageIndex", "-1")
    Q_CLASSINFO("Default:RadioItem", "False")
    Q_CLASSINFO("Default:ShortCut", "0")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TComponent;
    // The owner is not the parent: a new item belongs to no menu until it is inserted.
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    ~TMenuItem() override;

    int Count() const { return int(FItems.size()); }
    // Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and is
    // caught the same way.
    TMenuItem* Items(int index) const { return FItems.at(size_t(index)); }
    TMenuItem* ParentItem() const { return FParentItem; }
    // Adding an item that is already in this list moves it to the end, as Insert detaches it and
    // clamps the index.
    void Add(TMenuItem* item) { Insert(Count(), item); }
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // Position among the siblings, or -1 without a parent.
    int MenuIndex() const;
    void SetMenuIndex(int index);

    TBasicAction* GetAction() const { return FAction; }
    void SetAction(TBasicAction* action) { FAction = action; }
    TBitmap* GetBitmap() { return &FBitmap; }
    // Copies the bytes into the item's own bitmap; nullptr clears it.
    void SetBitmap(TBitmap* bitmap) { FBitmap.Assign(bitmap); }
    TCustomImageList* GetSubMenuImages() const;
    void SetSubMenuImages(TCustomImageList* images);
    const QByteArray& ShortCutText() const { return FShortCutText; }

    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void SetChildOrder(TComponent* child, int order) override;
    void DefineProperties(TFiler& filer) override;

private:
    // Not owned, in display order. An item appears at most once, since Insert detaches it first.
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParentItem = nullptr;
    // A QPointer does not own the action and becomes null when the action is destroyed, so
    // GetAction may return nullptr later on.
    QPointer<TBasicAction> FAction;
    TBitmap FBitmap;
    Tk::TMenuBreak FBreak = Tk::TMenuBreak::mbNone;
    QByteArray FCaption;
    bool FChecked = false;
    // Held as TComponent because the image list class is still incomplete here; the getter casts
    // it back.
    QPointer<TComponent> FSubMenuImages;
    bool FDefault = false;
    bool FEnabled = true;
    quint8 FGroupIndex = 0;
    int FHelpContext = 0;
    QByteArray FHint;
    int FImageIndex = -1;
    bool FRadioItem = false;
    quint16 FShortCut = 0;
    bool FVisible = true;
    QByteArray FShortCutText;
    TNotifyEvent FOnClick;
    TMenuDrawItemEvent FOnDrawItem;
    TMenuMeasureItemEvent FOnMeasureItem;
};

// Menus are referenced by forms and controls; none is registered for page files.
class TMenu : public TComponent {
    Q_OBJECT
public:
    using inherited = TComponent;
    // The root has no owner component; the unique_ptr alone frees it. Its destructor then detaches
    // the remaining top-level items instead of deleting them.
    explicit TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {}
    // The root stays with the menu; callers add to it but must not delete it.
    TMenuItem* Items() const { return FItems.get(); }

private:
    std::unique_ptr<TMenuItem> FItems;
};

// Adds no behaviour; the separate type lets a property accept one kind of menu and not the other.
class TMainMenu : public TMenu {
    Q_OBJECT
public:
    using inherited = TMenu;
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    using inherited = TMenu;
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
};

// Image lists hold their pictures as one bitmap; referenced by menus, never registered.
class TCustomImageList : public TComponent {
    Q_OBJECT
public:
    using inherited = TComponent;
    explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}
    const QByteArray& Bitmap() const { return FBitmap; }
    void DefineProperties(TFiler& filer) override;

private:
    // The block exactly as read; unlike a TGraphic's "Data", no size prefix is taken off.
    QByteArray FBitmap;
};
