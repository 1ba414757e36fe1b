// The high-definition stars drawn procedurally: six vertices (two triangles) per star built
// from gl_VertexID and the three storage buffers; turned with the sky by _RotationMatrix.
#pragma version 430
#pragma queue Transparent+10
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform mat4 _RotationMatrix;
uniform float _Alpha;
uniform vec4 engine_ScreenParams;
uniform mat4 engine_MatrixVP;
uniform mat4 engine_MatrixP;

#ifdef VERTEX
layout(std430) readonly buffer _StarBuffer { float starPositions[]; };
layout(std430) readonly buffer _StarSizes { float starSizes[]; };
layout(std430) readonly buffer _StarColors { vec4 starColors[]; };
out vec2 v_uv;
out vec4 v_color;
const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
void main() {
    int star = gl_VertexID / 6;
    vec2 corner = kCorners[gl_VertexID % 6];
    vec3 p = vec3(starPositions[3 * star], starPositions[3 * star + 1], starPositions[3 * star + 2]);
    vec4 clip = engine_MatrixVP * (_RotationMatrix * vec4(p, 1.0));
    float m = (1.0 - starSizes[star]) / 0.04 - 5.0;
    float zoom = clamp(engine_MatrixP[1][1] * 0.4663, 1.0, 400.0);
    float mEff = m - 1.25 * log(zoom) / log(10.0);
    float radiusPx = clamp(13.0 * pow(10.0, -0.13 * mEff), 1.3, 28.0) * max(engine_ScreenParams.y / 1920.0, 0.6);
    float intensity = clamp(pow(10.0, -0.3 * (mEff - 3.5)), 0.0, 1.0);
    clip.xy += corner * radiusPx * 2.0 * engine_ScreenParams.zw * clip.w;
    gl_Position = intensity < 0.004 ? vec4(2.0, 2.0, 2.0, 1.0) : clip;  // culled: outside the view
    v_uv = corner;
    v_color = vec4(starColors[star].rgb, intensity);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    float r2 = dot(v_uv, v_uv);
    if (r2 > 1.0) discard;
    float core = exp(-r2 * 6.0);
    float halo = 0.3 * exp(-r2 * 3.0);
    // The colours come mixed 70 per cent toward white; the halo takes most of the hue back.
    vec3 hue = clamp(vec3(1.0) - (vec3(1.0) - v_color.rgb) * 2.4, 0.0, 1.0);
    vec3 rgb = mix(hue, vec3(1.0), core * 0.45);
    fragColor = vec4(rgb, clamp(core + halo, 0.0, 1.0) * v_color.a * _Alpha);
}
#endif
