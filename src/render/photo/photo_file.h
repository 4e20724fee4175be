#pragma once
// Photo files: 32-bit BMP pictures named after the local time they were taken,
// "Morvath_Photo_YYYYMMDD_hhmmss.bmp", or "..._hhmmss_N.bmp" with the first free N from 1 when
// that name is taken.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/system/local_time.h"
#include "render/canvas.h"

namespace morvath {

// The name for suffix 0 (the plain name) or N.
std::string photoFileName(const plat::LocalTime& time, std::uint32_t suffix);

// The first name in `folder` no file or folder has yet: the plain name, then suffixes 1, 2, 3...
std::filesystem::path freePhotoPath(const std::filesystem::path& folder, const plat::LocalTime& time);

// Writes the picture at `path` as a photo: its colours, with the fourth byte of every pixel 0 as a
// picture read back from the screen has it. Nothing is left at `path` when writing fails;
// throws std::runtime_error "Cannot write <path>", or std::length_error for a picture too large
// for the format.
void writePhotoFile(const std::filesystem::path& path, const ImageView& picture);

}  // namespace morvath
