// UI quads in screen pixels: images sample _MainTex, text samples the coverage of the font atlas.
// a_normal.x selects the source per vertex (0 image, 1 text), so text and images share a batch.
#pragma queue Overlay
#pragma blend alpha
#pragma zwrite off
#pragma ztest always
#pragma cull off

uniform sampler2D _MainTex;
uniform sampler2D _FontTex;

#ifdef VERTEX
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 engine_MatrixP;
out vec2 v_uv;
out vec4 v_color;
out float v_mode;
void main() {
    gl_Position = engine_MatrixP * vec4(a_position.xy, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_mode = a_normal.x;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
in float v_mode;
out vec4 fragColor;
void main() {
    vec4 c;
    if (v_mode > 0.5)
        c = vec4(1.0, 1.0, 1.0, texture(_FontTex, v_uv).r);
    else
        c = texture(_MainTex, v_uv);
    fragColor = c * v_color;
}
#endif
