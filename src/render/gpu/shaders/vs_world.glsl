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
noperspective out vec4 v_color0;  // shades interpolate across the screen, as in software
out float v_depth;

void main() {
    vec2 ndc = a_position.xy / u_screen.xy * 2.0 - 1.0;
    float z = a_position.z;
    gl_Position = vec4(ndc * z, z - 32.0, z);
    v_texcoord0 = a_texcoord0;
    v_color0 = a_color0;
    v_depth = z;
}
