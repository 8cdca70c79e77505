// Replays: the file keeps what a run was made of and refuses what no run could give; the recorder and
// the player make a scene see the same input at the same points, whether it came before a frame or
// from a driver during one, and scripted taps land on the same widget.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/replay/Replay.h"
#include "engine/replay/ReplayRun.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::InputCall;

// A replay with something in each section. Several values double as landmarks for the damage table
// below, so changing one here can leave a search there without its target.
engine::Replay Sample() {
    engine::Replay r;
    r.gameVersion = "1.0.0";
    r.seed = 7;
    r.firstScene = "Map_02";
    // The explicit int32_t and the float literal choose the stored type, and the round trip reads
    // each value back by exactly that type.
    r.prefs = {{"MCASE", std::string("AAEAAAD/////")}, {"CameraIndex", int32_t(2)}, {"Volume", 0.25f}};
    r.stamps = {{"car", "Lada_Niva_1990", 0x1234}, {"map", "Map_02", 0x5678}};
    // The odd 0.0213 occurs once, so NotANumber can find this frame length by its bytes, and it
    // shows that lengths are kept singly.
    r.frames = {1.0 / 60, 1.0 / 60, 1.0 / 60, 0.0213, 1.0 / 60};
    // Only a TouchBegin gets the fromMouse flag, so the file has to keep it per call. An axis
    // value travels in the x of the vector.
    auto call = [](InputCall::Kind k, int id, engine::Vector3 v = {}, std::string axis = {}) {
        engine::ReplayEntry e;
        e.call = InputCall{k, id, v, k == InputCall::TouchBegin, std::move(axis)};
        return e;
    };
    r.entries.push_back(call(InputCall::KeyDown, int(engine::KeyCode::UpArrow)));
    r.entries.push_back(call(InputCall::TouchBegin, 3, {100, 200, 0}));
    r.entries.push_back(call(InputCall::Axis, 0, {-0.5f, 0, 0}, "Horizontal"));
    r.entries.back().frame = 2;
    r.entries.back().inFrame = true;
    r.entries.push_back(call(InputCall::Acceleration, 0, {0.1f, -1, 0.2f}));
    r.entries.back().frame = 3;
    engine::ReplayEntry tap;
    tap.frame = 4;
    tap.tap = true;
    tap.path = "UI Root/Popup/Start";
    tap.ordinal = 1;
    r.entries.push_back(tap);
    r.entries.push_back(call(InputCall::ClearAxis, 0, {}, "Horizontal"));
    // Frame 5 equals the number of frame lengths, and the reader has to accept an entry there.
    r.entries.back().frame = 5;
    r.fixedSteps = 4;
    // The top bit is set, so a hash cut to 32 bits or passed through a smaller type would not come
    // back equal.
    r.physicsHash = 0x9c1e0b3f5a2d7e41ull;
    r.ghost.map = "Map_02";
    r.ghost.mode = "HILLCLIMBING";
    r.ghost.seconds = 38;
    r.ghost.poses = {{{1, 2, 3}, {0, 0, 0, 1}}, {{1, 2, 3.5f}, {0, 0.7071068f, 0, 0.7071068f}}};
    return r;
}

// Signs the bytes again, as a hostile file whose checksum is right would be.
void Resign(std::vector<std::uint8_t>& b) {
    // The checksum is the last eight bytes, lowest byte first, over all that stands before them.
    // The buffer must hold at least eight bytes, or the subtraction wraps.
    const std::uint64_t sum = engine::Fingerprint(std::string_view(reinterpret_cast<const char*>(b.data()), b.size() - 8));
    for (int i = 0; i < 8; ++i) b[b.size() - 8 + std::size_t(i)] = std::uint8_t(sum >> (8 * i));
}

