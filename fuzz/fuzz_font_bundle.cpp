// Arbitrary bytes as a font bundle: the first byte picks the large or the panel font, the rest is
// the bundle. A loaded font measures and draws a few texts, wrapped and not.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "render/bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    try {
        const auto chunks = morvath::parseFormChunks({data + 1, size - 1}, "fuzz");
        morvath::BitmapFont font;
        if (data[0] & 1) {
            font.loadPanelChunks(chunks, "fuzz");
        } else {
            font.loadFontBundleChunks(chunks);
        }
        static morvath::Canvas canvas(48, 24);
        canvas.clear();
        const double scale = 0.5 + (data[0] >> 1) / 32.0;
        (void)font.textWidth(L"Az ~?\u2014", scale);
        font.drawLine(canvas, L"Az ~?\u00E9", -3, 2, scale, morvath::Rgb{255, 200, 100});
        font.drawLines(canvas, L"A\n\nB", 1, -4, scale, morvath::Rgb{1, 2, 3});
        font.drawWrapped(canvas, L"Word wrapped  text\tinside\r\n a box", {2, 2, 30, 20}, scale,
                         morvath::Rgb{9, 9, 9}, data[0] & 2);
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {     // a missing page or palette chunk; the bundle loader's own
    } catch (const std::invalid_argument&) { // a page identifier without digits
    }
    return 0;
}
