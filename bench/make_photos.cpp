// Writes camera-like JPEGs (6000 x 4000 unless a size is given),
// photo-001.jpg and on, each with other content, into a folder; files
// already there are kept.
//
//   lf_make_photos FOLDER COUNT [WxH]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/photo_jpeg.h"

int main(int argc, char** argv) {
  int width = 6000;
  int height = 4000;
  if ((argc != 3 && argc != 4) || (argc == 4 && (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 ||
                                                  width < 16 || height < 16 || width > 20000 || height > 20000))) {
    std::fprintf(stderr, "usage: lf_make_photos FOLDER COUNT [WxH]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int count = std::atoi(argv[2]);
  std::filesystem::create_directories(folder);
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%03d.jpg", i);
    const auto file = folder / name;
    if (std::filesystem::exists(file)) continue;
    const auto bytes = lf::bench::MakeCameraJpeg(width, height, 6, static_cast<uint32_t>(i));
    const auto part = folder / (std::string(name) + ".part");
    std::ofstream(part, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(part, file);
  }
  return 0;
}
