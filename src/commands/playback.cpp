#include "commands/playback.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/fault_texts.h"
#include "words/tr.h"

using words::Tr;

namespace commands {

namespace {

constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint64_t kBufferBytes = sizeof(BlockCopy);

// Values in one second at these settings; never more than a buffer holds, whatever the
// settings say.
std::size_t SecondValues(int channels, std::int32_t sampleRate) {
  const std::int64_t values = static_cast<std::int64_t>(channels) * sampleRate;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(values, 0, kBlockCapacity));
}

}  // namespace

void Playback::Play() {
  PlaybackState& p = state;
  audio::WaveFormatEx& format = p.PlaybackFormat;
  format.wFormatTag = audio::WAVE_FORMAT_PCM;
  format.nChannels = static_cast<std::uint16_t>(settings_.ChannelCount());
  format.nSamplesPerSec = static_cast<std::uint32_t>(app_.SampleRate);
  format.wBitsPerSample = kBitsPerSample;
  format.nBlockAlign = static_cast<std::uint16_t>(format.nChannels * (kBitsPerSample / 8));
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;

  // One second of sound; the buffers are sized for the largest second the program makes.
  const auto secondBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      static_cast<std::uint64_t>(format.nBlockAlign) * format.nSamplesPerSec, kBufferBytes));
  for (std::size_t i = 0; i < 2; ++i) {
    std::memset(p.PlaybackBuffers[i].data(), 0, secondBytes);
    audio::WaveHdr& header = p.PlaybackHeaders[i];
    header = audio::WaveHdr{};
    header.lpData = reinterpret_cast<char*>(p.PlaybackBuffers[i].data());
    header.dwBufferLength = secondBytes;
    header.dwLoops = 1;
  }

  controls_.play.SetEnabled(false);
  playing_ = true;
  const audio::MMRESULT result = device_.Open(&p.WaveOutHandle, format, &completions_);
  ReportWaveOutError(result);
  if (result != audio::MMSYSERR_NOERROR) {
    controls_.log.Add(Tr("再生処理でエラーが発生しました。"));
    return;
  }

  for (int i = 0; i < 2; ++i) {
    audio::WaveHdr& header = p.PlaybackHeaders[static_cast<std::size_t>(i)];
    std::memset(p.PlaybackBuffers[static_cast<std::size_t>(i)].data(), 0, secondBytes);
    RefillPlaybackBuffer(i);
    header.dwFlags = 0;
    device_.PrepareHeader(p.WaveOutHandle, &header);
    device_.Write(p.WaveOutHandle, &header);
  }
  controls_.log.Add(Tr("Playback Started..."));
}

void Playback::Stop() {
  if (!playing_) return;
  PlaybackState& p = state;
  device_.Reset(p.WaveOutHandle);
  device_.UnprepareHeader(p.WaveOutHandle, &p.PlaybackHeaders[0]);
  device_.UnprepareHeader(p.WaveOutHandle, &p.PlaybackHeaders[1]);
  device_.Close(p.WaveOutHandle);
  playing_ = false;
  controls_.play.SetEnabled(true);
  controls_.log.Add(Tr("Playback Finished."));
}

void Playback::EndWithProgram() {
  if (!playing_) return;
  device_.Reset(state.WaveOutHandle);
  device_.Close(state.WaveOutHandle);
}

// One completion re-queues at most one buffer, the first one found done. After Stop the handle
// is closed: the refill only rewrites a buffer and the re-queue calls fail, so nothing plays.
void Playback::OnWaveOutDone() {
  PlaybackState& p = state;
  for (int i = 0; i < 2; ++i) {
    audio::WaveHdr& header = p.PlaybackHeaders[static_cast<std::size_t>(i)];
    if ((audio::HeaderFlags(header).load(std::memory_order_acquire) & audio::WHDR_DONE) == 0) {
      continue;
    }
    RefillPlaybackBuffer(i);
    device_.UnprepareHeader(p.WaveOutHandle, &header);
    device_.PrepareHeader(p.WaveOutHandle, &header);
    device_.Write(p.WaveOutHandle, &header);
    return;
  }
}

// The count follows the settings of this moment, not the format the device was opened with.
void Playback::RefillPlaybackBuffer(int i) {
  const auto index = static_cast<std::size_t>(i);
  const std::size_t count = SecondValues(settings_.ChannelCount(), app_.SampleRate);
  std::copy_n(app_.BlockSamples[index].begin(), count, state.PlaybackBuffers[index].begin());
}

void Playback::ReportWaveOutError(audio::MMRESULT code) {
  if (code == audio::MMSYSERR_NOERROR) return;
  std::string text = device_.ErrorText(code);
  if (text.empty()) text = WaveOutErrorText(code);
  if (text.size() > 255) text.resize(255);
  boxes_.Show(text, Tr("エラー"), ui::MB_OK);
  playing_ = false;
  controls_.play.SetEnabled(true);
}

}  // namespace commands
