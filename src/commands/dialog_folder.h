// The file dialogs of both windows as one: each starts in the folder that the last confirmed
// one used, so that a picture exported after a Save lands beside the sound. Kept for this run
// only; the first dialog of a run starts in the working folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/dialogs.h"

namespace commands {

class DialogFolder : public ui::FileDialogService {
 public:
  explicit DialogFolder(ui::FileDialogService& dialogs) : dialogs_(dialogs) {}

  std::optional<std::string> AskOpen(const ui::FileDialogOptions& options) override {
    std::optional<std::string> path = dialogs_.AskOpen(InFolder(options));
    if (path) Remember(*path);
    return path;
  }

  ui::SaveDialogResult AskSave(const ui::FileDialogOptions& options) override {
    ui::SaveDialogResult answer = dialogs_.AskSave(InFolder(options));
    // A cancelled dialog used no folder, whatever its name field holds.
    if (answer.confirmed) Remember(answer.name);
    return answer;
  }

 private:
  ui::FileDialogOptions InFolder(ui::FileDialogOptions options) const {
    options.initialFolder = folder_;
    return options;
  }

  void Remember(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty()) folder_ = std::move(folder);
  }

  ui::FileDialogService& dialogs_;
  std::string folder_;
};

}  // namespace commands
