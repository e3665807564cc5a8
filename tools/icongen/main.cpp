// Draws the web page's home-screen icons (icon-192.png, icon-512.png into the folder given):
// a crowd of little blue figures on a road, running through a green gate. Our own picture,
// drawn from shapes, four samples a pixel each way.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace {

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The picture at a point of the unit square (y down).
Colour Sample(float x, float y) {
    Colour c = Mix({0.36f, 0.72f, 0.98f}, {0.70f, 0.90f, 1.0f}, y);  // sky
    // The road narrows towards the horizon at y = 0.32.
    if (y > 0.32f) {
        const float half = 0.08f + (y - 0.32f) * 0.75f;
        c = std::fabs(x - 0.5f) < half ? Colour{0.55f, 0.57f, 0.62f} : Colour{0.42f, 0.75f, 0.35f};
        if (std::fabs(x - 0.5f) < half && std::fabs(std::fabs(x - 0.5f) - half) < 0.012f) c = {0.95f, 0.95f, 0.95f};
    }
    // The gate across the road: two posts and a see-through green band.
    const float gateTop = 0.36f, gateBottom = 0.50f;
    if (y > gateTop && y < gateBottom && std::fabs(x - 0.5f) < 0.26f) c = Mix(c, {0.25f, 0.85f, 0.35f}, 0.55f);
    if (y > 0.30f && y < 0.58f && std::fabs(std::fabs(x - 0.5f) - 0.27f) < 0.018f) c = {0.95f, 0.95f, 0.98f};
    // The crowd: rows of figures, nearer rows larger and lower.
    for (int row = 0; row < 4; ++row) {
        const float scale = 0.045f + 0.012f * static_cast<float>(row);
        const float cy = 0.56f + 0.085f * static_cast<float>(row);
        const int count = 3 + row;
        for (int i = 0; i < count; ++i) {
            const float cx = 0.5f + (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * scale * 1.7f +
                             (row % 2 ? 0.01f : -0.01f);
            const float dx = x - cx;
            const float headY = cy - scale * 1.1f;
            const bool head = dx * dx + (y - headY) * (y - headY) < scale * scale * 0.30f;
            const bool body = std::fabs(dx) < scale * 0.45f && y > headY + scale * 0.35f && y < cy + scale * 0.9f;
            if (head || body) c = head ? Colour{0.98f, 0.82f, 0.65f} : Colour{0.15f, 0.35f, 0.95f};
        }
    }
    return c;
}

bool Draw(const std::string& file, int size) {
    constexpr int kSamples = 4;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Colour sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Colour c = Sample((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                                                static_cast<float>(size),
                                            (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                                                static_cast<float>(size));
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            const float n = kSamples * kSamples;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * size + px) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(sum.r / n, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(sum.g / n, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(sum.b / n, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = 255;  // home screens mask the corners themselves
        }
    }
    return stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: throng_icongen FOLDER\n");
        return 2;
    }
    for (const int size : {192, 512}) {
        const std::string file = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
        if (!Draw(file, size)) {
            std::fprintf(stderr, "throng_icongen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
