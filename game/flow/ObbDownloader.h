#pragma once
// The expansion-file check of the first scene: ObbOk once the platform's expansion file is there
// (at once where none is needed, or with pass).
#include "engine/core/Component.h"

class ObbDownloader : public engine::Component {
  public:
    // Counts the expansion file as present without looking.
    bool pass = false;
    bool ObbOk = false;

    void Start() override;
};
