// Alpha-blended colour: _Color × _MainTex × vertex colour, alpha scaled by _Alpha.
#pragma queue Transparent
#pragma blend alpha
#pragma zwrite off
#pragma cull off
uniform vec4 _Color = vec4(1.0);
uniform float _Alpha = 1.0;
uniform sampler2D _MainTex;

#include "engine/FlatVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
  vec4 c = _Color * v_color * texture(_MainTex, v_uv);
  fragColor = vec4(c.rgb, c.a * _Alpha);
}
#endif
