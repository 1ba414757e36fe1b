// The selection ring of a picked nebula, drawn inside its picture's quad.
#pragma queue NebulaCircles
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform vec4 _Color;
uniform float _Alpha;

#include "engine/FlatVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float r = length(v_uv - 0.5) * 2.0;
    float w = fwidth(r);
    float ring = smoothstep(0.86 - w, 0.86, r) * (1.0 - smoothstep(0.92, 0.92 + w, r));
    fragColor = vec4(_Color.rgb, _Color.a * _Alpha * ring);
}
#endif