// Where a field sits: the bytes of a value's first occurrence after the header.
std::size_t Find(const std::vector<std::uint8_t>& b, const void* what, std::size_t n) {
    // Writing the bound as i + n avoids a subtraction that would wrap when the needle is longer
    // than the buffer.
    for (std::size_t i = 12; i + n <= b.size(); ++i)
        if (std::memcmp(b.data() + i, what, n) == 0) return i;
    // The callers index with the result directly, so what they look for must occur in the sample's
    // bytes.
    return std::size_t(-1);
}

TEST(ReplayFile, KeepsEverythingARunIsMadeOf) {
    const engine::Replay r = Sample();
    const auto bytes = engine::WriteReplay(r);
    const engine::Replay back = engine::ReadReplay(bytes, "sample.rmr");
    EXPECT_EQ(back.gameVersion, "1.0.0");
    EXPECT_EQ(back.seed, 7u);
    EXPECT_EQ(back.firstScene, "Map_02");
    ASSERT_EQ(back.prefs.size(), 3u);
    EXPECT_EQ(std::get<std::string>(back.prefs[0].value), "AAEAAAD/////");
    EXPECT_EQ(std::get<int32_t>(back.prefs[1].value), 2);
    EXPECT_EQ(std::get<float>(back.prefs[2].value), 0.25f);
    ASSERT_EQ(back.stamps.size(), 2u);
    // Stamps are looked up by kind and name together, not by position.
    EXPECT_EQ(back.Stamp("car", "Lada_Niva_1990")->hash, 0x1234u);
    EXPECT_EQ(back.frames, r.frames) << "frame lengths bit for bit";
    ASSERT_EQ(back.entries.size(), r.entries.size());
    EXPECT_EQ(back.entries[1].call.kind, InputCall::TouchBegin);
    EXPECT_TRUE(back.entries[1].call.fromMouse);
    EXPECT_EQ(back.entries[1].call.value.y, 200);
    EXPECT_EQ(back.entries[2].call.axis, "Horizontal");
    EXPECT_EQ(back.entries[2].call.value.x, -0.5f);
    EXPECT_TRUE(back.entries[2].inFrame);
    EXPECT_EQ(back.entries[4].path, "UI Root/Popup/Start");
    EXPECT_EQ(back.entries[4].ordinal, 1u);
    EXPECT_EQ(back.physicsHash, r.physicsHash);
    ASSERT_EQ(back.ghost.poses.size(), 2u);
    EXPECT_EQ(back.ghost.poses[1].position.z, 3.5f);
    EXPECT_EQ(back.ghost.mode, "HILLCLIMBING");
    // Writing the result again must give the same bytes, which also covers fields not compared
    // above, such as the fixed step count and the ghost's seconds.
    EXPECT_EQ(engine::WriteReplay(back), bytes);
}

// One way to spoil a valid file. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Damage {
    const char* name;
    void (*spoil)(std::vector<std::uint8_t>&);
    const char* says;
};

