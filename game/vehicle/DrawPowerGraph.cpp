/*
 * Samples the engine's power curve once per texture column and plots each sample as a pixel row.
 * Enabling subscribes to the car-ready event and also draws a car that is already loaded. Each
 * redraw wipes the texture and hides the widget first, then shows it again once the new line is
 * uploaded, so a car without a controller leaves no stale line.
 */
#include "game/vehicle/DrawPowerGraph.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

int DrawPowerGraph::Size() const {
    // At least 1, so neither the texture size nor the division by n in DrawGraph can be zero.
    return std::max(1, int(textSize));
}

void DrawPowerGraph::OnEnable() {
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) { Redraw(car); });
    // Back on the home page after an upgrade, the line shows the car as it is now.
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR)
        Redraw(SceneCarLoader::Instance->LOADED_CAR.get());
}

void DrawPowerGraph::Redraw(GameObject* car) {
    Clean();
    auto* vc = car ? car->GetComponent<VehicleController>() : nullptr;
    if (!vc) return;
    const VehicleEngine& e = vc->engine;
    float scale = 1;
    if (fullScale > 0) {
        const auto& boost = e.forcedInduction;
        // Example: 100 kW with a boost multiplier of 1.3 on a 200 kW scale gives 0.65, so a curve
        // peak of 1 stands at 65 % of the height.
        scale = e.maxPower * (boost.useForcedInduction ? boost.maxPowerGainMultiplier : 1.0f) / fullScale;
    }
    DrawGraph(e.powerCurve, scale);
}

void DrawPowerGraph::Clean() {
    const int n = Size();
    if (SourceTextureUI) SourceTextureUI->gameObject()->SetActive(false);
    if (!WriteTexture || WriteTexture->width() != n || WriteTexture->height() != n)
        WriteTexture = std::make_shared<Texture2D>(n, n);
    WriteTexture->Fill(Color32(BackColor));
    WriteTexture->Apply();
}

void DrawPowerGraph::DrawGraph(const AnimationCurve& curve, float scale) {
    const int n = Size();
    // Wipes only when there is no texture yet; calling this again without Clean draws the new line
    // over the old one.
    if (!WriteTexture) Clean();
    for (int x = 0; x < n; ++x) {
        const float v = curve.Evaluate(float(x) / float(n)) * scale;
        // Truncated towards zero, as a cast does; only a value inside 0..1 lands in a row.
        const float yf = std::trunc(v * float(n));
        // Written as a negated range test so that NaN is skipped too, before the cast to int. With
        // 256 rows, 0.5 lands in row 128, while 1.0 gives 256 and is left out.
        if (!(yf >= 0 && yf < float(n))) continue;
        const int y = int(yf);
        WriteTexture->SetPixel(x, y, DrawColor);
        WriteTexture->SetPixel(x, std::max(y - 1, 0), DrawColor);
    }
    WriteTexture->Apply();
    if (SourceTextureUI) {
        SourceTextureUI->mainTexture = WriteTexture;
        SourceTextureUI->gameObject()->SetActive(true);
    }
}
