// A look at the JACK graph from a client that never joins it: it names ports and lists
// connections, and costs the server nothing between calls.
#pragma once

#include <string>
#include <vector>

namespace sound {

class JackGraph {
 public:
  JackGraph() = default;
  ~JackGraph();
  JackGraph(const JackGraph&) = delete;
  JackGraph& operator=(const JackGraph&) = delete;

  // False when no JACK server runs.
  bool Open();
  bool IsOpen() const { return client_ != nullptr; }
  // PortAudio counts the ports of its JACK client from 0 ("out_0", "out_1"); the system's ports
  // and most programs count from 1. Renames `client`'s outputs to out_1, out_2, ...
  void CountOutputsFromOne(const std::string& client);
  // The ports connected to `port` (a full name), in the server's order.
  std::vector<std::string> ConnectionsOf(const std::string& port) const;

 private:
  void* client_ = nullptr;
};

}  // namespace sound
