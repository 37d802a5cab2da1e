/*
 * Stores classes under case-blind names and serves look-ups and a sorted listing; ClassRegistry
 * gives the process-wide instance.
 */
#include "pageplayer/toolkit/ClassRegistry.h"

#include <algorithm>

void TClassRegistry::Add(const QMetaObject* cls, TFactory create) {
    // Ancestors shared by several classes arrive repeatedly and overwrite their entry.
    Entries[cls->className()] = TEntry{cls, create};
}

const TClassRegistry::TEntry* TClassRegistry::Find(std::string_view className) const {
    auto it = Entries.find(className);
    return it == Entries.end() ? nullptr : &it->second;
}

std::vector<const QMetaObject*> TClassRegistry::Classes() const {
    std::vector<const QMetaObject*> classes;
    for (const auto& [name, entry] : Entries)
        classes.push_back(entry.Class);
    // Hash order is unspecified; sorting makes the listing repeatable.
    std::sort(classes.begin(), classes.end(),
              [](const QMetaObject* a, const QMetaObject* b) { return qstrcmp(a->className(), b->className()) < 0; });
    return classes;
}

TClassRegistry& ClassRegistry() {
    static TClassRegistry registry;
    return registry;
}
