/*
 * Builds a lookup table of properties and operations for a class from its Qt meta-object and keeps
 * it for the rest of the run. GetTypeData makes a TTypeData on the first request for a class; its
 * constructor sorts each property into a kind with KindOf and attaches the element names, constant
 * names, object class and declared default that go with it. One lock guards the cache, the shared
 * element tables and the set declarations. DeclareSetElements has to run before the first table
 * that uses its set type is built.
 */
#include "pageplayer/toolkit/TypInfo.h"

#include "pageplayer/toolkit/Events.h"

#include <bit>
#include <memory>
#include <mutex>

namespace {

// A function-local static is built on first use, so the lock also works when called during the
// static initialisation of another source file.
std::mutex& TypeLock() {
    static std::mutex lock;
    return lock;
}

// Keyed by meta-type id. Hold TypeLock while using it: DeclareSetElements takes the lock itself,
// and ElementsOf runs under the one GetTypeData holds.
std::unordered_map<int, QMetaEnum>& SetBases() {
    static std::unordered_map<int, QMetaEnum> bases;
    return bases;
}

// Element tables are shared by every property of one type.
const TOrdinalNames* ElementsOf(const QMetaEnum& meta, bool isSet, QMetaType type) {
    static std::unordered_map<std::string, std::unique_ptr<TOrdinalNames>> tables;
    // The suffix keeps an enumeration apart from the set over it, since enumName gives the same
    // name for both while their ordinals differ.
    std::string key = std::string(meta.scope()) + "::" + meta.enumName() + (isSet ? "#set" : "");
    auto& slot = tables[key];
    if (slot)
        return slot.get();
    slot = std::make_unique<TOrdinalNames>();
    auto base = SetBases().find(type.id());
    // True when the values are ordinals already: a plain enumeration, or a set whose names come
    // from a declared larger enumeration. Otherwise they are flags and must be turned into bit
    // indexes.
    bool byOrdinal = !isSet || base != SetBases().end();
    const QMetaEnum& source = base != SetBases().end() ? base->second : meta;
    for (int i = 0; i < source.keyCount(); ++i) {
        int ordinal = source.value(i);
        if (!byOrdinal) {
            auto bits = uint32_t(ordinal);
            // Zero and combined masks are no single element. A flag of 4 passes and becomes
            // ordinal 2; 12 has two bits and is skipped.
            if (std::popcount(bits) != 1)
                continue;
            ordinal = std::countr_zero(bits);
        }
        if (ordinal < 0 || ordinal > 255)
            continue;
        // Grows the table just far enough; ordinals passed over stay as empty entries, which Find
        // ignores.
        if (slot->Names.size() <= size_t(ordinal))
            slot->Names.resize(size_t(ordinal) + 1);
        // When two keys share a value, the later one replaces the earlier.
        slot->Names[size_t(ordinal)] = source.key(i);
    }
    return slot.get();
}

const TOrdinalNames* BooleanNames() {
    static const TOrdinalNames names{{"False", "True"}};
    return &names;
}

// The order of the tests matters: isEnumType is also true for a set, so isFlagType must be asked
// first.
TTypeKind KindOf(const QMetaProperty& prop) {
    QMetaType type = prop.metaType();
    if (EventParameters(type))
        return TTypeKind::tkMethod;
    if (type == QMetaType::fromType<QVariant>())
        return TTypeKind::tkVariant;
    if (prop.isFlagType())
        return TTypeKind::tkSet;
    if (prop.isEnumType() || type == QMetaType::fromType<bool>())
        return TTypeKind::tkEnumeration;
    if (type.flags() & QMetaType::PointerToQObject)
        return TTypeKind::tkClass;
    switch (type.id()) {
    case QMetaType::QByteArray: return TTypeKind::tkString;
    case QMetaType::Char: return TTypeKind::tkChar;
    case QMetaType::Double:
    case QMetaType::Float: return TTypeKind::tkFloat;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return TTypeKind::tkInteger;
    default: break;
    }
    // Enumerations unknown to the meta-object, such as TColor, are handled as integers.
    if (type.flags() & QMetaType::IsEnumeration)
        return TTypeKind::tkInteger;
    return TTypeKind::tkUnknown;
}

} // namespace

