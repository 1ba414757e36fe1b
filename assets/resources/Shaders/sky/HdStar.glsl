// The high-definition stars: one sprite per star from per-vertex data, turned with the sky by
// _RotationMatrix. a_position = star position at set-up, a_uv = sprite corner, a_normal.x =
// size (1 - 0.04 (m + 5)), a_color = colour from B-V.
#pragma queue HdStars
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform mat4 _RotationMatrix;
uniform float _Alpha;
uniform float _EnableYCheck;  // 1: nothing below the horizon plane is drawn
uniform vec4 engine_ScreenParams;
uniform mat4 engine_MatrixVP;
uniform mat4 engine_MatrixP;

#include "sky/StarSprite.inc"

#ifdef VERTEX
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
out vec2 v_uv;
out float v_radiusPx;
out float v_corePx;
out float v_glow;
out vec4 v_color;
void main() {
    vec4 world = _RotationMatrix * vec4(a_position, 1.0);
    vec4 clip = engine_MatrixVP * world;
    float m = (1.0 - a_normal.x) / 0.04 - 5.0;
    float mEff = StarEffectiveMagnitude(m, engine_MatrixP);
    StarSpriteSize(mEff, engine_ScreenParams, v_radiusPx, v_corePx, v_glow);
    float radiusPx = v_radiusPx;
    // Faint stars fade out; below ~6.5 (naked eye at 50 degrees) they are a dim dust.
    float intensity = clamp(pow(10.0, -0.3 * (mEff - 4.0)), 0.0, 1.0);
    vec2 corner = a_uv * 2.0 - 1.0;
    clip.xy += corner * radiusPx * 2.0 * engine_ScreenParams.zw * clip.w;
    gl_Position = _EnableYCheck > 0.5 && world.y < 0.0 ? vec4(2.0, 2.0, 2.0, 1.0) : clip;
    v_uv = corner;
    v_color = vec4(a_color.rgb, intensity);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in float v_radiusPx;
in float v_corePx;
in float v_glow;
in vec4 v_color;
out vec4 fragColor;
void main() {
    float r2 = dot(v_uv, v_uv);
    if (r2 > 1.0 || v_color.a < 0.004) discard;
    vec2 profile = StarProfile(r2, v_radiusPx, v_corePx, v_glow);
    vec3 rgb = mix(StarHue(v_color.rgb), vec3(1.0), profile.x * 0.45);
    fragColor = vec4(rgb, profile.y * v_color.a * _Alpha);
}
#endif
