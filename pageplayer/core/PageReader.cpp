/*
 * Drives a component stream into a live form: ReadState, ReadObject and ReadProperty call one
 * another in step with the nesting of the stream, while a shared depth count and object count
 * bound the work. Properties are written to their objects at once, but references between
 * components are queued by name, because the component meant may come later in the stream. They
 * are resolved when the root has been read, and only then is Loaded called on the components that
 * still exist. A reader serves one page, since its queue, counters and list of loaded components
 * are not reset.
 */
#include "pageplayer/core/PageReader.h"

#include "pageplayer/core/ComponentStream.h"
#include "pageplayer/core/Output.h"
#include "pageplayer/toolkit/Filer.h"
#include "pageplayer/toolkit/Forms.h"
#include "pageplayer/toolkit/TypInfo.h"

#include <QPointer>
#include <QString>

#include <map>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* SInvalidPropertyPath = "Invalid property path";
constexpr const char* SUnknownProperty = "Property does not exist";
constexpr const char* SReadOnlyProperty = "Property is read-only";

[[noreturn]] void InvalidValue() { throw EPropertyError(SInvalidPropertyValue); }

// Copies the value through a local of the same width as the property's type, because QVariant
// takes sizeOf() bytes from the address it is given. Wider values are cut to that width without an
// error: 300 written to a one-byte property becomes 44.
QVariant IntegerVariant(QMetaType type, int64_t value) {
    switch (type.sizeOf()) {
    case 1: { auto v = int8_t(value); return QVariant(type, &v); }
    case 2: { auto v = int16_t(value); return QVariant(type, &v); }
    case 4: { auto v = int32_t(value); return QVariant(type, &v); }
    case 8: return QVariant(type, &value);
    default: InvalidValue();
    }
}

// One object plays both sides of a defined property: it is the TFiler to which an object offers
// its names, and the TReader from which the chosen callback takes the value.
class TPageReader final : public TReader, public TFiler {
public:
    TPageReader(TPageInput& input, TCustomForm* root, const TClassRegistry& registry)
        : In(input), Root(root), Registry(registry) {}

    void ReadPage() {
        ReadHeader();
        ReadRoot();
        ResolveReferences();
        // Root comes first, then each component after the ones nested in it, as ReadObject adds it
        // when its own state is complete. The entries are QPointers, so a component deleted in the
        // meantime, even by an earlier Loaded call, is skipped.
        for (auto& component : Loaded)
            if (component)
                component->Loaded();
    }

    // TReader: what defined properties read.
    int32_t ReadInteger() override {
        uint8_t type = In.Byte();
        if (!IsIntegerType(type))
            InvalidValue();
        return In.Integer(type);
    }

    bool ReadBoolean() override {
        uint8_t type = In.Byte();
        if (type != vaFalse && type != vaTrue)
            InvalidValue();
        return type == vaTrue;
    }

    // Only the two byte string forms are taken; a wide string is an invalid value here.
    QByteArray ReadString() override {
        uint8_t type = In.Byte();
        if (type == vaString)
            return ShortString();
        if (type == vaLString)
            return LongString();
        InvalidValue();
    }

    void ReadListBegin() override {
        if (In.Byte() != vaList)
            InvalidValue();
    }

    // Only peeks, so the closing byte is still there for ReadListEnd to consume.
    bool EndOfList() override { return In.Peek() == vaNull; }

    void ReadListEnd() override {
        if (In.Byte() != vaNull)
            InvalidValue();
    }

    QByteArray ReadBinary() override {
        if (In.Byte() != vaBinary)
            InvalidValue();
        // Binary data has the layout of a long string, a 32-bit length and then the bytes, so the
        // same routine reads it.
        return LongString();
    }

    // TFiler: the one defined property being looked for.
    void DefineProperty(std::string_view name, const std::function<void(TReader&)>& read) override {
        // The first match wins. Its callback has already consumed the value, so a second callback
        // under the same name would read into the next property.
        if (DefinedFound || !SameText(name, DefinedName))
            return;
        DefinedFound = true;
        read(*this);
    }

private:
    // Instance is a QPointer because the object may be deleted before the queue is resolved, for
    // example an item of a collection that is read again and cleared. A null Instance also marks
    // an entry that a later value has replaced.
    struct TFixup {
        QPointer<TPersistent> Instance;
        const TPropInfo* Info;
        QByteArray Name;
    };

