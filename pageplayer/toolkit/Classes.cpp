/*
 * Implements ownership, naming and stream reading for the toolkit's persistent objects. A
 * component joins its owner's list in its constructor and leaves it in its destructor, and the
 * owner also indexes its named children for FindComponent. SetName therefore has to update the
 * owner's index and the child's FName together. The DefineProperties methods hand the filer
 * callbacks that fill fields from a TReader.
 */
#include "pageplayer/toolkit/Classes.h"

#include "pageplayer/toolkit/Filer.h"

#include <algorithm>
#include <cstdio>


bool IsValidIdent(std::string_view name) {
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !alpha(name[0]))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// FNV-1a over upper-cased bytes: names that differ only in ASCII case, such as "Edit1" and
// "EDIT1", must hash alike because TNameEqual treats them as equal.
size_t TNameHash::operator()(std::string_view name) const noexcept {
    size_t hash = 14695981039346656037ull;
    for (char c : name)
        hash = (hash ^ uint8_t(AsciiUpper(c))) * 1099511628211ull;
    return hash;
}


void TPersistent::Assign(const TPersistent*) { throw EPropertyError(SInvalidPropertyValue); }

void TPersistent::DefineProperties(TFiler&) {}

std::string TPersistent::GetNamePath() const { return metaObject()->className(); }

TComponent::TComponent(TComponent* owner) : TPersistent(owner), FOwner(owner) {
    if (owner)
        owner->Insert(this);
}

TComponent::~TComponent() {
    // Owned components are deleted here, not left to QObject's child clean-up: each child's
    // destructor calls Remove on this object, which needs FComponents and FNameIndex still alive.
    // That call also shortens the list, so the loop ends.
    SetState(TComponentStateFlag::csDestroying, true);
    // Last first, as the owner's list is kept in creation order.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner)
        FOwner->Remove(this);
}

void TComponent::Insert(TComponent* component) { FComponents.push_back(component); }

void TComponent::Remove(TComponent* component) {
    EraseFromBack(FComponents, component);
    if (!component->FName.isEmpty()) {
        auto it = FNameIndex.find(View(component->FName));
        // Erases the entry only if it points to this component, so another one's entry under that
        // name survives.
        if (it != FNameIndex.end() && it->second == component)
            FNameIndex.erase(it);
    }
}

int TComponent::ComponentIndex() const {
    if (!FOwner)
        return -1;
    const auto& list = FOwner->FComponents;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty())
        return nullptr;
    auto it = FNameIndex.find(name);
    return it == FNameIndex.end() ? nullptr : it->second;
}

void TComponent::ValidateRename(TComponent* component, const QByteArray& oldName,
                                const QByteArray& newName) const {
    // A change of case alone is let through; otherwise the look-up would find the component itself
    // and report a duplicate.
    if (component && !SameText(View(oldName), View(newName)) && component->FOwner == this &&
        FindComponent(View(newName)))
        throw EComponentError(Format("A component named %s already exists", View(newName)));
}

void TComponent::SetName(const QByteArray& name) {
    if (name == FName)
        return;
    if (!name.isEmpty() && !IsValidIdent(View(name)))
        throw EComponentError(Format("''%s'' is not a valid component name", View(name)));
    // Both checks come before any change, so a refused name leaves FName and the index as they
    // were. The old key is erased first because assigning through an equal key would keep its old
    // spelling, as in a rename from "Edit1" to "EDIT1".
    if (FOwner) {
        FOwner->ValidateRename(this, FName, name);
        if (!FName.isEmpty()) {
            auto it = FOwner->FNameIndex.find(View(FName));
            if (it != FOwner->FNameIndex.end() && it->second == this)
                FOwner->FNameIndex.erase(it);
        }
        if (!name.isEmpty())
            FOwner->FNameIndex[name.toStdString()] = this;
    }
    FName = name;
    setObjectName(QString::fromLatin1(name));
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, int) {}

void TComponent::Loaded() { SetLoading(false); }

void TComponent::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    filer.DefineProperty("Left", [this](TReader& reader) { FDesignLeft = reader.ReadInteger(); });
    filer.DefineProperty("Top", [this](TReader& reader) { FDesignTop = reader.ReadInteger(); });
}

std::string TComponent::GetNamePath() const {
    return FName.isEmpty() ? std::string(metaObject()->className()) : FName.toStdString();
}

const QByteArray& TStrings::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(index);
    return FItems[size_t(index)];
}

// Every line gets its CR LF, the last one included; an empty list gives empty text.
QByteArray TStrings::Text() const {
    QByteArray text;
    for (const auto& line : FItems)
        text += line + "\r\n";
    return text;
}

void TStrings::Assign(const TPersistent* source) {
    auto* strings = qobject_cast<const TStrings*>(source);
    // The cast also yields null for a null source, so both cases end in the base class's
    // EPropertyError.
    if (!strings)
        return TPersistent::Assign(source);
    FItems = strings->FItems;
    Changed();
}

void TStrings::DefineProperties(TFiler& filer) {
    filer.DefineProperty("Strings", [this](TReader& reader) {
        // Replaces the old lines and calls Changed once, after the whole list has been read.
        reader.ReadListBegin();
        FItems.clear();
        while (!reader.EndOfList())
            FItems.push_back(reader.ReadString());
        reader.ReadListEnd();
        Changed();
    });
}

TCollectionItem* TCollection::Add() {
    // The collection owns the item; the returned pointer survives later additions, since only the
    // unique_ptr moves, but not Clear.
    FItems.push_back(Factory());
    return FItems.back().get();
}
