/*
 * Records a run as it happens and plays one back. The recorder listens to the input system's
 * watcher and the tap event; as an engine system it opens a frame in ReadInput and closes it in
 * Render, and Keep numbers entries by where they fall between the two. The player feeds entries
 * back before and during the frames it runs, reaching inside a frame through a ReplayDriver
 * component. Tapped objects are known by path and ordinal, since pointers do not carry over
 * between runs.
 */
#include "engine/replay/ReplayRun.h"

#include <functional>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UICamera.h"

namespace engine {

namespace {

// Walks depth first, a parent before its children, scene by scene; false from visit ends the whole
// walk. PathOrdinal and FindByPathOrdinal both count in this order, so changing it makes recorded
// ordinals point at other objects.
void ForEachObject(const std::function<bool(GameObject*)>& visit) {
    std::function<bool(Transform*)> walk = [&](Transform* t) {
        if (!visit(t->gameObject())) return false;
        for (std::size_t i = 0; i < t->childCount(); ++i)
            if (!walk(t->GetChild(i))) return false;
        return true;
    };
    for (Scene* s : Engine::Current().LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            if (!walk(root->transform())) return;
}

}  // namespace

std::string ObjectPath(const GameObject* g) {
    std::string path = g->name;
    for (Transform* t = g->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
    return path;
}

// Counts the objects of the same path met before g: of two Menu/Button objects, the first gets 0
// and the second 1. path must be ObjectPath(g). Comparing names first avoids building a path for
// objects that cannot match.
std::uint32_t PathOrdinal(const GameObject* g, const std::string& path) {
    std::uint32_t n = 0;
    ForEachObject([&](GameObject* o) {
        if (o == g) return false;
        if (o->name == g->name && ObjectPath(o) == path) ++n;
        return true;
    });
    return n;
}

GameObject* FindByPathOrdinal(const std::string& path, std::uint32_t ordinal) {
    const std::string leaf = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    GameObject* found = nullptr;
    std::uint32_t n = 0;
    ForEachObject([&](GameObject* o) {
        if (o->name == leaf && ObjectPath(o) == path && n++ == ordinal) {
            found = o;
            return false;
        }
        return true;
    });
    return found;
}

// ---------------------------------------------------------------- recorder

ReplayRecorder::ReplayRecorder(Engine& engine, const std::string& firstScene) : engine_(engine) {
    replay_.gameVersion = Application::version();
    replay_.seed = engine.options().seed;
    replay_.firstScene = firstScene;
    if (PlayerPrefs::IsOpen()) replay_.prefs = PlayerPrefs::Store().List();
    InputSystem::Current().SetSourceWatcher([this](const InputCall& c) {
        ReplayEntry e;
        e.call = c;
        Keep(std::move(e));
    });
    tapped_ = UICamera::onTapped().Subscribe([this](GameObject* g) {
        ReplayEntry e;
        e.tap = true;
        e.path = ObjectPath(g);
        e.ordinal = PathOrdinal(g, e.path);
        Keep(std::move(e));
    });
    engine.AddSystem(this);
}

ReplayRecorder::~ReplayRecorder() {
    engine_.RemoveSystem(this);
    if (auto* input = engine_.FindSystem<InputSystem>()) input->SetSourceWatcher({});
}

// While a frame is open, its length is already in the list. With 3 lengths there, a call during
// the third frame is kept as frame 3, and one after Render as coming before frame 4.
void ReplayRecorder::Keep(ReplayEntry e) {
    const std::size_t frames = replay_.frames.size();
    e.inFrame = inFrame_;
    e.frame = std::uint32_t(inFrame_ ? frames : frames + 1);
    replay_.entries.push_back(std::move(e));
}

void ReplayRecorder::AtFrameEnd(std::function<void()> fn) {
    if (!inFrame_) {
        fn();
        return;
    }
    atFrameEnd_.push_back(std::move(fn));
}

void ReplayRecorder::ReadInput() {
    // The clock has moved on, but nothing else of the new frame has happened yet.
    auto due = std::move(atFrameEnd_);
    atFrameEnd_.clear();
    // These run before the new length is added and while inFrame_ is still false after Render, so
    // a Finish called from one leaves the new frame out.
    for (auto& fn : due) fn();
    replay_.frames.push_back(engine_.clock.unscaledDeltaTime);
    inFrame_ = true;
}

void ReplayRecorder::Render() { inFrame_ = false; }

Replay ReplayRecorder::Finish(std::uint64_t physicsHash) const {
    Replay r = replay_;
    r.fixedSteps = engine_.clock.fixedStepCount;
    r.physicsHash = physicsHash;
    // Calls after the last frame never acted.
    while (!r.entries.empty() && r.entries.back().frame > r.frames.size()) r.entries.pop_back();
    return r;
}

// ---------------------------------------------------------------- player

void ReplayDriver::Update() {
    if (player) player->PlayDuring();
}

ReplayPlayer::ReplayPlayer(Engine& engine, const Replay& replay) : engine_(engine), replay_(replay) {
    GameObject* g = GameObject::Create("ReplayDriver");
    g->AddComponent<ReplayDriver>()->player = this;
    DontDestroyOnLoad(g);
    driver_ = g;
}

// The driver object is left in place; with its pointer cleared, its later updates do nothing.
ReplayPlayer::~ReplayPlayer() {
    if (GameObject* g = driver_.get())
        if (auto* d = g->GetComponent<ReplayDriver>()) d->player = nullptr;
}

// The loop stops at the first entry that does not fit, and next_ stays there. Entries must
// therefore be in frame order, the before-frame ones first, or one out of turn holds back all
// behind it.
void ReplayPlayer::Play(bool inFrame) {
    const std::uint32_t frame = std::uint32_t(played_ + (inFrame ? 0 : 1));
    auto& entries = replay_.entries;
    while (next_ < entries.size() && entries[next_].frame == frame && entries[next_].inFrame == inFrame) {
        const ReplayEntry& e = entries[next_++];
        if (!e.tap) {
            InputSystem::Current().Apply(e.call);
            continue;
        }
        GameObject* g = FindByPathOrdinal(e.path, e.ordinal);
        if (!g || !UICamera::Tap(g)) missed_.push_back(e.path);
    }
}

void ReplayPlayer::PlayDuring() {
    // Only within a frame this player runs.
    if (played_ == 0 || std::uint64_t(engine_.clock.frameCount) != frameAt_) return;
    Play(true);
}

void ReplayPlayer::PlayFrame() {
    if (done()) return;
    Play(false);
    // PlayDuring compares frameCount with this value, so a frame not run by PlayFrame plays
    // nothing. It and played_ are set before Frame because the driver's update reads both from
    // inside that call.
    frameAt_ = std::uint64_t(engine_.clock.frameCount) + 1;
    ++played_;
    engine_.Frame(replay_.frames[played_ - 1]);
    // Calls during a frame whose driver did not update (it was not yet started) still come in order.
    Play(true);
}

}  // namespace engine
