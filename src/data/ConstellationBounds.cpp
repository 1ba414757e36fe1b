/*
 * Reads and writes the packed boundary file and finds which ring holds a place on the sky. Parse
 * checks each value as it reads it and builds the object only from a complete input; the
 * constructor then works out once per ring whether it encloses the north pole. Find relies on that
 * flag as the starting state of its crossing count, so the flags must stay in step with the rings.
 */
#include "data/ConstellationBounds.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'O', 'C', 'B', '1'};
constexpr uint32_t kMaxRings = 1000;
constexpr uint32_t kMaxCorners = 100000;

// Right ascension difference b - a folded into (-180, 180].
double Wrap(double d) {
    // fmod keeps the sign of its input, so both ends need a fold: from 350 to 10 the difference
    // −340 becomes 20, and −180 becomes 180.
    d = std::fmod(d, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// A cursor over bytes it does not own, which must outlive it. A read that does not fit returns
// false and leaves the position where it was.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    bool Bytes(void* out, size_t n) {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + n could for a
        // huge n.
        if (b_.size() - at_ < n) return false;
        std::memcpy(out, b_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool U32(uint32_t& v) {
        uint8_t x[4];
        if (!Bytes(x, 4)) return false;
        // Building the number from single bytes gives the same value on hosts of either byte
        // order.
        v = uint32_t(x[0]) | uint32_t(x[1]) << 8 | uint32_t(x[2]) << 16 | uint32_t(x[3]) << 24;
        return true;
    }
    bool F64(double& v) {
        uint8_t x[8];
        if (!Bytes(x, 8)) return false;
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i) u = u << 8 | x[i];
        v = std::bit_cast<double>(u);
        return true;
    }
    bool AtEnd() const { return at_ == b_.size(); }

private:
    std::span<const uint8_t> b_;
    size_t at_ = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutF64(std::vector<uint8_t>& out, double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

}  // namespace

ConstellationBounds::ConstellationBounds(std::vector<Ring> rings) : rings_(std::move(rings)) {
    // A ring whose right ascension winds once round the sky encloses a pole: the one on its side.
    for (const Ring& r : rings_) {
        double winding = 0, decSum = 0;
        for (size_t i = 0; i < r.corners.size(); ++i) {
            const auto& a = r.corners[i];
            const auto& b = r.corners[(i + 1) % r.corners.size()];
            // The wrapped steps of a closed ring add up to about 0 or ±360. Corners at 0, 90, 180
            // and 270 give four steps of 90, so 360; the test against 180 leaves room for
            // rounding.
            winding += Wrap(b.first - a.first);
            decSum += a.second;
        }
        // A ring round the south pole gets false like an ordinary one, since the north pole lies
        // outside it.
        aroundNorthPole_.push_back(std::abs(winding) > 180.0 && decSum > 0);
    }
}

std::optional<ConstellationBounds> ConstellationBounds::Parse(std::span<const uint8_t> bytes,
                                                              std::string& error) {
    Reader in(bytes);
    char magic[4];
    uint32_t count = 0;
    if (!in.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not a constellation boundary file";
        return std::nullopt;
    }
    // The limit is checked before the vector is sized, so a damaged count cannot ask for a huge
    // allocation. The corner count below is treated the same way.
    if (!in.U32(count) || count == 0 || count > kMaxRings) {
        error = "bad ring count";
        return std::nullopt;
    }
    std::vector<Ring> rings(count);
    for (uint32_t i = 0; i < count; ++i) {
        char abbr[4];
        uint32_t n = 0;
        if (!in.Bytes(abbr, 4) || !in.U32(n)) {
            error = "cut short in ring " + std::to_string(i);
            return std::nullopt;
        }
        if (n < 3 || n > kMaxCorners) {
            error = "ring " + std::to_string(i) + " has " + std::to_string(n) + " corners";
            return std::nullopt;
        }
        // A four-letter abbreviation fills the field with no NUL, so the length has to be bounded.
        rings[i].abbr.assign(abbr, strnlen(abbr, 4));
        rings[i].corners.resize(n);
        for (auto& [ra, dec] : rings[i].corners) {
            if (!in.F64(ra) || !in.F64(dec)) {
                error = "cut short in ring " + std::to_string(i);
                return std::nullopt;
            }
            // Written as negated ranges so that NaN, which fails every comparison, is refused too.
            if (!(ra >= 0 && ra <= 360) || !(dec >= -90 && dec <= 90)) {
                error = "a corner of ring " + std::to_string(i) + " lies off the sky";
                return std::nullopt;
            }
        }
    }
    if (!in.AtEnd()) {
        error = "bytes after the last ring";
        return std::nullopt;
    }
    return ConstellationBounds(std::move(rings));
}

std::vector<uint8_t> ConstellationBounds::Serialize() const {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, static_cast<uint32_t>(rings_.size()));
    for (const Ring& r : rings_) {
        char abbr[4] = {};
        // A longer abbreviation is cut to four bytes; a shorter one keeps the zero padding.
        std::memcpy(abbr, r.abbr.data(), std::min<size_t>(r.abbr.size(), 4));
        out.insert(out.end(), abbr, abbr + 4);
        PutU32(out, static_cast<uint32_t>(r.corners.size()));
        for (const auto& [ra, dec] : r.corners) {
            PutF64(out, ra);
            PutF64(out, dec);
        }
    }
    return out;
}

std::string ConstellationBounds::Find(double ra, double dec) const {
    // A ray from the place north along its hour circle: inside a ring when it crosses the ring's
    // sides an odd number of times, or an even number for the ring round the north pole (the
    // ray ends inside it).
    for (size_t k = 0; k < rings_.size(); ++k) {
        const auto& c = rings_[k].corners;
        bool inside = aroundNorthPole_[k];
        for (size_t i = 0; i < c.size(); ++i) {
            const auto& a = c[i];
            const auto& b = c[(i + 1) % c.size()];
            const double span = Wrap(b.first - a.first);
            const double at = Wrap(ra - a.first);
            // Counts a side when the place lies between its ends, with one end included and the
            // other not, so a corner shared by two sides going the same way counts once: with span
            // 10, at = 0 counts and at = 10 is left to the next side.
            if ((at >= 0) == (at >= span) || span == 0) continue;
            // For a side from (350, 20) to (10, 40) and ra 0, span is 20 and at is 10, so the side
            // is met at declination 30; a place at 25 crosses it, one at 35 does not.
            const double decAt = a.second + (b.second - a.second) * (at / span);
            if (decAt > dec) inside = !inside;
        }
        // The first matching ring wins, so file order decides if rings overlap.
        if (inside) return rings_[k].abbr;
    }
    return {};
}
