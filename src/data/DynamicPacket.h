#pragma once
// The packet: one growable byte buffer with a single position shared by reads and writes.
// Little-endian numbers; strings carry a 16-bit length that counts a closing zero byte;
// collections a 16-bit element count. Every read is bounds-checked and throws PacketError
// when the data ends first; writers refuse what the 16-bit counts cannot hold.
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Utility::Export {

class IDynamicPacket;

// A record kept in a packet: its fields in declaration order, with no header of its own.
class IDynamicData {
public:
    virtual ~IDynamicData() = default;
    virtual void Deserialize(IDynamicPacket& packet) = 0;
    virtual void Serialize(IDynamicPacket& packet) const = 0;
};

class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SeekOrigin { Begin, Current, End };

// 16 bytes: low, middle and high word of the 96-bit magnitude, then the flags word
// (scale in bits 16-23, sign in bit 31).
struct Decimal {
    uint32_t lo = 0, mid = 0, hi = 0, flags = 0;
    bool operator==(const Decimal&) const = default;
};

inline constexpr std::size_t kMaxCount = 65535;        // largest 16-bit element count
inline constexpr std::size_t kMaxStringBytes = 65534;  // the length field also counts the closing zero

class IDynamicPacket {
public:
    virtual ~IDynamicPacket() = default;

    // --- buffer ---
    // Whole storage; may be longer than the data.
    virtual const std::vector<uint8_t>& GetBuffer() const = 0;
    virtual int32_t GetLength() const = 0;
    virtual std::vector<uint8_t> ToArray() const = 0;
    // Returns the new position. A negative result is refused.
    virtual int64_t Seek(int64_t offset, SeekOrigin loc) = 0;
    virtual int64_t Position() const = 0;

    // --- raw bytes (what the typed operations are built on) ---
    // Copies exactly n bytes out or throws PacketError without moving.
    virtual void ReadRaw(void* dst, std::size_t n) = 0;
    virtual void WriteRaw(const void* src, std::size_t n) = 0;
    virtual std::size_t Remaining() const = 0;

    // --- single values ---
    bool ReadBoolean();
    uint8_t ReadByte();
    int8_t ReadSByte();
    char16_t ReadChar();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadFloat();
    double ReadDouble();
    Decimal ReadDecimal();
    std::string ReadString();

    void Write(bool v);
    void Write(uint8_t v);
    void Write(int8_t v);
    void Write(char16_t v);
    void Write(int16_t v);
    void Write(uint16_t v);
    void Write(int32_t v);
    void Write(uint32_t v);
    void Write(int64_t v);
    void Write(uint64_t v);
    void Write(float v);
    void Write(double v);
    void Write(const Decimal& v);
    void Write(std::string_view v);
    void Write(const std::string& v) { Write(std::string_view(v)); }
    void Write(const char* v);  // null is refused, as the format has no null string

    // --- arrays and lists with their count (arrays and lists share one encoding) ---
    std::vector<uint8_t> ReadBytes();
    std::vector<int8_t> ReadSBytes();
    std::vector<int16_t> ReadShorts();
    std::vector<uint16_t> ReadUShorts();
    std::vector<int32_t> ReadInts();
    std::vector<uint32_t> ReadUInts();
    std::vector<int64_t> ReadLongs();
    std::vector<uint64_t> ReadULongs();
    std::u16string ReadChars();  // returns only the characters that remain when the data ends
    std::vector<uint8_t> ReadListByte() { return ReadBytes(); }
    std::vector<int16_t> ReadListInt16() { return ReadShorts(); }
    std::vector<uint16_t> ReadListUInt16() { return ReadUShorts(); }
    std::vector<int32_t> ReadListInt32() { return ReadInts(); }
    std::vector<uint32_t> ReadListUInt32() { return ReadUInts(); }
    std::vector<uint64_t> ReadListUInt64() { return ReadULongs(); }
    std::vector<float> ReadListFloat();
    std::vector<std::string> ReadListString();

    // --- arrays of a given count (no count in the data) ---
    std::vector<uint8_t> ReadBytes(int count);
    std::vector<int8_t> ReadSBytes(int count);
    std::vector<int16_t> ReadShorts(int count);
    std::vector<uint16_t> ReadUShorts(int count);
    std::vector<int32_t> ReadInts(int count);
    std::vector<uint32_t> ReadUInts(int count);
    std::vector<int64_t> ReadLongs(int count);
    std::vector<uint64_t> ReadULongs(int count);
    std::u16string ReadChars(int count);

    template <typename T>
    void Write(const std::vector<T>& values);
    // Exactly `count` elements: the array's first, then zeros when it is shorter.
    template <typename T>
    void Write(const std::vector<T>& values, int count);
    void Write(const std::vector<std::string>& values);
    void Write(const std::u16string& chars);
    void Write(const std::u16string& chars, int count);

    // --- filling forms: the caller's list is emptied and refilled ---
    template <typename T>
    void Read(std::vector<T>& list);
    void Read(std::vector<std::string>& list) { list = ReadListString(); }

    // --- dictionaries ---
    std::map<std::string, std::string> ReadDictionStringString();
    std::map<int32_t, int32_t> ReadDictionInt32Int32();
    // Adds to what the dictionary holds; a key already present throws (earlier entries stay).
    void Read(std::map<std::string, std::string>& dictionary);
    // Empties the dictionary first.
    void Read(std::map<int32_t, int32_t>& dictionary) { dictionary = ReadDictionInt32Int32(); }
    void Write(const std::map<std::string, std::string>& dictionary);
    void Write(const std::map<int32_t, int32_t>& dictionary);

    // --- records ---
    template <typename T>
    T ReadData();
    void Read(IDynamicData& data) { data.Deserialize(*this); }
    void Write(const IDynamicData& data) { data.Serialize(*this); }
    template <typename T>
    std::vector<T> ReadList();
    template <typename T>
    std::vector<T> ReadArray() {
        return ReadList<T>();
    }
    template <typename T>
    std::vector<T> ReadArray(int count);
    // Rows that others keep references to live behind shared pointers.
    template <typename T>
    std::vector<std::shared_ptr<T>> ReadPtrList();
    template <typename T>
    std::map<int32_t, T> ReadDictionInt32();
    template <typename T>
    void WriteRecords(const std::vector<T>& records);
    template <typename T>
    void WriteRecords(const std::vector<T>& records, int count);
    template <typename T>
    void WriteRecords(const std::vector<std::shared_ptr<T>>& records);
    template <typename T>
    void WriteRecords(const std::map<int32_t, T>& records);

protected:
    uint16_t ReadCount() { return ReadUInt16(); }
    void WriteCount(std::size_t n);
    static void CheckCount(int count);
    // Refuses a string too long for its length field, before anything of it is written.
    static void CheckStringLength(std::string_view v);

private:
    template <typename T>
    T ReadScalar();
    template <typename T>
    void WriteScalar(T v);
    template <typename T>
    void WriteElement(const T& v);
    template <typename T>
    T ReadElement();
};

// The packet implementation: owns its bytes.
class PacketBuffer final : public IDynamicPacket {
public:
    PacketBuffer() = default;
    explicit PacketBuffer(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    const std::vector<uint8_t>& GetBuffer() const override { return data_; }
    int32_t GetLength() const override { return static_cast<int32_t>(data_.size()); }
    std::vector<uint8_t> ToArray() const override { return data_; }
    int64_t Seek(int64_t offset, SeekOrigin loc) override;
    int64_t Position() const override { return static_cast<int64_t>(pos_); }
    void ReadRaw(void* dst, std::size_t n) override;
    void WriteRaw(const void* src, std::size_t n) override;
    std::size_t Remaining() const override { return pos_ < data_.size() ? data_.size() - pos_ : 0; }

private:
    std::vector<uint8_t> data_;
    std::size_t pos_ = 0;
};

// Factory of packets.
struct DynamicPacket {
    static std::unique_ptr<IDynamicPacket> Create();
    static std::unique_ptr<IDynamicPacket> Create(std::span<const uint8_t> bytes);
    // A copy of `count` bytes of `bytes` from `offset`; out-of-range arguments throw PacketError.
    static std::unique_ptr<IDynamicPacket> Creates(std::span<const uint8_t> bytes, int offset, int count);
};

// ---------------------------------------------------------------- templates

template <typename T>
T IDynamicPacket::ReadScalar() {
    uint8_t raw[sizeof(T)];
    ReadRaw(raw, sizeof(T));
    T v{};
    // The format is little-endian, as is every machine this builds for.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(&v, raw, sizeof(T));
    return v;
}

template <typename T>
void IDynamicPacket::WriteScalar(T v) {
    WriteRaw(&v, sizeof(T));
}

template <typename T>
void IDynamicPacket::WriteElement(const T& v) {
    if constexpr (std::is_same_v<T, std::string>)
        Write(std::string_view(v));
    else
        Write(v);
}

template <typename T>
T IDynamicPacket::ReadElement() {
    if constexpr (std::is_same_v<T, bool>)
        return ReadBoolean();
    else if constexpr (std::is_same_v<T, std::string>)
        return ReadString();
    else if constexpr (std::is_arithmetic_v<T>)
        return ReadScalar<T>();
    else
        static_assert(sizeof(T) == 0, "no packet encoding for this element type");
}

template <typename T>
void IDynamicPacket::Write(const std::vector<T>& values) {
    WriteCount(values.size());
    for (const T& v : values) WriteElement(v);
}

template <typename T>
void IDynamicPacket::Write(const std::vector<T>& values, int count) {
    CheckCount(count);
    const std::size_t n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) WriteElement(i < values.size() ? values[i] : T{});
}

template <typename T>
void IDynamicPacket::Read(std::vector<T>& list) {
    const uint16_t n = ReadCount();
    list.clear();
    for (uint16_t i = 0; i < n; ++i) list.push_back(ReadElement<T>());
}

template <typename T>
T IDynamicPacket::ReadData() {
    T data{};
    data.Deserialize(*this);
    return data;
}

template <typename T>
std::vector<T> IDynamicPacket::ReadList() {
    const uint16_t n = ReadCount();
    std::vector<T> out;
    out.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        out.emplace_back();
        out.back().Deserialize(*this);
    }
    return out;
}