    // Called before the object or item is made, so nothing is created beyond the limit: number
    // 16384 passes and number 16385 fails. The root is not counted.
    void CountObject() {
        if (++Objects > MaxPageObjects)
            throw EReadError(SInvalidStreamFormat);
    }

    // Counts one level for as long as it is in scope, also when an exception unwinds the stack.
    // The root takes level 1, which leaves 63 levels for objects and collections below it.
    class TNesting {
    public:
        explicit TNesting(int& depth) : Depth(++depth) {
            if (Depth > MaxPageNesting)
                throw EReadError(SInvalidStreamFormat);
        }
        ~TNesting() { --Depth; }

    private:
        int& Depth;
    };

    void ReadHeader() {
        In.Header();
        if (!In.Signature())
            throw EReadError(SInvalidStreamFormat);
    }

    QByteArray ShortString() { return In.ShortString<QByteArray>(); }
    QByteArray LongString() { return In.LongString<QByteArray>(); }

    // These three words have type bytes of their own and no stored text. Turning them back into
    // names lets a Boolean be looked up among its enumeration's elements like any other
    // identifier.
    QByteArray Ident() {
        switch (In.Byte()) {
        case vaIdent: return ShortString();
        case vaFalse: return "False";
        case vaTrue: return "True";
        case vaNil: return "nil";
        default: InvalidValue();
        }
    }

    // The low four bits of the prefix byte are the flags. With $F2 the position follows as a typed
    // integer; without the position flag nothing more is read and position stays -1.
    void ReadPrefix(int& flags, int& position) {
        flags = 0;
        position = -1;
        std::optional<uint8_t> prefix = In.Prefix();
        if (!prefix)
            return;
        flags = *prefix & 0x0F;
        if (flags & ffChildPos)
            position = ReadInteger();
    }

    void ReadRoot() {
        int flags, position;
        // The root's flags and position are read only to get past them.
        ReadPrefix(flags, position);
        ShortString();  // the root's class is the caller's window
        QByteArray name = ShortString();
        // The stored name may be changed here to keep it unique, so the window need not end up
        // with the name in the file.
        Root->SetName(TCustomForm::UniqueName(name, Root));
        Root->SetLoading(true);
        Loaded.push_back(Root);
        LoadedSet.insert(Root);
        TNesting nesting(Depth);
        ReadState(Root);
    }

    // The state is two lists, properties and then child objects, each closed by a zero byte. The
    // byte cannot be mistaken for an entry, as a property starts with the length of its name and
    // an object with a prefix or the length of its class name.
    void ReadState(TComponent* instance) {
        instance->SetReading(true);
        while (In.Peek() != vaNull)
            ReadProperty(instance);
        In.Byte();
        while (In.Peek() != vaNull)
            ReadObject(instance);
        In.Byte();
        instance->SetReading(false);
    }

    void ReadObject(TComponent* container) {
        TNesting nesting(Depth);
        int flags, position;
        ReadPrefix(flags, position);
        QByteArray className = ShortString();
        QByteArray name = ShortString();
        CountObject();
        const auto* entry = Registry.Find(View(className));
        // The class must be registered and creatable even for an inherited object, which is not
        // created here.
        if (!entry || !entry->Create)
            throw EReadError(Format("Class %s not found", className.toStdString()));

        TComponent* object;
        TComponent* parent = container;
        // An inherited object already exists in the window, so it is found by name and only its
        // state is read. Its place among siblings is then set in the parent it really has, which
        // need not be the container around it in the stream.
        if (flags & ffInherited) {
            object = Root->FindComponent(View(name));
            if (!object)
                throw EReadError(Format("Ancestor for '%s' not found", name.toStdString()));
            parent = object->GetParentComponent();
            if (!parent)
                parent = Root;
        } else {
            object = entry->Create(Root);
            // If the object cannot be attached or named, it is deleted before the error goes on,
            // so no half set up component stays behind.
            try {
                object->SetLoading(true);
                object->SetParentComponent(container);
                object->SetName(name);
            } catch (...) {
                delete object;
                throw;
            }
        }
        object->SetLoading(true);
        ReadState(object);
        // Runs after the object's own properties and children have been read, so it sees the
        // stored values and not the defaults.
        if (auto* control = qobject_cast<TControl*>(object))
            control->ParentChanged();
        if (flags & ffChildPos)
            parent->SetChildOrder(object, position);
        // The stream may name the same inherited object more than once; the set keeps it from
        // getting a second Loaded call.
        if (LoadedSet.insert(object).second)
            Loaded.push_back(object);
    }

