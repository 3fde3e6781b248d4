// A command-line window onto the WAV layer for the interoperability test: it reads files with
// the reader the Open command uses and writes them with the routines of the Save command.
//   wavcheck info IN                  prints the load status, channels, rate and data bytes
//   wavcheck load IN                  only loads IN, as the Open command does; fails unless loaded
//   wavcheck dump IN RAW              writes the loaded data bytes to RAW
//   wavcheck resave IN OUT            loads IN and saves it as OUT, as after an Open
//   wavcheck block OUT RAW CH RATE    saves a patterned block as OUT in drawing mode, and the
//                                     samples OUT must hold to RAW
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "wavefile/save_routines.h"
#include "wavefile/wave_loader.h"

namespace {

const char* FaultName(wavefile::Fault f) {
  switch (f) {
    case wavefile::Fault::CannotOpen:
      return "CannotOpen";
    case wavefile::Fault::ChunkNotFound:
      return "ChunkError";
    case wavefile::Fault::ReadFailed:
      return "ReadError";
    case wavefile::Fault::NotSixteenBit:
      return "NotSixteenBit";
    case wavefile::Fault::RateTooHigh:
      return "RateTooHigh";
    case wavefile::Fault::RateZero:
      return "RateZero";
    case wavefile::Fault::UnsupportedChannels:
      return "UnsupportedChannels";
    case wavefile::Fault::OutOfMemory:
      return "OutOfMemory";
    case wavefile::Fault::TooLarge:
      return "TooLarge";
    case wavefile::Fault::WriteFailed:
      return "WriteFailed";
    case wavefile::Fault::SharedFolderLink:
      return "SharedFolderLink";
    case wavefile::Fault::NotPng:
      return "NotPng";
    case wavefile::Fault::WrongSize:
      return "WrongSize";
  }
  return "?";
}

bool WriteRaw(const std::string& path, const void* data, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: wavcheck info IN | load IN | dump IN RAW | resave IN OUT\n"
               "       wavcheck block OUT RAW CH RATE\n";
  return 2;
}

// A save that failed says why.
int Saved(const wavefile::SaveOutcome& outcome) {
  if (outcome.code == SaveResultOk) return 0;
  std::cerr << outcome.failure->Text() << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "block") {
    if (argc != 6) return Usage();
    const int channels = std::atoi(argv[4]);
    const int rate = std::atoi(argv[5]);
    if ((channels != 1 && channels != 2) || rate < 1 || rate > 48000) return Usage();
    std::vector<std::int16_t> block(96000);
    std::uint32_t x = 12345;
    for (std::int16_t& v : block) {
      x = x * 1103515245u + 12345u;
      v = static_cast<std::int16_t>(x >> 16);
    }
    if (const int failed =
            Saved(wavefile::SaveGeneratedBlock(argv[2], block, rate, channels - 1))) {
      return failed;
    }
    std::string expected;
    const std::size_t second = static_cast<std::size_t>(channels * rate) * 2;
    for (int repeat = 0; repeat < 3; ++repeat) {
      expected.append(reinterpret_cast<const char*>(block.data()), second);
    }
    return WriteRaw(argv[3], expected.data(), expected.size()) ? 0 : 1;
  }

  wavefile::Result<wavefile::LoadedWave> r = wavefile::LoadWaveFile(argv[2]);
  if (command == "info") {
    if (!r) {
      std::cout << FaultName(r.error().fault) << " 0 0 0\n";
      return 0;
    }
    const wavefile::LoadedWave& w = r.value();
    std::cout << "Loaded " << w.format.nChannels << ' ' << w.format.nSamplesPerSec << ' '
              << w.dataBytes << '\n';
    return 0;
  }
  if (!r) {
    std::cerr << r.error().Text() << '\n';
    return 1;
  }
  const wavefile::LoadedWave& w = r.value();
  if (command == "load" && argc == 3) return 0;
  if (command == "dump" && argc == 4) {
    return WriteRaw(argv[3], w.data.data(), w.dataBytes) ? 0 : 1;
  }
  if (command == "resave" && argc == 4) {
    const wavefile::LoadedFile file{w.format, w.data, w.dataBytes,
                                    w.format.nChannels * (w.format.wBitsPerSample / 8u)};
    return Saved(wavefile::SaveLoadedData(argv[3], file, w.format.nChannels - 1));
  }
  return Usage();
}
