#version 330 core
// World batches and the full-screen quads: the texture times the vertex colour; texels with
// alpha 0 are holes. World batches may be fogged (u_screen.z = 1) with the software rasteriser's
// distance fade, and coloured by a photo filter (u_screen.w, 1..6) with the photo mode's
// formulas, worked on the pixel's bytes so the two paths agree.

in vec2 v_texcoord0;
in vec4 v_colorTimesDepth;  // the vertex colour × depth (see the vertex shader)
in float v_depth;

uniform sampler2D s_tex;
uniform vec4 u_screen;

out vec4 fragColor;

float unit(float v) { return clamp(v, 0.0, 1.0); }

vec3 photoFilter(vec3 colour, int choice) {
    vec3 c = floor(colour * 255.0 + 0.5) / 255.0;
    float luma = unit(c.b * 0.114 + (c.r * 0.299 + c.g * 0.587));
    float p = pow(luma, 0.72);
    if (choice == 1) {
        return vec3(unit((p - 0.38) * 1.85 + 0.35));
    }
    if (choice == 2) {
        float q = unit(1.35 * pow(luma, 0.58));
        return vec3(0.035 * q, q, 0.12 * q);
    }
    if (choice == 3) {
        float k = unit((p - 0.32) * 1.4 + 0.35);
        return vec3(0.3 * k, 0.82 * k, min(1.0, 1.05 * k + 0.035));
    }
    if (choice == 4) {
        float k = unit(1.18 * p);
        return vec3(min(1.0, 1.3 * k), 0.64 * k, 0.055 * k);
    }
    if (choice == 5) {
        float k = unit((p - 0.3) * 1.25 + 0.3);
        return vec3(min(1.0, 1.18 * k), 0.85 * k, 0.48 * k);
    }
    vec3 ramp[6] = vec3[6](vec3(0.005, 0.005, 0.06), vec3(0.10, 0.025, 0.48), vec3(0.72, 0.025, 0.25),
                           vec3(1.0, 0.18, 0.015), vec3(1.0, 0.78, 0.02), vec3(1.0, 1.0, 0.90));
    float t = 5.0 * pow(luma, 0.65);
    int k = min(int(t), 4);
    float f = min(t - float(k), 1.0);
    return (1.0 - f) * ramp[k] + f * ramp[k + 1];
}

void main() {
    vec4 texel = texture(s_tex, v_texcoord0);
    if (texel.a * 255.0 < 0.5) discard;
    vec4 colour = texel * (v_colorTimesDepth / v_depth);
    colour.rgb = min(colour.rgb, vec3(1.0));
    if (u_screen.z > 0.5) {
        // Fades from depth 2040 and is black from 5100 on.
        float f = clamp(floor(v_depth / 12.0) - 170.0, 0.0, 255.0);
        colour.rgb *= (255.0 - f) / 256.0;
    }
    int choice = int(u_screen.w + 0.5);
    if (choice >= 1 && choice <= 6) {
        colour.rgb = floor(clamp(photoFilter(colour.rgb, choice), 0.0, 1.0) * 255.0 + 0.5) / 255.0;
    }
    fragColor = colour;
}