// Rows that sign the bytes again get past the checksum and reach the check on the field itself;
// the others must be stopped by the header or the checksum. The lambdas capture nothing, which
// lets them convert to the plain function pointer in Damage.
const Damage kDamage[] = {
    {"NotAReplay", [](auto& b) { b.assign({'h', 'e', 'l', 'l', 'o'}); }, "not a replay file"},
    {"OtherFormat", [](auto& b) { b[8] = 7; }, "made in replay format 7; this game plays format 2"},
    {"CutShort", [](auto& b) { b.resize(b.size() / 2); }, "damaged"},
    {"OneByteChanged", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "damaged"},
    {"CutShortButSigned", [](auto& b) { b.erase(b.begin() + 31, b.end() - 8); Resign(b); }, "cut short in the first scene"},
    {"KeyNoKeyboardHas",
     [](auto& b) {
         const std::uint8_t call[] = {0, 0, int(engine::KeyCode::UpArrow), 0, 0, 0};  // flags, KeyDown, key
         // Offset 2 skips the flags and the kind and lands on the key's lowest byte, making the
         // key 238 while the file keeps its length.
         b[Find(b, call, sizeof call) + 2] = 0xEE;
         Resign(b);
     },
     "a key no keyboard has"},
    {"AxisBeyondItsRange",
     [](auto& b) {
         const float half = -0.5f;
         std::uint8_t v[4];
         std::memcpy(v, &half, 4);
         const float big = 40;
         // The new float takes the same four bytes as the old one, so everything after it stays
         // where it was and only the range check can object.
         std::memcpy(b.data() + Find(b, v, 4), &big, 4);
         Resign(b);
     },
     "axis 'Horizontal' beyond -1..1"},
    {"NotANumber",
     [](auto& b) {
         const double f = 0.0213, nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(b.data() + Find(b, &f, 8), &nan, 8);
         Resign(b);
     },
     "a frame length is not a finite number"},
    {"MoreEntriesThanBytes",
     [](auto& b) {
         // The count of prefs, just after the first scene's name.
         const char scene[] = "Map_02";
         // The name also occurs in the stamps and the ghost, but the first scene is written before
         // them, so the first match is the right one. Adding 6 steps over its letters to the
         // count.
         const std::size_t at = Find(b, scene, 6) + 6;
         const std::uint32_t huge = 0x7fffffff;
         std::memcpy(b.data() + at, &huge, 4);
         Resign(b);
     },
     "too many stored preferences for the file's size"},
    {"BytesAfterTheEnd", [](auto& b) { b.insert(b.end() - 8, {1, 2, 3}); Resign(b); }, "bytes after the end"},
};

class ReplayFileRefuses : public ::testing::TestWithParam<Damage> {};

