#pragma once

namespace tween {

// Easing curves: map linear progress t in [0, 1] to eased progress; every curve gives 0 at 0 and
// exactly 1 at 1 so a finished tween lands on its target.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InExpo, OutBack };

float Evaluate(Ease ease, float t);

}  // namespace tween
