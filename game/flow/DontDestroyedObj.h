#pragma once
// Objects that outlive scene changes: the first one of each kind survives; one made when the first
// scene is entered again stays an ordinary scene object.
#include "engine/core/Component.h"

class DontDestroyedObj : public engine::Component {
  public:
    static inline bool created = false;
    void Awake() override;
};

class DontDestroyNetworkItem : public engine::Component {
  public:
    static inline bool created = false;
    void Awake() override;
};