TEST_P(ReplayFileRefuses, WithItsReason) {
    auto bytes = engine::WriteReplay(Sample());
    GetParam().spoil(bytes);
    // The error is caught by hand because its text matters: it must name the file given to
    // ReadReplay and give the row's reason.
    try {
        engine::ReadReplay(bytes, "their.rmr");
        FAIL() << "accepted";
    } catch (const engine::ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find("their.rmr: "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReplayFileRefuses, ::testing::ValuesIn(kDamage),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- recording and playing

// What the scene sees: the axis and the key in each fixed step and each Update, and the taps.
struct Seen {
    // Kept in the order the calls happened, so comparing two lists also compares the order of
    // fixed steps and updates.
    std::vector<std::string> lines;
};

// The pointer must be set before the first frame, as Note uses it unchecked.
class Probe : public engine::Component {
  public:
    Seen* seen = nullptr;
    void FixedUpdate() override { Note("fixed"); }
    void Update() override { Note("update"); }
    void Note(const char* phase) {
        auto& c = engine::Engine::Current().clock;
        // A line looks like "3 update h=0.428571 up=1 touches=0". The frame number is part of it,
        // so the same input one frame late makes the lists differ.
        seen->lines.push_back(std::to_string(c.frameCount) + " " + phase + " h=" +
                              std::to_string(engine::Input::GetAxisRaw("Horizontal")) +
                              " up=" + std::to_string(engine::Input::GetKey(engine::KeyCode::UpArrow)) +
                              " touches=" + std::to_string(engine::Input::touchCount()));
    }
};

// A driver as the bot is: it sets an axis from its Update and taps a button.
class Driver : public engine::Component {
  public:
    engine::GameObject* button = nullptr;
    void Update() override {
        const auto f = engine::Engine::Current().clock.frameCount;
        // Frames 3, 6, 9 and 12 set 3/7, 6/7, 2/7 and 5/7, so each change is to a new value and a
        // missed one shows in the probe's lines.
        if (f % 3 == 0) engine::InputSystem::Current().SetAxis("Horizontal", float(f % 7) / 7);
        // Both this tap and the axis come from inside a frame, which the recorder has to tell from
        // input that arrived between frames.
        if (f == 8) engine::UICamera::Tap(button);
    }
};

// A scene with the probe and two buttons of one path (the tap must find the second), counting clicks.
struct TapScene {
    // The buttons have the same name under the same root, so a path alone fits both and a recorded
    // tap needs its ordinal too.
    engine::GameObject* second = nullptr;
    int clicks[2] = {0, 0};
    engine::ScopedConnection clicked;
    // An engine must be current when this runs, and seen must outlive the scene because the probe
    // keeps its address.
    explicit TapScene(Seen& seen) {
        engine::GameObject* root = engine::CreateUIRoot();
        engine::GameObject* buttons[2];
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* b = engine::AddUIChild(root, "Start");
            b->AddComponent<engine::UISprite>()->SetDimensions(100, 40);
            // Buttons 100 wide stand 300 apart, so they do not overlap.
            b->transform()->SetLocalPosition({i * 300.0f, 0, 0});
            b->AddComponent<engine::UICollider>();
            buttons[i] = b;
        }
        second = buttons[1];
        // The local array is captured by copy since it ends with the constructor. The scene itself
        // is captured by address, so it must stay where it was built while connected.
        clicked = engine::UICamera::onClick().Subscribe([this, buttons](engine::GameObject* g) {
            for (int i = 0; i < 2; ++i)
                if (g == buttons[i]) ++clicks[i];
        });
        engine::GameObject::Create("Probe")->AddComponent<Probe>()->seen = &seen;
    }
};

TEST(ReplayRun, TheSceneSeesTheSameInputAtTheSamePointsAndTheTapLandsOnTheSameWidget) {
    Seen recorded, played;
    engine::Replay replay;
    int recordedClicks[2];
    {
        // The block ends this engine before the playing one begins, as both runs reach their
        // engine through Current. The recorder and the scene are declared after it and so are
        // destroyed before it.
        engine::Engine e;
        engine::ReplayRecorder recorder(e, "Test");
        // Only the recorded run has a Driver. In the played run its axis values and its tap can
        // come from nowhere but the replay.
        engine::GameObject* driverObject = engine::GameObject::Create("Driver");
        auto* driver = driverObject->AddComponent<Driver>();
        TapScene scene(recorded);
        driver->button = scene.second;
        auto& in = engine::InputSystem::Current();
        for (int f = 1; f <= 14; ++f) {
            // What a window's events give between frames.
            if (f == 2) in.KeyDown(engine::KeyCode::UpArrow);
            if (f == 5) in.TouchBegin(1, {10, 10});
            if (f == 6) in.TouchEnd(1);
            if (f == 9) in.KeyUp(engine::KeyCode::UpArrow);
            // The fourth frame is longer than the rest, so playing with a constant length would
            // shift the fixed steps.
            e.Frame(f == 4 ? 0.031 : 1.0 / 60);
        }
        replay = recorder.Finish(42);
        // The counts are copied out because the scene ends with this block.
        recordedClicks[0] = scene.clicks[0];
        recordedClicks[1] = scene.clicks[1];
    }
    ASSERT_EQ(replay.frames.size(), 14u);
    EXPECT_EQ(replay.frames[3], 0.031);
    // Without this, a run in which no tap landed would pass the later comparison as 0 against 0.
    EXPECT_EQ(recordedClicks[1], 1);

    // The replay goes through its file form first, so the second run has only what the file keeps.
    const engine::Replay back = engine::ReadReplay(engine::WriteReplay(replay), "run.rmr");
    {
        engine::Engine e;
        engine::ReplayPlayer player(e, back);
        TapScene scene(played);
        while (!player.done()) player.PlayFrame();
        EXPECT_TRUE(player.missed().empty());
        EXPECT_EQ(scene.clicks[0], recordedClicks[0]);
        EXPECT_EQ(scene.clicks[1], recordedClicks[1]) << "the tap lands on the second of the two buttons";
        EXPECT_EQ(e.clock.fixedStepCount, back.fixedSteps);
    }
    // The whole history is compared: every phase of every frame, with the input visible in it.
    EXPECT_EQ(played.lines, recorded.lines);
}

}  // namespace
