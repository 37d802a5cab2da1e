#pragma once
// The class names that page files may name. Registering a class registers its ancestors.

#include "pageplayer/toolkit/Classes.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

class TClassRegistry {
public:
    using TFactory = TComponent* (*)(TComponent* owner);

    struct TEntry {
        const QMetaObject* Class = nullptr;
        TFactory Create = nullptr;    // nullptr for classes that are not components
    };

    template <class T>
    void RegisterClass() {
        if constexpr (std::is_base_of_v<TComponent, T>)
            Add(&T::staticMetaObject, [](TComponent* owner) -> TComponent* { return new T(owner); });
        else
            Add(&T::staticMetaObject, nullptr);
        if constexpr (!std::is_same_v<T, TPersistent>)
            RegisterClass<typename T::inherited>();
    }

    // Case-blind; nullptr when the name is not registered.
    const TEntry* Find(std::string_view className) const;
    size_t Count() const { return Entries.size(); }
    std::vector<const QMetaObject*> Classes() const;

private:
    void Add(const QMetaObject* cls, TFactory create);
    TNameMap<TEntry> Entries;
};

// The registry the player fills at start-up.
TClassRegistry& ClassRegistry();
