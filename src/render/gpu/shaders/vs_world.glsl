#version 330 core
// Every pass's vertex shader. Vertices arrive in the frame's screen space: x and y in pixels of
// u_screen.xy (y down), z the camera depth. The device keeps its targets top row first, so y maps
// straight onto GL's y. w = z gives perspective-correct texturing, as the software rasteriser
// does; depth is 1 - 32/z, so the composer's near plane (32) lands in the middle of the range
// and full-screen quads, which lie on it, are never clipped.

in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;

uniform vec4 u_screen;  // HUD width, HUD height, fog on (1), photo filter

out vec2 v_texcoord0;
// Shades interpolate across the screen, as in software. They travel multiplied by the depth and
// are divided by the interpolated depth in the fragment shader: that is linear on the screen, and
// unlike a noperspective varying it survives the clipping of triangles that reach past the
// screen's edges (Mesa's llvmpipe garbles noperspective varyings of clipped triangles).
out vec4 v_colorTimesDepth;
out float v_depth;

void main() {
    vec2 ndc = a_position.xy / u_screen.xy * 2.0 - 1.0;
    float z = a_position.z;
    gl_Position = vec4(ndc * z, z - 32.0, z);
    v_texcoord0 = a_texcoord0;
    v_colorTimesDepth = a_color0 * z;
    v_depth = z;
}
