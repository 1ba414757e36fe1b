// Opaque colour: _Color × _MainTex × vertex colour.
#pragma queue Geometry
uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;

#include "engine/FlatVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = _Color * v_color * texture(_MainTex, v_uv); }
#endif
