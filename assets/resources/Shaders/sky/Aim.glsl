// The aim marker of a picked high-definition star: a screen-facing ring with four ticks at the
// object's origin, the same size in pixels at every zoom.
#pragma queue Marks
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform vec4 _Color;
uniform float _RadiusPx;
uniform vec4 engine_ScreenParams;
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
out float v_radiusPx;
void main() {
    vec4 clip = engine_MatrixVP * (engine_ObjectToWorld * vec4(0.0, 0.0, 0.0, 1.0));
    float radiusPx = _RadiusPx * max(engine_ScreenParams.y / 1920.0, 0.85);
    vec2 corner = a_uv * 2.0 - 1.0;
    clip.xy += corner * radiusPx * 2.0 * engine_ScreenParams.zw * clip.w;
    gl_Position = clip;
    v_uv = corner;
    v_radiusPx = radiusPx;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in float v_radiusPx;
out vec4 fragColor;
void main() {
    float px = 1.0 / v_radiusPx;  // one pixel in quad units
    float r = length(v_uv);
    float ring = 1.0 - smoothstep(1.2 * px, 2.2 * px, abs(r - 0.62));
    // Ticks on the axes between the ring and the edge.
    float onAxis = min(abs(v_uv.x), abs(v_uv.y));
    float tick = (1.0 - smoothstep(0.8 * px, 1.8 * px, onAxis)) * step(0.68, r) * step(r, 0.96);
    float a = max(ring, tick) * _Color.a;
    if (a <= 0.0) discard;
    fragColor = vec4(_Color.rgb, a);
}
#endif
