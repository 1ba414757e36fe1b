// The stars' glow (StarBloom): bright part at half size, blurred across and up, added back.
//   _Threshold  brightness below which nothing glows
//   _BlurSize   blur step in texels (the iteration number: each round spreads further)
//   _Intensity  strength of the glow added to the picture
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _BloomTex;
uniform float _Threshold = 0.5;
uniform float _BlurSize = 1.0;
uniform float _Intensity = 1.0;

#include "engine/BlitVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
// Nine taps of a Gaussian along `texel` (one texel's step in uv).
vec4 Blur(vec2 texel) {
  const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
  vec2 step = texel * _BlurSize;
  vec4 sum = texture(_MainTex, v_uv) * w[0];
  for (int i = 1; i < 5; ++i) {
    sum += texture(_MainTex, v_uv + step * float(i)) * w[i];
    sum += texture(_MainTex, v_uv - step * float(i)) * w[i];
  }
  return sum;
}
#endif

#pragma pass BrightPart
#ifdef FRAGMENT
// Sampled between four source texels, so the half-size target averages them.
void main() {
  vec4 c = texture(_MainTex, v_uv);
  float brightness = max(c.r, max(c.g, c.b));
  float keep = max(brightness - _Threshold, 0.0) / max(brightness, 1e-4);
  fragColor = vec4(c.rgb * keep, 1.0);
}
#endif

#pragma pass BlurAcross
#ifdef FRAGMENT
void main() { fragColor = Blur(vec2(_MainTex_TexelSize.x, 0.0)); }
#endif

#pragma pass BlurUp
#ifdef FRAGMENT
void main() { fragColor = Blur(vec2(0.0, _MainTex_TexelSize.y)); }
#endif

#pragma pass Combine
#ifdef FRAGMENT
void main() {
  vec4 c = texture(_MainTex, v_uv);
  fragColor = vec4(c.rgb + texture(_BloomTex, v_uv).rgb * _Intensity, c.a);
}
#endif
