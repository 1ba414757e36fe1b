// Constellation and grid lines. The line renderer's strip is wider than the line; the line is
// an antialiased core of about two pixels along the strip's middle, so it keeps its on-screen
// width at every zoom (the strip's world width only bounds it).
#pragma queue Lines
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform vec4 _Color;
uniform float _Alpha;
uniform float _LinePixels;  // core width in pixels; 0 takes 2

#include "sky/HorizonVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    HorizonClip();
    float across = abs(v_uv.y - 0.5) * 2.0;  // 0 in the middle, 1 at the strip's edges
    float perPixel = max(fwidth(v_uv.y) * 2.0, 1e-6);
    float halfPx = 0.5 * (_LinePixels > 0.0 ? _LinePixels : 2.0);
    float core = 1.0 - smoothstep(halfPx * perPixel, (halfPx + 1.0) * perPixel, across);
    fragColor = vec4(_Color.rgb * v_color.rgb, _Color.a * v_color.a * _Alpha * core);
}
#endif
