// Writes COMUNI.ZET from the list of places:
//   build_archive <places.csv> <COMUNI.ZET> [formed_from.csv]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tools/places.h"

// Builds the archive from the place list in `argv[1]` and, when a fourth argument is given, the
// merger list in `argv[3]`. Both files are read whole in binary; without a merger file the merger
// text is empty. The program exits with 2 on a wrong argument count and with 1 on any read, build
// or write failure. A PlaceListError is reported as `path:line: error: message`. The bytes go
// first to the output path plus ".part" (for example "COMUNI.ZET.part"), which is checked after
// closing and then renamed over the output. On a failed write or rename, the part file is removed.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: " << argv[0] << " <places.csv> <COMUNI.ZET> [formed_from.csv]\n";
    return 2;
  }
  const std::filesystem::path input = argv[1];
  const std::filesystem::path output = argv[2];

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input.string() << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::ostringstream mergers;
  if (argc == 4) {
    std::ifstream merged(argv[3], std::ios::binary);
    if (!merged) {
      std::cerr << argv[3] << ": cannot be read\n";
      return 1;
    }
    mergers << merged.rdbuf();
  }

  std::string archive;
  try {
    archive = zet::BuildComuniArchive(text.str(), mergers.str());
  } catch (const zet::PlaceListError& e) {
    std::cerr << input.string() << ":" << e.line() << ": error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << input.string() << ": error: " << e.what() << "\n";
    return 1;
  }

  // Written aside and renamed, so that a failed run never leaves half an archive behind.
  const std::filesystem::path partial = output.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
      std::cerr << partial.string() << ": cannot be written\n";
      std::filesystem::remove(partial);
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::cerr << output.string() << ": " << error.message() << "\n";
    std::filesystem::remove(partial, error);
    return 1;
  }
  return 0;
}
