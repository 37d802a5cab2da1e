#pragma once
// Run-time type information of published properties and operations, built once per class from
// its meta-object. Names are looked up without regard to letter case.

#include "pageplayer/toolkit/Classes.h"
#include "pageplayer/toolkit/IntIdents.h"

#include <QByteArray>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class TTypeKind { tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkVariant };

const char* TypeKindName(TTypeKind kind);

// Element names of an enumeration or a set type, by ordinal; a set's ordinals are its bit indexes.
struct TOrdinalNames {
    std::vector<QByteArray> Names;      // empty entries are gaps
    // The ordinal of a name, compared without regard to case, or -1.
    int Find(std::string_view name) const;
};

struct TPropInfo {
    QByteArray Name;
    TTypeKind Kind = TTypeKind::tkUnknown;
    QMetaProperty Property;
    bool Writable = false;
    bool Stored = true;
    const TOrdinalNames* Elements = nullptr;          // enumeration and set
    const QMetaObject* ObjectClass = nullptr;         // object: the class the property holds
    std::span<const TIdentMapEntry> Idents;           // integer: constant names of its type
    bool HasDefault = false;                          // declared default, in the stored form
    QByteArray Default;
};

class TTypeData {
public:
    explicit TTypeData(const QMetaObject* cls);

    const QMetaObject* ClassType() const { return Class; }
    const std::vector<TPropInfo>& Properties() const { return Props; }
    const TPropInfo* Find(std::string_view name) const;
    // A published operation (slot or invokable) of a class derived from TPersistent, or invalid.
    QMetaMethod FindMethod(std::string_view name) const;

private:
    const QMetaObject* Class;
    std::vector<TPropInfo> Props;
    TNameMap<size_t> PropIndex;
    TNameMap<QMetaMethod> Methods;
};

const TTypeData& GetTypeData(const QMetaObject* cls);
inline const TTypeData& GetTypeData(const TPersistent* object) { return GetTypeData(object->metaObject()); }

// A set type over part of a larger enumeration: its element names are those of elements, whose
// values are ordinals, and names of ordinal 32 or more are known but cannot be held. Call before
// the first GetTypeData of a class that uses the set type.
void DeclareSetElements(QMetaType setType, QMetaEnum elements);

// Declared defaults are class information items "Default:<property>" holding the stored form:
// a number, an element name, a set "[a,b]", or a text.
QByteArray DeclaredDefault(const QMetaObject* cls, std::string_view property, bool* found = nullptr);
