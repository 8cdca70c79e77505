/*
 * Turns a Replay into bytes and back, and moves those bytes to and from disk. WriteReplay appends
 * the fields in a fixed order through Writer and closes with a checksum; ReadReplay checks size,
 * magic, format and checksum, then pulls the same fields back through Reader. The two mirror each
 * other, so a field added, moved or resized in one must change in the other, along with the format
 * number. Reader keeps one cursor and throws ReplayError when bytes run out or a value is refused,
 * so no half-filled Replay reaches the caller.
 */
#include "engine/replay/Replay.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr char kMagic[8] = {'R', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::size_t kMaxString = 1u << 20;  // a stored record, the longest text a replay holds
constexpr std::size_t kMaxName = 4096;        // names and object paths
// A frame is at least this long: anything shorter is no frame a run gives.
constexpr double kMinFrame = 1e-6, kMaxFrame = 10;

// Builds the file in memory. Numbers are split by shifts, lowest byte first, so the result does
// not depend on the machine's own byte order: U32(0x01020304) appends 04 03 02 01. Signed and
// floating values are stored as their bit patterns.
class Writer {
  public:
    std::vector<std::uint8_t> out;
    void U8(std::uint8_t v) { out.push_back(v); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(std::uint32_t(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void Str(const std::string& s) {
        U32(std::uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void Vec(const Vector3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
};

// A cursor over bytes it does not own: the span's memory must outlive the reader. The what given
// to a read names the field in the error message.
class Reader {
  public:
    Reader(std::span<const std::uint8_t> bytes, const std::string& name) : b_(bytes), name_(name) {}

    [[noreturn]] void Fail(const std::string& why) const {
        throw ReplayError(name_ + ": " + why + " (at byte " + std::to_string(at_) + ")");
    }
    // Called before at_ moves, so at_ stays at or below the size and the subtraction cannot wrap.
    // Comparing with what is left, instead of adding n to at_, keeps a huge n from overflowing.
    void Need(std::size_t n, const char* what) const {
        if (b_.size() - at_ < n) Fail(std::string("cut short in ") + what);
    }
    std::uint8_t U8(const char* what) {
        Need(1, what);
        return b_[at_++];
    }
    std::uint32_t U32(const char* what) {
        Need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(b_[at_++]) << (8 * i);
        return v;
    }
    std::uint64_t U64(const char* what) {
        Need(8, what);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(b_[at_++]) << (8 * i);
        return v;
    }
    std::int32_t I32(const char* what) { return std::int32_t(U32(what)); }
    // NaN and infinity are refused here because range checks alone would miss a NaN: both halves
    // of a test such as f < kMinFrame || f > kMaxFrame are false for it.
    float F32(const char* what) {
        float v = std::bit_cast<float>(U32(what));
        if (!std::isfinite(v)) Fail(std::string(what) + " is not a finite number");
        return v;
    }
    double F64(const char* what) {
        double v = std::bit_cast<double>(U64(what));
        if (!std::isfinite(v)) Fail(std::string(what) + " is not a finite number");
        return v;
    }
    std::string Str(const char* what, std::size_t max = kMaxName) {
        std::uint32_t n = U32(what);
        if (n > max) Fail(std::string(what) + " is " + std::to_string(n) + " bytes long, more than " + std::to_string(max));
        Need(n, what);
        std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
        at_ += n;
        return s;
    }
    Vector3 Vec(const char* what) {
        float x = F32(what), y = F32(what), z = F32(what);
        return {x, y, z};
    }
    // A count of items of at least `each` bytes, which the rest of the file must be able to hold.
    std::uint32_t Count(const char* what, std::size_t each) {
        std::uint32_t n = U32(what);
        if (std::uint64_t(n) * each > b_.size() - at_) Fail(std::string("too many ") + what + " for the file's size");
        return n;
    }
    std::size_t at() const { return at_; }
    std::size_t left() const { return b_.size() - at_; }

  private:
    std::span<const std::uint8_t> b_;
    std::string name_;
    std::size_t at_ = 0;
};

bool HasPosition(InputCall::Kind k) {
    return k == InputCall::MouseMove || k == InputCall::MouseScroll || k == InputCall::TouchBegin ||
           k == InputCall::TouchMove || k == InputCall::Acceleration;
}

}  // namespace

double Replay::seconds() const {
    double s = 0;
    for (double f : frames) s += f;
    return s;
}

// Gives the first match or null. The pointer looks into stamps, so it goes stale once that vector
// is changed or the replay is destroyed.
const ReplayStamp* Replay::Stamp(const std::string& kind, const std::string& name) const {
    for (const ReplayStamp& s : stamps)
        if (s.kind == kind && s.name == name) return &s;
    return nullptr;
}

std::vector<std::uint8_t> WriteReplay(const Replay& r) {
    Writer w;
    w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
    w.U32(Replay::kFormat);
    w.Str(r.gameVersion);
    w.U32(r.seed);
    w.Str(r.firstScene);

    w.U32(std::uint32_t(r.prefs.size()));
    for (const PrefEntry& p : r.prefs) {
        w.Str(p.key);
        // The variant's index is the type tag: ReadReplay takes 0 as an int, 1 as a float and 2 as
        // a string, so reordering the variant changes what stored files mean.
        w.U8(std::uint8_t(p.value.index()));
        if (auto* i = std::get_if<int32_t>(&p.value)) w.I32(*i);
        else if (auto* f = std::get_if<float>(&p.value)) w.F32(*f);
        else w.Str(std::get<std::string>(p.value));
    }
    w.U32(std::uint32_t(r.stamps.size()));
    for (const ReplayStamp& s : r.stamps) {
        w.Str(s.kind);
        w.Str(s.name);
        w.U64(s.hash);
    }

    // Frame lengths as runs of one length: headless every frame is as long as the last.
    std::vector<std::pair<std::uint32_t, double>> runs;
    // Lengths are compared by their bits, so a run gives back exactly the doubles that went in.
    // Frames of 0.02, 0.02 and 0.03 s become the runs (2, 0.02) and (1, 0.03), 24 bytes in all.
    for (double f : r.frames) {
        if (!runs.empty() && std::bit_cast<std::uint64_t>(runs.back().second) == std::bit_cast<std::uint64_t>(f))
            ++runs.back().first;
        else
            runs.push_back({1, f});
    }
    w.U32(std::uint32_t(runs.size()));
    for (auto& [n, f] : runs) {
        w.U32(n);
        w.F64(f);
    }

    w.U32(std::uint32_t(r.entries.size()));
    for (const ReplayEntry& e : r.entries) {
        w.U32(e.frame);
        // Bit 0 is inFrame and bit 1 is tap, so a tap made during a frame is stored as 3. The tap
        // bit decides what follows: a path and ordinal, or an input call.
        w.U8(std::uint8_t((e.inFrame ? 1 : 0) | (e.tap ? 2 : 0)));
        if (e.tap) {
            w.Str(e.path);
            w.U32(e.ordinal);
            continue;
        }
        const InputCall& c = e.call;
        w.U8(std::uint8_t(c.kind));
        w.I32(c.id);
        if (HasPosition(c.kind)) w.Vec(c.value);
        if (c.kind == InputCall::TouchBegin) w.U8(c.fromMouse ? 1 : 0);
        if (c.kind == InputCall::Axis || c.kind == InputCall::ClearAxis) w.Str(c.axis);
        if (c.kind == InputCall::Axis) w.F32(c.value.x);
    }

    w.U64(std::uint64_t(r.fixedSteps));
    w.U64(r.physicsHash);

    w.Str(r.ghost.map);
    w.Str(r.ghost.mode);
    w.Str(r.ghost.car);
    w.F64(r.ghost.seconds);
    w.U32(std::uint32_t(r.ghost.poses.size()));
    for (const ReplayPose& p : r.ghost.poses) {
        w.Vec(p.position);
        w.F32(p.rotation.x);
        w.F32(p.rotation.y);
        w.F32(p.rotation.z);
        w.F32(p.rotation.w);
    }
    // The argument is worked out before U64 appends, so the checksum does not cover its own eight
    // bytes.
    w.U64(Fingerprint(std::string_view(reinterpret_cast<const char*>(w.out.data()), w.out.size())));
    return std::move(w.out);
}

Replay ReadReplay(std::span<const std::uint8_t> bytes, const std::string& name) {
    Reader in(bytes, name);
    if (bytes.size() > Replay::kMaxBytes) in.Fail("larger than a replay can be");
    // The shortest file that can be taken apart is 20 bytes: 8 of magic, 4 of format and 8 of
    // checksum. This test must come before the offsets below, which would wrap on anything
    // shorter.
    if (bytes.size() < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReplayError(name + ": not a replay file");
    const std::size_t body = bytes.size() - 8;
    std::uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= std::uint64_t(bytes[body + std::size_t(i)]) << (8 * i);
    // The format is read before the checksum is compared, so a file of another format is reported
    // as that and not as damaged.
    Reader head(bytes.subspan(sizeof kMagic), name);
    const std::uint32_t format = head.U32("the format number");
    if (format != Replay::kFormat)
        throw ReplayError(name + ": made in replay format " + std::to_string(format) + "; this game plays format " +
                          std::to_string(Replay::kFormat));
    if (Fingerprint(std::string_view(reinterpret_cast<const char*>(bytes.data()), body)) != sum)
        throw ReplayError(name + ": damaged (its checksum does not match)");

    Reader rd(bytes.subspan(sizeof kMagic + 4, body - sizeof kMagic - 4), name);
    Replay out;
    out.gameVersion = rd.Str("the game version");
    out.seed = rd.U32("the seed");
    out.firstScene = rd.Str("the first scene");

    // The figure given to Count is a floor on an item's size, not the exact size: the shortest
    // preference takes 9 bytes (4 key length, 1 type, 4 value), so 6 turns no good file away. If
    // an item's layout shrinks, its figure must not exceed the new minimum.
    const std::uint32_t prefs = rd.Count("stored preferences", 6);
    out.prefs.reserve(prefs);
    for (std::uint32_t i = 0; i < prefs; ++i) {
        PrefEntry p;
        p.key = rd.Str("a preference key");
        switch (rd.U8("a preference type")) {
            case 0: p.value = rd.I32("a preference"); break;
            case 1: p.value = rd.F32("a preference"); break;
            case 2: p.value = rd.Str("a preference", kMaxString); break;
            default: rd.Fail("preference '" + p.key + "' has a type no store has");
        }
        out.prefs.push_back(std::move(p));
    }
    const std::uint32_t stamps = rd.Count("content stamps", 16);
    for (std::uint32_t i = 0; i < stamps; ++i) {
        ReplayStamp s;
        s.kind = rd.Str("a stamp's kind");
        s.name = rd.Str("a stamp's name");
        s.hash = rd.U64("a stamp's fingerprint");
        out.stamps.push_back(std::move(s));
    }

    const std::uint32_t runs = rd.Count("frame runs", 12);
    for (std::uint32_t i = 0; i < runs; ++i) {
        // The limit below is on all runs together: 24 * 3600 * 1000 = 86,400,000 frames, a day at
        // 1000 a second. A run of 0 passes and adds nothing.
        const std::uint32_t n = rd.U32("a frame run");
        const double f = rd.F64("a frame length");
        if (f < kMinFrame || f > kMaxFrame) rd.Fail("a frame " + std::to_string(f) + " s long");
        // A run of frames costs the reader memory the file never paid for: hold it to a day of frames.
        if (out.frames.size() + n > 24u * 3600 * 1000) rd.Fail("more frames than a day holds");
        out.frames.insert(out.frames.end(), n, f);
    }

    const std::uint32_t entries = rd.Count("input entries", 6);
    out.entries.reserve(entries);
    // Starting at 1 refuses frame 0, and moving up with each entry keeps the list in ascending
    // order, which ReplayPlayer::Play relies on. With 3 frames, entries may name 1 to 4, where 4
    // is input that came after the last frame.
    std::uint32_t lastFrame = 1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        ReplayEntry e;
        e.frame = rd.U32("an entry's frame");
        if (e.frame < lastFrame || e.frame == 0 || e.frame > out.frames.size() + 1)
            rd.Fail("an entry for frame " + std::to_string(e.frame) + " out of order or past the last frame");
        lastFrame = e.frame;
        const std::uint8_t flags = rd.U8("an entry's flags");
        if (flags > 3) rd.Fail("an entry with unknown flags");
        e.inFrame = flags & 1;
        e.tap = flags & 2;
        if (e.tap) {
            e.path = rd.Str("a tapped object's path");
            if (e.path.empty()) rd.Fail("a tap without an object");
            e.ordinal = rd.U32("a tapped object's ordinal");
            out.entries.push_back(std::move(e));
            continue;
        }
        InputCall& c = e.call;
        const std::uint8_t kind = rd.U8("an input call");
        if (kind >= InputCall::Count) rd.Fail("an input call of unknown kind " + std::to_string(kind));
        c.kind = InputCall::Kind(kind);
        c.id = rd.I32("an input call's id");
        // What an id may be depends on the kind: a key lies from 1 to KeyCode::Count - 1, a mouse
        // button from 0 to 2. For other kinds the id is taken as it is.
        if ((c.kind == InputCall::KeyDown || c.kind == InputCall::KeyUp) &&
            (c.id <= 0 || c.id >= int(KeyCode::Count)))
            rd.Fail("a key no keyboard has (" + std::to_string(c.id) + ")");
        if ((c.kind == InputCall::MouseDown || c.kind == InputCall::MouseUp) && (c.id < 0 || c.id > 2))
            rd.Fail("a mouse button no mouse has (" + std::to_string(c.id) + ")");
        if (HasPosition(c.kind)) c.value = rd.Vec("an input call's position");
        if (c.kind == InputCall::TouchBegin) {
            const std::uint8_t m = rd.U8("a touch's source");
            if (m > 1) rd.Fail("a touch of unknown source");
            c.fromMouse = m == 1;
        }
        if (c.kind == InputCall::Axis || c.kind == InputCall::ClearAxis) {
            c.axis = rd.Str("an axis name");
            if (c.axis.empty()) rd.Fail("an axis without a name");
        }
        if (c.kind == InputCall::Axis) {
            c.value.x = rd.F32("an axis value");
            if (std::fabs(c.value.x) > 1) rd.Fail("axis '" + c.axis + "' beyond -1..1");
        }
        out.entries.push_back(std::move(e));
    }

    out.fixedSteps = std::int64_t(rd.U64("the fixed steps"));
    if (out.fixedSteps < 0) rd.Fail("a negative count of fixed steps");
    out.physicsHash = rd.U64("the state hash");

    out.ghost.map = rd.Str("the ghost's map");
    out.ghost.mode = rd.Str("the ghost's event");
    out.ghost.car = rd.Str("the ghost's car");
    out.ghost.seconds = rd.F64("the ghost's time");
    if (out.ghost.seconds < 0) rd.Fail("a negative ghost time");
    const std::uint32_t poses = rd.Count("ghost poses", 28);
    out.ghost.poses.reserve(poses);
    for (std::uint32_t i = 0; i < poses; ++i) {
        ReplayPose p;
        p.position = rd.Vec("a ghost position");
        p.rotation.x = rd.F32("a ghost rotation");
        p.rotation.y = rd.F32("a ghost rotation");
        p.rotation.z = rd.F32("a ghost rotation");
        p.rotation.w = rd.F32("a ghost rotation");
        // This is the squared length, 1 for a unit quaternion, so no root is needed. The tolerance
        // applies to the square: a length of 1.001 gives about 1.002 and is refused, as is a
        // quaternion of four zeros.
        const float len = p.rotation.x * p.rotation.x + p.rotation.y * p.rotation.y +
                          p.rotation.z * p.rotation.z + p.rotation.w * p.rotation.w;
        if (std::fabs(len - 1) > 1e-3f) rd.Fail("a ghost rotation that is no rotation");
        out.ghost.poses.push_back(p);
    }
    // The body must be used up exactly; leftovers mean that writer and reader disagree on the
    // layout.
    if (rd.left() != 0) rd.Fail("bytes after the end");
    return out;
}

Replay ReadReplayFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw ReplayError(path + ": cannot be read (" + ec.message() + ")");
    if (size > Replay::kMaxBytes) throw ReplayError(path + ": larger than a replay can be");
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Catches a failed open, which sets failbit without eofbit; the iterators work on the buffer
    // and do not themselves set the stream's state.
    if (!f.good() && !f.eof()) throw ReplayError(path + ": cannot be read");
    return ReadReplay(bytes, path);
}

void WriteReplayFile(const Replay& replay, const std::string& path) {
    const auto bytes = WriteReplay(replay);
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one directory and need
    // not cross file systems.
    const std::filesystem::path temp = target.string() + ".part";
    {
        // The inner block closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) throw ReplayError(path + ": cannot be written");
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw ReplayError(path + ": cannot be written (" + ec.message() + ")");
    }
}

}  // namespace engine
