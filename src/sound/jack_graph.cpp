/*
 * Wraps a JACK client, used to rename one client's output ports and list a port's connections;
 * each method does nothing, or returns an empty list, while no client is open.
 */
#include "sound/jack_graph.h"

#include <jack/jack.h>

namespace sound {

namespace {

jack_client_t* Client(void* client) {
  return static_cast<jack_client_t*>(client);
}

}  // namespace

JackGraph::~JackGraph() {
  if (client_ != nullptr) jack_client_close(Client(client_));
}

bool JackGraph::Open() {
  if (client_ != nullptr) return true;
  jack_status_t status{};
  // With JackNoStartServer no server is launched, so the open fails and Open returns false when
  // none runs.
  client_ = jack_client_open("Sonoquill graph", JackNoStartServer, &status);
  return client_ != nullptr;
}

void JackGraph::CountOutputsFromOne(const std::string& client) {
  if (client_ == nullptr) return;
  // Highest first, so that no new name meets an old one.
  for (int n = 7; n >= 0; --n) {
    // With out_0 through out_2, out_2 becomes out_3 first, then out_1 takes out_2, then out_0
    // takes out_1.
    jack_port_t* port =
        jack_port_by_name(Client(client_), (client + ":out_" + std::to_string(n)).c_str());
    if (port != nullptr) {
      jack_port_rename(Client(client_), port, ("out_" + std::to_string(n + 1)).c_str());
    }
  }
}

std::vector<std::string> JackGraph::ConnectionsOf(const std::string& port) const {
  std::vector<std::string> names;
  if (client_ == nullptr) return names;
  jack_port_t* found = jack_port_by_name(Client(client_), port.c_str());
  if (found == nullptr) return names;
  const char** connections = jack_port_get_all_connections(Client(client_), found);
  if (connections == nullptr) return names;
  for (const char** c = connections; *c != nullptr; ++c) names.emplace_back(*c);
  jack_free(connections);
  return names;
}

}  // namespace sound
