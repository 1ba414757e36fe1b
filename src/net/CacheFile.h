#pragma once

// The byte layout of the download caches: little-endian numbers, texts as their UTF-8 bytes after
// a 7-bit variable-length byte count. The reader checks every count and length against the bytes
// left and throws CacheFile::Damaged, so a damaged file can never make it allocate or read wildly.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CacheFile {

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Writer {
public:
    void Int32(int32_t v) { Raw(&v, 4); }
    void Double(double v) { Raw(&v, 8); }
    void Byte(uint8_t v) { bytes_.push_back(char(v)); }
    void Text(std::string_view s) {
        uint64_t n = s.size();
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            Byte(b);
        } while (n);
        bytes_.append(s);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    void Raw(const void* p, size_t n) {
        static_assert(std::endian::native == std::endian::little);
        bytes_.append(static_cast<const char*>(p), n);
    }
    std::string bytes_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    size_t Left() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    int32_t Int32() {
        int32_t v;
        Raw(&v, 4);
        return v;
    }
    double Double() {
        double v;
        Raw(&v, 8);
        return v;
    }
    // A coordinate or magnitude: one that is not a number (or infinite) is damage.
    double FiniteDouble() {
        const double v = Double();
        if (!std::isfinite(v)) throw Damaged("a value that is not a number");
        return v;
    }
    uint8_t Byte() {
        uint8_t v;
        Raw(&v, 1);
        return v;
    }
    std::string Text() {
        uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) throw Damaged("text length too long");
            const uint8_t b = Byte();
            n |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > Left()) throw Damaged("text runs past the end of the file");
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // A record count: never more records than `minRecordSize`-byte records fit in what is left.
    int32_t Count(size_t minRecordSize) {
        const int32_t n = Int32();
        if (n > 0 && uint64_t(n) * minRecordSize > Left()) throw Damaged("count larger than the file");
        return n;
    }

private:
    void Raw(void* p, size_t n) {
        if (n > Left()) throw Damaged("file cut short");
        std::memcpy(p, bytes_.data() + pos_, n);
        pos_ += n;
    }
    std::string_view bytes_;
    size_t pos_ = 0;
};

// Appends to `cached` each record of `fresh` whose id `cached` did not hold before the merge, in
// order; with `replace`, a record of an id it held takes the place of the first cached one of
// that id. Returns how many were appended.
template <class T>
size_t MergeById(std::vector<T>& cached, const std::vector<T>& fresh, bool replace = false) {
    std::map<int32_t, size_t> at;
    for (size_t i = 0; i < cached.size(); ++i) at.emplace(cached[i].id, i);
    size_t added = 0;
    for (const auto& s : fresh) {
        if (auto it = at.find(s.id); it == at.end()) {
            cached.push_back(s);
            ++added;
        } else if (replace) {
            cached[it->second] = s;
        }
    }
    return added;
}

}  // namespace CacheFile
