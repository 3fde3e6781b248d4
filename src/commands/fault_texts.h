// Texts shared by several commands: the log line of a copy that a fault ended early (Generate's
// write-back and "決定"), and the system's reason for a failed file access in our own words.
#pragma once

#include <cerrno>
#include <string>

namespace commands {

inline constexpr char kProcessingIncompleteText[] =
    "例外エラーが発生しました。処理が正常に完了しなかった可能性があります。";

// The system's reason (an errno value), in words of our own.
inline std::string SystemReason(int error) {
  switch (error) {
    case ENOENT:
      return "ファイルが見つかりません";
    case EACCES:
    case EPERM:
      return "読み取りが許可されていません";
    case ENOTDIR:
      return "途中にフォルダでないものがあります";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    case ELOOP:
      return "シンボリックリンクが循環しています";
    case EIO:
      return "入出力エラーです";
    case ENOMEM:
      return "メモリが足りません";
    default:
      return "システムエラー " + std::to_string(error);
  }
}

}  // namespace commands
