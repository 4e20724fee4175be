#version 330 core
// The photo depth-of-field composite, the software depth of field's blur on the GPU: focus at
// the frame's centre, sixteen taps on a golden-angle spiral within a radius that grows with the
// distance from the focus (up to 14 pixels on a 720-line frame at full strength), and no tap
// taken from a surface much nearer than the pixel.

in vec2 v_texcoord0;

uniform sampler2D s_tex;         // the world's colour
uniform sampler2D s_photoDepth;  // its depth, half size
uniform vec4 u_photoDof;         // 1 / render width, 1 / render height, strength, render height

out vec4 fragColor;

float depthAt(vec2 uv) {
    vec3 c = floor(texture(s_photoDepth, uv).rgb * 255.0 + 0.5);
    float d = (c.r * 65536.0 + c.g * 256.0 + c.b) / 16777215.0 * 65535.0;
    return d > 0.0 ? min(d, 65535.0) : 65535.0;
}

vec2 roundHalfAway(vec2 v) { return sign(v) * floor(abs(v) + 0.5); }

void main() {
    vec2 size = floor(1.0 / u_photoDof.xy + 0.5);
    vec2 pixel = min(floor(v_texcoord0 * size), size - 1.0);
    vec2 uv = (pixel + 0.5) / size;
    vec4 here = texture(s_tex, uv);
    float d = depthAt(uv);
    float focus = depthAt((floor(size * 0.5) + 0.5) / size);
    float largest = u_photoDof.w * (u_photoDof.z * 14.0) / 720.0;
    float blur = clamp(abs(d - focus) / max(256.0, max(focus, d)) * 2.0 - 0.04, 0.0, 1.0) * largest;
    if (blur < 0.5) {
        fragColor = here;
        return;
    }
    vec3 sum = here.rgb;
    float count = 1.0;
    for (int k = 0; k < 16; ++k) {
        float angle = float(k) * 2.3999631;
        float radius = sqrt((float(k) + 0.5) * 0.0625);
        vec2 tap = clamp(roundHalfAway(vec2(cos(angle), sin(angle)) * radius * blur + pixel), vec2(0.0), size - 1.0);
        vec2 tapUv = (tap + 0.5) / size;
        if (0.85 * d > depthAt(tapUv)) continue;
        sum += texture(s_tex, tapUv).rgb;
        count += 1.0;
    }
    fragColor = vec4(floor(sum / count * 255.0 + 0.5) / 255.0, here.a);
}
