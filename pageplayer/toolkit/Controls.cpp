/*
 * Keeps the control tree and the values that flow down it. SetParent moves a control from the old
 * parent's list to the new one's and then tells the view. Joining takes colour, font, hint setting
 * and Ctl3D from the parent where the matching parent flag is on, and ParentChanged and
 * PassToChildren carry a change on to the descendants. Giving a control a different value of its
 * own clears its flag. Views are told after the fields hold their new values.
 */
#include "pageplayer/toolkit/Controls.h"

#include "pageplayer/toolkit/Filer.h"

#include <algorithm>

namespace {


// A control being read is the last of its sequence, so the search starts at the back.
template <class T>
void MoveWithin(std::vector<T*>& items, T* item, int position) {
    auto found = std::find(items.rbegin(), items.rend(), item);
    if (found == items.rend())
        return;
    // A reverse iterator at the last of three items is 3 from rend, which gives index 2.
    int current = int(items.rend() - found) - 1;
    position = std::clamp(position, 0, int(items.size()) - 1);
    if (position == current)
        return;
    // One rotation shifts the items in between by one place and keeps their order: moving index 3
    // to 1 turns A B C D into A D B C, and moving index 0 to 2 gives B C A D.
    if (position < current)
        std::rotate(items.begin() + position, items.begin() + current, items.begin() + current + 1);
    else
        std::rotate(items.begin() + current, items.begin() + current + 1, items.begin() + position + 1);
}

} // namespace

void TSizeConstraints::Assign(const TPersistent* source) {
    auto* c = qobject_cast<const TSizeConstraints*>(source);
    // A null source or one of another class is left to the base class.
    if (!c)
        return TPersistent::Assign(source);
    MaxHeight = c->MaxHeight;
    MaxWidth = c->MaxWidth;
    MinHeight = c->MinHeight;
    MinWidth = c->MinWidth;
}

TControl::TControl(TComponent* owner, bool windowed) : TComponent(owner), FWindowed(windowed) {
    // An edit made through the pointer from GetFont also arrives here, so it counts as the
    // control's own font.
    FFont.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
    // The parent holds a raw pointer to this control, so it has to drop it before the memory goes.
    SetParent(nullptr);
    FView.reset();
}

void TControl::SetParent(TWinControl* parent) {
    if (FParent == parent)
        return;
    // The whole chain is checked before either list is touched, so a refused parent leaves the
    // control where it was.
    for (TControl* up = parent; up; up = up->FParent)
        if (up == this)
            throw EComponentError("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
    Changed(TViewChange::Parent);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Changed(TViewChange::Bounds);
}

void TControl::SetCaption(const QByteArray& text) {
    if (text == FText)
        return;
    FText = text;
    Invalidate();
}

void TControl::SetColor(TColor color) {
    if (color == FColor)
        return;
    FColor = color;
    // The flag goes off before any later ParentChanged could overwrite the new colour. Setting the
    // colour already held returns above and leaves the flag as it was.
    FParentColor = false;
    Invalidate();
    PassToChildren();
}

void TControl::SetParentColor(bool on) {
    if (on == FParentColor)
        return;
    FParentColor = on;
    // While the control is being read, only the flag is stored; the value is taken at the next
    // ParentChanged.
    if (!Reading())
        ParentChanged();
}

void TControl::SetParentFont(bool on) {
    if (on == FParentFont)
        return;
    FParentFont = on;
    if (!Reading())
        ParentChanged();
}

void TControl::SetShowHint(bool on) {
    if (on == FShowHint)
        return;
    FShowHint = on;
    FParentShowHint = false;
    PassToChildren();
}

void TControl::SetParentShowHint(bool on) {
    if (on == FParentShowHint)
        return;
    FParentShowHint = on;
    if (!Reading())
        ParentChanged();
}

void TControl::SetVisible(bool on) {
    if (on == FVisible)
        return;
    FVisible = on;
    Changed(TViewChange::Visibility);
}

void TControl::SetEnabled(bool on) {
    if (on == FEnabled)
        return;
    FEnabled = on;
    Invalidate();
}

void TControl::FontChanged() {
    Invalidate();
    // A font taken from the parent must not clear FParentFont, and ParentChanged passes it on
    // afterwards.
    if (FTakingFromParent)
        return;
    FParentFont = false;
    PassToChildren();
}

void TControl::ParentChanged() {
    // The descent stops at a control where nothing changed, since its children take values from it
    // and not from further up.
    if (FParent && TakeFromParent())
        PassToChildren();
}

bool TControl::TakeFromParent() {
    bool changed = false;
    FTakingFromParent = true;
    if (FParentColor && FColor != FParent->FColor) {
        FColor = FParent->FColor;
        Invalidate();
        changed = true;
    }
    if (FParentFont && !(FFont == FParent->FFont)) {
        FFont.Assign(&FParent->FFont);
        changed = true;
    }
    if (FParentShowHint && FShowHint != FParent->FShowHint) {
        FShowHint = FParent->FShowHint;
        changed = true;
    }
    FTakingFromParent = false;
    return changed;
}

void TControl::SetZOrderPosition(int position) {
    if (!FParent)
        return;
    MoveWithin(FParent->FControls, this, position);
    FParent->Changed(TViewChange::ChildOrder);
}

// ControlCount is one past the end and is clamped, so a graphic control ends as the last graphic
// one, still below the windowed ones.
void TControl::BringToFront() { SetZOrderPosition(FParent ? FParent->ControlCount() : 0); }

void TControl::SendToBack() { SetZOrderPosition(0); }

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* parent) {
    // A null or non-windowed parent is ignored, so this call cannot detach a control.
    if (auto* container = qobject_cast<TWinControl*>(parent))
        SetParent(container);
}