    // Puts the property's path in front of a fault in its value. An EReadError passes unchanged,
    // so stream faults keep their plain text and a fault inside a collection item, already wrapped
    // by the inner call, is not wrapped again at each level.
    void ReadProperty(TPersistent* instance) {
        QByteArray path = ShortString();
        try {
            ApplyProperty(instance, path);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError("Error reading " + instance->GetNamePath() + "." + path.toStdString() + ": " + e.what());
        }
    }

    // Follows a dotted path and applies the value to its last part. For Font.Style, Font must be a
    // class property that holds a TPersistent, and Style is then looked up on that object. Only
    // the last part has to be writable. A published property goes before a defined one of the same
    // name.
    void ApplyProperty(TPersistent* instance, const QByteArray& path) {
        TPersistent* object = instance;
        qsizetype start = 0;
        for (qsizetype dot; (dot = path.indexOf('.', start)) >= 0; start = dot + 1) {
            std::string_view name(path.constData() + start, size_t(dot - start));
            const TPropInfo* info = GetTypeData(object).Find(name);
            if (!info)
                throw EPropertyError(SUnknownProperty);
            if (info->Kind != TTypeKind::tkClass)
                throw EPropertyError(SInvalidPropertyPath);
            auto* next = qobject_cast<TPersistent*>(ObjectValue(object, *info));
            if (!next)
                throw EPropertyError(SInvalidPropertyPath);
            object = next;
        }
        std::string_view name(path.constData() + start, size_t(path.size() - start));
        if (const TPropInfo* info = GetTypeData(object).Find(name))
            return ReadPropValue(object, *info);
        // DefinedName points into path and is not a copy, so it holds only while this call runs.
        DefinedName = name;
        DefinedFound = false;
        // An empty last part, as in "Font.", is not offered to the object and ends as an unknown
        // property.
        if (!name.empty())
            object->DefineProperties(*this);
        if (!DefinedFound)
            throw EPropertyError(SUnknownProperty);
    }

    // Takes the pointer straight out of the variant's storage, since the variant carries the
    // property's own pointer type and not QObject*. Use it only where Kind is tkClass, as both
    // callers do; for other kinds the storage is no pointer.
    static QObject* ObjectValue(TPersistent* object, const TPropInfo& info) {
        QVariant value = info.Property.read(object);
        return value.isValid() ? *static_cast<QObject* const*>(value.constData()) : nullptr;
    }

    static void Write(TPersistent* object, const TPropInfo& info, const QVariant& value) {
        if (!info.Property.write(object, value))
            InvalidValue();
    }

