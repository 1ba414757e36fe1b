// Line strips of LineRenderer: vertex colour × _Color, blended; both sides visible.
#pragma queue Transparent
#pragma blend alpha
#pragma zwrite off
#pragma cull off
uniform vec4 _Color = vec4(1.0);
uniform float _Alpha = 1.0;

#include "engine/FlatVertex.inc"

#ifdef FRAGMENT
in vec4 v_color;
out vec4 fragColor;
void main() {
  vec4 c = _Color * v_color;
  fragColor = vec4(c.rgb, c.a * _Alpha);
}
#endif
