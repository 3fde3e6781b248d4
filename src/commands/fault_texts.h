// Texts shared by several commands: the log line of a copy that a fault ended early (Generate's
// write-back and "決定"), the system's reason for a failed file access in our own words, and the
// sound device's standard errors.
#pragma once

#include <cerrno>
#include <string>

#include "platform/audio/wave_format.h"
#include "words/tr.h"

namespace commands {

inline constexpr char kProcessingIncompleteText[] =
    N_("例外エラーが発生しました。処理が正常に完了しなかった可能性があります。");

// The system's reason (an errno value), in words of our own.
inline std::string SystemReason(int error) {
  switch (error) {
    case ENOENT:
      return words::Tr("ファイルが見つかりません");
    case EACCES:
    case EPERM:
      return words::Tr("読み取りが許可されていません");
    case ENOTDIR:
      return words::Tr("途中にフォルダでないものがあります");
    case ENAMETOOLONG:
      return words::Tr("名前が長すぎます");
    case ELOOP:
      return words::Tr("シンボリックリンクが循環しています");
    case EIO:
      return words::Tr("入出力エラーです");
    case ENOMEM:
      return words::Tr("メモリが足りません");
    default:
      return words::Format(words::Tr("システムエラー %d"), error);
  }
}

// The text for a standard result code of the sound device, where the device has none of its own.
inline std::string WaveOutErrorText(audio::MMRESULT code) {
  switch (code) {
    case audio::MMSYSERR_NOERROR:
      return words::Tr("エラーはありません。");
    case audio::MMSYSERR_ERROR:
      return words::Tr("不明なエラーが発生しました。");
    case audio::MMSYSERR_BADDEVICEID:
      return words::Tr("指定されたデバイス ID は範囲外です。");
    case audio::MMSYSERR_ALLOCATED:
      return words::Tr("指定されたリソースは既に割り当てられています。");
    case audio::MMSYSERR_INVALHANDLE:
      return words::Tr("指定されたデバイス ハンドルは無効です。");
    case audio::MMSYSERR_NODRIVER:
      return words::Tr("ドライバがインストールされていません。");
    case audio::MMSYSERR_NOMEM:
      return words::Tr("メモリが不足しています。");
    case audio::MMSYSERR_INVALPARAM:
      return words::Tr("無効なパラメータが渡されました。");
    case audio::WAVERR_BADFORMAT:
      return words::Tr("サポートされていない形式でウェーブを開こうとしました。");
    case audio::WAVERR_STILLPLAYING:
      return words::Tr("メディア データはまだ再生中です。");
    case audio::WAVERR_UNPREPARED:
      return words::Tr("ヘッダーが準備されていません。");
    default:
      return words::Tr("不明なエラーです。");
  }
}

}  // namespace commands