const char* TypeKindName(TTypeKind kind) {
    // Indexed by the kind without a range check, so the names must stay in the order of TTypeKind.
    static const char* const names[] = {"unknown", "integer", "character", "enumeration", "float",
                                        "text", "set", "object", "event", "variant"};
    return names[int(kind)];
}

int TOrdinalNames::Find(std::string_view name) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (!Names[i].isEmpty() && SameText(View(Names[i]), name))
            return int(i);
    return -1;
}

// indexOfClassInfo also searches the base classes, nearest first, so a descendant can redeclare an
// inherited default. The property name must match in case. found tells a declared empty text from
// no declaration.
QByteArray DeclaredDefault(const QMetaObject* cls, std::string_view property, bool* found) {
    std::string key = "Default:" + std::string(property);
    int index = cls->indexOfClassInfo(key.c_str());
    if (found)
        *found = index >= 0;
    return index >= 0 ? QByteArray(cls->classInfo(index).value()) : QByteArray();
}

TTypeData::TTypeData(const QMetaObject* cls) : Class(cls) {
    // Starting here leaves out what QObject itself declares, such as objectName.
    const int first = TPersistent::staticMetaObject.propertyOffset();
    for (int i = first; i < cls->propertyCount(); ++i) {
        QMetaProperty prop = cls->property(i);
        TPropInfo info;
        info.Name = prop.name();
        info.Property = prop;
        info.Kind = KindOf(prop);
        info.Writable = prop.isWritable();
        info.Stored = prop.isStored();
        switch (info.Kind) {
        case TTypeKind::tkEnumeration:
            info.Elements = prop.isEnumType() ? ElementsOf(prop.enumerator(), false, prop.metaType()) : BooleanNames();
            break;
        case TTypeKind::tkSet:
            info.Elements = ElementsOf(prop.enumerator(), true, prop.metaType());
            break;
        case TTypeKind::tkClass:
            info.ObjectClass = prop.metaType().metaObject();
            break;
        case TTypeKind::tkInteger:
            info.Idents = IdentsForType(prop.metaType());
            break;
        default:
            break;
        }
        info.Default = DeclaredDefault(cls, info.Name.toStdString(), &info.HasDefault);
        // Stores the index the entry is about to get; a pointer would break when Props grows. For
        // a redeclared property the descendant's entry, which comes later, is the one found.
        PropIndex[info.Name.toStdString()] = Props.size();
        Props.push_back(std::move(info));
    }
    for (int i = TPersistent::staticMetaObject.methodOffset(); i < cls->methodCount(); ++i) {
        QMetaMethod method = cls->method(i);
        // Signals are left out, as they are not operations to call.
        if (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Method)
            continue;
        Methods[method.name().toStdString()] = method;  // a descendant's operation wins
    }
}

const TPropInfo* TTypeData::Find(std::string_view name) const {
    auto it = PropIndex.find(name);
    return it == PropIndex.end() ? nullptr : &Props[it->second];
}

QMetaMethod TTypeData::FindMethod(std::string_view name) const {
    auto it = Methods.find(name);
    return it == Methods.end() ? QMetaMethod() : it->second;
}

const TTypeData& GetTypeData(const QMetaObject* cls) {
    static std::unordered_map<const QMetaObject*, std::unique_ptr<TTypeData>> cache;
    // Held while the table is built, and not recursive: nothing the TTypeData constructor calls
    // may come back to GetTypeData or DeclareSetElements, or the thread would deadlock. The
    // returned reference stays valid because the cache owns each table through a pointer and
    // removes none.
    std::lock_guard guard(TypeLock());
    auto& slot = cache[cls];
    if (!slot)
        slot = std::make_unique<TTypeData>(cls);
    return *slot;
}

void DeclareSetElements(QMetaType setType, QMetaEnum elements) {
    std::lock_guard guard(TypeLock());
    SetBases()[setType.id()] = elements;
}
