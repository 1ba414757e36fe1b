// A catalogue star (or a star-like body): a screen-facing sprite at the object's origin whose
// size and brightness follow the magnitude encoded in _Size (1 at magnitude -5, 0 at 20).
#pragma queue Stars
#pragma blend alpha
#pragma zwrite off
#pragma cull off
// The catalogue's thousands of stars share one material and mesh: drawn in one go.
#pragma instanced _Color _Size

uniform float _Alpha;
uniform float _BlueMask;
uniform float _EnableYCheck;
uniform vec4 engine_ScreenParams;
uniform mat4 engine_MatrixVP;
uniform mat4 engine_MatrixP;

#include "sky/StarSprite.inc"

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
out float v_radiusPx;
out float v_corePx;
out float v_glow;
out float v_intensity;
out float v_worldY;
flat out vec4 v_color;
#ifdef ENGINE_INSTANCED
layout(std430) buffer engine_Instances { vec4 engine_Instance[]; };
#else
uniform vec4 _Color;
uniform float _Size;
uniform mat4 engine_ObjectToWorld;
#endif
void main() {
#ifdef ENGINE_INSTANCED
    int base = gl_InstanceID * 6;
    mat4 objectToWorld = mat4(engine_Instance[base], engine_Instance[base + 1], engine_Instance[base + 2],
                              engine_Instance[base + 3]);
    vec4 color = engine_Instance[base + 4];
    float size = engine_Instance[base + 5].x;
#else
    mat4 objectToWorld = engine_ObjectToWorld;
    vec4 color = _Color;
    float size = _Size;
#endif
    v_color = color;
    vec4 center = objectToWorld * vec4(0.0, 0.0, 0.0, 1.0);
    vec4 clip = engine_MatrixVP * center;
    // Magnitude back from the size factor (size = 1 - 0.94 (m + 5) / 25).
    float m = (1.0 - size) * 25.0 / 0.94 - 5.0;
    float mEff = StarEffectiveMagnitude(m, engine_MatrixP);
    StarSpriteSize(mEff, engine_ScreenParams, v_radiusPx, v_corePx, v_glow);
    float radiusPx = v_radiusPx;
    v_intensity = clamp(pow(10.0, -0.2 * (mEff - 1.5)), 0.3, 1.0);
    vec2 corner = a_uv * 2.0 - 1.0;
    clip.xy += corner * radiusPx * 2.0 * engine_ScreenParams.zw * clip.w;
    gl_Position = clip;
    v_uv = corner;
    v_worldY = center.y;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in float v_radiusPx;
in float v_corePx;
in float v_glow;
in float v_intensity;
in float v_worldY;
flat in vec4 v_color;
out vec4 fragColor;
void main() {
    if (_EnableYCheck > 0.5 && v_worldY < 0.0) discard;
    float r2 = dot(v_uv, v_uv);
    if (r2 > 1.0) discard;
    vec2 profile = StarProfile(r2, v_radiusPx, v_corePx, v_glow);
    vec3 tint = mix(StarHue(v_color.rgb), vec3(0.25, 0.55, 1.0), clamp(_BlueMask, 0.0, 1.0));
    vec3 rgb = mix(tint, vec3(1.0), profile.x * 0.45);
    float a = profile.y * v_intensity * _Alpha * v_color.a;
    fragColor = vec4(rgb, a);
}
#endif
