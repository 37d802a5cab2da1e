#pragma once
// Persistent objects and components: ownership, names, string lists and collections.

#include "common/Errors.h"
#include "common/Text.h"
#include "pageplayer/toolkit/Events.h"

#include <QByteArray>
#include <QObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TFiler;
class TComponent;

// Raised by naming rules and component operations.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

// A property value a setter or an assignment cannot take.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* SInvalidPropertyValue = "Invalid property value";

// Identifier rule of component names: a letter or underscore, then letters, digits, underscores.
bool IsValidIdent(std::string_view name);
// Removes the last occurrence of item; the newest entries of the toolkit's lists are the likeliest
// to go first. False when items does not hold it.
template <class T>
bool EraseFromBack(std::vector<T*>& items, T* item) {
    auto it = std::find(items.rbegin(), items.rend(), item);
    if (it == items.rend())
        return false;
    items.erase(std::next(it).base());
    return true;
}

inline std::string_view View(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

// Maps keyed by names compared without regard to letter case, looked up without copying.
struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept;
};
struct TNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }
};
template <class T>
using TNameMap = std::unordered_map<std::string, T, TNameHash, TNameEqual>;

class TPersistent : public QObject {
    Q_OBJECT
public:
    using inherited = QObject;
    explicit TPersistent(QObject* parent = nullptr) : QObject(parent) {}

    // Copies the published state of source; nullptr or an unsuitable source is refused.
    virtual void Assign(const TPersistent* source);
    // Extra stream names besides the published properties.
    virtual void DefineProperties(TFiler& filer);
    // The name used in messages about this object.
    virtual std::string GetNamePath() const;
};

enum class TComponentStateFlag { csLoading = 1, csReading = 2, csDestroying = 4 };

class TComponent : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name READ GetName WRITE SetName STORED false)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_CLASSINFO("Default:Tag", "0")
public:
    using inherited = TPersistent;
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    QByteArray GetName() const { return FName; }
    // Raises EComponentError for an invalid identifier or a name the owner already holds.
    void SetName(const QByteArray& name);

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(size_t(index)); }
    int ComponentIndex() const;
    // Case-blind look-up among the owned components; empty names find nothing.
    TComponent* FindComponent(std::string_view name) const;

    bool Loading() const { return FState & int(TComponentStateFlag::csLoading); }
    bool Reading() const { return FState & int(TComponentStateFlag::csReading); }
    bool Destroying() const { return FState & int(TComponentStateFlag::csDestroying); }
    void SetLoading(bool on) { SetState(TComponentStateFlag::csLoading, on); }
    void SetReading(bool on) { SetState(TComponentStateFlag::csReading, on); }

    // The object a child record of this component is placed in (a control's parent).
    virtual void SetParentComponent(TComponent* parent);
    virtual TComponent* GetParentComponent() const { return nullptr; }
    // Moves a child read with a position to that place among this component's children.
    virtual void SetChildOrder(TComponent* child, int order);
    // The after-loading step, once the whole stream has been read and references resolved.
    virtual void Loaded();

    void DefineProperties(TFiler& filer) override;
    std::string GetNamePath() const override;

    int DesignLeft() const { return FDesignLeft; }
    int DesignTop() const { return FDesignTop; }

protected:
    void SetState(TComponentStateFlag flag, bool on) { FState = on ? FState | int(flag) : FState & ~int(flag); }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void ValidateRename(TComponent* component, const QByteArray& oldName, const QByteArray& newName) const;

    TComponent* FOwner = nullptr;
    QByteArray FName;
    int FTag = 0;
    int FState = 0;
    int FDesignLeft = 0, FDesignTop = 0;
    std::vector<TComponent*> FComponents;
    TNameMap<TComponent*> FNameIndex;
};

// Actions are referenced by controls; the player has none of its own.
class TBasicAction : public TComponent {
    Q_OBJECT
public:
    using inherited = TComponent;
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
};

// An ordered list of 8-bit strings.
class TStrings : public TPersistent {
    Q_OBJECT
public:
    using inherited = TPersistent;
    explicit TStrings(QObject* parent = nullptr) : TPersistent(parent) {}

    int Count() const { return int(FItems.size()); }
    const QByteArray& Strings(int index) const;
    void Add(const QByteArray& text) { FItems.push_back(text); Changed(); }
    void Clear() { FItems.clear(); Changed(); }
    const std::vector<QByteArray>& Items() const { return FItems; }
    // The lines joined with CR LF, as the text of a memo.
    QByteArray Text() const;

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    std::vector<QByteArray> FItems;
};

using TStringList = TStrings;

class TCollectionItem : public TPersistent {
    Q_OBJECT
public:
    using inherited = TPersistent;
    explicit TCollectionItem(QObject* parent = nullptr) : TPersistent(parent) {}
};

// Items of one class, read from a collection value.
class TCollection : public TPersistent {
    Q_OBJECT
public:
    using inherited = TPersistent;
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;
    explicit TCollection(TItemFactory factory, QObject* parent = nullptr)
        : TPersistent(parent), Factory(std::move(factory)) {}

    int Count() const { return int(FItems.size()); }
    TCollectionItem* Items(int index) const { return FItems.at(size_t(index)).get(); }
    TCollectionItem* Add();
    void Clear() { FItems.clear(); }

private:
    TItemFactory Factory;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
};
