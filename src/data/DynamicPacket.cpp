/*
 * Implements the packet: a byte vector with one position, and the typed encodings built on it.
 * Typed reads and writes end in ReadRaw and WriteRaw, which check bounds or grow the storage and
 * then advance the position. Counted arrays read a 16-bit count and then share ReadN with the
 * fixed-count forms, while strings, characters and dictionaries go element by element because
 * their sizes vary. A composite read that throws is not rolled back: the position stays behind the
 * last piece read in full. Reading back what was just written needs a Seek first.
 */
#include "data/DynamicPacket.h"

#include "data/Utf8.h"

namespace Utility::Export {

// ---------------------------------------------------------------- PacketBuffer

int64_t PacketBuffer::Seek(int64_t offset, SeekOrigin loc) {
    // Seeking from End by -4 in a 10-byte packet gives position 6. A target past the end is
    // accepted: Remaining() is then 0, and only a write extends the data.
    const int64_t base = loc == SeekOrigin::Begin     ? 0
                         : loc == SeekOrigin::Current ? static_cast<int64_t>(pos_)
                                                      : static_cast<int64_t>(data_.size());
    const int64_t target = base + offset;
    // Thrown before pos_ changes, so a refused seek leaves the position where it was.
    if (target < 0) throw PacketError("seek before the beginning of the packet");
    pos_ = static_cast<std::size_t>(target);
    return target;
}

void PacketBuffer::ReadRaw(void* dst, std::size_t n) {
    // With 3 bytes left, a 4-byte read throws and those 3 bytes can still be read.
    if (n > Remaining()) throw PacketError("end of packet data");
    // An empty vector may hand out a null pointer, which memcpy must not receive even for zero
    // bytes.
    if (n) std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
}

void PacketBuffer::WriteRaw(const void* src, std::size_t n) {
    // Writing past the end (after a seek) fills the gap with zeros.
    if (pos_ + n > data_.size()) data_.resize(pos_ + n, 0);
    // Bytes already at the position are overwritten, not shifted: 4 bytes written at position 8 of
    // a 10-byte packet replace two and make the length 12.
    if (n) std::memcpy(data_.data() + pos_, src, n);
    pos_ += n;
}

// ---------------------------------------------------------------- factory

std::unique_ptr<IDynamicPacket> DynamicPacket::Create() {
    return std::make_unique<PacketBuffer>();
}

std::unique_ptr<IDynamicPacket> DynamicPacket::Create(std::span<const uint8_t> bytes) {
    // The packet holds its own copy, so the source bytes may go away afterwards. The position
    // starts at 0, so a write would overwrite the copied data from its start.
    return std::make_unique<PacketBuffer>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::unique_ptr<IDynamicPacket> DynamicPacket::Creates(std::span<const uint8_t> bytes, int offset,
                                                       int count) {
    // The signs are tested first because a negative int would turn into a huge size_t in the sum.
    // A count of 0 exactly at the end is allowed and gives an empty packet.
    if (offset < 0 || count < 0 ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > bytes.size())
        throw PacketError("packet range outside the source bytes");
    return Create(bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
}

// ---------------------------------------------------------------- helpers

void IDynamicPacket::WriteCount(std::size_t n) {
    // Without this test 65536 elements would be stored as count 0, and a reader would take the
    // elements for whatever comes next.
    if (n > kMaxCount) throw PacketError("collection of " + std::to_string(n) + " elements exceeds 65535");
    WriteScalar(static_cast<uint16_t>(n));
}

// Callers run this before casting to size_t, where -1 would become an enormous count.
void IDynamicPacket::CheckCount(int count) {
    if (count < 0) throw PacketError("negative element count");
}

// ---------------------------------------------------------------- single values

bool IDynamicPacket::ReadBoolean() {
    // Any nonzero byte counts as true, although the writer emits only 0 and 1.
    return ReadScalar<uint8_t>() != 0;
}
uint8_t IDynamicPacket::ReadByte() {
    return ReadScalar<uint8_t>();
}
int8_t IDynamicPacket::ReadSByte() {
    return ReadScalar<int8_t>();
}
int16_t IDynamicPacket::ReadInt16() {
    return ReadScalar<int16_t>();
}
uint16_t IDynamicPacket::ReadUInt16() {
    return ReadScalar<uint16_t>();
}
int32_t IDynamicPacket::ReadInt32() {
    return ReadScalar<int32_t>();
}
uint32_t IDynamicPacket::ReadUInt32() {
    return ReadScalar<uint32_t>();
}
int64_t IDynamicPacket::ReadInt64() {
    return ReadScalar<int64_t>();
}
uint64_t IDynamicPacket::ReadUInt64() {
    return ReadScalar<uint64_t>();
}
float IDynamicPacket::ReadFloat() {
    return ReadScalar<float>();
}
double IDynamicPacket::ReadDouble() {
    return ReadScalar<double>();
}

// The word order must match Write(const Decimal&). The bits are taken as they are, with no check
// of scale or sign.
Decimal IDynamicPacket::ReadDecimal() {
    Decimal d;
    d.lo = ReadUInt32();
    d.mid = ReadUInt32();
    d.hi = ReadUInt32();
    d.flags = ReadUInt32();
    return d;
}

// Reads one UTF-8 sequence and returns it as a single UTF-16 unit. Bad or cut sequences become
// U+FFFD; only a packet with no bytes left throws.
char16_t IDynamicPacket::ReadChar() {
    char first[4];
    ReadRaw(first, 1);
    const auto b0 = static_cast<unsigned char>(first[0]);
    // The first byte alone decides how much is consumed: 0x41 takes 1 byte, 0xC3 takes 2, 0xE2
    // takes 3 and 0xF0 takes 4. A stray continuation byte such as 0x80 also takes 2.
    const std::size_t want = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    // At the end of the data this takes what is left, so a cut sequence reaches the length test
    // below instead of throwing.
    const std::size_t extra = std::min(want - 1, Remaining());
    if (extra) ReadRaw(first + 1, extra);
    const std::string_view seq(first, 1 + extra);
    const std::size_t len = Utf8::SequenceLength(seq);
    if (len == 0 || len != seq.size()) return u'\uFFFD';
    const char32_t c = Utf8::Decode(seq, len);
    // A code point above 0xFFFF does not fit one char16_t, so it is replaced as well.
    return c > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(c);
}

std::string IDynamicPacket::ReadString() {
    const uint16_t length = ReadUInt16();
    // An empty string is stored with length 1. Refusing 0 also keeps the subtraction below from
    // going negative.
    if (length == 0) throw PacketError("string length 0 (the length counts the closing zero byte)");
    std::string bytes(length - 1u, '\0');
    ReadRaw(bytes.data(), bytes.size());
    uint8_t closing;
    ReadRaw(&closing, 1);  // dropped unchecked
    // The position has already moved by the stored length, so cleaning up the text cannot disturb
    // the reads that follow.
    return Utf8::Sanitize(bytes);
}

void IDynamicPacket::Write(bool v) {
    WriteScalar<uint8_t>(v ? 1 : 0);
}
void IDynamicPacket::Write(uint8_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(int8_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(int16_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(uint16_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(int32_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(uint32_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(int64_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(uint64_t v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(float v) {
    WriteScalar(v);
}
void IDynamicPacket::Write(double v) {
    WriteScalar(v);
}

void IDynamicPacket::Write(const Decimal& v) {
    Write(v.lo);
    Write(v.mid);
    Write(v.hi);
    Write(v.flags);
}

// The encoded size depends on the character, which is why character arrays are handled one by one
// and not through ReadN.
void IDynamicPacket::Write(char16_t v) {
    std::string s;
    Utf8::AppendCodeUnit(s, v);
    WriteRaw(s.data(), s.size());
}

void IDynamicPacket::CheckStringLength(std::string_view v) {
    // 65534 bytes plus the closing zero give 65535, the largest 16-bit length; one byte more would
    // wrap to 0, which ReadString rejects.
    if (v.size() > kMaxStringBytes)
        throw PacketError("string of " + std::to_string(v.size()) + " bytes exceeds 65534");
}

void IDynamicPacket::Write(std::string_view v) {
    CheckStringLength(v);
    // "abc" is written as length 4, the three letters and a zero byte, 6 bytes in all.
    WriteScalar(static_cast<uint16_t>(v.size() + 1));
    WriteRaw(v.data(), v.size());
    WriteScalar<uint8_t>(0);
}

void IDynamicPacket::Write(const char* v) {
    // Tested here because building a string_view from a null pointer is undefined.
    if (!v) throw PacketError("null string");
    Write(std::string_view(v));
}

// ---------------------------------------------------------------- arrays

namespace {
// Copies the elements as one block, which works because the stored little-endian layout equals the
// one in memory. Use it only for plain numeric types.
template <typename T>
std::vector<T> ReadN(IDynamicPacket& p, std::size_t n) {
    // Check the whole size first so a damaged count cannot make us allocate blindly.
    if (n * sizeof(T) > p.Remaining()) throw PacketError("end of packet data");
    std::vector<T> out(n);
    if (n) p.ReadRaw(out.data(), n * sizeof(T));
    return out;
}
}  // namespace

std::vector<uint8_t> IDynamicPacket::ReadBytes() {
    // The count is consumed before the elements are checked, so after a failure the position is
    // just behind the count.
    return ReadN<uint8_t>(*this, ReadCount());
}
std::vector<int8_t> IDynamicPacket::ReadSBytes() {
    return ReadN<int8_t>(*this, ReadCount());
}
std::vector<int16_t> IDynamicPacket::ReadShorts() {
    return ReadN<int16_t>(*this, ReadCount());
}
std::vector<uint16_t> IDynamicPacket::ReadUShorts() {
    return ReadN<uint16_t>(*this, ReadCount());
}
std::vector<int32_t> IDynamicPacket::ReadInts() {
    return ReadN<int32_t>(*this, ReadCount());
}
std::vector<uint32_t> IDynamicPacket::ReadUInts() {
    return ReadN<uint32_t>(*this, ReadCount());
}
std::vector<int64_t> IDynamicPacket::ReadLongs() {
    return ReadN<int64_t>(*this, ReadCount());
}
std::vector<uint64_t> IDynamicPacket::ReadULongs() {
    return ReadN<uint64_t>(*this, ReadCount());
}
std::vector<float> IDynamicPacket::ReadListFloat() {
    return ReadN<float>(*this, ReadCount());
}

std::vector<std::string> IDynamicPacket::ReadListString() {
    const uint16_t n = ReadCount();
    std::vector<std::string> out;
    // The 16-bit count limits this reservation to 65535 entries, however damaged the data is.
    out.reserve(n);
    for (uint16_t i = 0; i < n; ++i) out.push_back(ReadString());
    return out;
}

// Generates the overloads whose count comes from the caller. Unlike the counted forms they can
// meet a negative count, hence CheckCount before the cast.
#define ORV_READ_COUNTED(Name, T)                                \
    std::vector<T> IDynamicPacket::Name(int count) {             \
        CheckCount(count);                                       \
        return ReadN<T>(*this, static_cast<std::size_t>(count)); \
    }
ORV_READ_COUNTED(ReadBytes, uint8_t)
ORV_READ_COUNTED(ReadSBytes, int8_t)
ORV_READ_COUNTED(ReadShorts, int16_t)
ORV_READ_COUNTED(ReadUShorts, uint16_t)
ORV_READ_COUNTED(ReadInts, int32_t)
ORV_READ_COUNTED(ReadUInts, uint32_t)
ORV_READ_COUNTED(ReadLongs, int64_t)
ORV_READ_COUNTED(ReadULongs, uint64_t)
#undef ORV_READ_COUNTED

std::u16string IDynamicPacket::ReadChars(int count) {
    CheckCount(count);
    std::u16string out;
    // Running out of data ends the loop without an error: asking for 5 characters with 3 ASCII
    // bytes left returns 3.
    for (int i = 0; i < count && Remaining() > 0; ++i) out += ReadChar();
    return out;
}

std::u16string IDynamicPacket::ReadChars() {
    return ReadChars(ReadCount());
}

void IDynamicPacket::Write(const std::vector<std::string>& values) {
    // All strings are checked before the count goes out, so one overlong entry leaves the packet
    // unchanged.
    for (const auto& v : values) CheckStringLength(v);
    WriteCount(values.size());
    for (const auto& v : values) Write(std::string_view(v));
}

void IDynamicPacket::Write(const std::u16string& chars) {
    // Counts UTF-16 units, not encoded bytes.
    WriteCount(chars.size());
    for (char16_t c : chars) Write(c);
}

void IDynamicPacket::Write(const std::u16string& chars, int count) {
    CheckCount(count);
    // A text shorter than count is written without padding, unlike the numeric vector form, and no
    // count is stored, so the reader has to know it.
    const std::size_t n = std::min(chars.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < n; ++i) Write(chars[i]);
}

// ---------------------------------------------------------------- dictionaries

std::map<std::string, std::string> IDynamicPacket::ReadDictionStringString() {
    std::map<std::string, std::string> out;
    const uint16_t n = ReadCount();
    for (uint16_t i = 0; i < n; ++i) {
        // The key is read in its own statement because an assignment evaluates its right side
        // first; one combined expression would read the value before the key. A repeated key keeps
        // the last value.
        std::string key = ReadString();
        out[std::move(key)] = ReadString();
    }
    return out;
}

void IDynamicPacket::Read(std::map<std::string, std::string>& dictionary) {
    const uint16_t n = ReadCount();
    for (uint16_t i = 0; i < n; ++i) {
        std::string key = ReadString();
        std::string value = ReadString();
        // Both strings are read before the insertion, so on a duplicate the position is already
        // behind the offending pair.
        if (!dictionary.emplace(std::move(key), std::move(value)).second)
            throw PacketError("duplicate dictionary key");
    }
}

std::map<int32_t, int32_t> IDynamicPacket::ReadDictionInt32Int32() {
    std::map<int32_t, int32_t> out;
    const uint16_t n = ReadCount();
    for (uint16_t i = 0; i < n; ++i) {
        const int32_t key = ReadInt32();
        // The pairs (3, 10) and (3, 20) leave 3 mapped to 20.
        out[key] = ReadInt32();
    }
    return out;
}

void IDynamicPacket::Write(const std::map<std::string, std::string>& dictionary) {
    // Keys and values are checked in a pass of their own, so a failure cannot leave a half-written
    // dictionary behind.
    for (const auto& [k, v] : dictionary) {
        CheckStringLength(k);
        CheckStringLength(v);
    }
    WriteCount(dictionary.size());
    for (const auto& [k, v] : dictionary) {
        Write(std::string_view(k));
        Write(std::string_view(v));
    }
}

void IDynamicPacket::Write(const std::map<int32_t, int32_t>& dictionary) {
    // std::map iterates in ascending key order, so equal dictionaries give identical bytes. Two
    // entries take 2 + 2 * 8 = 18 bytes.
    WriteCount(dictionary.size());
    for (const auto& [k, v] : dictionary) {
        Write(k);
        Write(v);
    }
}

}  // namespace Utility::Export