template <typename T>
std::vector<T> IDynamicPacket::ReadArray(int count) {
    CheckCount(count);
    std::vector<T> out(static_cast<std::size_t>(count));
    for (T& item : out) item.Deserialize(*this);
    return out;
}

template <typename T>
std::vector<std::shared_ptr<T>> IDynamicPacket::ReadPtrList() {
    const uint16_t n = ReadCount();
    std::vector<std::shared_ptr<T>> out;
    out.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        auto row = std::make_shared<T>();
        row->Deserialize(*this);
        out.push_back(std::move(row));
    }
    return out;
}

template <typename T>
std::map<int32_t, T> IDynamicPacket::ReadDictionInt32() {
    const uint16_t n = ReadCount();
    std::map<int32_t, T> out;
    for (uint16_t i = 0; i < n; ++i) {
        const int32_t key = ReadInt32();
        T value{};
        value.Deserialize(*this);
        out[key] = std::move(value);
    }
    return out;
}

template <typename T>
void IDynamicPacket::WriteRecords(const std::vector<T>& records) {
    WriteCount(records.size());
    for (const T& r : records) r.Serialize(*this);
}

template <typename T>
void IDynamicPacket::WriteRecords(const std::vector<T>& records, int count) {
    CheckCount(count);
    const std::size_t n = static_cast<std::size_t>(count);
    if (n > records.size()) throw PacketError("record count larger than the array");
    for (std::size_t i = 0; i < n; ++i) records[i].Serialize(*this);
}

template <typename T>
void IDynamicPacket::WriteRecords(const std::vector<std::shared_ptr<T>>& records) {
    WriteCount(records.size());
    for (const auto& r : records) r->Serialize(*this);
}

template <typename T>
void IDynamicPacket::WriteRecords(const std::map<int32_t, T>& records) {
    WriteCount(records.size());
    for (const auto& [key, value] : records) {
        Write(key);
        value.Serialize(*this);
    }
}

}  // namespace Utility::Export
