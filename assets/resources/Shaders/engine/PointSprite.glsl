// Round points of a Points mesh: a_uv.x is each point's diameter in pixels (times _PointSize),
// a_color its colour; soft edge over the outer pixel. Additive by default.
#pragma queue Transparent
#pragma blend additive
#pragma zwrite off
#pragma cull off
uniform mat4 engine_MatrixMVP;
uniform vec4 _Color = vec4(1.0);
uniform float _PointSize = 1.0;
uniform float _Alpha = 1.0;

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
out vec4 v_color;
out float v_size;
void main() {
  gl_Position = engine_MatrixMVP * vec4(a_position, 1.0);
  v_size = max(a_uv.x * _PointSize, 1.0);
  gl_PointSize = v_size;
  v_color = a_color * _Color;
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
in float v_size;
out vec4 fragColor;
void main() {
  float r = length(gl_PointCoord - vec2(0.5)) * v_size;  // pixels from the centre
  float edge = clamp(v_size * 0.5 - r + 0.5, 0.0, 1.0);
  fragColor = vec4(v_color.rgb, v_color.a * edge * _Alpha);
}
#endif
