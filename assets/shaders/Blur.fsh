// A box blur: the mean of sampleNum x sampleNum texels spread over a square of side twice
// blurRadius (in pixels) around the fragment. A radius of 0 shows the texture as it is.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const float kMaxSamples = 16.0;

vec4 blur(vec2 centre)
{
    if (blurRadius <= 0.0 || sampleNum <= 1.0) return texture2D(u_texture, centre);
    float samples = min(sampleNum, kMaxSamples);
    vec2 texel = 1.0 / resolution;
    float stride = 2.0 * blurRadius / (samples - 1.0);
    vec4 sum = vec4(0.0);
    for (float i = 0.0; i < kMaxSamples; i += 1.0) {
        if (i >= samples) break;
        for (float j = 0.0; j < kMaxSamples; j += 1.0) {
            if (j >= samples) break;
            vec2 offset = vec2(i * stride - blurRadius, j * stride - blurRadius);
            sum += texture2D(u_texture, centre + offset * texel);
        }
    }
    return sum / (samples * samples);
}

void main()
{
    gl_FragColor = blur(v_texCoord) * v_fragmentColor;
}