    // The property's kind decides which stored types are accepted. Each case consumes its value
    // whole and returns, so the next property name is where the stream stands afterwards. The
    // check for writing comes first and so applies to collections too, though they are filled in
    // place.
    void ReadPropValue(TPersistent* object, const TPropInfo& info) {
        if (!info.Writable)
            throw EPropertyError(SReadOnlyProperty);
        QMetaType type = info.Property.metaType();
        switch (info.Kind) {
        case TTypeKind::tkInteger: {
            int32_t value;
            // An integer may also be stored under a name, which the property's own table turns
            // into a number.
            if (In.Peek() == vaIdent) {
                In.Byte();
                if (!IdentToInt(info.Idents, View(ShortString()), value))
                    InvalidValue();
            } else {
                value = ReadInteger();
            }
            return Write(object, info, IntegerVariant(type, value));
        }
        case TTypeKind::tkChar: {
            // A character is a string of exactly one byte. The two reads must stay in this order,
            // the type byte and then the length.
            if (In.Byte() != vaString || In.Byte() != 1)
                InvalidValue();
            return Write(object, info, QVariant::fromValue(char(In.Byte())));
        }
        case TTypeKind::tkEnumeration: {
            int ordinal = info.Elements->Find(View(Ident()));
            if (ordinal < 0)
                InvalidValue();
            // Boolean is stored as an enumeration but needs a real bool in the variant, so it does
            // not go through IntegerVariant.
            if (type == QMetaType::fromType<bool>())
                return Write(object, info, QVariant(ordinal != 0));
            return Write(object, info, IntegerVariant(type, ordinal));
        }
        case TTypeKind::tkFloat: {
            uint8_t valueType = In.Byte();
            double value;
            if (valueType == vaExtended) {
                // Whole numbers may be stored with an integer type, so both forms are taken.
                value = In.Extended().ToDouble();
            } else if (IsIntegerType(valueType)) {
                value = In.Integer(valueType);
            } else {
                InvalidValue();
            }
            if (type == QMetaType::fromType<float>())
                return Write(object, info, QVariant(float(value)));
            return Write(object, info, QVariant(value));
        }
        case TTypeKind::tkString: {
            uint8_t valueType = In.Byte();
            if (valueType == vaString)
                return Write(object, info, ShortString());
            if (valueType == vaLString)
                return Write(object, info, LongString());
            InvalidValue();
        }
        case TTypeKind::tkSet: {
            if (In.Byte() != vaSet)
                InvalidValue();
            uint32_t bits = 0;
            // Elements are stored by name, and an empty name ends the set. Ordinals 0 and 2 give
            // bits 5.
            for (QByteArray element; !(element = ShortString()).isEmpty();) {
                int ordinal = info.Elements->Find(View(element));
                if (ordinal < 0)
                    InvalidValue();
                // Shifting a 32-bit value by 32 or more is undefined, so a higher ordinal is
                // checked by name but sets no bit.
                if (ordinal < 32)
                    bits |= 1u << ordinal;
            }
            return Write(object, info, IntegerVariant(type, int32_t(bits)));
        }
        case TTypeKind::tkClass: {
            uint8_t valueType = In.Byte();
            // Whatever value comes now replaces a queued reference. Without this, a property set
            // to a component and then to nil would get the component back in ResolveReferences.
            DropFixup(object, info);
            if (valueType == vaNil) {
                QObject* none = nullptr;
                return Write(object, info, QVariant(type, &none));
            }
            if (valueType == vaCollection) {
                auto* collection = qobject_cast<TCollection*>(ObjectValue(object, info));
                if (!collection)
                    InvalidValue();
                // The items go into the collection the object already has; the property itself is
                // not written.
                return ReadCollection(collection);
            }
            if (valueType != vaIdent)
                InvalidValue();
            return AddFixup(object, info, ShortString());
        }
        case TTypeKind::tkMethod: {
            uint8_t valueType = In.Byte();
            TMethod method;
            if (valueType == vaIdent) {
                // Handlers are looked up on the root, whatever object the event belongs to, and
                // must suit the event's type. With nil an empty TMethod is written, which clears
                // the event.
                method.Code = GetTypeData(Root).FindMethod(View(ShortString()));
                if (!method.Code.isValid() || !MethodSuitsEvent(method.Code, type))
                    InvalidValue();
                method.Data = Root;
            } else if (valueType != vaNil) {
                InvalidValue();
            }
            QVariant value(type);
            *static_cast<TMethod*>(value.data()) = method;
            return Write(object, info, value);
        }
        case TTypeKind::tkVariant:
            return Write(object, info, ReadVariant());
        case TTypeKind::tkUnknown:
            break;
        }
        InvalidValue();
    }

