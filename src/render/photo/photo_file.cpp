/*
 * Names a photo, finds a free path for it and writes the picture there. The search only looks and
 * reserves nothing, so a photo must be written before the next path is asked for, or both can get
 * the same name.
 */
#include "render/photo/photo_file.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/system/replace_file.h"
#include "render/bmp_file.h"

namespace morvath {

std::string photoFileName(const plat::LocalTime& time, std::uint32_t suffix) {
    char name[96];
    if (suffix == 0) {
        std::snprintf(name, sizeof name, "Morvath_Photo_%04u%02u%02u_%02u%02u%02u.bmp", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
    } else {
        std::snprintf(name, sizeof name, "Morvath_Photo_%04u%02u%02u_%02u%02u%02u_%u.bmp", time.year, time.month,
                      time.day, time.hour, time.minute, time.second, suffix);
    }
    return name;
}

std::filesystem::path freePhotoPath(const std::filesystem::path& folder, const plat::LocalTime& time) {
    for (std::uint32_t suffix = 0;; ++suffix) {
        std::filesystem::path path = folder / photoFileName(time, suffix);
        std::error_code error;
        // symlink_status does not follow links, so a dangling link also counts as taken. A status
        // that cannot be determined counts as free, which ends the loop; the write then reports
        // the problem.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return path;
    }
}

void writePhotoFile(const std::filesystem::path& path, const ImageView& picture) {
    std::vector<std::uint8_t> file = encodeTopDownBmp(picture);
    // Starts at the fourth byte of the first pixel after the header and steps one pixel at a time.
    for (std::size_t at = kBmpHeaderSize + 3; at < file.size(); at += 4) file[at] = 0;
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    if (!plat::replaceFile(path, bytes)) throw std::runtime_error("Cannot write " + path.string());
}

}  // namespace morvath
