// The status panel: loading the panel bundle and composing the 320 x 240 overlay from its raw
// page (counters, bars, icons and the bars of health above 100).

#include <algorithm>
#include <stdexcept>

#include "enemies/weapons/kelvarin_weapons.h"
#include "enemies/weapons/weapon_table.h"

namespace morvath {

namespace {

using L = WeaponComponentLayout;

constexpr const char* kPanelFolder = "GameData/PS1/CD/LANGUAGE";
constexpr const char* kPanelBundle = "PNL0GFXU.BND";
constexpr const char* kAlternativePanelBundle = "PNL1GFXU.BND";
constexpr const char* kPageChunk = "TP00";
constexpr const char* kPaletteChunk = "CL00";
// A pixel of this colour is handed to the texture loader as the key when the bundle is read.
constexpr int kPanelColourKey = 0;
// Half a byte for each pixel of a 256 x 256 page. This size alone tells a 4-bit page from an 8-bit
// one, both in pageValue and in drawPanelPiece.
constexpr std::size_t kFourBitPageBytes = 0x8000;
constexpr std::uint32_t kPageSide = 256;
// The 15-bit colour of page value m lies at byte 100 + 2m of the palette chunk.
constexpr std::uint32_t kPanelPaletteOffset = 100;

// Pieces of the panel's rectangle table.
constexpr std::uint32_t kAmmoDigits = 39;       // 39..48: digits 0..9 of the small counters
constexpr std::uint32_t kPieceBelowIcons = 49;  // value 3 is see-through on pieces below this
constexpr std::uint32_t kHealthDigits = 130;    // 130..139
constexpr std::uint32_t kAmmoBar = 173;
constexpr std::uint32_t kHealthBar = 174;
constexpr std::uint32_t kSeismicIcon = 175;
constexpr std::uint32_t kArmourIcon = 176;
constexpr std::uint32_t kGrenadeIcon = 201;
constexpr std::uint8_t kSeeThroughValue = 3;

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kBarGreen = 0xFF20FF20;
constexpr std::uint32_t kBarRed = 0xFFD83024;
constexpr std::uint32_t kOverHundredColour = 0xFF5A9A9C;

constexpr std::uint32_t kAmmoBarSegments = 22;
constexpr std::uint32_t kHealthBarSegments = 20;
// Three digits are drawn, so the limit also keeps the hundreds digit within 0..9.
constexpr std::uint32_t kCounterLimit = 999;

bool isIcon(std::uint32_t piece) { return piece == kSeismicIcon || piece == kArmourIcon || piece == kGrenadeIcon; }

// Spreads 0..31 over 0..255 by whole-number division: 16 gives 131 and 31 gives 255.
std::uint32_t widen(std::uint32_t c) { return c * 255 / 31; }

}  // namespace

// Everything is read into locals first, so a bundle lacking either chunk throws before any member
// changes and the previous panel stays usable.
void KelvarinWeapons::loadPanelTextures(const std::filesystem::path& root, bool alternative) {
    const auto path = root / kPanelFolder / (alternative ? kAlternativePanelBundle : kPanelBundle);
    TextureSet textures;
    textures.load(path, kPanelColourKey);
    const FormChunks chunks = readFormChunks(path);
    const auto page = chunks.find(kPageChunk);
    const auto palette = chunks.find(kPaletteChunk);
    if (page == chunks.end() || palette == chunks.end()) throw std::out_of_range("map::at:  key not found");
    for (auto& [key, pixels] : textures.images) {
        for (auto& p : pixels) {
            // Clears the alpha of every pixel whose colour is black. drawPanelPiece skips pixels
            // by alpha alone when the page is not 4-bit, so black becomes see-through there.
            if ((p & 0x00FFFFFF) == 0) p = 0;
        }
    }
    panelTextures = std::move(textures);
    panelPage = page->second;
    panelPaletteChunk = palette->second;
    panelImage.width = kPanelWidth;
    panelImage.height = kPanelHeight;
    panelImage.x = 0;
    panelImage.y = 0;
    panelImage.pixels.assign(kPanelWidth * kPanelHeight, 0);
}

// The pointer leads into panelTextures and must not be kept across loadPanelTextures, which
// replaces that set.
const TextureRect* KelvarinWeapons::panelRect(std::uint32_t piece) const {
    return piece < panelTextures.rectangles.size() ? &panelTextures.rectangles[piece] : nullptr;
}

namespace {

// The raw page value at (x, y); 0 (transparent) outside the page.
std::uint8_t pageValue(const std::vector<std::uint8_t>& page, std::uint32_t x, std::uint32_t y) {
    if (x >= kPageSide || y >= kPageSide) return 0;
    if (page.size() == kFourBitPageBytes) {
        // Two pixels share a byte, the left one in the low half: x = 5 reads byte 2 of its row and
        // takes the high half.
        const std::uint8_t byte = page[y * (kPageSide / 2) + x / 2];
        return (x & 1) ? byte >> 4 : byte & 0x0F;
    }
    const std::size_t at = y * kPageSide + x;
    // A page shorter than 256 x 256 reads as transparent past its end, and so does an empty one.
    return at < page.size() ? page[at] : 0;
}

}  // namespace

bool KelvarinWeapons::panelPageOpaque(std::uint32_t x, std::uint32_t y) const { return pageValue(panelPage, x, y) != 0; }

// Both ends are inclusive, so 14..144 fills 131 columns. The rectangle is cut to the panel first,
// and one lying wholly outside leaves an empty loop.
void KelvarinWeapons::fillPanel(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                std::uint32_t colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min<std::int32_t>(right, kPanelWidth - 1);
    bottom = std::min<std::int32_t>(bottom, kPanelHeight - 1);
    for (std::int32_t y = top; y <= bottom; ++y) {
        for (std::int32_t x = left; x <= right; ++x) panelImage.pixels[y * kPanelWidth + x] = colour;
    }
}

void KelvarinWeapons::drawPanelPiece(std::uint32_t piece, std::int32_t x, std::int32_t y) {
    const TextureRect* rect = panelRect(piece);
    if (rect == nullptr) return;
    const bool fourBit = panelPage.size() == kFourBitPageBytes;
    // A 4-bit piece leaves out the last column and row of its rectangle: a width of 16 draws 15
    // columns. drawCounter steps by the same reduced width.
    const std::uint32_t width = fourBit ? rect->width - 1 : rect->width;
    const std::uint32_t height = fourBit ? rect->height - 1 : rect->height;
    for (std::uint32_t r = 0; r < height; ++r) {
        for (std::uint32_t k = 0; k < width; ++k) {
            std::uint32_t colour = 0;
            if (fourBit) {
                const std::uint8_t m = pageValue(panelPage, rect->x + k, rect->y + r);
                if (m == 0) continue;
                // The colour is two bytes, low byte first: m = 5 reads bytes 110 and 111. A value
                // past the end of the chunk leaves the pixel beneath untouched.
                const std::size_t at = kPanelPaletteOffset + 2u * m;
                if (at + 1 >= panelPaletteChunk.size()) continue;
                if (m == kSeeThroughValue && (piece < kPieceBelowIcons || isIcon(piece))) continue;
                const std::uint32_t c = panelPaletteChunk[at] | (panelPaletteChunk[at + 1] << 8);
                std::uint32_t red = widen(c & 0x1F), green = widen((c >> 5) & 0x1F), blue = widen((c >> 10) & 0x1F);
                // Icons are recoloured green: the brightest channel becomes green and a fifth of
                // it red and blue, so a brightest value of 200 gives (40, 200, 40).
                if (isIcon(piece)) {
                    const std::uint32_t t = std::max({red, green, blue});
                    green = t;
                    red = blue = t / 5;
                }
                colour = 0xFF000000u | (red << 16) | (green << 8) | blue;
            } else {
                colour = panelTextures.pixel(rect->key, static_cast<int>(rect->x + k), static_cast<int>(rect->y + r));
                if ((colour >> 24) == 0) continue;
            }
            // Worked out in 64 bits because k and r are unsigned; adding them to a negative x or y
            // in 32 bits would wrap to a huge positive number.
            const std::int64_t px = std::int64_t{x} + k, py = std::int64_t{y} + r;
            if (px < 0 || py < 0 || px >= kPanelWidth || py >= kPanelHeight) continue;
            panelImage.pixels[py * kPanelWidth + px] = colour;
        }
    }
}

// Finds the bar's segments in the page itself: a segment is a run of neighbouring columns that
// each have a transparent slot closed above and below by opaque pixels. Only the slots are painted
// here, and drawPanelPiece later lays the frame around them.
void KelvarinWeapons::drawPanelBar(std::uint32_t piece, std::int32_t x, std::int32_t y, std::uint32_t lit, bool red) {
    const TextureRect* rect = panelRect(piece);
    if (rect == nullptr) return;
    const auto opaque = [&](std::uint32_t k, std::uint32_t row) { return panelPageOpaque(rect->x + k, rect->y + row); };
    std::uint32_t segment = 0;
    bool previousHadSlot = false;
    for (std::uint32_t k = 0; k < rect->width; ++k) {
        bool hasSlot = false;
        std::uint32_t top = 0, bottom = 0;
        if (rect->height >= 3) {
            // Starts at row 1 because each test looks at the row above. Only the first opening
            // below an opaque pixel counts, whether or not it proves tall enough.
            for (std::uint32_t row = 1; row + 1 < rect->height; ++row) {
                if (!opaque(k, row) && opaque(k, row - 1)) {
                    top = row;
                    bottom = row;
                    while (bottom + 2 < rect->height && !opaque(k, bottom + 1)) ++bottom;
                    // The slot must be at least three rows high and have an opaque pixel directly
                    // beneath it; an opening that runs out of the rectangle is no slot.
                    hasSlot = bottom - top >= 2 && opaque(k, bottom + 1);
                    break;
                }
            }
        }
        if (hasSlot) {
            // Counted even when the column lies off the panel, so the numbering does not depend on
            // where the bar is placed.
            if (!previousHadSlot) ++segment;
            const std::int64_t column = std::int64_t{x} + k;
            if (column >= 0 && column < kPanelWidth) {
                // Segments count from 1, so lit = 3 colours the first three and lit = 0 paints
                // them all black.
                const std::uint32_t colour = segment <= lit ? (red ? kBarRed : kBarGreen) : kOpaqueBlack;
                for (std::uint32_t row = top; row <= bottom; ++row) {
                    const std::int64_t py = std::int64_t{y} + row;
                    if (py < 0 || py >= kPanelHeight) continue;
                    panelImage.pixels[py * kPanelWidth + column] = colour;
                }
            }
        }
        previousHadSlot = hasSlot;
    }
}

// Always works with three digits, leading zeros included: 7 is drawn as 007 and 1234 as 999.
void KelvarinWeapons::drawCounter(std::uint32_t value, std::uint32_t firstDigit, std::int32_t x, std::int32_t y) {
    const std::uint32_t v = std::min(value, kCounterLimit);
    const std::uint32_t digits[3] = {v / 100, v / 10 % 10, v % 10};
    for (const std::uint32_t digit : digits) {
        const TextureRect* rect = panelRect(firstDigit + digit);
        // A digit without a rectangle is left out and does not move x, so the following digit
        // takes its place.
        if (rect == nullptr) continue;
        drawPanelPiece(firstDigit + digit, x, y);
        x += static_cast<std::int32_t>(rect->width) - 1;
    }
}

// Rebuilds the panel from nothing on each call. Later drawing covers earlier, so the order
// matters: black backgrounds, bar slots, frames, then counters. The returned reference is to
// panelImage, which the next call overwrites.
const SpriteImage& KelvarinWeapons::composeStatusPanel() {
    panelImage.width = kPanelWidth;
    panelImage.height = kPanelHeight;
    panelImage.pixels.assign(kPanelWidth * kPanelHeight, 0);

    panelHealth = image.read16(L::kHealth);
    panelArmour = image.read16(L::kArmour);
    std::uint32_t clipRounds = 0;
    // Spare clips count as full magazines: a carbine with 40 rounds and 2 clips shows 240. Weapons
    // not named here add nothing.
    if (weapon == kCarbine || weapon == kAutogun) clipRounds = clipsWord() * 100u;
    if (weapon == kPistol) clipRounds = clipsWord() * 15u;
    panelAmmo = rounds + clipRounds;

    fillPanel(14, 211, 144, 229, kOpaqueBlack);
    fillPanel(215, 19, 313, 53, kOpaqueBlack);

    // The bar shows the loaded rounds alone, unlike the counter, and is full from 22 upwards.
    drawPanelBar(kAmmoBar, 14, 211, std::min(rounds, kAmmoBarSegments), false);
    drawPanelPiece(kAmmoBar, 14, 211);
    drawCounter(panelAmmo, kAmmoDigits, 18, 217);

    const bool acid = image.read16(L::kAcidTimer) != 0;
    // Each segment stands for 5 health, rounded down: 57 lights 11 and anything below 5 lights
    // none. Above 100 the bar stays at 20.
    drawPanelBar(kHealthBar, 215, 19, std::min(panelHealth * 20 / 100, kHealthBarSegments), acid);
    drawPanelPiece(kHealthBar, 215, 19);
    drawCounter(panelHealth, kHealthDigits, 221, 22);

    const std::uint32_t explosives = image.read16(weapon == kCarbine ? L::kGrenades : L::kSeismicCharges);
    if (explosives != 0) {
        drawPanelPiece(weapon == kCarbine ? kGrenadeIcon : kSeismicIcon, 221, 57);
        drawCounter(explosives, kAmmoDigits, 281, 57);
    }
    if (panelArmour != 0) {
        // Armour moves up into the explosives' row when that row is empty.
        const std::int32_t row = explosives != 0 ? 72 : 57;
        drawPanelPiece(kArmourIcon, 221, row);
        drawCounter(panelArmour, kAmmoDigits, 281, row);
    }

    // Bars of health above 100 (none at 100 or below).
    if (panelHealth > 100) {
        const std::uint32_t extra = std::min<std::uint32_t>(panelHealth, 200) - 100;
        // One bar for each full 10 above 100, but at least one: 105 gives 1, 130 gives 3, and 200
        // or more gives 10, the number of stored heights.
        const std::uint32_t bars = extra < 20 ? 1 : extra / 10;
        for (std::uint32_t i = 0; i < bars; ++i) {
            const std::int32_t h = image.read16(L::kOverHundredBars + 2 * i);
            if (h == 0) continue;
            const auto left = static_cast<std::int32_t>(265 + 4 * i);
            // Bars are three columns wide with one column between them and stand on row 46. A
            // height of 5 fills rows 42..46.
            fillPanel(left, std::max(47 - h, 0), left + 2, 46, kOverHundredColour);
        }
    }

    // Opaque black counts too, since only a wholly zero pixel is transparent.
    panelOpaquePixels = static_cast<std::uint32_t>(
        std::count_if(panelImage.pixels.begin(), panelImage.pixels.end(), [](std::uint32_t p) { return p != 0; }));
    return panelImage;
}

}  // namespace morvath
