/*
 * Each class has its own static flag, so one object of each can persist side by side.
 */
#include "game/flow/DontDestroyedObj.h"

#include "engine/core/Scene.h"

void DontDestroyedObj::Awake() {
    if (created) return;
    engine::DontDestroyOnLoad(gameObject());
    created = true;
}

void DontDestroyNetworkItem::Awake() {
    if (created) return;
    engine::DontDestroyOnLoad(gameObject());
    created = true;
}
