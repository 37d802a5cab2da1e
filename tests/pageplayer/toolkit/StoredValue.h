/*
 * Moves property values between three forms: the QVariant read from an object, a number, and the
 * text used for defaults. StoredOrdinal takes the number out of the variant, StoredValue turns it
 * into text with the names in TPropInfo, and ParseStoredOrdinal turns text back into a number, so
 * a declared default can be compared with a live value. FindPropertyPath finds the property and
 * the object to read it from when it sits in a nested object.
 */
#pragma once
// The current value of a published property, spelled as declared defaults spell it: a number or
// a constant name, an element name, False/True, a set "[a,b]", or the text itself.

#include "pageplayer/toolkit/TypInfo.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <string_view>

// Copies the variant's bytes at the width of its type and widens them by sign: a byte FF gives 255
// when unsigned and -1 otherwise. Widths other than 1, 2 and 4 are read as eight bytes, so the
// type must have that many.
inline int64_t StoredOrdinal(const QVariant& value) {
    QMetaType type = value.metaType();
    if (type == QMetaType::fromType<bool>())
        return value.toBool();
    bool isUnsigned = (type.flags() & QMetaType::IsUnsignedEnumeration) || type.id() == QMetaType::UChar ||
                      type.id() == QMetaType::UShort || type.id() == QMetaType::UInt;
    const void* data = value.constData();
    switch (type.sizeOf()) {
    case 1: { uint8_t v; std::memcpy(&v, data, 1); return isUnsigned ? int64_t(v) : int64_t(int8_t(v)); }
    case 2: { uint16_t v; std::memcpy(&v, data, 2); return isUnsigned ? int64_t(v) : int64_t(int16_t(v)); }
    case 4: { uint32_t v; std::memcpy(&v, data, 4); return isUnsigned ? int64_t(v) : int64_t(int32_t(v)); }
    default: { int64_t v; std::memcpy(&v, data, 8); return v; }
    }
}

inline QByteArray StoredValue(const TPersistent* object, const TPropInfo& info) {
    QVariant value = info.Property.read(object);
    switch (info.Kind) {
    case TTypeKind::tkEnumeration: {
        // A negative ordinal becomes a huge size_t here and so ends as "?" too.
        auto ordinal = size_t(StoredOrdinal(value));
        return ordinal < info.Elements->Names.size() ? info.Elements->Names[ordinal] : "?";
    }
    case TTypeKind::tkSet: {
        auto bits = uint64_t(StoredOrdinal(value));
        QByteArray text = "[";
        // Bit i stands for element i, so 3 in a set starting with akLeft and akTop gives
        // "[akLeft,akTop]". A text longer than the bracket means a name is already there and a
        // comma is due.
        for (size_t i = 0; i < info.Elements->Names.size() && i < 32; ++i)
            if (bits & (uint64_t(1) << i))
                text += (text.size() > 1 ? "," : "") + info.Elements->Names[i];
        return text + "]";
    }
    case TTypeKind::tkInteger: {
        int64_t number = StoredOrdinal(value);
        if (const char* ident = IntToIdent(info.Idents, int32_t(number)))
            return ident;
        return QByteArray::number(number);
    }
    case TTypeKind::tkString: return value.toByteArray();
    default: return "?";
    }
}

// The number a stored spelling stands for in an ordinal property (integer, enumeration, set);
// false when the text is no value of the property's type.
inline bool ParseStoredOrdinal(const TPropInfo& info, std::string_view text, int64_t& ordinal) {
    switch (info.Kind) {
    case TTypeKind::tkEnumeration: {
        int found = info.Elements->Find(text);
        ordinal = found;
        return found >= 0;
    }
    case TTypeKind::tkSet: {
        if (text.size() < 2 || text.front() != '[' || text.back() != ']')
            return false;
        text = text.substr(1, text.size() - 2);
        ordinal = 0;
        // Takes one name up to the next comma in each round: "[akLeft,akTop]" gives 1 | 2 = 3, and
        // "[]" gives 0. Element 32 and above is refused, matching the limit in StoredValue.
        while (!text.empty()) {
            size_t comma = text.find(',');
            int found = info.Elements->Find(text.substr(0, comma));
            if (found < 0 || found >= 32)
                return false;
            ordinal |= int64_t(1) << found;
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return true;
    }
    case TTypeKind::tkInteger: {
        int32_t value;
        if (IdentToInt(info.Idents, text, value)) {
            ordinal = value;
            return true;
        }
        bool ok = false;
        ordinal = QByteArray(text.data(), qsizetype(text.size())).toLongLong(&ok);
        return ok;
    }
    default: return false;
    }
}

// The property at a dotted path below object ("HorzScrollBar.Range"), or nullptr; holder is set to
// the object that carries it.
inline const TPropInfo* FindPropertyPath(TPersistent* object, std::string_view path, TPersistent*& holder) {
    for (size_t dot; (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1)) {
        const TPropInfo* info = GetTypeData(object).Find(path.substr(0, dot));
        if (!info || info->Kind != TTypeKind::tkClass)
            return nullptr;
        QVariant value = info->Property.read(object);
        // The variant stores a pointer, so constData is the address of that pointer. A null object
        // stays null through the cast and ends the search.
        object = qobject_cast<TPersistent*>(*static_cast<QObject* const*>(value.constData()));
        if (!object)
            return nullptr;
    }
    // Set once the whole path has been walked, even if the last name is then not found. A failure
    // earlier leaves it untouched.
    holder = object;
    return GetTypeData(object).Find(path);
}
