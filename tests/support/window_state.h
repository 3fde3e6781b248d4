// Everything a user can see of a window, and the program state behind it, one line per
// property ("Label3.Caption=再生位置 0秒"): for comparing two states whole, with a readable diff.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "state/app_state.h"

// A line to leave out of the comparison, by its text.
using StateFilter = std::function<bool(const std::string& line)>;

std::vector<std::string> DescribeWindow(const ui::Form& form, const StateFilter& leaveOut = {});
// The shared state's settings, selections, file fields and block (not the file data itself).
std::vector<std::string> DescribeState(const AppState& app);

// The lines of `got` and `expected` that differ, as "- expected" and "+ got" lines; empty when
// both are the same.
std::string StateDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected);
