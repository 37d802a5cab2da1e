/*
 * Maintains the menu tree, in which each link is held twice: in the parent's FItems and in the
 * child's FParentItem. Insert and Remove change both sides together, and the reordering and
 * reparenting methods are built on them.
 */
#include "pageplayer/toolkit/Menus.h"

#include "pageplayer/toolkit/Filer.h"

#include <algorithm>

TMenuItem::~TMenuItem() {
    // Sub-items are owned elsewhere; they only leave this item.
    for (auto* item : FItems)
        item->FParentItem = nullptr;
    // Without this the parent's list would keep a dangling pointer.
    if (FParentItem)
        FParentItem->Remove(this);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    // Refuses to put an ancestor under its own descendant, which would close a loop. The check
    // comes before any change, so the tree is intact when it throws.
    for (auto* up = this; up; up = up->FParentItem)
        if (up == item)
            throw EComponentError("Menu inserted twice");
    // Detaching comes before the clamp because it may shorten this very list: moving an item to
    // index 3 of a three-item list leaves 2 items, so it lands at index 2, the end.
    if (item->FParentItem)
        item->FParentItem->Remove(item);
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    item->FParentItem = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParentItem = nullptr;
}

int TMenuItem::MenuIndex() const {
    if (!FParentItem)
        return -1;
    const auto& list = FParentItem->FItems;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TMenuItem::SetMenuIndex(int index) {
    if (!FParentItem)
        return;
    // Kept in a local because Remove clears FParentItem.
    auto* parent = FParentItem;
    parent->Remove(this);
    parent->Insert(index, this);
}

TCustomImageList* TMenuItem::GetSubMenuImages() const { return qobject_cast<TCustomImageList*>(FSubMenuImages.data()); }

void TMenuItem::SetSubMenuImages(TCustomImageList* images) { FSubMenuImages = images; }

TComponent* TMenuItem::GetParentComponent() const { return FParentItem; }

void TMenuItem::SetParentComponent(TComponent* parent) {
    // Happens whatever the new parent is, so nullptr or another kind of component just detaches
    // the item.
    if (FParentItem)
        FParentItem->Remove(this);
    if (auto* menu = qobject_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = qobject_cast<TMenuItem*>(parent))
        item->Add(this);
}

void TMenuItem::SetChildOrder(TComponent* child, int order) {
    if (auto* item = qobject_cast<TMenuItem*>(child))
        item->SetMenuIndex(order);
}

void TMenuItem::DefineProperties(TFiler& filer) {
    TComponent::DefineProperties(filer);
    filer.DefineProperty("ShortCutText", [this](TReader& reader) { FShortCutText = reader.ReadString(); });
}

void TCustomImageList::DefineProperties(TFiler& filer) {
    TComponent::DefineProperties(filer);
    filer.DefineProperty("Bitmap", [this](TReader& reader) { FBitmap = reader.ReadBinary(); });
}