void TControl::DefineProperties(TFiler& filer) {
    TComponent::DefineProperties(filer);
    filer.DefineProperty("IsControl", [this](TReader& reader) { FIsControl = reader.ReadBoolean(); });
}

TWinControl::~TWinControl() {
    // Set first, so that the view ignores the ChildOrder change that each deleted child causes.
    SetState(TComponentStateFlag::csDestroying, true);
    // The parent destroys its children, whoever owns them.
    while (!FWinControls.empty())
        delete FWinControls.back();
    while (!FControls.empty())
        delete FControls.back();
    // This can't wait for ~TControl: RemoveControl casts a windowed control to TWinControl, and by
    // then that part is gone.
    SetParent(nullptr);
}

TControl* TWinControl::Controls(int index) const {
    int graphic = int(FControls.size());
    if (index < 0 || index >= ControlCount())
        throw EListError(index);
    // With 2 graphic controls, index 3 is FWinControls[1].
    return index < graphic ? FControls[size_t(index)] : FWinControls[size_t(index - graphic)];
}

void TWinControl::InsertControl(TControl* control) {
    if (control->FWindowed)
        FWinControls.push_back(static_cast<TWinControl*>(control));
    else
        FControls.push_back(control);
    // ParentChanged does nothing without a parent, so FParent has to be set before it.
    control->FParent = this;
    control->ParentChanged();
    Changed(TViewChange::ChildOrder);
}

void TWinControl::RemoveControl(TControl* control) {
    bool removed = control->FWindowed ? EraseFromBack(FWinControls, static_cast<TWinControl*>(control))
                                      : EraseFromBack(FControls, control);
    if (!removed)
        return;
    control->FParent = nullptr;
    Changed(TViewChange::ChildOrder);
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
    if (auto* control = qobject_cast<TControl*>(child); control && control->Parent() == this)
        control->SetZOrderPosition(order);
}

void TWinControl::SetZOrderPosition(int position) {
    auto* parent = Parent();
    if (!parent)
        return;
    // The position counts the graphic controls first: with 3 of them, position 4 is windowed index
    // 1, and position 0 becomes -3, clamped to 0.
    MoveWithin(parent->FWinControls, this, position - int(parent->FControls.size()));
    parent->Changed(TViewChange::ChildOrder);
}

bool TWinControl::TakeFromParent() {
    bool changed = TControl::TakeFromParent();
    if (FParentCtl3D && FCtl3D != Parent()->FCtl3D) {
        FCtl3D = Parent()->FCtl3D;
        changed = true;
    }
    return changed;
}

void TWinControl::SetCtl3D(bool on) {
    if (on == FCtl3D)
        return;
    FCtl3D = on;
    FParentCtl3D = false;
    PassToChildren();
}

void TWinControl::SetParentCtl3D(bool on) {
    if (on == FParentCtl3D)
        return;
    FParentCtl3D = on;
    if (!Reading())
        ParentChanged();
}

void TWinControl::PassToChildren() {
    for (auto* control : FControls)
        control->ParentChanged();
    for (auto* control : FWinControls)
        control->ParentChanged();
}
