// The device camera's picture behind the sky (the AR screen): _MainTex is the camera texture,
// _Alpha its opacity over the camera's clear colour.
#pragma queue Overlay
#pragma blend alpha
#pragma zwrite off
#pragma ztest always
#pragma cull off

uniform sampler2D _MainTex;
uniform float _Alpha = 1.0;

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 engine_MatrixP;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = engine_MatrixP * vec4(a_position.xy, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = vec4(texture(_MainTex, v_uv).rgb, 1.0) * v_color;
    fragColor = vec4(c.rgb, c.a * clamp(_Alpha, 0.0, 1.0));
}
#endif
