#pragma once
// What an object's defined properties see of the stream being read.

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <string_view>

class TReader {
public:
    virtual ~TReader() = default;
    // Each raises "Invalid property value" when the next value has another type.
    virtual int32_t ReadInteger() = 0;          // 8-, 16- or 32-bit integer
    virtual bool ReadBoolean() = 0;             // false or true
    virtual QByteArray ReadString() = 0;        // short or long string
    virtual void ReadListBegin() = 0;           // list
    virtual bool EndOfList() = 0;
    virtual void ReadListEnd() = 0;
    virtual QByteArray ReadBinary() = 0;        // byte block, its length checked against the stream
};

class TFiler {
public:
    virtual ~TFiler() = default;
    // Reads the value when name is the one being looked for.
    virtual void DefineProperty(std::string_view name, const std::function<void(TReader&)>& read) = 0;
};
