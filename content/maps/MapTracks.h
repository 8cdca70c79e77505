#pragma once
// The map's tyre tracks: one Skidmarks at the world origin that every car's wheels lay their tracks into,
// drawn over the ground in the vertex colours the surfaces give them.
namespace content {

void FitTracks();

}  // namespace content
