// A catalogue star (or a star-like body): a screen-facing sprite at the object's origin whose
// size and brightness follow the magnitude encoded in _Size (1 at magnitude -5, 0 at 20).
#pragma queue Transparent
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform vec4 _Color;
uniform float _Size;
uniform float _Alpha;
uniform float _BlueMask;
uniform float _EnableYCheck;
uniform vec4 engine_ScreenParams;
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;
uniform mat4 engine_MatrixP;

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
out float v_radiusPx;
out float v_corePx;
out float v_glow;
out float v_intensity;
out float v_worldY;
void main() {
    vec4 center = engine_ObjectToWorld * vec4(0.0, 0.0, 0.0, 1.0);
    vec4 clip = engine_MatrixVP * center;
    // Magnitude back from the size factor (size = 1 - 0.94 (m + 5) / 25).
    float m = (1.0 - _Size) * 25.0 / 0.94 - 5.0;
    // Zooming in shows fainter stars and larger discs, as an eyepiece does.
    float zoom = clamp(engine_MatrixP[1][1] * 0.4663, 1.0, 400.0);
    float mEff = m - 1.25 * log(zoom) / log(10.0);
    // Quad radius and the sharp core's radius in pixels; bright stars get a wide soft glow.
    float scale = max(engine_ScreenParams.y / 1920.0, 0.85);
    float radiusPx = clamp(18.0 * pow(10.0, -0.15 * mEff), 2.5, 40.0) * scale;
    v_radiusPx = radiusPx;
    v_corePx = max(1.3 * scale, 0.2 * radiusPx);
    v_glow = clamp(0.55 - 0.12 * mEff, 0.1, 0.75);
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
out vec4 fragColor;
void main() {
    if (_EnableYCheck > 0.5 && v_worldY < 0.0) discard;
    float r2 = dot(v_uv, v_uv);
    if (r2 > 1.0) discard;
    // A bright core and a soft halo.
    float rPx = sqrt(r2) * v_radiusPx;
    float core = exp(-(rPx * rPx) / (v_corePx * v_corePx));
    float halo = v_glow * exp(-r2 * 4.0) * (1.0 - r2);
    // The colours come mixed 70 per cent toward white; the halo takes most of the hue back.
    vec3 hue = clamp(vec3(1.0) - (vec3(1.0) - _Color.rgb) * 2.4, 0.0, 1.0);
    vec3 tint = mix(hue, vec3(0.25, 0.55, 1.0), clamp(_BlueMask, 0.0, 1.0));
    vec3 rgb = mix(tint, vec3(1.0), core * 0.45);
    float a = clamp(core + halo, 0.0, 1.0) * v_intensity * _Alpha * _Color.a;
    fragColor = vec4(rgb, a);
}
#endif
