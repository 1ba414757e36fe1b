// Copies _MainTex: Graphics::Blit without a material.
uniform sampler2D _MainTex;

#include "engine/BlitVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, v_uv); }
#endif
