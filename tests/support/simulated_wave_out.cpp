/*
 * Carries out the wave-out calls against a simulated device. Open checks the format and takes the
 * one slot. PrepareHeader, Write and UnprepareHeader move a header's dwFlags through PREPARED and
 * INQUEUE, and Write appends the header to a queue. Nothing plays until the test calls Advance: it
 * copies whole frames from the front header into the played record, pads with counted silence when
 * the queue is empty, and finishes each drained header by setting DONE and posting MM_WOM_DONE.
 * Reset finishes every queued header at once, Close refuses while any is queued, and every call is
 * logged with the flags it found and its result.
 */
#include "support/simulated_wave_out.h"

#include <algorithm>
#include <cstring>

namespace audio {

void SimulatedWaveOut::Log(DeviceCall::Op op, HWaveOut handle, const WaveHdr* header,
                           std::uint32_t flagsBefore, MMRESULT result) {
  calls_.push_back({op, handle, header, flagsBefore, result});
}

// The checks run in order. A one-shot failure from FailNextOpen wins over everything, then an
// already open device, then the format. The format must be 16-bit PCM, mono or stereo, with a
// nonzero rate and nBlockAlign equal to channels times 2 (stereo: 4).
MMRESULT SimulatedWaveOut::Open(HWaveOut* handle, const WaveFormatEx& format,
                                ui::MessagePoster* callback) {
  MMRESULT result = MMSYSERR_NOERROR;
  if (failNextOpen_ != MMSYSERR_NOERROR) {
    result = failNextOpen_;
    // Clearing the code makes the failure one-shot, so the next Open is judged normally.
    failNextOpen_ = MMSYSERR_NOERROR;
  } else if (open_) {
    result = MMSYSERR_ALLOCATED;
  } else if (format.wFormatTag != WAVE_FORMAT_PCM || format.wBitsPerSample != 16 ||
             format.nChannels < 1 || format.nChannels > 2 || format.nSamplesPerSec == 0 ||
             format.nBlockAlign != format.nChannels * 2) {
    result = WAVERR_BADFORMAT;
  } else {
    open_ = true;
    // Handles count up from 1 and are never reused, so a handle from an earlier open fails Valid
    // after a reopen.
    handle_ = nextHandle_++;
    *handle = handle_;
    ++openCount_;
    format_ = format;
    callback_ = callback;
    // A fresh open starts at the first byte of whatever header is queued first.
    playedInFront_ = 0;
  }
  // A failed open logs handle 0, even when it failed because an earlier handle is still open.
  Log(DeviceCall::Open, result == MMSYSERR_NOERROR ? handle_ : 0, nullptr, 0, result);
  return result;
}

MMRESULT SimulatedWaveOut::PrepareHeader(HWaveOut handle, WaveHdr* header) {
  const std::uint32_t before = header->dwFlags;
  MMRESULT result = MMSYSERR_NOERROR;
  if (!Valid(handle)) {
    result = MMSYSERR_INVALHANDLE;
  } else {
    header->dwFlags |= WHDR_PREPARED;
  }
  Log(DeviceCall::Prepare, handle, header, before, result);
  return result;
}

MMRESULT SimulatedWaveOut::Write(HWaveOut handle, WaveHdr* header) {
  const std::uint32_t before = header->dwFlags;
  MMRESULT result = MMSYSERR_NOERROR;
  if (!Valid(handle)) {
    result = MMSYSERR_INVALHANDLE;
  } else if ((header->dwFlags & WHDR_PREPARED) == 0) {
    result = WAVERR_UNPREPARED;
  } else if ((header->dwFlags & WHDR_INQUEUE) != 0) {
    result = WAVERR_STILLPLAYING;
  } else {
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    queue_.push_back(header);
  }
  Log(DeviceCall::Write, handle, header, before, result);
  return result;
}

MMRESULT SimulatedWaveOut::UnprepareHeader(HWaveOut handle, WaveHdr* header) {
  const std::uint32_t before = header->dwFlags;
  MMRESULT result = MMSYSERR_NOERROR;
  if (!Valid(handle)) {
    result = MMSYSERR_INVALHANDLE;
  } else if ((header->dwFlags & WHDR_INQUEUE) != 0) {
    result = WAVERR_STILLPLAYING;
  } else {
    header->dwFlags &= ~WHDR_PREPARED;
  }
  Log(DeviceCall::Unprepare, handle, header, before, result);
  return result;
}

// INQUEUE is swapped for DONE before the post, so a DONE handler finds the header finished.
// Without a callback the flags still change.
void SimulatedWaveOut::Finish(WaveHdr* header) {
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  if (callback_ != nullptr) callback_->Post(ui::MM_WOM_DONE);
}

MMRESULT SimulatedWaveOut::Reset(HWaveOut handle) {
  MMRESULT result = MMSYSERR_NOERROR;
  if (!Valid(handle)) {
    result = MMSYSERR_INVALHANDLE;
  } else {
    // Headers are finished in the order they were written, and each posts its own completion.
    while (!queue_.empty()) {
      WaveHdr* header = queue_.front();
      queue_.pop_front();
      Finish(header);
    }
    playedInFront_ = 0;
  }
  Log(DeviceCall::Reset, handle, nullptr, 0, result);
  return result;
}

MMRESULT SimulatedWaveOut::Close(HWaveOut handle) {
  MMRESULT result = MMSYSERR_NOERROR;
  if (!Valid(handle)) {
    result = MMSYSERR_INVALHANDLE;
  } else if (!queue_.empty()) {
    result = WAVERR_STILLPLAYING;
  } else {
    open_ = false;
    handle_ = 0;
  }
  Log(DeviceCall::Close, handle, nullptr, 0, result);
  return result;
}

void SimulatedWaveOut::Advance(std::uint32_t frames) {
  // A closed device plays nothing and records nothing, not even silence.
  if (!open_) return;
  const std::uint32_t frameBytes = format_.nBlockAlign;
  const std::size_t frameSamples = frameBytes / 2;
  while (frames > 0) {
    if (queue_.empty()) {
      // On underrun, the remaining frames become zero samples (frameSamples per frame) and count
      // toward UnderrunFrames.
      underrunFrames_ += frames;
      played_.insert(played_.end(), static_cast<std::size_t>(frames) * frameSamples, 0);
      return;
    }
    WaveHdr* header = queue_.front();
    // This counts only whole frames; a trailing partial frame is never played. Example: stereo has
    // 4-byte frames, so a 10-byte buffer with 4 bytes played has (10-4)/4 = 1 frame left.
    const std::uint32_t leftFrames = (header->dwBufferLength - playedInFront_) / frameBytes;
    const std::uint32_t take = std::min(frames, leftFrames);
    // playedInFront_ counts bytes and each sample is 2 bytes, so this is the sample index into
    // lpData.
    const std::size_t firstSample = playedInFront_ / 2;
    const std::size_t count = static_cast<std::size_t>(take) * frameSamples;
    const std::size_t oldSize = played_.size();
    played_.resize(oldSize + count);
    std::memcpy(played_.data() + oldSize, header->lpData + firstSample * 2, count * 2);
    playedInFront_ += take * frameBytes;
    frames -= take;
    // The header ends once less than one whole frame remains. In the example, after that frame 8
    // of 10 bytes are played and 8+4 > 10, so it is popped and the 2 leftover bytes are skipped. A
    // buffer shorter than one frame takes 0 frames and is popped here, so the loop can't stall on
    // it.
    if (playedInFront_ + frameBytes > header->dwBufferLength) {
      queue_.pop_front();
      playedInFront_ = 0;
      Finish(header);
    }
  }
}

// The text is empty for every code.
std::string SimulatedWaveOut::ErrorText(MMRESULT) const {
  return {};
}

}  // namespace audio
