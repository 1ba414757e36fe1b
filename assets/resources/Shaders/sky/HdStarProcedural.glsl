// The high-definition stars drawn procedurally from gl_VertexID and the three storage buffers
// turned with the sky by _RotationMatrix: six vertices (two triangles) per star, or with _Points
// one point sprite per star (the draw's first vertex picks the star).
#pragma version 430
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
uniform int _Points;

#include "sky/StarSprite.inc"

#ifdef VERTEX
layout(std430) readonly buffer _StarBuffer { float starPositions[]; };
layout(std430) readonly buffer _StarSizes { float starSizes[]; };
layout(std430) readonly buffer _StarColors { vec4 starColors[]; };
out vec2 v_uv;
out float v_radiusPx;
out float v_corePx;
out float v_glow;
out vec4 v_color;
const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
void main() {
    int star = _Points != 0 ? gl_VertexID : gl_VertexID / 6;
    vec2 corner = _Points != 0 ? vec2(0.0) : kCorners[gl_VertexID % 6];
    vec3 p = vec3(starPositions[3 * star], starPositions[3 * star + 1], starPositions[3 * star + 2]);
    vec4 world = _RotationMatrix * vec4(p, 1.0);
    vec4 clip = engine_MatrixVP * world;
    float m = (1.0 - starSizes[star]) / 0.04 - 5.0;
    float mEff = StarEffectiveMagnitude(m, engine_MatrixP);
    StarSpriteSize(mEff, engine_ScreenParams, v_radiusPx, v_corePx, v_glow);
    float radiusPx = v_radiusPx;
    float intensity = clamp(pow(10.0, -0.3 * (mEff - 4.0)), 0.0, 1.0);
    clip.xy += corner * radiusPx * 2.0 * engine_ScreenParams.zw * clip.w;
    // Culled (outside the view): too faint, or below the horizon while the check is on.
    bool hidden = intensity < 0.004 || (_EnableYCheck > 0.5 && world.y < 0.0);
    gl_Position = hidden ? vec4(2.0, 2.0, 2.0, 1.0) : clip;
    gl_PointSize = 2.0 * radiusPx;  // the quad's side
    v_uv = corner;
    v_color = vec4(starColors[star].rgb, intensity);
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
    vec2 uv = _Points != 0 ? gl_PointCoord * 2.0 - 1.0 : v_uv;
    float r2 = dot(uv, uv);
    if (r2 > 1.0) discard;
    vec2 profile = StarProfile(r2, v_radiusPx, v_corePx, v_glow);
    vec3 rgb = mix(StarHue(v_color.rgb), vec3(1.0), profile.x * 0.45);
    fragColor = vec4(rgb, profile.y * v_color.a * _Alpha);
}
#endif
