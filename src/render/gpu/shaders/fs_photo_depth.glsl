#version 330 core
// The photo depth pass: the opaque world's depth as colour, 24 bits over red (high), green and
// blue (low), 65535 and beyond white, which is also what the target is cleared to.

in vec2 v_texcoord0;
in float v_depth;

uniform sampler2D s_tex;

out vec4 fragColor;

void main() {
    if (texture(s_tex, v_texcoord0).a * 255.0 < 0.5) discard;
    float q = floor(clamp(v_depth / 65535.0, 0.0, 1.0) * 16777215.0 + 0.5);
    float high = floor(q / 65536.0);
    float middle = floor((q - high * 65536.0) / 256.0);
    float low = q - high * 65536.0 - middle * 256.0;
    fragColor = vec4(high, middle, low, 255.0) / 255.0;
}
