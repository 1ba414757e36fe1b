// Constellation pictures and nebula images stretched over the sky: additive-looking blend of
// a picture on a black background, faded by _Alpha, brightened by _BrightnessBoost.
#pragma queue Pictures
#pragma blend premultiplied
#pragma zwrite off
#pragma cull off

uniform sampler2D _Texture;
uniform float _Alpha;
uniform float _BrightnessBoost;

#include "sky/HorizonVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() {
    HorizonClip();
    vec4 t = texture(_Texture, v_uv);
    // Faint over the stars: 0.4 at the resting boost (0.3), 0.6 highlighted (0.5).
    float k = clamp(_Alpha, 0.0, 1.0) * (0.1 + _BrightnessBoost);
    // Premultiplied: dark picture areas add nothing over the stars.
    fragColor = vec4(t.rgb * t.a * k, t.a * k * max(max(t.r, t.g), t.b));
}
#endif