    // The type byte alone decides the result here, as the property sets no type. Identifiers,
    // sets, lists, binary data and collections are refused.
    QVariant ReadVariant() {
        uint8_t type = In.Byte();
        switch (type) {
        case vaNull:
        case vaNil: return QVariant();
        case vaInt8:
        case vaInt16:
        case vaInt32: return QVariant(In.Integer(type));
        case vaExtended: return QVariant(In.Extended().ToDouble());
        case vaString: return QVariant(ShortString());
        case vaLString: return QVariant(LongString());
        case vaFalse: return QVariant(false);
        case vaTrue: return QVariant(true);
        case vaSingle: return QVariant(In.Single());
        // The stored 64-bit number is the amount times 10000 and is kept unscaled: 125000 stands
        // for 12.5.
        case vaCurrency: return QVariant::fromValue(TCurrency{In.Int64()});
        case vaDate: return QVariant::fromValue(TDateTime{In.Double()});
        case vaWString: return QVariant(QString::fromStdU16String(In.WideString()));
        default: InvalidValue();
        }
    }

    // Replaces the items the collection had. Each item is an optional index, then a property list
    // between vaList and a zero byte; a further zero byte ends the collection.
    void ReadCollection(TCollection* collection) {
        TNesting nesting(Depth);
        collection->Clear();
        while (In.Peek() != vaNull) {
            // The index is read only to get past it; items are added in stream order.
            if (IsIntegerType(In.Peek()))
                ReadInteger();
            CountObject();
            TCollectionItem* item = collection->Add();
            ReadListBegin();
            while (In.Peek() != vaNull)
                ReadProperty(item);
            In.Byte();
        }
        In.Byte();
    }

    // References are resolved once the whole page is read; a later value of the same property
    // replaces an earlier one.
    void AddFixup(TPersistent* object, const TPropInfo& info, const QByteArray& name) {
        // The index keeps positions in Fixups, which stay right because entries are only added and
        // never removed.
        FixupIndex[{object, &info}] = Fixups.size();
        Fixups.push_back({object, &info, name});
    }

    void DropFixup(TPersistent* object, const TPropInfo& info) {
        auto it = FixupIndex.find({object, &info});
        if (it == FixupIndex.end())
            return;
        // The entry is emptied and not erased, as erasing it would shift the positions kept for
        // the others.
        Fixups[it->second].Instance = nullptr;
        FixupIndex.erase(it);
    }

    void ResolveReferences() {
        for (const auto& fixup : Fixups) {
            if (!fixup.Instance)
                continue;
            // "OWNER" stands for the root itself. A name that matches no component leaves the
            // property as it was and raises no error.
            TComponent* target = SameText(View(fixup.Name), "OWNER") ? Root : Root->FindComponent(View(fixup.Name));
            // A component of another class than the property holds is no reference to it.
            if (!target || !target->metaObject()->inherits(fixup.Info->ObjectClass))
                continue;
            QObject* pointer = target;
            fixup.Info->Property.write(fixup.Instance, QVariant(fixup.Info->Property.metaType(), &pointer));
        }
    }

    TStreamDecoder In;
    TCustomForm* Root;
    const TClassRegistry& Registry;
    int Depth = 0;
    int Objects = 0;
    std::vector<QPointer<TComponent>> Loaded;
    // These pointers are only compared, never followed, so one to a deleted component does no harm
    // here.
    std::unordered_set<TComponent*> LoadedSet;
    std::vector<TFixup> Fixups;
    std::map<std::pair<TPersistent*, const TPropInfo*>, size_t> FixupIndex;
    std::string_view DefinedName;
    bool DefinedFound = false;
};

} // namespace

// The input reads the bytes in place, so they must stay unchanged until the call returns.
void ReadPageBytes(std::string_view bytes, TCustomForm* window, const TClassRegistry& registry) {
    TPageInput input(bytes);
    TPageReader(input, window, registry).ReadPage();
}

void ReadPageFile(const std::string& fileName, TOutputForm* window) {
    // The file is opened before the window is touched, so a missing file leaves it as it was.
    auto input = TPageInput::OpenFile(fileName);
    if (!input)
        throw EReadError(Format("Cannot open file %s", fileName));
    TPageReader(*input, window, ClassRegistry()).ReadPage();
}
