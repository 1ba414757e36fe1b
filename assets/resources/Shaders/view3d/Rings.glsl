// Saturn's rings: a flat annulus whose u runs from the inner edge (0) to the outer (1), coloured
// and made transparent by the radial profile in "_MainTex"; lit as a whole by the Sun's height
// over the ring plane, never darker than "_Ambient".
#pragma queue Transparent
#pragma blend alpha
#pragma zwrite off
#pragma cull off
uniform sampler2D _MainTex;
uniform vec4 _LightDirection = vec4(0.0, 0.0, -1.0, 0.0);
uniform float _Ambient = 0.25;
#include "view3d/LitVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
in vec3 v_normal;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vec2(v_uv.x, 0.5));
    float lit = abs(dot(normalize(v_normal), normalize(_LightDirection.xyz)));
    fragColor = vec4(c.rgb * max(lit, _Ambient), c.a);
}
#endif
