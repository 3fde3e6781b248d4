// The log line of a copy that a fault ended early, shared by Generate's write-back and "決定".
#pragma once

namespace commands {

inline constexpr char kProcessingIncompleteText[] =
    "例外エラーが発生しました。処理が正常に完了しなかった可能性があります。";

}  // namespace commands
