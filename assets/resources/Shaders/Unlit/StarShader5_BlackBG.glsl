// A picture on a black background drawn as a screen-facing sprite at the object's origin
// (minor bodies, satellites, special stars): black adds nothing, so no cut-out is needed.
// Its size follows _Size (the magnitude's size factor), its strength the star alpha.
#pragma queue StarPictures
#pragma blend premultiplied
#pragma zwrite off
#pragma cull off

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Size;
uniform float _Alpha;
uniform float _BlueMask;
uniform float _EnableYCheck;
uniform vec4 engine_ScreenParams;
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
out float v_worldY;
void main() {
    vec4 center = engine_ObjectToWorld * vec4(0.0, 0.0, 0.0, 1.0);
    vec4 clip = engine_MatrixVP * center;
    float scale = max(engine_ScreenParams.y / 1920.0, 0.85);
    float radiusPx = mix(14.0, 48.0, clamp(_Size, 0.0, 1.0)) * scale;
    vec2 corner = a_uv * 2.0 - 1.0;
    clip.xy += corner * radiusPx * 2.0 * engine_ScreenParams.zw * clip.w;
    gl_Position = clip;
    v_uv = a_uv;
    v_worldY = center.y;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in float v_worldY;
out vec4 fragColor;
void main() {
    if (_EnableYCheck > 0.5 && v_worldY < 0.0) discard;
    vec4 t = texture(_MainTex, v_uv);
    vec3 rgb = mix(t.rgb * _Color.rgb, vec3(0.25, 0.55, 1.0) * max(max(t.r, t.g), t.b),
                   clamp(_BlueMask, 0.0, 1.0));
    float k = clamp(_Alpha, 0.0, 1.0) * _Color.a * t.a;
    fragColor = vec4(rgb * k, k * max(max(t.r, t.g), t.b));
}
#endif
