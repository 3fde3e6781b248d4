// The wave-out device as the program uses it: open with a format and a window to tell about
// finished buffers, prepare, queue, unprepare, reset, close, and the text of a result code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/wave_format.h"
#include "platform/ui/message.h"

namespace audio {

// 0 is no device.
using HWaveOut = std::uintptr_t;

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  // Opens the default device. Each finished buffer is marked WHDR_DONE and an MM_WOM_DONE is
  // posted through `callback`, in the order the buffers finish.
  virtual MMRESULT Open(HWaveOut* handle, const WaveFormatEx& format,
                        ui::MessagePoster* callback) = 0;
  virtual MMRESULT PrepareHeader(HWaveOut handle, WaveHdr* header) = 0;
  // Queues a prepared buffer; queued buffers play back to back in the order queued.
  virtual MMRESULT Write(HWaveOut handle, WaveHdr* header) = 0;
  virtual MMRESULT UnprepareHeader(HWaveOut handle, WaveHdr* header) = 0;
  // Stops at once and returns every queued buffer marked done.
  virtual MMRESULT Reset(HWaveOut handle) = 0;
  virtual MMRESULT Close(HWaveOut handle) = 0;
  // The device's own text for a result code only it gives (a sound library's error), at most 255
  // characters; empty for the standard codes of wave_format.h, which the commands put in words.
  virtual std::string ErrorText(MMRESULT code) const = 0;
};

}  // namespace audio
